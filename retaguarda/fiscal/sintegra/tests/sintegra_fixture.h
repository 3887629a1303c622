/*
 * SintegraStation is a gtest fixture that owns a fresh embedded database and one attachment to it.
 * exec and scalar each run in a transaction of their own that is committed at once. insert merges
 * the given columns over a table's defaults and returns the largest key, which note, item and
 * product build on. The fixed helpers write literal rows for the informant, the notes, the GNRE
 * guide, the Z reduction and the inventory. wholeStation calls them all except the inventory, and
 * march() builds the options of a March 2024 run.
 */
#pragma once
// A small station for the SINTEGRA file of March 2024 on a fresh database:
// the informant, an outgoing note with items at two ICMS rates, an incoming
// note, a transport note, a GNRE guide, a Z reduction and an inventory.
// Expected lines are put together field by field with N (zero-filled) and
// X (blank-filled), at the public layout's widths.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QWidget>

#include "db/testing/fresh_database.h"
#include "retaguarda/fiscal/sintegra/sintegra_records.h"
#include "shared/db/db.h"
#include "platform/testing/screenshot.h"

namespace vexo::fiscal::testing {

// rightJustified does not truncate, so a longer value comes out whole and breaks the expected
// width visibly.
inline QString N(const QString& digits, int width) { return digits.rightJustified(width, u'0'); }
inline QString N(qint64 value, int width) { return N(QString::number(value), width); }
// The text is padded with blanks on the right; a longer text is also kept whole.
inline QString X(const QString& text, int width) { return text.leftJustified(width, u' '); }

// A picture of a window for the eye, checked as the screenshot tests check theirs.
inline void screenshot(QWidget* window, const QString& name) { vexo::testing::checkScreenshot(window, name); }

class SintegraStation : public ::testing::Test {
 public:
  // The attachment is closed in the body, before the members db and fresh are destroyed in reverse
  // order.
  ~SintegraStation() override { db.close(); }
  using Columns = std::vector<std::pair<QString, db::Value>>;

  // Every statement is committed at once, so what is inserted is visible to any connection that a
  // later run or window opens.
  void exec(const QString& sql, const db::Params& params = {}) {
    db::Transaction t(db);
    t.execute(sql, params);
    t.commit();
  }
  db::Value scalar(const QString& sql, const db::Params& params = {}) {
    db::Transaction t(db);
    db::Value v = t.scalar(sql, params);
    t.commit();
    return v;
  }

