// The record routines of the SINTEGRA file over a small fixture station:
// every line against its hand-put-together expected line, the gating flags,
// the rate groups, the analytic entries of a Z reduction, one record 75 per
// product, and the listing of a refused record.
#include <gtest/gtest.h>

#include <map>

#include "platform/sintegra/records.h"
#include "retaguarda/fiscal/inventory/inventory_store.h"
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_store.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_store.h"
#include "retaguarda/fiscal/sintegra/tests/sintegra_fixture.h"

namespace vexo::fiscal::testing {
namespace {

// All routines of a run, the lines each wrote kept by type.
struct Built {
  // Keyed by the type that run sets before each routine. A routine that writes nothing leaves no
  // key, so callers check count() before at().
  std::map<QString, QStringList> lines;  // "50", "60", ...
  // Lines the sink took as error lines. They never reach lines, and their order is the order the
  // routines built them in.
  QStringList refused;
  // Filled by onWarning. The layout cases search it together with refused for their expected text.
  QStringList warnings;
  // Text the routines append their refusals to. The refusal test expects each entry to begin with
  // a blank line and an indented field list.
  QString errors;
  // Passed by reference to routines 50 to 75 only, so headers 10 and 11 never add to written. The
  // empty-month test relies on this.
  RecordCounts counts;
  // Read after every routine has run, so it reflects all the records of the run, including a run
  // where 75 was skipped.
  bool productRecords = false;
};

// Runs every record routine over one transaction in the layout's fixed order and sorts each
// written line under the current type. The transaction is committed only after the last routine
// returns.
Built build(db::Attachment& db, const SintegraOptions& options) {
  Built out;
  db::Transaction t(db);
  TransactionRows rows(t);
  // Shared by reference between the sink and run. It must hold the right type before a routine
  // starts, or its lines land under the previous type.
  QString type;
  // The sink's return tells the routine whether the line was taken. The refusal test shows refused
  // lines end in counts.failed and in errors.
  SintegraRecords records(rows, options, [&](const QString& line) {
    // An error line is listed and kept out of lines. The run then goes on with the next record, as
    // the refusal test and the barcode case expect.
    if (vexo::sintegra::isErrorLine(line)) {
      out.refused << line;
      return false;
    }
    out.lines[type] << line;
    return true;
  });
  // Set before the first routine, so warnings raised while writing any record are kept.
  records.onWarning = [&](const QString& message) { out.warnings << message; };
  // Inside this lambda the parameter t is the record type and hides the transaction.
  auto run = [&](const QString& t, auto routine) {
    type = t;
    routine();
  };
  // Header records take only the error text, which is why counts stays at zero for a month with
  // nothing in it.
  run("10", [&] { records.sRegistro10(out.errors); });
  run("11", [&] { records.sRegistro11(out.errors); });
  run("50", [&] { records.sRegistro50(out.errors, out.counts); });
  run("51", [&] { records.sRegistro51(out.errors, out.counts); });
  run("53", [&] { records.sRegistro53(out.errors, out.counts); });
  run("54", [&] { records.sRegistro54(out.errors, out.counts); });
  // Record 55 is gated by the informant's flags together with 51 and 53, as the flags test shows.
  run("55", [&] { records.sRegistro55(out.errors, out.counts); });
  run("60", [&] { records.sRegistro60(out.errors, out.counts); });
  run("70", [&] { records.sRegistro70(out.errors, out.counts); });
  // Record 74 needs an inventory key in the options. A run without one never builds it.
  if (!options.inventory.isNull()) run("74", [&] { records.sRegistro74(out.errors, out.counts); });
  // Asked only after records 50 to 74 have run. When it is false, record 75 is skipped and no "75"
  // key appears.
  if (records.productRecords()) run("75", [&] { records.sRegistro75(out.errors, out.counts); });
  // Kept even when 75 was skipped, so the tests can check the flag on its own.
  out.productRecords = records.productRecords();
  // Committed only after the last routine, so any rows a routine writes share one transaction.
  t.commit();
  return out;
}

using SintegraRecordsTest = SintegraStation;

TEST_F(SintegraRecordsTest, EveryRecordOfTheMonthHasItsFieldsAtThePublicPositions) {
  // Loads the full fixture: informant, one outgoing and one incoming note, a guide, a Z reduction,
  // a transport document, an inventory and three products.
  wholeStation();
  // March options with the fixture's inventory, so record 74 is built too.
  const Built b = build(db, march(inventory()));
  // Checked first: a refusal would shift every following line of its type and mislead the
  // comparisons below.
  EXPECT_TRUE(b.refused.isEmpty()) << b.refused.join('\n').toStdString();

  // Tax number followed by state registration, in the order records 10, 55, 50 and 70 carry them.
  const QString station = "12345678000195" + X("110042490114", 14);
  const QString customer = "11222333000181" + X("ISENTO", 14);
  const QString supplier = "99999999000191" + X("110042490114", 14);
  const QString zero13 = N(0, 13);
  // Each type maps to its lines in the exact order the routine must write them. Types absent from
  // the map, like 53, are checked apart.
  const std::map<QString, QStringList> expected = {
      {"10",
       {"10" + station + X("POSTO VEXO LTDA", 35) + X("SAO PAULO", 30) + "SP" + "1133334444" + "20240301" + "20240331" +
        "331"}},
      {"11",
       {"11" + X("AV PAULISTA", 34) + "01000" + X("LOJA 2", 22) + X("BELA VISTA", 15) + "01310100" + X("MARIA", 28) +
        N("1133334444", 12)}},
      // One per rate of each note: 7 % and 17 % of the outgoing note, then the
      // incoming note. The rate records of a note add up to it: the charges
      // outside the items (other charges of 2,50) go with the rates' values,
      // 2,50 x 50/150 = 0,83 and the last 1,67, and so do the other amounts;
      // the incoming note's total holds its items' IPI.
      {"50",
       {"50" + customer + "20240305" + "SP" + "01" + X("1", 3) + "001234" + "5102" + "P" + N(5083, 13) + N(5000, 13) +
            N(350, 13) + zero13 + N(83, 13) + "0700" + "N",
        "50" + customer + "20240305" + "SP" + "01" + X("1", 3) + "001234" + "5102" + "P" + N(10167, 13) + N(10000, 13) +
            N(1700, 13) + zero13 + N(167, 13) + "1700" + "N",
        "50" + supplier + "20240310" + "SP" + "01" + X("", 3) + "005678" + "1102" + "T" + N(20000, 13) + N(19000, 13) +
            N(3230, 13) + zero13 + zero13 + "1700" + "N"}},
      {"51",
       {"51" + customer + "20240305" + "SP" + X("1", 3) + "001234" + "5102" + N(15250, 13) + zero13 + zero13 +
            N(250, 13) + X("", 20) + "N",
        "51" + supplier + "20240310" + "SP" + X("", 3) + "005678" + "1102" + N(20000, 13) + N(1000, 13) + zero13 +
            zero13 + X("", 20) + "N"}},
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
  // Only types in the map are compared. Any extra type in b.lines would pass unseen, which is why
  // 53 has its own check.
  for (const auto& [type, lines] : expected) {
    ASSERT_TRUE(b.lines.count(type)) << "no record " << type.toStdString();
    const QStringList& got = b.lines.at(type);
    // Sizes must match before the loop, or got[i] would run past the end of the written lines.
    ASSERT_EQ(got.size(), lines.size()) << "record " << type.toStdString() << ":\n" << got.join('\n').toStdString();
    for (int i = 0; i < lines.size(); ++i) {
      // Checks the test's own expected line: every record of the layout is 126 characters long.
      EXPECT_EQ(lines[i].size(), 126) << "the expected line of " << type.toStdString() << " is mis-built";
      EXPECT_EQ(got[i], lines[i]) << "record " << type.toStdString() << " #" << i;
    }
  }
  // The outgoing note carries other charges but no substitution base or tax, so no 53 may appear.
  EXPECT_EQ(b.lines.count("53"), 0u) << "no note has substitution: the outgoing note's 2,50 are expenses only";
  // Nineteen: 3 of 50, 2 of 51, 3 of 54, 1 of 55, 4 of 60, 1 of 70, 2 of 74 and 3 of 75. Headers
  // 10 and 11 are not counted.
  EXPECT_EQ(b.counts.written, 3 + 2 + 3 + 1 + 4 + 1 + 2 + 3);
  EXPECT_EQ(b.counts.failed, 0);
}

TEST_F(SintegraRecordsTest, TheInformantsFlagsGateRecords51_53And55) {
  // Both flags off: the informant pays neither IPI nor substitution.
  informant(/*ipi*/ 0, /*substitute*/ 0);
  outgoingNote();
  guide();
  const Built b = build(db, march());
  // With both flags off, 51, 53 and 55 are all absent even though a note and a guide exist.
  EXPECT_EQ(b.lines.count("51") + b.lines.count("53") + b.lines.count("55"), 0u);
  // The gating does not touch 50: the note's two rates still make two records.
  EXPECT_EQ(b.lines.at("50").size(), 2) << "two rates, two records 50";
  EXPECT_TRUE(b.productRecords) << "the month's notes have products for record 75";
}

TEST_F(SintegraRecordsTest, AMonthWithoutDocumentsNeedsNoProductRecord) {
  informant();
  // Dated at the first instant of April, just past March's end of 23:59:59.999 given by periodEnd.
  outgoingNote("000001234", "2024-04-01 00:00:00");  // the next month
  const Built b = build(db, march());
  // Zero, although 10 and 11 were each written once: header records are not counted.
  EXPECT_EQ(b.counts.written, 0);
  EXPECT_FALSE(b.productRecords);
  EXPECT_EQ(b.lines.at("10").size(), 1);
  EXPECT_EQ(b.lines.at("11").size(), 1);
}

TEST_F(SintegraRecordsTest, AnInformantWithoutNumberWritesZerosAndItsComplement) {
  // Flags on, no street number, and "s/n" as complement.
  informant(1, 1, /*number*/ {}, "s/n");
  const Built b = build(db, march());
  ASSERT_EQ(b.lines.at("11").size(), 1) << b.refused.join('\n').toStdString();
  // Index 36 is position 37: "11" (2) plus the street (34). The number (5) and the complement (22)
  // follow there.
  EXPECT_EQ(b.lines.at("11").front().mid(36, 5 + 22), "00000" + X("s/n", 22));
}

TEST_F(SintegraRecordsTest, ARefusedRecordIsCountedAndListedAndTheNextOneIsBuilt) {
  informant();
  // The outgoing note's destination state is one that does not exist.
  outgoingNote("000001234", "2024-03-05 10:00:00", "XX");  // no such state
  incomingNote();
  const Built b = build(db, march());
  // The bad note's refusals do not stop the routine: the incoming note's 50 is still written.
  EXPECT_EQ(b.lines.at("50").size(), 1) << "the incoming note still has its record";
  // Three refusals: the bad note has two rates, so two records 50, and its record 51 is refused as
  // well.
  EXPECT_EQ(b.refused.size(), 2 + 1) << "two rate groups of 50 and record 51 of the bad note";
  EXPECT_EQ(b.counts.failed, 3);
  // The error text starts with a blank line and then the order key as its first field.
  EXPECT_TRUE(b.errors.startsWith("\n\n    Cod_Pedidos: ")) << b.errors.toStdString();
  EXPECT_TRUE(b.errors.contains("\n    UF: XX\n"));
  // A 17 % rate appears in the error list as 1700, the layout's rate with two decimals.
  EXPECT_TRUE(b.errors.contains("\n    Aliquota: 1700\n")) << "rates are listed times 100";
}

// ------------------------------------------------- the layout's own cases
// Each case puts a few rows into a fresh station and reads fields of one
// record type at their public positions (first position as the layout
// counts, from 1), with a refusal or a warning where the layout asks for one.

struct FieldAt {
  // line indexes the record type's written lines from 0. from is the 1-based layout position, and
  // width is the count of characters read.
  int line, from, width;
  // Compared against mid(from - 1, width) of that line.
  QString text;
};
struct LayoutCase {
  // Used as the test's name when instantiating, so it must be unique and made of letters and
  // digits.
  const char* name;
  // Runs after informant() on a fresh station and adds the rows the case needs.
  std::function<void(SintegraStation&)> setUp;
  // Record type whose lines are read. If it is absent, the case sees an empty list.
  const char* record;
  // Exact number of lines of that type expected, checked before any field is read.
  int lines;
  std::vector<FieldAt> fields;
  // Searched for in the refused lines and the warnings joined together. An empty value skips the
  // check.
  QString logged = {};  // a refusal or a warning that must be there
  // When set, the newest inventory key goes into the options, so record 74 is built.
  bool withInventory = false;
};

// Each item of the incoming note keeps its own ICMS base, as the note's
// store keeps it (the note's base shared by the items' values).
void ownBases(SintegraStation& s, qint64 note, const std::vector<std::pair<int, const char*>>& bases) {
  // Each pair is an item number and its base as text. Every matching item of the note gets its
  // BASE_ICMS overwritten.
  for (const auto& [item, base] : bases)
    s.exec("update NF_ENTRADA_ITENS set BASE_ICMS = :B where COD_NF_ENTRADA = :N and NUM_ITEM = :I",
           {{"B", base}, {"N", note}, {"I", item}});
}

// An incoming note of 100,00 at 17 % and 50,00 at the second rate, with
// its ICMS and substitution base, saved through the incoming note's store,
// each item with its own ICMS base.
void incomingNoteOf150(SintegraStation& s, int secondRate, int icms, int substitutionBase = 0) {
  // The supplier's tax number and registration feed the incoming note's records 50 and 54.
  const qint64 supplier = s.insert(
      "CADASTRO", "CODCLI",
      {{"NOME", "DISTRIBUIDORA"}, {"CGCCPF", "99999999000191"}, {"INSCESTRG", "110042490114"}, {"UF", "SP"}}, {});
  IncomingNote note;
  note.supplier = supplier;
  // The note's base holds the whole 150,00 and its ICMS is the given tax. The items get no tax of
  // their own.
  note.header = {{"NUM_NF", "5678"},
                 {"CFOP", 1102},
                 {"DATAHORA_EMISSAO", QDateTime(QDate(2024, 3, 9), QTime(8, 0))},
                 {"DATAHORA_RECEBIMENTO", QDateTime(QDate(2024, 3, 10), QTime(9, 0))},
                 {"VALOR_TOTALPRODUTO", Decimal::fromInt(150)},
                 {"VALOR_TOTALNF", Decimal::fromInt(150)},
                 {"BASE_ICMS", Decimal::fromInt(150)},
                 {"VALOR_ICMS", Decimal::fromInt(icms)},
                 {"BASE_ICMS_SUBST", Decimal::fromInt(substitutionBase)}};
  // A1 is 100,00 at 17 %, and B2 is 50,00 at the second rate.
  for (const auto& [reference, subtotal, rate] : {std::tuple{"A1", 100, 17}, {"B2", 50, secondRate}}) {
    IncomingItem item;
    item.product = s.product(reference);
    item.reference = reference;
    item.name = "PRODUTO " + QString(reference);
    item.quantity = Decimal::fromInt(1);
    // Quantity 1, so the unit price equals the subtotal.
    item.unitPrice = item.subtotal = Decimal::fromInt(subtotal);
    item.icmsRate = Decimal::fromInt(rate);
    note.items.push_back(item);
  }
  // Saved and committed in its own transaction before the bases are rewritten, so the rewrite sees
  // the stored rows.
  db::Transaction t(s.db);
  const qint64 key = saveIncomingNote(t, note);
  t.commit();
  // Replaces, after the store's save, whatever base each item got with 100,00 and 50,00.
  ownBases(s, key, {{1, "100"}, {2, "50"}});
}

// The default date is the last day of February, which the 74 cases expect as the record's date.
qint64 marchInventory(SintegraStation& s, const QString& date = "2024-02-29 00:00:00") {
  return s.insert("INVENTARIO", "COD_INVENTARIO", {{"DATAHORA", date}}, {});
}

// A Z reduction of printer BE0001 on 5 March with these totals.
void zReduction(SintegraStation& s, const SintegraStation::Columns& totals) {
  // The fixed columns come first and totals after. The printer case passes NRO_SERIE_EQP in totals
  // and expects that serial, so totals' values take the place of the fixed ones.
  s.insert("SINTEGRA_R60", "COD_SINTEGRA_R60",
           {{"DATA_EMISSAO", "2024-03-05 00:00:00"},
            {"NRO_SERIE_EQP", "BE0001"},
            {"NRO_ORDEM_EQP", "001"},
            {"MODELO_DOC", "2D"},
            {"NRO_CONTADOR_INICIO", 1},
            {"NRO_CONTADOR_FIM", 9},
            {"NRO_CONTADOR_Z", 1},
            {"CONTADOR_REINICIO", 0}},
           totals);
}

// Each case runs as its own test through LayoutCaseTest, named by its first field.
const LayoutCase kLayoutCases[] = {
    {"54KeepsTheThirdDecimalOfTheQuantity",
     [](SintegraStation& s) {
       // Quantity 40,125 gives the three-decimal field 00000040125. The value 240,75 fills the
       // 12-digit value field as 24075.
       s.item(false, s.note(false), {{"QUANTIDADE", "40.125"}, {"SUBTOTAL", "240.75"}});
     },
     "54",
     1,
     {{0, 52, 11, "00000040125"}, {0, 63, 12, "000000024075"}}},
    {"54CarriesEachItemsOwnBasesAndIpi",
     [](SintegraStation& s) {
       // The note's totals (1.035,70, 300 and 30) differ from the items' figures. The records must
       // show the items' own, not shares of these.
       const qint64 n = s.note(false, {{"BASE_ICMS", "1035.70"}, {"BASE_ICMS_SUBST", "300"}, {"VALOR_IPI", "30"}});
       // Item 1 reads 600,00, 200,00 and 20,00 in the three 12-digit fields from position 87.
       s.item(false, n, {{"BASE_ICMS", "600"}, {"BASE_ICMS_SUBST", "200"}, {"VALOR_IPI", "20"}});
       s.item(false, n, {{"NUM_ITEM", 2}, {"BASE_ICMS", "435.70"}, {"BASE_ICMS_SUBST", "100"}, {"VALOR_IPI", "10"}});
     },
     "54",
     2,
     {{0, 87, 36, "000000060000000000020000000000002000"}, {1, 87, 36, "000000043570000000010000000000001000"}}},
    {"GerarMakesRecords74OfOwnGoodsInOwnHands",
     [](SintegraStation& s) {
       // 2,5 in stock at cost 4 gives quantity 2,500, written as 2500 in the 13-digit quantity
       // field.
       s.product("P1", {{"EST_ATUAL", "2.5"}, {"PRC_CUSTO", "4"}});
       db::Transaction t(s.db);
       // Builds the inventory's items from the products as of the inventory's date. The case then
       // reads the own-goods-in-own-hands holder fields.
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
       // Issued in February but received on 2 March: the record is dated and filed by receipt.
       s.note(true, {{"DATAHORA_EMISSAO", "2024-02-29 08:00:00"},
                     {"DATAHORA_RECEBIMENTO", "2024-03-02 09:00:00"},
                     {"BASE_ICMS_SUBST", "100"},
                     {"VALOR_ICMS_SUBST", "18"}});
     },
     "53",
     1,
     {{0, 31, 8, "20240302"}, {0, 57, 26, N(10000, 13) + N(1800, 13)}}},
    {"53LeavesOutTheNotesWithoutSubstitution",
     [](SintegraStation& s) {
       // All substitution figures and other charges are zero, so note 1 gets no 53.
       s.note(false, {{"NUM_NF", "1"}, {"BASE_ICMS_SUBST", 0}, {"VALOR_ICMS_SUBST", 0}, {"OUTRAS_DESPESAS", 0}});
       // A substitution tax of 5,00 alone is enough to bring note 2 into 53.
       s.note(false, {{"NUM_NF", "2"}, {"VALOR_ICMS_SUBST", "5"}});
     },
     "53",
     1,
     {{0, 46, 6, "000002"}}},
    {"AProductOfTheInventoryDeletedSinceStillHasItsRecord75",
     [](SintegraStation& s) {
       // The product code GONE has no product row. Its 75 comes from the inventory item's name,
       // with a warning.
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
       // A null registration is written as ISENTO, as stateRegistration's test shows for null.
       s.item(false, s.note(false, {{"IE_DESTINATARIO", db::Value()}}));
     },
     "50",
     1,
     {{0, 17, 14, X("ISENTO", 14)}}},
    {"50sRecordsOfANoteAddUpToTheNote",
     // Items 400 at 12 % and 600 at 17 %, IPI 30 and freight 20 outside
     // them (50,00): 50 x 400/1.000 = 20,00 and the last 30,00, totals
     // 420,00 and 630,00. The exempt 15,00 fills what the totals hold beyond
     // their bases (20 and 30): 15 x 20/50 = 6,00 and the last 9,00; the
     // other 5,00 what is left (14 and 21): 2,00 and the last 3,00.
     [](SintegraStation& s) {
       const qint64 n = s.note(false, {{"VALOR_TOTALNF", 1050}, {"VALOR_ISENTO_ICMS", 15}, {"OUTRAS_DESPESAS", 5}});
       // Item 1 names no rate and gets 17 %, as its record shows. Yet the expected lines put 12 %
       // first, so rate groups do not follow item order.
       s.item(false, n, {{"SUBTOTAL", 600}, {"BASE_ICMS", 600}, {"VALOR_ICMS", 102}});
       s.item(false, n,
              {{"NUM_ITEM", 2}, {"SUBTOTAL", 400}, {"BASE_ICMS", 400}, {"VALOR_ICMS", 48}, {"ALIQUOTA_ICMS", 12}});
     },
     "50",
     2,
     {{0, 57, 69, N(42000, 13) + N(40000, 13) + N(4800, 13) + N(600, 13) + N(200, 13) + "1200"},
      {1, 57, 69, N(63000, 13) + N(60000, 13) + N(10200, 13) + N(900, 13) + N(300, 13) + "1700"}}},
    {"50sShareTheNotesDiscountByValueAndTheExemptGoesToItsItems",
     // 40,00 exempt and 100,00 at 18 %, a discount of 10,00: -10 x 40/140 =
     // -2,86 and the last -7,14, totals 37,14 and 92,86; the exempt 40,00
     // stays with the exempt item, base and ICMS with the taxed one.
     [](SintegraStation& s) {
       // Total 130,00 is 40,00 plus 100,00 less the 10,00 discount.
       const qint64 n = s.note(false, {{"VALOR_TOTALNF", 130}, {"DESCONTO", 10}, {"BASE_ICMS", 100},
                                       {"VALOR_ICMS", 18}, {"VALOR_ISENTO_ICMS", 40}});
       // Rate 0 with CST 040 makes this the exempt item. Its 40,00 lands in the exempt field of
       // the 0000 record.
       s.item(false, n, {{"SUBTOTAL", 40}, {"ALIQUOTA_ICMS", 0}, {"S_TRIB", "040"}});
       s.item(false, n, {{"NUM_ITEM", 2}, {"SUBTOTAL", 100}, {"ALIQUOTA_ICMS", 18}});
     },
     "50",
     2,
     {{0, 57, 69, N(3714, 13) + N(0, 13) + N(0, 13) + N(4000, 13) + N(0, 13) + "0000"},
      {1, 57, 69, N(9286, 13) + N(10000, 13) + N(1800, 13) + N(0, 13) + N(0, 13) + "1800"}}},
    {"50sOfAReducedBaseOverTwoRatesHoldTheExemptPartWhereItIs",
     // 200,00 at 12 % and 100,00 at 18 %, the base reduced to 180,00 and the
     // part left out (120,00) typed as exempt: bases 180 x 200/300 = 120,00
     // and 60,00, ICMS 14,40 and 10,80 (weighed 24 : 18), exempt 80,00 and
     // 40,00: each record's base and exempt make its total.
     [](SintegraStation& s) {
       // The reduced base 180,00 plus the exempt 120,00 make the 300,00 total.
       const qint64 n = s.note(false, {{"VALOR_TOTALNF", 300}, {"BASE_ICMS", 180}, {"VALOR_ICMS", "25.20"},
                                       {"VALOR_ISENTO_ICMS", 120}});
       s.item(false, n, {{"SUBTOTAL", 200}, {"ALIQUOTA_ICMS", 12}});
       s.item(false, n, {{"NUM_ITEM", 2}, {"SUBTOTAL", 100}, {"ALIQUOTA_ICMS", 18}});
     },
     "50",
     2,
     {{0, 57, 69, N(20000, 13) + N(12000, 13) + N(1440, 13) + N(8000, 13) + N(0, 13) + "1200"},
      {1, 57, 69, N(10000, 13) + N(6000, 13) + N(1080, 13) + N(4000, 13) + N(0, 13) + "1800"}}},
    {"50OfANoteWithoutItemsIsTheNotesOwn",
     [](SintegraStation& s) {
       // With no items, the note's own rate and figures make the only record. The 70-character
       // field also takes the situation flag N.
       s.note(false, {{"VALOR_TOTALNF", 500}, {"BASE_ICMS", 500}, {"VALOR_ICMS", 90}, {"ALIQUOTA_ICMS", 18}});
     },
     "50",
     1,
     {{0, 57, 70, N(50000, 13) + N(50000, 13) + N(9000, 13) + N(0, 13) + N(0, 13) + "1800" + "N"}}},
    {"53ReportsTheSubstitutionTaxTheWindowsWriteAndFreightInItsExpenses",
     [](SintegraStation& s) {
       // Expenses are freight, insurance and other charges: 12,50 + 3,00 + 4,50 = 20,00, read as
       // 2000.
       s.note(true, {{"BASE_ICMS_SUBST", 100}, {"VALOR_ICMS_SUBST", 18}, {"VALOR_FRETE", "12.50"},
                     {"VALOR_SEGURO", 3}, {"OUTRAS_DESPESAS", "4.50"}});
     },
     "53",
     1,
     {{0, 57, 39, N(10000, 13) + N(1800, 13) + N(2000, 13)}}},
    {"54sProductValueIsQuantityTimesPriceWithTheDiscountApart",
     // 3 x 12,50 = 37,50 less 10 %: discount 3,75, subtotal 33,75.
     [](SintegraStation& s) {
       // Value 3 x 12,50 = 37,50 is written gross, and the 3,75 discount is written apart, not
       // netted.
       s.item(true, s.note(true),
              {{"QUANTIDADE", 3}, {"PRC_CUSTO", "12.5"}, {"VALOR_DESCONTO", "3.75"}, {"SUBTOTAL", "33.75"}});
     },
     "54",
     1,
     {{0, 52, 35, N(3000, 11) + N(3750, 12) + N(375, 12)}}},
    {"54OfAQuantityTypedAsABarcodeIsRefusedAndTheNextItemWritten",
     // 7.891.000.100.103 x 12,50 fits no number of the system: the item's
     // record is refused and listed, the run goes on.
     [](SintegraStation& s) {
       // The refusal text quotes the quantity with three decimals. The second item is still
       // written with item number 002.
       const qint64 n = s.note(true);
       s.item(true, n, {{"QUANTIDADE", "7891000100103"}, {"PRC_CUSTO", "12.5"}, {"SUBTOTAL", "12.5"}});
       s.item(true, n, {{"NUM_ITEM", 2}, {"QUANTIDADE", 2}, {"PRC_CUSTO", "12.5"}, {"SUBTOTAL", 25}});
     },
     "54",
     1,
     {{0, 35, 3, "002"}, {0, 63, 12, N(2500, 12)}},
     "-0054Campo Quantidade: valor maior que o campo \"7891000100103,000\""},
    {"54sSubstitutionBaseGoesOnlyToTheItemsUnderSubstitution",
     // 90,00 over the items of CST 010 (100,00) and 070 (200,00): 90 x
     // 100/300 = 30,00 and the last 60,00; the item of CST 000 has none.
     [](SintegraStation& s) {
       // The 90,00 is shared only among CST 010 and 070 items, weighed by subtotal.
       const qint64 n = s.note(false, {{"BASE_ICMS_SUBST", 90}});
       s.item(false, n, {{"SUBTOTAL", 100}, {"S_TRIB", "010"}});
       s.item(false, n, {{"NUM_ITEM", 2}, {"SUBTOTAL", 50}, {"S_TRIB", "000"}});
       s.item(false, n, {{"NUM_ITEM", 3}, {"SUBTOTAL", 200}, {"S_TRIB", "070"}});
     },
     "54",
     3,
     {{0, 99, 12, N(3000, 12)}, {1, 99, 12, N(0, 12)}, {2, 99, 12, N(6000, 12)}}},
    {"APartyAbroadHasZerosAndIsentoIn50And54",
     [](SintegraStation& s) {
       // Foreign tax number, registration and state EX give zeros and ISENTO, whatever
       // registration is stored.
       s.item(false, s.note(false, {{"CNPJ_DESTINATARIO", "98-7654321"}, {"IE_DESTINATARIO", "FR123"},
                                    {"UF_DESTINATARIO", "EX"}, {"CFOP", 7102}}));
     },
     "50",
     1,
     {{0, 3, 38, N(0, 14) + X("ISENTO", 14) + "20240305" + "EX"}}},
    {"APartyAbroadsItemsHaveZerosForCnpj",
     [](SintegraStation& s) {
       // Record 54 of a party abroad also writes zeros for its tax number.
       s.item(false, s.note(false, {{"CNPJ_DESTINATARIO", "98-7654321"}, {"UF_DESTINATARIO", "EX"}}));
     },
     "54",
     1,
     {{0, 3, 14, N(0, 14)}}},
    {"AnSpRuralProducerKeepsTheLeadingP",
     [](SintegraStation& s) { s.item(false, s.note(false, {{"IE_DESTINATARIO", "P-01100424.3/002"}})); },
     "50",
     1,
     {{0, 17, 14, X("P011004243002", 14)}}},
    {"74OfAPersonWithoutRegistrationIsIsento",
     [](SintegraStation& s) {
       // Holder kind 2 with a personal tax number gives "2", the digits zero-padded, ISENTO and
       // the state.
       s.insert("INVENTARIO_ITENS", "COD_INVENTARIO_ITENS",
                {{"COD_INVENTARIO", marchInventory(s)},
                 {"COD_PRODUTOS", "A1"},
                 {"PRODUTO", "OLEO"},
                 {"COD_POSSE", 2},
                 {"QUANTIDADE", 1},
                 {"VALOR_PRODUTO", 10},
                 {"CNPJ_POSSUIDOR", "111.444.777-35"},
                 {"UF_POSSUIDOR", "SP"}},
                {});
     },
     "74",
     1,
     {{0, 51, 31, "2" + N("11144477735", 14) + X("ISENTO", 14) + "SP"}},
     {},
     true},
    {"60MsOfOneDayComeByPrinter",
     // BE0002 registered before BE0001.
     [](SintegraStation& s) {
       // BE0002 is inserted first, yet BE0001's master comes first: masters of one day are ordered
       // by serial.
       for (const char* serial : {"BE0002", "BE0001"})
         zReduction(s, {{"NRO_SERIE_EQP", serial}, {"VALOR_VENDA_BRUTA", 0}, {"VALOR_TOTAL_GERAL", 0}});
     },
     "60",
     2,
     {{0, 1, 31, "60M20240305" + X("BE0001", 20)}, {1, 1, 31, "60M20240305" + X("BE0002", 20)}}},
    {"75sReductionAndSubstitutionBaseAreWhatTheItemsCarry",
     // 2 x 50,00 at 18 % with the base reduced to 60,00: 40,00 % left out;
     // a substitution base of 150,00 for the two: 75,00 a unit.
     [](SintegraStation& s) {
       // Base 60 of 100 leaves 40 % out, written as 04000. Substitution base 150 over quantity 2
       // gives 75,00 a unit.
       const qint64 n = s.note(false, {{"VALOR_TOTALNF", 100}, {"BASE_ICMS", 60}, {"VALOR_ICMS", "10.80"},
                                       {"BASE_ICMS_SUBST", 150}});
       // Rate 18 with CST 010 marks the item as taxed and under substitution.
       s.item(false, n, {{"QUANTIDADE", 2}, {"SUBTOTAL", 100}, {"ALIQUOTA_ICMS", 18}, {"S_TRIB", "010"}});
     },
     "75",
     1,
     {{0, 109, 18, "04000" + N(7500, 13)}}},
    {"75IsOnePerNcmWhenTheMonthsNotesChangedIt",
     [](SintegraStation& s) {
       // Note 1, on 20 March, carries the new NCM. Its record covers 20 to 31 March.
       s.item(false, s.note(false, {{"NUM_NF", "1"}, {"DATAHORA_EMISSAO", "2024-03-20 10:00:00"}}),
              {{"CODIGO_NCM", "2710.19.99"}});
       // Note 2, on 5 March, carries the old NCM. Its record covers 1 to 19 March, ending the day
       // before the change.
       s.item(false, s.note(false, {{"NUM_NF", "2"}, {"DATAHORA_EMISSAO", "2024-03-05 10:00:00"}}),
              {{"CODIGO_NCM", "2710.19.32"}});
     },
     "75",
     2,
     {{0, 3, 38, "2024030120240319" + X("A1", 14) + "27101932"},
      {1, 3, 38, "2024032020240331" + X("A1", 14) + "27101999"}}},
    {"50sBasesAndTaxesOfAnIncomingNoteAreEachRatesOwn",
     // Saved as the incoming note's window saves it: every item carries the
     // note's whole base and no tax of its own. 100,00 at 17 % and 50,00 at
     // 12 %: bases 100,00 and 50,00, taxes 17,00 and 6,00.
     [](SintegraStation& s) { incomingNoteOf150(s, 12, 23); },
     "50",
     2,
     {{0, 57, 69, N(5000, 13) + N(5000, 13) + N(600, 13) + N(0, 13) + N(0, 13) + "1200"},
      {1, 57, 69, N(10000, 13) + N(10000, 13) + N(1700, 13) + N(0, 13) + N(0, 13) + "1700"}}},
    {"ACancelledNoteKeepsItsNumberWithZeros",
     [](SintegraStation& s) {
       // Cancelled (situation S) with two rates, yet a single record 50 of zeros is expected.
       const qint64 n = s.note(false, {{"NUM_NF", "77"}, {"VALOR_TOTALNF", 150}, {"SITUACAO_NF", "S"}});
       s.item(false, n, {{"SUBTOTAL", 100}, {"BASE_ICMS", 100}, {"VALOR_ICMS", 17}});
       s.item(false, n, {{"NUM_ITEM", 2}, {"SUBTOTAL", 50}, {"ALIQUOTA_ICMS", 7}});
     },
     "50",
     1,
     {{0, 41, 11, "01" + X("1", 3) + "000077"}, {0, 57, 70, N(0, 69) + "S"}}},
    {"74TakesTheInventorysDateNotTheItemsOwn",
     [](SintegraStation& s) {
       // The item's own date of 15 March is ignored. The inventory's date of 29 February is
       // written.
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
       // The product's rate of 25 % wins over the item's 0 % in record 75.
       s.product("P25", {{"ALIQUOTA_ICMS", 25}});
       s.item(false, s.note(false), {{"REF_PRODUTOS", "P25"}, {"ALIQUOTA_ICMS", 0}});
     },
     "75",
     1,
     {{0, 19, 14, X("P25", 14)}, {0, 105, 4, "2500"}}},
    {"AProductCodeLongerThanTheFieldGoesUnderItsKeyIn54",
     // The product's key, 4711, fits the field; the note's 54 keeps the item.
     [](SintegraStation& s) {
       // A 16-character code exceeds the 14-character field. The product's key 4711 is written
       // instead, with a warning.
       s.product("7891234567890123", {{"COD_PRODUTOS", 4711}});
       s.item(false, s.note(false), {{"REF_PRODUTOS", "7891234567890123"}, {"SUBTOTAL", 10}});
     },
     "54",
     1,
     {{0, 38, 14, X("4711", 14)}, {0, 63, 12, N(1000, 12)}},
     "Produto 7891234567890123: o código tem mais de 14 caracteres; nos registros 54, 74 e 75 ele vai como 4711."},
    {"ALongCodeWhoseKeyIsAnotherProductsCodeTakesASuffixIn75",
     // Product 4711 of the shop is another one: the long code goes as 4711-1.
     [](SintegraStation& s) {
       // A product whose code is 4711 already exists, so the long code cannot take that key as it
       // is.
       s.product("4711");
       s.product("7891234567890123", {{"COD_PRODUTOS", 4711}, {"NOME", "FILTRO"}});
       const qint64 n = s.note(false);
       s.item(false, n, {{"REF_PRODUTOS", "7891234567890123"}});
       // The plain 4711 keeps its code, and the long code's record becomes 4711-1, listed after
       // it.
       s.item(false, n, {{"NUM_ITEM", 2}, {"REF_PRODUTOS", "4711"}});
     },
     "75",
     2,
     {{0, 19, 14, X("4711", 14)}, {1, 19, 14, X("4711-1", 14)}},
     "ele vai como 4711-1."},
    {"AnInventoryItemOfALongCodeGoesUnderTheSameCodeIn74",
     [](SintegraStation& s) {
       // The inventory item names the long code. Record 74 uses the same key 4711 as 54 and 75.
       s.product("7891234567890123", {{"COD_PRODUTOS", 4711}});
       s.insert("INVENTARIO_ITENS", "COD_INVENTARIO_ITENS",
                {{"COD_INVENTARIO", marchInventory(s)},
                 {"COD_PRODUTOS", "7891234567890123"},
                 {"PRODUTO", "FILTRO"},
                 {"COD_POSSE", 1},
                 {"QUANTIDADE", 1},
                 {"VALOR_PRODUTO", 10},
                 {"UF_POSSUIDOR", "SP"}},
                {});
     },
     "74",
     1,
     {{0, 11, 14, X("4711", 14)}},
     "ele vai como 4711.",
     true},
    {"AZReductionValueWithoutRateIsReported",
     [](SintegraStation& s) {
       // Slot 2 has a value with rate 0. Only slot 1 makes a 60A, and the case expects the warning
       // for slot 2.
       zReduction(s, {{"VALOR_VENDA_BRUTA", 300},
                      {"VALOR_TOTAL_GERAL", 300},
                      {"ALIQUOTA01", 17},
                      {"VALOR_TPARCIAL01", 200},
                      {"ALIQUOTA02", 0},
                      {"VALOR_TPARCIAL02", 100}});
     },
     "60",
     2,
     {{1, 32, 16, "1700" + N(20000, 12)}},
     "o valor 100,00 da linha 2 da tributação não tem alíquota"},
    {"50And51AreInDateOrderWhateverTheKindOfNote",
     [](SintegraStation& s) {
       // Outgoing note dated 20 March.
       s.item(false, s.note(false, {{"DATAHORA_EMISSAO", "2024-03-20 10:00:00"}}));
       // Incoming note received 10 March. Its 50 comes first, so outgoing and incoming notes are
       // merged by date.
       s.item(true, s.note(true, {{"DATAHORA_RECEBIMENTO", "2024-03-10 09:00:00"}}));
     },
     "50",
     2,
     {{0, 31, 8, "20240310"}, {1, 31, 8, "20240320"}}},
    {"60AAddsTheSlotsOfOneRate",
     // 18 % in slots 1 and 3 (100,00 and 50,00), 12 % in slot 2 (30,00):
     // one 1800 of 150,00 and one 1200 of 30,00.
     [](SintegraStation& s) {
       // Expected order is 1800 before 1200: the 18 % total also holds slot 1.
       zReduction(s, {{"VALOR_VENDA_BRUTA", 180},
                      {"VALOR_TOTAL_GERAL", 180},
                      {"ALIQUOTA01", 18},
                      {"VALOR_TPARCIAL01", 100},
                      {"ALIQUOTA02", 12},
                      {"VALOR_TPARCIAL02", 30},
                      {"ALIQUOTA03", 18},
                      {"VALOR_TPARCIAL03", 50}});
     },
     "60",
     3,
     {{1, 32, 16, "1800" + N(15000, 12)}, {2, 32, 16, "1200" + N(3000, 12)}}},
    {"75TakesTheNcmOfTheProductElseTheItemsDigitsOnly",
     // N1: the product's NCM over its class and the item's; N2: the
     // product's class; N3: no product, the outgoing item's NCM; N4: no
     // product, the incoming item's class.
     [](SintegraStation& s) {
       // N1 has both an NCM and a class. Its NCM is written over the class and the item's codes.
       s.product("N1", {{"CODIGO_NCM", "2710.19.32"}, {"CL_FIS", "99999999"}});
       // N2 has no NCM, so its class is written, with the dots removed.
       s.product("N2", {{"CODIGO_NCM", db::Value()}, {"CL_FIS", "3403.19.00"}});
       const qint64 n = s.note(false);
       s.item(false, n, {{"REF_PRODUTOS", "N1"}, {"CL_FIS", "11111111"}, {"CODIGO_NCM", "22222222"}});
       s.item(false, n, {{"NUM_ITEM", 2}, {"REF_PRODUTOS", "N2"}, {"CL_FIS", db::Value()}});
       // N3 has no product row and an empty class, so the item's NCM is written as digits only.
       s.item(false, n, {{"NUM_ITEM", 3}, {"REF_PRODUTOS", "N3"}, {"CL_FIS", ""}, {"CODIGO_NCM", "8421.23.00"}});
       // N4 is an incoming item with no product row: its class is written as digits.
       s.item(true, s.note(true), {{"REF_PRODUTOS", "N4"}, {"CL_FIS", "4016.93.00"}});
     },
     "75",
     4,
     {{0, 19, 22, X("N1", 14) + "27101932"},
      {1, 19, 22, X("N2", 14) + "34031900"},
      {2, 19, 22, X("N3", 14) + "84212300"},
      {3, 19, 22, X("N4", 14) + "40169300"}}},
    {"50OfAReducedBaseIsTheNotesStoredBase",
     // 329,00 at 18 % with the base reduced to 191,90: ICMS 34,54 as stored
     // (191,90 x 18 % = 34,542), not 329,00 and 59,22.
     [](SintegraStation& s) {
       // The note stores base 191,90 and ICMS 34,54. Record 50 writes them as stored.
       const qint64 n = s.note(false, {{"VALOR_TOTALNF", 329}, {"BASE_ICMS", "191.90"}, {"VALOR_ICMS", "34.54"}});
       s.item(false, n, {{"SUBTOTAL", 329}, {"ALIQUOTA_ICMS", 18}});
     },
     "50",
     1,
     {{0, 57, 69, N(32900, 13) + N(19190, 13) + N(3454, 13) + N(0, 13) + N(0, 13) + "1800"}}},
    {"54OfAReducedBaseCarriesTheNotesBase",
     [](SintegraStation& s) {
       // Record 54 keeps the item's 329,00 value and takes the note's reduced base as its base.
       const qint64 n = s.note(false, {{"VALOR_TOTALNF", 329}, {"BASE_ICMS", "191.90"}, {"VALOR_ICMS", "34.54"}});
       s.item(false, n, {{"SUBTOTAL", 329}, {"ALIQUOTA_ICMS", 18}});
     },
     "54",
     1,
     {{0, 63, 12, N(32900, 12)}, {0, 87, 12, N(19190, 12)}}},
    {"50sOfThreeRatesShareTheStoredBaseAndTaxTheLastTakingTheCent",
     // 100,00 at each of 7, 12 and 17 %, the base reduced to 200,00 and the
     // ICMS stored as 24,00. Bases: 200 x 1/3 = 66,67 twice, the last
     // 200,00 - 133,34 = 66,66. ICMS weighed 7 : 12 : 17 (of 36): 24 x 7/36 =
     // 4,67, 24 x 12/36 = 8,00, the last 24,00 - 12,67 = 11,33.
     [](SintegraStation& s) {
       const qint64 n = s.note(false, {{"VALOR_TOTALNF", 300}, {"BASE_ICMS", 200}, {"VALOR_ICMS", 24}});
       s.item(false, n, {{"SUBTOTAL", 100}, {"ALIQUOTA_ICMS", 7}});
       s.item(false, n, {{"NUM_ITEM", 2}, {"SUBTOTAL", 100}, {"ALIQUOTA_ICMS", 12}});
       // Three rates make three records. The shares of one base and one tax must add up to the
       // stored figures exactly.
       s.item(false, n, {{"NUM_ITEM", 3}, {"SUBTOTAL", 100}, {"ALIQUOTA_ICMS", 17}});
     },
     "50",
     3,
     {{0, 57, 69, N(10000, 13) + N(6667, 13) + N(467, 13) + N(0, 26) + "0700"},
      {1, 57, 69, N(10000, 13) + N(6667, 13) + N(800, 13) + N(0, 26) + "1200"},
      {2, 57, 69, N(10000, 13) + N(6666, 13) + N(1133, 13) + N(0, 26) + "1700"}}},
    {"50sIcmsIsTheStoredOneWhereItemsWereRoundedOneByOne",
     // 50,00 at 7 % (3,50) and 50,00 at 17 % (8,50) add up to 12,00; the
     // note stores 12,01: 12,01 x 3,50/12,00 = 3,50, the last 8,51.
     [](SintegraStation& s) {
       // Stored ICMS is 12,01, one cent over the items' 12,00. Record 50 must still report 12,01
       // in all.
       const qint64 n = s.note(false, {{"VALOR_TOTALNF", 100}, {"BASE_ICMS", 100}, {"VALOR_ICMS", "12.01"}});
       s.item(false, n, {{"SUBTOTAL", 50}, {"ALIQUOTA_ICMS", 7}});
       s.item(false, n, {{"NUM_ITEM", 2}, {"SUBTOTAL", 50}, {"ALIQUOTA_ICMS", 17}});
     },
     "50",
     2,
     {{0, 83, 13, N(350, 13)}, {1, 83, 13, N(851, 13)}}},
    {"54sOfOneRateShareItsBaseTheLastTakingTheCent",
     // 100,00 and 50,00 at 17 %, the base reduced to 100,00: 100 x 2/3 =
     // 66,67 and the last 100,00 - 66,67 = 33,33.
     [](SintegraStation& s) {
       // Both items share rate 17 %, so their 54s split the base 100,00 weighed 2 : 1.
       const qint64 n = s.note(false, {{"VALOR_TOTALNF", 150}, {"BASE_ICMS", 100}, {"VALOR_ICMS", 17}});
       s.item(false, n, {{"SUBTOTAL", 100}});
       s.item(false, n, {{"NUM_ITEM", 2}, {"SUBTOTAL", 50}});
     },
     "54",
     2,
     {{0, 87, 12, N(6667, 12)}, {1, 87, 12, N(3333, 12)}}},
    {"53IsNotWrittenForExpensesAlone",
     [](SintegraStation& s) {
       // Expenses of 7,00 alone bring no 53 for note 3.
       s.note(false, {{"NUM_NF", "3"}, {"BASE_ICMS_SUBST", 0}, {"VALOR_ICMS_SUBST", 0}, {"OUTRAS_DESPESAS", 7}});
       // Note 4 has base 100,00: its 53 shows the base, no tax, and 7,00 of expenses.
       s.note(false, {{"NUM_NF", "4"}, {"BASE_ICMS_SUBST", 100}, {"OUTRAS_DESPESAS", 7}});
     },
     "53",
     1,
     {{0, 46, 6, "000004"}, {0, 57, 39, N(10000, 13) + N(0, 13) + N(700, 13)}}},
    {"51OfACancelledNoteFollowsIts50",
     [](SintegraStation& s) {
       // A cancelled note with figures still has a 51 of zeros, blank fields and S, numbered as
       // the note's 50.
       s.note(false, {{"VALOR_TOTALNF", "603.05"}, {"VALOR_IPI", "26.15"}, {"SITUACAO_NF", "S"}});
     },
     "51",
     1,
     {{0, 44, 6, "000100"}, {0, 54, 73, N(0, 52) + X("", 20) + "S"}}},
    {"ACancelledNotesItemsStayOutOf54",
     [](SintegraStation& s) {
       // Note 77 is cancelled, so its item is left out. Only note 78's item is expected in 54.
       s.item(false, s.note(false, {{"NUM_NF", "77"}, {"SITUACAO_NF", "S"}}), {{"SUBTOTAL", 10}});
       s.item(false, s.note(false, {{"NUM_NF", "78"}}), {{"SUBTOTAL", 20}});
     },
     "54",
     1,
     {{0, 22, 6, "000078"}}},
    {"54sAreInTheGuidesOrderByCnpjSeriesNumberAndItem",
     // The later note of the first CNPJ comes first; items by their number.
     [](SintegraStation& s) {
       // The first note carries the other tax number, which sorts after the others'
       // 11222333000181.
       s.item(false, s.note(false, {{"NUM_NF", "5"}, {"CNPJ_DESTINATARIO", "99999999000191"}}));
       const qint64 later = s.note(false, {{"NUM_NF", "9"}, {"DATAHORA_EMISSAO", "2024-03-20 10:00:00"}});
       // Item 2 is inserted before item 1, yet item 1 is written first.
       s.item(false, later, {{"NUM_ITEM", 2}});
       s.item(false, later, {{"NUM_ITEM", 1}});
       // The incoming note has blank series, which sorts before series 1, so it leads although its
       // number is lower.
       s.item(true, s.note(true, {{"NUM_NF", "7"}, {"CNPJ_FORNECEDOR", "11222333000181"}}));
     },
     "54",
     4,
     {{0, 3, 25, "11222333000181" + QString("01") + X("", 3) + "000007"},
      {1, 3, 35, "11222333000181" + QString("01") + X("1", 3) + "000009" + "5102" + "000" + "001"},
      {2, 3, 35, "11222333000181" + QString("01") + X("1", 3) + "000009" + "5102" + "000" + "002"},
      {3, 3, 25, "99999999000191" + QString("01") + X("1", 3) + "000005"}}},
    {"54sOfAnIncomingNoteShareItsSubstitutionBase",
     // Both items carry the note's whole 90,00: 90 x 100/150 = 60,00 and
     // the last 90,00 - 60,00 = 30,00; the bases are each item's own.
     [](SintegraStation& s) { incomingNoteOf150(s, 17, 26, 90); },
     "54",
     2,
     {{0, 87, 24, N(10000, 12) + N(6000, 12)}, {1, 87, 24, N(5000, 12) + N(3000, 12)}}},
};

// Fixture and parameter together: each LayoutCase runs on a fresh station.
class LayoutCaseTest : public SintegraStation, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutCaseTest, TheRecordIsAsThePublicLayoutWantsIt) {
  const LayoutCase& c = GetParam();
  // Every case starts from the informant alone. A case's setUp adds only its own rows.
  informant();
  c.setUp(*this);
  // The newest inventory key, so a case that made one gets record 74 built.
  const db::Value inventory = c.withInventory ? scalar("select max(COD_INVENTARIO) from INVENTARIO") : db::Value();
  const Built b = build(db, march(inventory));
  // An empty list stands for a missing type, so the size check reports it instead of at()
  // throwing.
  const QStringList lines = b.lines.count(c.record) ? b.lines.at(c.record) : QStringList();
  // Stops before the field loop, so f.line never goes past the written lines.
  ASSERT_EQ(lines.size(), c.lines) << lines.join('\n').toStdString() << b.refused.join('\n').toStdString();
  // mid(f.from - 1, ...) turns the layout's 1-based position into QString's 0-based index.
  for (const FieldAt& f : c.fields)
    EXPECT_EQ(lines[f.line].mid(f.from - 1, f.width), f.text) << "line " << f.line << " at " << f.from;
  if (!c.logged.isEmpty()) {
    // Refusals and warnings are searched together, so a case names only the text, not which list
    // holds it.
    const QString all = b.refused.join('\n') + '\n' + b.warnings.join('\n');
    EXPECT_TRUE(all.contains(c.logged)) << all.toStdString();
  }
}

// Runs every element of kLayoutCases, named by its name field.
INSTANTIATE_TEST_SUITE_P(Faults, LayoutCaseTest, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// ------------------------------------------------- a month as it comes
// Forty outgoing notes through the outgoing note's store (figures on the
// note, none on its items) and twelve incoming ones through the incoming
// note's store (each item with its own base), made with one to four items
// at 0, 7, 12, 17, 18 and 25 %, IPI, freight, insurance, other charges,
// discounts on the note and on the items, bases reduced to 58,33 %, ICMS
// rounded item by item, substitution bases on an item under substitution, a
// product code of 16 characters and a cancelled note. Every figure is
// worked out here in cents; the file must report each note as stored.

struct MonthNote {
  // Built as CNPJ + "01" + series (3) + number (6), 25 characters, the same text 50 and 54 carry
  // at that point.
  QString key;  // CNPJ, model, series and number as records 50 and 54 write them
  // The note's expected figures. charges is everything outside the items: freight, insurance and
  // other charges, less the discount.
  qint64 total = 0, base = 0, icms = 0, exempt = 0, other = 0, charges = 0, substitution = 0;  // cents
  // Keyed by item number from 1, checked against record 54's product value.
  std::map<int, qint64> gross;  // each item's quantity x price
  // A cancelled note must show one record 50 of zeros and no 54.
  bool cancelled = false;
};

// The records write amounts with two implied decimals, so the digits read as an integer are cents.
qint64 cents(const QString& digits) { return digits.toLongLong(); }
// Scale 2, as Decimal(1500, 3) formats to 1,5 in the conversions test.
Decimal money(qint64 cents) { return Decimal(cents, 2); }

// Makes 52 notes, 40 outgoing and 12 incoming. Each note's expected totals come from integer cents
// with the same rounding rules the windows apply.
std::vector<MonthNote> fillMonth(SintegraStation& s) {
  // The 16-character code forces the long-code warning and the key substitution in the month.
  const QStringList references{"A1", "B2", "C3", "7891234567890123", "D4"};
  std::map<QString, qint64> productKeys;
  for (const QString& r : references) productKeys[r] = s.product(r);
  const int rates[] = {0, 7, 12, 17, 18, 25};
  const qint64 supplier = s.insert(
      "CADASTRO", "CODCLI",
      {{"NOME", "DISTRIBUIDORA"}, {"CGCCPF", "99999999000191"}, {"INSCESTRG", "110042490114"}, {"UF", "SP"}}, {});
  std::vector<MonthNote> notes;
  // Notes 0 to 39 go through the outgoing store and 40 to 51 through the incoming one.
  for (int i = 0; i < 52; ++i) {
    const bool incoming = i >= 40;
    // Bases are reduced on notes 2, 7, 12 and so on. Note 13 is the cancelled one.
    const bool reduced = i % 5 == 2, cancelled = i == 13;
    struct Line {
      QString reference;
      int rate;
      qint64 quantity, price, subtotal, ipi, discount = 0, base = 0;
    };
    std::vector<Line> lines;
    MonthNote n;
    qint64 products = 0, ipi = 0, base = 0, icms = 0, exempt = 0;
    // One to four items: note 0 has one, note 3 has four.
    for (int j = 0; j < 1 + i % 4; ++j) {
      // Rates cycle over the six; the price is 10,35 plus whole reais. Note 0 item 1: rate 0,
      // quantity 1, price 1035. Note 1 item 1: rate 17, price 1035 + 7 x 100 = 1735.
      Line l{references[(i + j) % 5], rates[(i * 3 + j) % 6], 1 + j, 1035 + (i * 7 + j * 3) % 23 * 100, 0, 0};
      n.gross[j + 1] = l.quantity * l.price;
      // Only incoming notes 42, 46 and 50 have item discounts, 20 % of the gross.
      if (incoming && i % 4 == 2) l.discount = l.quantity * l.price / 5;  // 20 % off the item
      l.subtotal = l.quantity * l.price - l.discount;
      // IPI is 10 % rounded half up on notes 0, 5, 10 and so on: 1035 gives (1035 + 5) / 10 = 104.
      l.ipi = i % 5 == 0 ? (l.subtotal + 5) / 10 : 0;  // 10 %
      products += l.subtotal;
      ipi += l.ipi;
      // Rate 0 items go wholly to exempt and add nothing to base or ICMS.
      if (l.rate == 0) {
        exempt += l.subtotal;
      } else {
        // 58,33 % rounded half up: 1735 x 5833 = 10.120.255, plus 5000, divided by 10.000 gives
        // 1012.
        l.base = reduced ? (l.subtotal * 5833 + 5000) / 10000 : l.subtotal;
        base += l.base;
        // Rounding per item lets the note's ICMS differ from its base times rate: 1012 x 17 gives
        // 172.
        icms += (l.base * l.rate + 50) / 100;  // rounded item by item, as the window does
      }
      lines.push_back(l);
    }
    // Freight 12,50 when i is divisible by 3, insurance 3,20 when i % 4 is 1, other charges 4,75
    // when i % 6 is 2, and a 5,00 discount only on outgoing notes with i % 7 of 3.
    const qint64 freight = i % 3 == 0 ? 1250 : 0, insurance = i % 4 == 1 ? 320 : 0, other = i % 6 == 2 ? 475 : 0,
                 discount = !incoming && i % 7 == 3 ? 500 : 0;
    // Note 0: 1035 + 104 IPI + 1250 freight = 2389 cents.
    n.total = products + ipi + freight + insurance + other - discount;
    n.base = base;
    n.icms = icms;
    n.exempt = exempt;
    n.other = other;
    // Everything outside the items, which the item records cannot carry. The main test adds it
    // back to the items to reach the total.
    n.charges = freight + insurance + other - discount;
    n.cancelled = cancelled;
    // Numbers 1000 to 1051 keep every key distinct.
    const QString number = QString::number(1000 + i);
    // The figures both kinds of note store alike.
    SintegraStation::Columns figures{{"NUM_NF", number},
                                     {"VALOR_TOTALPRODUTO", money(products)},
                                     {"VALOR_TOTALNF", money(n.total)},
                                     {"VALOR_IPI", money(ipi)},
                                     {"BASE_ICMS", money(base)},
                                     {"VALOR_ICMS", money(icms)},
                                     {"VALOR_ISENTO_ICMS", money(exempt)},
                                     {"VALOR_FRETE", money(freight)},
                                     {"VALOR_SEGURO", money(insurance)},
                                     {"OUTRAS_DESPESAS", money(other)}};
    if (!incoming) {
      // Odd notes go to one customer and even notes to the other, so records 54 of two tax numbers
      // interleave by date.
      const QString cnpj = i % 2 ? "11222333000181" : "99999999000191";
      // Outgoing notes are series 1, and the number is padded to 6 digits: note 13 gives 001013.
      n.key = cnpj + "01" + X("1", 3) + number.rightJustified(6, u'0');
      // Day 1 + i % 28 keeps every note in March.
      figures.insert(figures.end(), {{"CNPJ_DESTINATARIO", cnpj},
                                     {"DATAHORA_EMISSAO", QDateTime(QDate(2024, 3, 1 + i % 28), QTime(10, 0))},
                                     {"DESCONTO", money(discount)},
                                     {"SITUACAO_NF", cancelled ? "S" : "N"}});
      OutgoingNote note;
      // The figures shared with incoming notes go into the header first, then the outgoing-only
      // columns.
      for (const auto& [column, value] : figures) note.header.set(column, value);
      for (const auto& [column, value] : SintegraStation::Columns{
               {"SERIE_NF", "1"}, {"CFOP", 5102}, {"IE_DESTINATARIO", "110042490114"}, {"UF_DESTINATARIO", "SP"}})
        note.header.set(column, value);
      // Adding from last to first, each on top, leaves the first line on top, in item order.
      for (auto l = lines.rbegin(); l != lines.rend(); ++l) {  // the list shows the newest on top
        NoteItem item;
        item.reference = l->reference;
        item.name = "PRODUTO " + l->reference;
        item.situation = "000";
        item.unit = "UN";
        item.quantity = Decimal::fromInt(l->quantity);
        item.unitPrice = money(l->price);
        item.subtotal = money(l->subtotal);
        item.ipiValue = money(l->ipi);
        item.icmsRate = Decimal::fromInt(l->rate);
        // The IPI rate is 10 only when the line carries IPI.
        item.ipiRate = Decimal::fromInt(l->ipi ? 10 : 0);
        item.productKey = productKeys.at(l->reference);
        note.items.addOnTop(item);
      }
      // Each note is saved and committed on its own.
      db::Transaction t(s.db);
      saveOutgoingNote(t, note);
      t.commit();
    } else {
      // Incoming notes come from the one supplier and have blank series.
      n.key = QString("99999999000191") + "01" + X("", 3) + number.rightJustified(6, u'0');
      IncomingNote note;
      note.supplier = supplier;
      for (const auto& [column, value] : figures) note.header.set(column, value);
      note.header.set("CFOP", 1102);
      // Notes 40, 43, 46 and 49 get a substitution base of 40,00 plus i cents: 4040 for note 40.
      n.substitution = i % 3 == 1 ? 4000 + i : 0;
      note.header.set("BASE_ICMS_SUBST", money(n.substitution));
      // Issue and receipt share the day, so the 50's date is the same either way.
      note.header.set("DATAHORA_EMISSAO", QDateTime(QDate(2024, 3, 1 + i % 28), QTime(8, 0)));
      note.header.set("DATAHORA_RECEBIMENTO", QDateTime(QDate(2024, 3, 1 + i % 28), QTime(9, 0)));
      for (const Line& l : lines) {
        IncomingItem item;
        item.product = productKeys.at(l.reference);
        item.reference = l.reference;
        item.name = "PRODUTO " + l.reference;
        item.unit = "UN";
        // The first item bears the note's substitution.
        item.taxSituation = n.substitution && note.items.empty() ? "010" : "000";
        item.quantity = Decimal::fromInt(l.quantity);
        item.unitPrice = money(l.price);
        // The 20 % and the amount match the discount worked out for the line.
        item.discountPercent = Decimal::fromInt(l.discount ? 20 : 0);
        item.discountAmount = money(l.discount);
        item.subtotal = money(l.subtotal);
        item.icmsRate = Decimal::fromInt(l.rate);
        item.ipiValue = money(l.ipi);
        note.items.push_back(item);
      }
      db::Transaction t(s.db);
      saveIncomingNote(t, note);
      t.commit();
    }
    notes.push_back(n);
  }
  return notes;
}

// Checks the 52 notes against records 50 and 54 by summing each note's records and comparing with
// the figures worked out in fillMonth.
TEST_F(SintegraRecordsTest, EveryNoteOfAMonthIsReportedAsItsBooksHoldIt) {
  informant();
  const std::vector<MonthNote> notes = fillMonth(*this);
  const Built b = build(db, march());
  // Any refusal would drop a record and skew every sum below.
  ASSERT_TRUE(b.refused.isEmpty()) << b.refused.join('\n').toStdString();
  // The long code must warn at least once in the month's run.
  EXPECT_TRUE(b.warnings.join('\n').contains("Produto 7891234567890123: o código tem mais de 14 caracteres"))
      << b.warnings.join('\n').toStdString();

  // Totals of one note's records, either 50s or 54s, with each rate's base apart.
  struct Sums {
    qint64 total = 0, base = 0, icms = 0, exempt = 0, other = 0, items = 0, substitution = 0;
    int records = 0;
    std::map<QString, qint64> baseByRate;
  };
  std::map<QString, Sums> fifty, fiftyFour;
  for (const QString& l : b.lines.at("50")) {
    // Key: CNPJ at position 3 (14) and model, series and number at position 41 (11), the same 25
    // characters as MonthNote::key.
    Sums& s = fifty[l.mid(2, 14) + l.mid(40, 11)];
    // From position 57 on: total, base, ICMS, exempt and other, 13 each, then the rate at position
    // 122.
    s.total += cents(l.mid(56, 13));
    s.base += cents(l.mid(69, 13));
    s.icms += cents(l.mid(82, 13));
    s.exempt += cents(l.mid(95, 13));
    s.other += cents(l.mid(108, 13));
    s.baseByRate[l.mid(121, 4)] += cents(l.mid(69, 13));
    ++s.records;
  }
  QStringList order;
  QSet<QString> described;
  // Product codes written in 75, from position 19, width 14.
  for (const QString& l : b.lines.at("75")) described.insert(l.mid(18, 14));
  std::map<QString, qint64> gross;  // of each item, as record 54 writes it
  for (const QString& l : b.lines.at("54")) {
    // CNPJ, model, series and number from position 3: 14 + 2 + 3 + 6 = 25 characters, matching the
    // 50 key.
    Sums& s = fiftyFour[l.mid(2, 25)];
    // Product value (position 63) less discount (75) plus IPI (111), all 12 digits wide.
    s.items += cents(l.mid(62, 12)) - cents(l.mid(74, 12)) + cents(l.mid(110, 12));
    s.substitution += cents(l.mid(98, 12));
    // Keyed by note and the item number at position 35.
    gross[l.mid(2, 25) + l.mid(34, 3)] = cents(l.mid(62, 12));
    // CST at position 32: 2 + 14 + 2 + 3 + 6 + 4 = 31 characters precede it.
    if (l.mid(31, 3) != "010") {
      EXPECT_EQ(cents(l.mid(98, 12)), 0) << "no substitution on " << l.toStdString();
    }
    // Rate at position 123 and base at position 87.
    s.baseByRate[l.mid(122, 4)] += cents(l.mid(86, 12));
    ++s.records;
    // The sort key leaves out the model, so order goes by CNPJ, series, number and item.
    order << l.mid(2, 14) + l.mid(18, 9) + l.mid(34, 3);
    // Every product code of a 54 must have its record 75.
    EXPECT_TRUE(described.contains(l.mid(37, 14))) << "no record 75 for " << l.mid(37, 14).toStdString();
  }
  QStringList sorted = order;
  // A sorted copy equals the order written only if the 54s are already in ascending order.
  sorted.sort();
  EXPECT_EQ(order, sorted) << "records 54 by CNPJ, series, number and item";

  for (const MonthNote& n : notes) {
    SCOPED_TRACE(n.key.toStdString());
    ASSERT_TRUE(fifty.count(n.key));
    const Sums& f = fifty.at(n.key);
    // A cancelled note: one record 50 of zeros and no 54 at all.
    if (n.cancelled) {
      EXPECT_EQ(f.records, 1);
      EXPECT_EQ(f.total + f.base + f.icms + f.exempt + f.other, 0);
      EXPECT_EQ(fiftyFour.count(n.key), 0u);
      continue;
    }
    // Each figure of the 50s, summed over rates, must equal the stored figure exactly to the cent.
    EXPECT_EQ(f.total, n.total);
    EXPECT_EQ(f.base, n.base);
    EXPECT_EQ(f.icms, n.icms);
    EXPECT_EQ(f.exempt, n.exempt);
    EXPECT_EQ(f.other, n.other);
    ASSERT_TRUE(fiftyFour.count(n.key));
    const Sums& items = fiftyFour.at(n.key);
    // Note 0: one item of 1035 plus 104 IPI is 1139, plus 1250 of charges gives the total 2389.
    EXPECT_EQ(items.items + n.charges, f.total) << "the items' values and IPI with the note's charges";
    for (const auto& [item, value] : n.gross)
      EXPECT_EQ(gross[n.key + QString::number(item).rightJustified(3, u'0')], value) << "quantity x price of " << item;
    // Record 54's bases grouped by rate must match each 50's base for that rate.
    EXPECT_EQ(items.baseByRate, f.baseByRate) << "each rate's base, item by item";
    // Record 54's substitution bases must add up to the note's.
    EXPECT_EQ(items.substitution, n.substitution) << "the substitution base, item by item";
  }
}

TEST(SintegraTexts, ConversionsOfTheColumns) {
  using namespace sintegra_text;
  // Only the last seven characters of a longer number are kept.
  EXPECT_EQ(noteNumber(db::Value("123456789")), "3456789") << "the last seven characters";
  EXPECT_EQ(noteNumber(db::Value("12345")), "12345");
  EXPECT_EQ(noteNumber(db::Value()), "");
  // General form drops trailing zeros: 1,500 becomes 1,5.
  EXPECT_EQ(general(db::Value(Decimal(1500, 3))), "1,5");
  // Rounded to two decimals: 45,678 becomes 45,68, and -1,2345 becomes -1,23.
  EXPECT_EQ(amount(db::Value(Decimal(45678, 3))), "45,68");
  EXPECT_EQ(amount(db::Value(Decimal(-12345, 4))), "-1,23");
  // A null amount is written as 0,00.
  EXPECT_EQ(amount(db::Value()), "0,00");
  // Punctuation is dropped and only the registration's digits remain.
  EXPECT_EQ(stateRegistration(db::Value("110.042.490-114")), "110042490114");
  // The word is upper-cased; a null registration also gives ISENTO.
  EXPECT_EQ(stateRegistration(db::Value("isento")), "ISENTO") << "kept for a party without registration";
  EXPECT_EQ(stateRegistration(db::Value()), "ISENTO");
  // Quantities keep three decimals.
  EXPECT_EQ(quantity(db::Value(Decimal(40125, 3))), "40,125");
  // The last millisecond of the month. February 2024 ends on the 29th.
  EXPECT_EQ(periodEnd(QDate(2024, 2, 10)), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
  // Midnight of the month's first day.
  EXPECT_EQ(periodStart(QDate(2024, 2, 10)), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
}

}  // namespace
}  // namespace vexo::fiscal::testing
