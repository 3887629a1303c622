// The record routines of the SINTEGRA file over a small fixture station:
// every line against its hand-put-together expected line, the gating flags,
// the rate groups, the analytic entries of a Z reduction, one record 75 per
// product, and the listing of a refused record.
#include <gtest/gtest.h>

#include <map>

#include "platform/sintegra/records.h"
#include "retaguarda/fiscal/inventory/inventory_store.h"
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_store.h"
#include "retaguarda/fiscal/sintegra/tests/sintegra_fixture.h"

namespace vexo::fiscal::testing {
namespace {

// All routines of a run, the lines each wrote kept by type.
struct Built {
  std::map<QString, QStringList> lines;  // "50", "60", ...
  QStringList refused;
  QStringList warnings;
  QString errors;
  RecordCounts counts;
  bool productRecords = false;
};

Built build(db::Attachment& db, const SintegraOptions& options) {
  Built out;
  db::Transaction t(db);
  TransactionRows rows(t);
  QString type;
  SintegraRecords records(rows, options, [&](const QString& line) {
    if (vexo::sintegra::isErrorLine(line)) {
      out.refused << line;
      return false;
    }
    out.lines[type] << line;
    return true;
  });
  records.onWarning = [&](const QString& message) { out.warnings << message; };
  auto run = [&](const QString& t, auto routine) {
    type = t;
    routine();
  };
  run("10", [&] { records.sRegistro10(out.errors); });
  run("11", [&] { records.sRegistro11(out.errors); });
  run("50", [&] { records.sRegistro50(out.errors, out.counts); });
  run("51", [&] { records.sRegistro51(out.errors, out.counts); });
  run("53", [&] { records.sRegistro53(out.errors, out.counts); });
  run("54", [&] { records.sRegistro54(out.errors, out.counts); });
  run("55", [&] { records.sRegistro55(out.errors, out.counts); });
  run("60", [&] { records.sRegistro60(out.errors, out.counts); });
  run("70", [&] { records.sRegistro70(out.errors, out.counts); });
  if (!options.inventory.isNull()) run("74", [&] { records.sRegistro74(out.errors, out.counts); });
  if (records.productRecords()) run("75", [&] { records.sRegistro75(out.errors, out.counts); });
  out.productRecords = records.productRecords();
  t.commit();
  return out;
}

using SintegraRecordsTest = SintegraStation;

TEST_F(SintegraRecordsTest, EveryRecordOfTheMonthHasItsFieldsAtThePublicPositions) {
  wholeStation();
  const Built b = build(db, march(inventory()));
  EXPECT_TRUE(b.refused.isEmpty()) << b.refused.join('\n').toStdString();

  const QString station = "12345678000195" + X("110042490114", 14);
  const QString customer = "11222333000181" + X("ISENTO", 14);
  const QString supplier = "99999999000191" + X("110042490114", 14);
  const QString zero13 = N(0, 13);
  const std::map<QString, QStringList> expected = {
      {"10",
       {"10" + station + X("POSTO VEXO LTDA", 35) + X("SAO PAULO", 30) + "SP" + "1133334444" + "20240301" + "20240331" +
        "331"}},
      {"11",
       {"11" + X("AV PAULISTA", 34) + "01000" + X("LOJA 2", 22) + X("BELA VISTA", 15) + "01310100" + X("MARIA", 28) +
        N("1133334444", 12)}},
      // One per rate of each note: 7 % and 17 % of the outgoing note, then the
      // incoming note. The rate records of a note add up to it: the first
      // carries the charges outside the items (2,50) and the note's other
      // amounts; the incoming note's total holds its items' IPI.
      {"50",
       {"50" + customer + "20240305" + "SP" + "01" + X("1", 3) + "001234" + "5102" + "P" + N(5250, 13) + N(5000, 13) +
            N(350, 13) + zero13 + N(250, 13) + "0700" + "N",
        "50" + customer + "20240305" + "SP" + "01" + X("1", 3) + "001234" + "5102" + "P" + N(10000, 13) + N(10000, 13) +
            N(1700, 13) + zero13 + zero13 + "1700" + "N",
        "50" + supplier + "20240310" + "SP" + "01" + X("", 3) + "005678" + "1102" + "T" + N(20000, 13) + N(19000, 13) +
            N(3230, 13) + zero13 + zero13 + "1700" + "N"}},
      {"51",
       {"51" + customer + "20240305" + "SP" + X("1", 3) + "001234" + "5102" + N(15250, 13) + zero13 + zero13 +
            N(250, 13) + X("", 20) + "N",
        "51" + supplier + "20240310" + "SP" + X("", 3) + "005678" + "1102" + N(20000, 13) + N(1000, 13) + zero13 +
            zero13 + X("", 20) + "N"}},
      // Only the outgoing note has substitution amounts (its expenses).
      {"53",
       {"53" + customer + "20240305" + "SP" + "01" + X("1", 3) + "001234" + "5102" + "P" + zero13 + zero13 +
        N(250, 13) + "N" + " " + X("", 29)}},
      // Each item with its own bases and IPI.
      {"54",
       {"54" + QString("11222333000181") + "01" + X("1", 3) + "001234" + "5102" + X("000", 3) + "001" + X("A1", 14) +
            N(2000, 11) + N(10000, 12) + N(0, 12) + N(10000, 12) + N(0, 12) + N(0, 12) + "1700",
        "54" + QString("11222333000181") + "01" + X("1", 3) + "001234" + "5102" + X("000", 3) + "002" + X("B2", 14) +
            N(1500, 11) + N(5000, 12) + N(0, 12) + N(5000, 12) + N(0, 12) + N(0, 12) + "0700",
        "54" + QString("99999999000191") + "01" + X("", 3) + "005678" + "1102" + X("000", 3) + "001" + X("A1", 14) +
            N(10000, 11) + N(19000, 12) + N(0, 12) + N(19000, 12) + N(0, 12) + N(1000, 12) + "1700"}},
      {"55",
       {"55" + station + "20240315" + "SP" + "RJ" + "001" + "1234" + X("ABC123", 20) + N(4568, 13) + "20240320" +
        "032024" + X("PROT 10/2003", 30)}},
      // The master, then cancellations and the two rates with a value; the
      // rate keeps its decimals (8,80 % is 0880).
      {"60",
       {"60M" + QString("20240305") + X("BE0001", 20) + "001" + "2D" + "001502" + "001600" + "000042" + "002" +
            N(100000, 16) + N(5100000, 16) + X("", 37),
        "60A" + QString("20240305") + X("BE0001", 20) + "CANC" + N(1000, 12) + X("", 79),
        "60A" + QString("20240305") + X("BE0001", 20) + "1700" + N(80000, 12) + X("", 79),
        "60A" + QString("20240305") + X("BE0001", 20) + "0880" + N(19000, 12) + X("", 79)}},
      {"70",
       {"70" + supplier + "20240312" + "SP" + "08" + "U" + X("", 2) + "000321" + "1352" + N(8000, 13) + N(8000, 14) +
        N(960, 14) + N(0, 14) + N(0, 14) + "1" + "N"}},
      // Generated items have no date: the inventory's is written.
      {"74",
       {"74" + QString("20240229") + X("A1", 14) + N(1500, 13) + N(1275, 13) + "1" + N(0, 14) + X("", 14) + "SP" +
            X("", 45),
        "74" + QString("20240229") + X("C3", 14) + N(4000, 13) + N(400, 13) + "1" + N(0, 14) + X("", 14) + "SP" +
            X("", 45)}},
      // A1 is in both notes and the inventory: one record.
      {"75",
       {"75" + QString("2024030120240331") + X("A1", 14) + X("27101932", 8) + X("OLEO 20W50", 53) + X("UN", 6) +
            N(0, 5) + "1700" + N(0, 5) + N(0, 13),
        "75" + QString("2024030120240331") + X("B2", 14) + X("27101932", 8) + X("ADITIVO", 53) + X("UN", 6) + N(0, 5) +
            "0700" + N(0, 5) + N(0, 13),
        "75" + QString("2024030120240331") + X("C3", 14) + X("63071000", 8) + X("FLANELA", 53) + X("PC", 6) + N(0, 5) +
            "1800" + N(0, 5) + N(0, 13)}},
  };
  for (const auto& [type, lines] : expected) {
    ASSERT_TRUE(b.lines.count(type)) << "no record " << type.toStdString();
    const QStringList& got = b.lines.at(type);
    ASSERT_EQ(got.size(), lines.size()) << "record " << type.toStdString() << ":\n" << got.join('\n').toStdString();
    for (int i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].size(), 126) << "the expected line of " << type.toStdString() << " is mis-built";
      EXPECT_EQ(got[i], lines[i]) << "record " << type.toStdString() << " #" << i;
    }
  }
  EXPECT_EQ(b.counts.written, 3 + 2 + 1 + 3 + 1 + 4 + 1 + 2 + 3);
  EXPECT_EQ(b.counts.failed, 0);
}