  // A row of the table with these columns over the defaults; its key.
  qint64 insert(const QString& table, const QString& key, Columns defaults, const Columns& columns) {
    for (const auto& [name, value] : columns) {
      auto it = std::find_if(defaults.begin(), defaults.end(), [&](const auto& c) { return c.first == name; });
      if (it != defaults.end()) it->second = value;
      else defaults.emplace_back(name, value);
    }
    QStringList names, markers;
    db::Params params;
    for (const auto& [name, value] : defaults) {
      names << name;
      markers << ":" + name;
      params.set(name, value);
    }
    // Table and column names are spliced into the text; the values are all bound as parameters.
    exec("insert into " + table + " (" + names.join(", ") + ") values (" + markers.join(", ") + ")", params);
    // The key is read back as the table's largest one once the insert is committed.
    return scalar("select max(" + key + ") from " + table).toInt64();
  }
  // An outgoing note of March 2024 to a customer in SP, or an incoming one
  // received in March, and their items.
  qint64 note(bool incoming, const Columns& columns = {}) {
    // Incoming defaults: issued 03-09, received 03-10, from a supplier in SP, with a zero total.
    if (incoming)
      return insert("NF_ENTRADA", "COD_NF_ENTRADA",
                    {{"FISCAL", 1},
                     {"ICMS_SUBST_INT", 0},
                     {"MODELO_NF", "01"},
                     {"NUM_NF", "200"},
                     {"CFOP", 1102},
                     {"EMITENTE_NF", "T"},
                     {"CNPJ_FORNECEDOR", "99999999000191"},
                     {"IE_FORNECEDOR", "110042490114"},
                     {"UF_FORNECEDOR", "SP"},
                     {"DATAHORA_EMISSAO", "2024-03-09 08:00:00"},
                     {"DATAHORA_RECEBIMENTO", "2024-03-10 09:00:00"},
                     {"VALOR_TOTALNF", 0},
                     {"SITUACAO_NF", "N"}},
                    columns);
    // Outgoing defaults: a finished, printed order with note 100 to a customer in SP, issued
    // 03-05.
    return insert("PEDIDOS", "COD_PEDIDOS",
                  {{"COD_VEND", 1},
                   {"COD_FORMA_PGT", 0},
                   {"IMP_OK", 1},
                   {"FIM_PED", 1},
                   {"COD_CAIXA_OP_CL", 0},
                   {"MODELO_NF", "1A"},
                   {"NUM_NF", "100"},
                   {"SERIE_NF", "1"},
                   {"CFOP", 5102},
                   {"EMITENTE_NF", "P"},
                   {"CNPJ_DESTINATARIO", "11222333000181"},
                   {"IE_DESTINATARIO", "110042490114"},
                   {"UF_DESTINATARIO", "SP"},
                   {"DATAHORA_EMISSAO", "2024-03-05 10:00:00"},
                   {"VALOR_TOTALNF", 0},
                   {"SITUACAO_NF", "N"}},
                  columns);
  }
  void item(bool incoming, qint64 note, const Columns& columns = {}) {
    // The item's link column follows the direction: COD_NF_ENTRADA for incoming notes, COD_PEDIDOS
    // for outgoing ones.
    insert(incoming ? "NF_ENTRADA_ITENS" : "PEDIDOS_ITENS", incoming ? "COD_NF_ENTRADA_ITENS" : "COD_PEDIDOS_ITENS",
           {{incoming ? "COD_NF_ENTRADA" : "COD_PEDIDOS", note},
            {"NUM_ITEM", 1},
            {"REF_PRODUTOS", "A1"},
            {"PRODUTO", "OLEO 20W50"},
            {"CL_FIS", "27101932"},
            {"S_TRIB", "000"},
            {"APR_UND", "UN"},
            {"QUANTIDADE", 1},
            {"SUBTOTAL", 0},
            {"VALOR_IPI", 0},
            {"ALIQUOTA_ICMS", 17}},
           columns);
  }
  qint64 product(const QString& reference, const Columns& columns = {}) {
    return insert("PRODUTOS", "COD_PRODUTOS",
                  {{"REFERENCIA", reference},
                   {"NOME", "PRODUTO " + reference},
                   {"TIPO_PRODUTO", 0},
                   {"EST_ATUAL", 1},
                   {"PRC_CUSTO", 1},
                   {"PRC_VENDA", 2},
                   {"EST_MIN", 0},
                   {"ENABLE_NUMSERIE", 0},
                   {"APR_UND", "UN"},
                   {"CL_FIS", "27101932"},
                   {"ALIQUOTA_ICMS", 18}},
                  columns);
  }

  // The IPI and substitute flags and the address number and complement can vary; the rest of the
  // informant is fixed and enabled for SINTEGRA.
  void informant(int ipi = 1, int substitute = 1, const db::Value& number = 1000,
                 const QString& complement = "LOJA 2") {
    exec(
        "insert into SINTEGRA_INFO (CGC, INSC_EST, NOME_CONTRIBUINTE, "
        "MUNICIPIO, UF, FAX, LOGRADOURO, NRO, "
        "COMPLEMENTO, BAIRRO, CEP, NOME_CONTATO, TELEFONE, CONTRIBUINTE_IPI, "
        "SUBSTITUTO_TRIBUTARIO, "
        "ENABLED_SINTEGRA) values ('12.345.678/0001-95', '110.042.490.114', "
        "'POSTO VEXO LTDA', 'SAO PAULO', "
        "'SP', '(11) 3333-4444', 'AV PAULISTA', :NRO, :COMPL, 'BELA VISTA', "
        "'01310-100', 'MARIA', "
        "'(11) 3333-4444', :IPI, :ST, 1)",
        {{"NRO", number}, {"COMPL", complement}, {"IPI", ipi}, {"ST", substitute}});
  }

