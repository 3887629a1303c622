#pragma once
// Outgoing notes and island coupons written as the entry window and the
// island write them, on a fresh station database behind the back office.
#include "retaguarda/fiscal/tests/inventory_fixture.h"

namespace vexo::fiscal::testing {

struct NoteRow {
  QString model = "1A";  // "2D": an island coupon
  QString state = "N";   // SITUACAO_NF: 'N', 'S', or the island's 0
  QString number = {};   // NUM_NF
  QString form = {};     // NUM_FORM
  db::Value customer = -1;
  QString name = "CLIENTE";
  QString cnpj = {};
  QString issued = "2024-03-05 10:00:00";   // DATAHORA and DATAHORA_EMISSAO
  QString shipped = "2024-03-06 08:00:00";  // DATAHORA_SAIDA
  QString total = "100";
};

class SaidaNfTest : public InventoryTest {
 public:
  static db::Value orNull(const QString& text) { return text.isEmpty() ? db::Value() : db::Value(text); }
  qint64 addNote(const NoteRow& n) {
    exec(
        "insert into PEDIDOS (COD_VEND, COD_CLI_DESTINATARIO, EMITENTE_NF, COD_FORMA_PGT, IMP_OK, FIM_PED, "
        "COD_CAIXA_OP_CL, MODELO_NF, SITUACAO_NF, NUM_NF, NUM_FORM, NOME_DESTINATARIO, CNPJ_DESTINATARIO, "
        "DATAHORA, DATAHORA_EMISSAO, DATAHORA_SAIDA, VALOR_TOTALNF, VALOR_TOTALPRODUTO) "
        "values (0, :C, 'P', 0, 0, 0, 0, :M, :S, :NUM, :F, :NOME, :CNPJ, :D, :D, :SAIDA, :T, :T)",
        {{"C", n.customer},
         {"M", n.model},
         {"S", n.state},
         {"NUM", orNull(n.number)},
         {"F", orNull(n.form)},
         {"NOME", n.name},
         {"CNPJ", orNull(n.cnpj)},
         {"D", n.issued},
         {"SAIDA", orNull(n.shipped)},
         {"T", n.total}});
    return stored("select max(COD_PEDIDOS) from PEDIDOS").toInt64();
  }
  // An item of a note: its product by key, its reference, quantity, amount, serial number and name.
  void addNoteItem(qint64 note, const db::Value& product, const QString& reference, const char* quantity,
                   const char* subtotal = "10", const db::Value& serial = {}, const QString& name = "PRODUTO") {
    exec(
        "insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, REF_PRODUTOS, PRODUTO, QUANTIDADE, PRC_VENDA, "
        "SUBTOTAL, NUM_SERIE) values (:P, :C, :R, :N, :Q, 1, :S, :SERIE)",
        {{"P", note},
         {"C", product},
         {"R", reference},
         {"N", name},
         {"Q", quantity},
         {"S", subtotal},
         {"SERIE", serial}});
  }
  // "1000.000": the product's stock as stored.
  QString stock(qint64 product) {
    return stored("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = :C", {{"C", product}}).toString();
  }
  // The rows of a select as another station reads them, their cells joined by "|".
  QStringList rows(const QString& sql, const db::Params& params = {}) {
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    QStringList out;
    for (const db::Row& r : t.select(sql, params)) {
      QStringList cells;
      for (const db::Value& v : r.values()) cells << v.toString();
      out << cells.join('|');
    }
    return out;
  }
  QString state(qint64 note) {
    return stored("select SITUACAO_NF from PEDIDOS where COD_PEDIDOS = :C", {{"C", note}}).toString();
  }
};

}  // namespace vexo::fiscal::testing