TEST_F(SintegraRecordsTest, TheInformantsFlagsGateRecords51_53And55) {
  informant(/*ipi*/ 0, /*substitute*/ 0);
  outgoingNote();
  guide();
  const Built b = build(db, march());
  EXPECT_EQ(b.lines.count("51") + b.lines.count("53") + b.lines.count("55"), 0u);
  EXPECT_EQ(b.lines.at("50").size(), 2) << "two rates, two records 50";
  EXPECT_TRUE(b.productRecords) << "the month's notes have products for record 75";
}

TEST_F(SintegraRecordsTest, AMonthWithoutDocumentsNeedsNoProductRecord) {
  informant();
  outgoingNote("000001234", "2024-04-01 00:00:00");  // the next month
  const Built b = build(db, march());
  EXPECT_EQ(b.counts.written, 0);
  EXPECT_FALSE(b.productRecords);
  EXPECT_EQ(b.lines.at("10").size(), 1);
  EXPECT_EQ(b.lines.at("11").size(), 1);
}

TEST_F(SintegraRecordsTest, AnInformantWithoutNumberWritesZerosAndItsComplement) {
  informant(1, 1, /*number*/ {}, "s/n");
  const Built b = build(db, march());
  ASSERT_EQ(b.lines.at("11").size(), 1) << b.refused.join('\n').toStdString();
  EXPECT_EQ(b.lines.at("11").front().mid(36, 5 + 22), "00000" + X("s/n", 22));
}