  qint64 outgoingNote(const QString& number = "000001234", const QString& date = "2024-03-05 10:00:00",
                      const QString& uf = "SP") {
    // The total is 152,5 = 100 + 50 of the items + 2,5 of other expenses, on an ICMS base of 150.
    exec(
        "insert into PEDIDOS (COD_VEND, COD_FORMA_PGT, IMP_OK, FIM_PED, "
        "COD_CAIXA_OP_CL, MODELO_NF, NUM_NF, "
        "SERIE_NF, CFOP, EMITENTE_NF, CNPJ_DESTINATARIO, IE_DESTINATARIO, "
        "UF_DESTINATARIO, DATAHORA_EMISSAO, "
        "VALOR_TOTALNF, VALOR_IPI, VALOR_ISENTO_IPI, OUTRAS_DESPESAS, "
        "VALOR_ISENTO_ICMS, BASE_ICMS, "
        "BASE_ICMS_SUBST, VALOR_ICMS_SUBST, SITUACAO_NF) values (1, 0, 1, 1, 0, "
        "'1A', :NUM, '1', 5102, 'P', "
        "'11.222.333/0001-81', 'ISENTO', :UF, :D, 152.5, 0, 0, 2.5, 0, 150, "
        "0, 0, 'N')",
        {{"NUM", number}, {"D", date}, {"UF", uf}});
    const qint64 key = scalar("select max(COD_PEDIDOS) from PEDIDOS").toInt64();
    // A1: 2 units for 100 at 17 %, giving ICMS 17. B2: 1,5 units for 50 at 7 %, giving ICMS 3,5.
    outgoingItem(key, 1, "A1", "2", "100", "17", "17");
    outgoingItem(key, 2, "B2", "1.5", "50", "7", "3.5");
    return key;
  }
  void outgoingItem(qint64 note, int item, const QString& reference, const char* quantity, const char* subtotal,
                    const char* rate, const char* icms) {
    // :S is bound to both SUBTOTAL and BASE_ICMS, so each item's ICMS base equals its subtotal.
    exec(
        "insert into PEDIDOS_ITENS (COD_PEDIDOS, NUM_ITEM, REF_PRODUTOS, "
        "PRODUTO, CL_FIS, S_TRIB, APR_UND, "
        "QUANTIDADE, SUBTOTAL, VALOR_DESCONTO, ALIQUOTA_ICMS, BASE_ICMS, "
        "VALOR_ICMS, ALIQUOTA_IPI, "
        "REDUCAO_BASE_ICMS, BASE_ICMS_SUBST, DATAHORA) values (:P, :I, :R, "
        ":N, '27101932', '000', 'UN', :Q, :S, 0, "
        ":A, :S, :V, 0, 0, 0, '2024-03-05 10:00:00')",
        {{"P", note},
         {"I", item},
         {"R", reference},
         {"N", reference == "A1" ? "OLEO 20W50" : "ADITIVO"},
         {"Q", quantity},
         {"S", subtotal},
         {"A", rate},
         {"V", icms}});
  }

