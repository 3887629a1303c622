#pragma once
// Outgoing notes and island coupons, their items and the products' stock,
// written and read as another station would: through an attachment of their
// own to a fresh station database. Without widgets: the store's tests run
// on them alone, the window's tests beside the back office.
#include <QStringList>

#include "db/testing/fresh_database.h"
#include "shared/db/connection.h"
#include "shared/db/transaction.h"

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

class NoteRows {
 public:
  explicit NoteRows(const db::testing::FreshDatabase& database) : database_(database) {}

  // Another station's statement, committed at once, and a value it reads.
  void exec(const QString& sql, const db::Params& params = {}) {
    const db::Attachment other = station();
    db::Transaction t(other);
    t.execute(sql, params);
    t.commit();
  }
  db::Value stored(const QString& sql, const db::Params& params = {}) {
    const db::Attachment other = station();
    db::Transaction t(other);
    return t.scalar(sql, params);
  }
  // A shop product with its stock, cost and sale prices.
  qint64 addStock(const QString& reference, const QString& name, const char* stock, const char* cost,
                  const char* price = "9.99") {
    exec(
        "insert into PRODUTOS (REFERENCIA, NOME, TIPO_PRODUTO, EST_ATUAL, PRC_CUSTO, PRC_VENDA, EST_MIN, "
        "ENABLE_NUMSERIE, APR_UND) values (:R, :N, 0, :E, :C, :V, 0, 0, 'Un')",
        {{"R", reference}, {"N", name}, {"E", stock}, {"C", cost}, {"V", price}});
    return stored("select COD_PRODUTOS from PRODUTOS where REFERENCIA = :R", {{"R", reference}}).toInt64();
  }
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
    const db::Attachment other = station();
    db::Transaction t(other);
    QStringList out;
    for (const db::Row& r : t.select(sql, params)) {
      QStringList cells;
      for (const db::Value& v : r.values()) cells << v.toString();
      out << cells.join('|');
    }
    return out;
  }
  // A product kept by serial number with these units in stock (and as many in
  // its stock figure), as an incoming note brought them.
  qint64 addSerialStock(const QString& reference, const QString& name, const QStringList& numbers) {
    const qint64 product = addStock(reference, name, QByteArray::number(numbers.size()).constData(), "150", "300");
    exec("update PRODUTOS set ENABLE_NUMSERIE = 1 where COD_PRODUTOS = :P", {{"P", product}});
    for (const QString& number : numbers)
      exec(
          "insert into PRODUTOS_NSERIE (NUM_SERIE, COD_PRODUTOS, PRC_CUSTO, DATA_COMPRA) "
          "values (:N, :P, 150, '2024-03-01 09:00:00')",
          {{"N", number}, {"P", product}});
    return product;
  }
  // The numbers of the product's units in stock, in order.
  QStringList unitsInStock(qint64 product) {
    return rows("select NUM_SERIE from PRODUTOS_NSERIE where COD_PRODUTOS = :P order by NUM_SERIE", {{"P", product}});
  }
  // The key of the unit in stock with this number.
  qint64 unitKey(const QString& number) {
    return stored("select COD_PRODUTOS_NSERIE from PRODUTOS_NSERIE where NUM_SERIE = :N", {{"N", number}}).toInt64();
  }
  QString state(qint64 note) {
    return stored("select SITUACAO_NF from PEDIDOS where COD_PEDIDOS = :C", {{"C", note}}).toString();
  }

 private:
  db::Attachment station() const { return db::Attachment::connect(database_.embedded()); }
  const db::testing::FreshDatabase& database_;
};

}  // namespace vexo::fiscal::testing