TEST_F(SintegraRecordsTest, ARefusedRecordIsCountedAndListedAndTheNextOneIsBuilt) {
  informant();
  outgoingNote("000001234", "2024-03-05 10:00:00", "XX");  // no such state
  incomingNote();
  const Built b = build(db, march());
  EXPECT_EQ(b.lines.at("50").size(), 1) << "the incoming note still has its record";
  EXPECT_EQ(b.refused.size(), 2 + 1 + 1) << "two rate groups of 50, records 51 and 53 of the bad note";
  EXPECT_EQ(b.counts.failed, 4);
  EXPECT_TRUE(b.errors.startsWith("\n\n    Cod_Pedidos: ")) << b.errors.toStdString();
  EXPECT_TRUE(b.errors.contains("\n    UF: XX\n"));
  EXPECT_TRUE(b.errors.contains("\n    Aliquota: 1700\n")) << "rates are listed times 100";
}

// ------------------------------------------------- the layout's own cases
// Each case puts a few rows into a fresh station and reads fields of one
// record type at their public positions (first position as the layout
// counts, from 1), with a refusal or a warning where the layout asks for one.

struct FieldAt {
  int line, from, width;
  QString text;
};
struct LayoutCase {
  const char* name;
  std::function<void(SintegraStation&)> setUp;
  const char* record;
  int lines;
  std::vector<FieldAt> fields;
  QString logged = {};  // a refusal or a warning that must be there
  bool withInventory = false;
};

qint64 marchInventory(SintegraStation& s, const QString& date = "2024-02-29 00:00:00") {
  return s.insert("INVENTARIO", "COD_INVENTARIO", {{"DATAHORA", date}}, {});
}