  void incomingNote() {
    // The total is 200 = 190 of goods + IPI 10; the ICMS is 32,3 = 17 % of the base 190.
    exec(
        "insert into NF_ENTRADA (FISCAL, ICMS_SUBST_INT, MODELO_NF, NUM_NF, "
        "CFOP, EMITENTE_NF, CNPJ_FORNECEDOR, "
        "IE_FORNECEDOR, UF_FORNECEDOR, DATAHORA_EMISSAO, "
        "DATAHORA_RECEBIMENTO, VALOR_TOTALNF, VALOR_IPI, "
        "VALOR_ISENTO_IPI, BASE_ICMS, VALOR_ICMS, OUTRAS_DESPESAS, "
        "VALOR_ISENTO_ICMS, BASE_ICMS_SUBST, "
        "VALOR_ICMS_SUBST, SITUACAO_NF) values (1, 0, '01', '5678', 1102, 'T', "
        "'99.999.999/0001-91', "
        "'110.042.490.114', 'SP', '2024-03-09 08:00:00', '2024-03-10 "
        "09:00:00', 200, 10, 0, 190, 32.3, 0, 0, 0, "
        "0, 'N')");
    const qint64 key = scalar("select max(COD_NF_ENTRADA) from NF_ENTRADA").toInt64();
    // The single item repeats the note's figures: 10 units of A1 at 190, IPI 10, ICMS 32,3.
    exec(
        "insert into NF_ENTRADA_ITENS (COD_NF_ENTRADA, NUM_ITEM, "
        "REF_PRODUTOS, PRODUTO, CL_FIS, S_TRIB, APR_UND, "
        "QUANTIDADE, SUBTOTAL, VALOR_IPI, VALOR_DESCONTO, ALIQUOTA_ICMS, "
        "BASE_ICMS, VALOR_ICMS, ALIQUOTA_IPI, "
        "REDUCAO_BASE_ICMS, BASE_ICMS_SUBST, DATAHORA) values (:K, 1, 'A1', "
        "'OLEO 20W50', '27101932', '000', "
        "'UN', 10, 190, 10, 0, 17, 190, 32.3, 0, 0, 0, '2024-03-10 09:00:00')",
        {{"K", key}});
  }

  void transportNote() {
    // A transport note, model '08', issued 03-12 but received 04-01. Its ICMS is 9,6 = 12 % of 80.
    exec(
        "insert into NF_ENTRADA (FISCAL, ICMS_SUBST_INT, MODELO_NF, NUM_NF, "
        "SERIE_NF, CFOP, CNPJ_FORNECEDOR, "
        "IE_FORNECEDOR, UF_FORNECEDOR, DATAHORA_EMISSAO, "
        "DATAHORA_RECEBIMENTO, VALOR_TOTALNF, BASE_ICMS, "
        "VALOR_ICMS, VALOR_ISENTO_ICMS, OUTRAS_DESPESAS, TRANSP_FRETE_CONTA, "
        "SITUACAO_NF) values (1, 0, '08', "
        "'321', 'U', 1352, '99.999.999/0001-91', '110.042.490.114', 'SP', "
        "'2024-03-12 00:00:00', "
        "'2024-04-01 00:00:00', 80, 80, 9.6, 0, 0, '[1] - Emitente', 'N')");
  }

  void guide() {
    // The guide's value 45.678 has three decimals, and its due date is 03-20.
    exec(
        "insert into SINTEGRA_GNRE (CNPJ_SUBST, IE_SUBST, DATAHORA_GNRE, "
        "UF_SUBST, UF_FAVORECIDA, BANCO_GNRE, "
        "AGENCIA_GNRE, NRO_GNRE, VALOR_GNRE, DATA_VENCIMENTO, "
        "MES_ANO_REFERENCIA, NRO_CONVENIO) values "
        "('12345678000195', '110042490114', '2024-03-15 00:00:00', 'SP', "
        "'RJ', '001', '1234', 'ABC123', 45.678, "
        "'2024-03-20 00:00:00', '03/2024', 'PROT 10/2003')");
  }