const LayoutCase kLayoutCases[] = {
    {"54KeepsTheThirdDecimalOfTheQuantity",
     [](SintegraStation& s) {
       s.item(false, s.note(false), {{"QUANTIDADE", "40.125"}, {"SUBTOTAL", "240.75"}});
     },
     "54",
     1,
     {{0, 52, 11, "00000040125"}, {0, 63, 12, "000000024075"}}},
    {"54CarriesEachItemsOwnBasesAndIpi",
     [](SintegraStation& s) {
       const qint64 n = s.note(false, {{"BASE_ICMS", "1035.70"}, {"BASE_ICMS_SUBST", "300"}, {"VALOR_IPI", "30"}});
       s.item(false, n, {{"BASE_ICMS", "600"}, {"BASE_ICMS_SUBST", "200"}, {"VALOR_IPI", "20"}});
       s.item(false, n, {{"NUM_ITEM", 2}, {"BASE_ICMS", "435.70"}, {"BASE_ICMS_SUBST", "100"}, {"VALOR_IPI", "10"}});
     },
     "54",
     2,
     {{0, 87, 36, "000000060000000000020000000000002000"}, {1, 87, 36, "000000043570000000010000000000001000"}}},
    {"GerarMakesRecords74OfOwnGoodsInOwnHands",
     [](SintegraStation& s) {
       s.product("P1", {{"EST_ATUAL", "2.5"}, {"PRC_CUSTO", "4"}});
       db::Transaction t(s.db);
       generateItems(t, marchInventory(s), db::Value("2024-02-29 00:00:00"));
       t.commit();
     },
     "74",
     1,
     {{0, 51, 1 + 14 + 14, "1" + N(0, 14) + X("", 14)}, {0, 25, 13, N(2500, 13)}},
     {},
     true},
    {"53OfAnIncomingNoteIsDatedByItsReceipt",
     [](SintegraStation& s) {
       s.note(true, {{"DATAHORA_EMISSAO", "2024-02-29 08:00:00"},
                     {"DATAHORA_RECEBIMENTO", "2024-03-02 09:00:00"},
                     {"BASE_ICMS_SUBST", "100"},
                     {"ICMS_RETIDO", "18"}});
     },
     "53",
     1,
     {{0, 31, 8, "20240302"}, {0, 57, 26, N(10000, 13) + N(1800, 13)}}},
    {"53LeavesOutTheNotesWithoutSubstitution",
     [](SintegraStation& s) {
       s.note(false, {{"NUM_NF", "1"}, {"BASE_ICMS_SUBST", 0}, {"ICMS_RETIDO", 0}, {"OUTRAS_DESPESAS", 0}});
       s.note(false, {{"NUM_NF", "2"}, {"ICMS_RETIDO", "5"}});
     },
     "53",
     1,
     {{0, 46, 6, "000002"}}},
    {"AProductOfTheInventoryDeletedSinceStillHasItsRecord75",
     [](SintegraStation& s) {
       s.insert("INVENTARIO_ITENS", "COD_INVENTARIO_ITENS",
                {{"COD_INVENTARIO", marchInventory(s)},
                 {"COD_PRODUTOS", "GONE"},
                 {"PRODUTO", "LUBRIFICANTE"},
                 {"COD_POSSE", 1},
                 {"QUANTIDADE", 1},
                 {"VALOR_PRODUTO", 10},
                 {"UF_POSSUIDOR", "SP"}},
                {});
     },
     "75",
     1,
     {{0, 19, 14, X("GONE", 14)}, {0, 41, 53, X("LUBRIFICANTE", 53)}},
     "Produto GONE do inventário",
     true},
    {"50WritesIsentoForAPartyWithoutRegistration",
     [](SintegraStation& s) {
       s.item(false, s.note(false, {{"IE_DESTINATARIO", db::Value()}}));
     },
     "50",
     1,
     {{0, 17, 14, X("ISENTO", 14)}}},
    {"50sRecordsOfANoteAddUpToTheNote",
     // Items 600 at 17 % and 400 at 12 %, IPI 30 and freight 20 outside
     // them: total 1.050,00, exempt 15,00 and other 5,00 once.
     [](SintegraStation& s) {
       const qint64 n = s.note(false, {{"VALOR_TOTALNF", 1050}, {"VALOR_ISENTO_ICMS", 15}, {"OUTRAS_DESPESAS", 5}});
       s.item(false, n, {{"SUBTOTAL", 600}, {"BASE_ICMS", 600}, {"VALOR_ICMS", 102}});
       s.item(false, n,
              {{"NUM_ITEM", 2}, {"SUBTOTAL", 400}, {"BASE_ICMS", 400}, {"VALOR_ICMS", 48}, {"ALIQUOTA_ICMS", 12}});
     },
     "50",
     2,
     {{0, 57, 69, N(45000, 13) + N(40000, 13) + N(4800, 13) + N(1500, 13) + N(500, 13) + "1200"},
      {1, 57, 69, N(60000, 13) + N(60000, 13) + N(10200, 13) + N(0, 13) + N(0, 13) + "1700"}}},
    {"50sBasesAndTaxesOfAnIncomingNoteAreEachRatesOwn",
     // Saved as the incoming note's window saves it: every item carries the
     // note's whole base and no tax of its own. 100,00 at 17 % and 50,00 at
     // 12 %: bases 100,00 and 50,00, taxes 17,00 and 6,00.
     [](SintegraStation& s) {
       const qint64 supplier = s.insert(
           "CADASTRO", "CODCLI",
           {{"NOME", "DISTRIBUIDORA"}, {"CGCCPF", "99999999000191"}, {"INSCESTRG", "110042490114"}, {"UF", "SP"}}, {});
       IncomingNote note;
       note.supplier = supplier;
       note.header = {{"NUM_NF", "5678"},
                      {"CFOP", 1102},
                      {"DATAHORA_EMISSAO", QDateTime(QDate(2024, 3, 9), QTime(8, 0))},
                      {"DATAHORA_RECEBIMENTO", QDateTime(QDate(2024, 3, 10), QTime(9, 0))},
                      {"VALOR_TOTALPRODUTO", Decimal::fromInt(150)},
                      {"VALOR_TOTALNF", Decimal::fromInt(150)},
                      {"BASE_ICMS", Decimal::fromInt(150)},
                      {"VALOR_ICMS", Decimal::fromInt(23)}};
       for (const auto& [reference, subtotal, rate] : {std::tuple{"A1", 100, 17}, {"B2", 50, 12}}) {
         IncomingItem item;
         item.product = s.product(reference);
         item.reference = reference;
         item.name = "PRODUTO " + QString(reference);
         item.quantity = Decimal::fromInt(1);
         item.unitPrice = item.subtotal = Decimal::fromInt(subtotal);
         item.icmsRate = Decimal::fromInt(rate);
         note.items.push_back(item);
       }
       db::Transaction t(s.db);
       saveIncomingNote(t, note);
       t.commit();
     },
     "50",
     2,
     {{0, 57, 69, N(5000, 13) + N(5000, 13) + N(600, 13) + N(0, 13) + N(0, 13) + "1200"},
      {1, 57, 69, N(10000, 13) + N(10000, 13) + N(1700, 13) + N(0, 13) + N(0, 13) + "1700"}}},
    {"ACancelledNoteKeepsItsNumberWithZeros",
     [](SintegraStation& s) {
       const qint64 n = s.note(false, {{"NUM_NF", "77"}, {"VALOR_TOTALNF", 150}, {"SITUACAO_NF", "S"}});
       s.item(false, n, {{"SUBTOTAL", 100}, {"BASE_ICMS", 100}, {"VALOR_ICMS", 17}});
       s.item(false, n, {{"NUM_ITEM", 2}, {"SUBTOTAL", 50}, {"ALIQUOTA_ICMS", 7}});
     },
     "50",
     1,
     {{0, 41, 11, "01" + X("1", 3) + "000077"}, {0, 57, 70, N(0, 69) + "S"}}},
    {"74TakesTheInventorysDateNotTheItemsOwn",
     [](SintegraStation& s) {
       s.insert("INVENTARIO_ITENS", "COD_INVENTARIO_ITENS",
                {{"COD_INVENTARIO", marchInventory(s)},
                 {"COD_PRODUTOS", "A1"},
                 {"PRODUTO", "OLEO"},
                 {"COD_POSSE", 1},
                 {"QUANTIDADE", 1},
                 {"VALOR_PRODUTO", 10},
                 {"DATAHORA", "2024-03-15 11:00:00"}},
                {});
     },
     "74",
     1,
     {{0, 3, 8, "20240229"}},
     {},
     true},
    {"75sIcmsRateIsTheProductsOwn",
     [](SintegraStation& s) {
       s.product("P25", {{"ALIQUOTA_ICMS", 25}});
       s.item(false, s.note(false), {{"REF_PRODUTOS", "P25"}, {"ALIQUOTA_ICMS", 0}});
     },
     "75",
     1,
     {{0, 19, 14, X("P25", 14)}, {0, 105, 4, "2500"}}},
    {"AProductCodeLongerThanTheFieldIsRefused",
     [](SintegraStation& s) {
       s.item(false, s.note(false), {{"REF_PRODUTOS", "7891234567890123"}});
     },
     "54",
     0,
     {},
     "Campo Codigo Produto: código maior que o campo \"7891234567890123\""},
    {"AZReductionValueWithoutRateIsReported",
     [](SintegraStation& s) {
       s.insert("SINTEGRA_R60", "COD_SINTEGRA_R60",
                {{"DATA_EMISSAO", "2024-03-05 00:00:00"},
                 {"NRO_SERIE_EQP", "BE0001"},
                 {"NRO_ORDEM_EQP", "001"},
                 {"MODELO_DOC", "2D"},
                 {"NRO_CONTADOR_INICIO", 1},
                 {"NRO_CONTADOR_FIM", 9},
                 {"NRO_CONTADOR_Z", 1},
                 {"CONTADOR_REINICIO", 0},
                 {"VALOR_VENDA_BRUTA", 300},
                 {"VALOR_TOTAL_GERAL", 300},
                 {"ALIQUOTA01", 17},
                 {"VALOR_TPARCIAL01", 200},
                 {"ALIQUOTA02", 0},
                 {"VALOR_TPARCIAL02", 100}},
                {});
     },
     "60",
     2,
     {{1, 32, 16, "1700" + N(20000, 12)}},
     "o valor 100,00 da linha 2 da tributação não tem alíquota"},
    {"50And51AreInDateOrderWhateverTheKindOfNote",
     [](SintegraStation& s) {
       s.item(false, s.note(false, {{"DATAHORA_EMISSAO", "2024-03-20 10:00:00"}}));
       s.item(true, s.note(true, {{"DATAHORA_RECEBIMENTO", "2024-03-10 09:00:00"}}));
     },
     "50",
     2,
     {{0, 31, 8, "20240310"}, {1, 31, 8, "20240320"}}},
};