  // Cancellations 10, rates 17 % (800), 8,80 % (190), a rate without value
  // and a value without rate.
  void reduction() {
    // The row is stored with the literal counters 1502 to 1600, Z 42 and restart 2, a gross sale
    // of 1000 and a grand total of 51000.
    exec(
        "insert into SINTEGRA_R60 (DATA_EMISSAO, NRO_SERIE_EQP, "
        "NRO_ORDEM_EQP, MODELO_DOC, NRO_CONTADOR_INICIO, "
        "NRO_CONTADOR_FIM, NRO_CONTADOR_Z, CONTADOR_REINICIO, "
        "VALOR_VENDA_BRUTA, VALOR_TOTAL_GERAL, "
        "CANCELAMENTO, DESCONTO, ISSQN, SUBSTITUICAO_TRIBUTARIA, ISENTO, "
        "NAO_INCIDENCIA, ALIQUOTA01, "
        "VALOR_TPARCIAL01, ALIQUOTA02, VALOR_TPARCIAL02, ALIQUOTA03, "
        "VALOR_TPARCIAL03, ALIQUOTA04, "
        "VALOR_TPARCIAL04) values ('2024-03-05 00:00:00', 'BE0001', '001', "
        "'2D', 1502, 1600, 42, 2, 1000, "
        "51000, 10, 0, 0, 0, 0, 0, 17, 800, 8.8, 190, 0, 50, 12, 0)");
  }

  // An inventory of the end of February: A1 (also in the notes) and C3,
  // a product of the shop that no note of the month holds.
  qint64 inventory() {
    // C3 is given its own product row with stock 4 and unit 'PC'.
    exec(
        "insert into PRODUTOS (REFERENCIA, NOME, TIPO_PRODUTO, EST_ATUAL, "
        "PRC_CUSTO, PRC_VENDA, EST_MIN, "
        "ENABLE_NUMSERIE, APR_UND, CL_FIS, S_TRIB, ALIQUOTA_ICMS, "
        "ALIQUOTA_IPI, REDUCAO_BASE_ICMS, "
        "BASE_ICMS_SUBST) values ('C3', 'FLANELA', 0, 4, 1, 2, 0, 0, 'PC', "
        "'63071000', '000', 18, 0, 0, 0)");
    // The inventory is dated 2024-02-29, the last day before the month of the file.
    exec("insert into INVENTARIO (DATAHORA) values ('2024-02-29 00:00:00')");
    const qint64 key = scalar("select max(COD_INVENTARIO) from INVENTARIO").toInt64();
    // Inventory items name the product by its reference text ('A1', 'C3') in COD_PRODUTOS.
    exec(
        "insert into INVENTARIO_ITENS (COD_INVENTARIO, COD_PRODUTOS, PRODUTO, "
        "COD_POSSE, QUANTIDADE, "
        "VALOR_PRODUTO, UF_POSSUIDOR) values (:I, 'A1', 'OLEO 20W50', 1, 1.5, "
        "12.75, 'SP')",
        {{"I", key}});
    exec(
        "insert into INVENTARIO_ITENS (COD_INVENTARIO, COD_PRODUTOS, PRODUTO, "
        "COD_POSSE, QUANTIDADE, "
        "VALOR_PRODUTO, UF_POSSUIDOR) values (:I, 'C3', 'FLANELA', 1, 4, 4, "
        "'SP')",
        {{"I", key}});
    // The key is meant for march(inventory), which makes the run build record 74.
    return key;
  }

  // The order matters only for the informant, which comes first; the inventory is left to the
  // tests that need it.
  void wholeStation() {
    informant();
    outgoingNote();
    incomingNote();
    transportNote();
    guide();
    reduction();
  }

  static SintegraOptions march(const db::Value& inventory = {}) {
    // March 2024 with nature 3 and purpose 1; the inventory is left empty by default, and an empty
    // value skips record 74.
    return {.month = QDate(2024, 3, 1), .nature = 3, .purpose = 1, .inventory = inventory};
  }

  // fresh is declared before db, so the attachment is built after the database and destroyed
  // before it.
  db::testing::FreshDatabase fresh;
  db::Attachment db = db::Attachment::connect(fresh.embedded());
};

}  // namespace vexo::fiscal::testing