class LayoutCaseTest : public SintegraStation, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutCaseTest, TheRecordIsAsThePublicLayoutWantsIt) {
  const LayoutCase& c = GetParam();
  informant();
  c.setUp(*this);
  const db::Value inventory = c.withInventory ? scalar("select max(COD_INVENTARIO) from INVENTARIO") : db::Value();
  const Built b = build(db, march(inventory));
  const QStringList lines = b.lines.count(c.record) ? b.lines.at(c.record) : QStringList();
  ASSERT_EQ(lines.size(), c.lines) << lines.join('\n').toStdString() << b.refused.join('\n').toStdString();
  for (const FieldAt& f : c.fields)
    EXPECT_EQ(lines[f.line].mid(f.from - 1, f.width), f.text) << "line " << f.line << " at " << f.from;
  if (!c.logged.isEmpty()) {
    const QString all = b.refused.join('\n') + '\n' + b.warnings.join('\n');
    EXPECT_TRUE(all.contains(c.logged)) << all.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, LayoutCaseTest, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(SintegraTexts, ConversionsOfTheColumns) {
  using namespace sintegra_text;
  EXPECT_EQ(noteNumber(db::Value("123456789")), "3456789") << "the last seven characters";
  EXPECT_EQ(noteNumber(db::Value("12345")), "12345");
  EXPECT_EQ(noteNumber(db::Value()), "");
  EXPECT_EQ(general(db::Value(Decimal(1500, 3))), "1,5");
  EXPECT_EQ(amount(db::Value(Decimal(45678, 3))), "45,68");
  EXPECT_EQ(amount(db::Value(Decimal(-12345, 4))), "-1,23");
  EXPECT_EQ(amount(db::Value()), "0,00");
  EXPECT_EQ(stateRegistration(db::Value("110.042.490-114")), "110042490114");
  EXPECT_EQ(stateRegistration(db::Value("isento")), "ISENTO") << "kept for a party without registration";
  EXPECT_EQ(stateRegistration(db::Value()), "ISENTO");
  EXPECT_EQ(quantity(db::Value(Decimal(40125, 3))), "40,125");
  EXPECT_EQ(periodEnd(QDate(2024, 2, 10)), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
  EXPECT_EQ(periodStart(QDate(2024, 2, 10)), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
}

}  // namespace
}  // namespace vexo::fiscal::testing
