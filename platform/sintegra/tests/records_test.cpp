/*
 * Tests the record builders and the file session. Each build() overload turns display texts or
 * typed values into one fixed-width line, or an error line of '-', the four-character record code
 * and a message. Registro10 to Registro75 add records to a session opened by Inicia_SIntegra, and
 * Registro90 totals the records built since the last Inicia. A Registro10 must therefore come
 * first. Expected lines are composed field by field from literals, b() for blank padding and z()
 * for zero padding.
 */
#include "platform/sintegra/records.h"

#include <gtest/gtest.h>

using namespace vexo::sintegra;

namespace {

// Used with z() to pad expected fields to their width without counting characters by hand.
QString b(int n) { return QString(n, u' '); }  // blanks
QString z(int n) { return QString(n, u'0'); }  // zeros

// The CNPJ of note50 without punctuation, as the builders write it and as the file tests use it.
const QString kCnpj = "11222333000181";

// A valid record 50 that tests change one field at a time. Its punctuated CNPJ, lower-case 'mg',
// model '1A' and comma amounts exercise normalisation: the built line has 11222333000181, MG, 01
// and 0000000123456 for 1234,56.
Registro50Campos note50() {
  return {"11.222.333/0001-81",
          "ISENTO",
          "15/01/2024",
          "mg",
          "1A",
          "1",
          "0001234",
          "5102",
          "P",
          "1234,56",
          "1000",
          "170,00",
          "0",
          "34,565",
          "17,00",
          "N"};
}

// Record 54 of 1,5 of product 7891000100103 at 8,97 and 17 %.
QString line54() {
  // After '54' and the CNPJ come model 01, series '1  ', number 001234, 5102, 060, item 001, and
  // the product code padded to 14. Then come quantity 1,5 as 00000001500 (three decimals), value
  // 8,97 as 000000000897, four zero amounts and rate 1700.
  return "54" + kCnpj +
         "01"
         "1  "
         "001234"
         "5102"
         "060"
         "001"
         "7891000100103 "
         "00000001500"
         "000000000897" +
         z(12) + z(12) + z(12) + z(12) + "1700";
}

// Every record built from typical display texts, against its line composed
// field by field from the public layout.
struct LineCase {
  // Reported through SCOPED_TRACE, so a mismatch names its case.
  const char* name;
  QString built;
  QString expected;
};

// Texts are normalised to the layout. Dates 15/01/2024 and 2024-01-31T00:00:00 both become
// 20240131-style. Accented letters become plain ('São' to 'Sao'), and typographic signs become
// ASCII. Phone punctuation is dropped and state codes are upper-cased. Amounts are scaled to
// cents: 1000,50 gives 000000100050. For record 54 from values, Decimal(8965, 3) is 8,965 and is
// written 897, so both 54 cases give line54(). Rate text '0017' is written 1700, '0700' stays 0700
// and 'canc' becomes CANC. In record 70, '8' is written 08 and '[2] - Destinatário' keeps only 2.
std::vector<LineCase> lineCases() {
  return {
      {"10",
       build(Registro10Campos{"12.345.678/0001-95", "110.042.490.114", "Posto São João Ltda", "São Paulo", "sp",
                              "(11) 3000-0000", "01/01/2024", "31/01/2024", "3", "3", "1"}),
       "10"
       "12345678000195"
       "110042490114" +
           b(2) + "Posto Sao Joao Ltda" + b(16) + "Sao Paulo" + b(21) +
           "SP"
           "1130000000"
           "20240101"
           "20240131"
           "331"},
      {"10 undoing is code 5",
       build(Registro10Campos{kCnpj, "ISENTO", "Posto", "Itu", "SP", "", "01/02/2024", "29/02/2024", "3", "1", "4"}),
       "10" + kCnpj + "ISENTO" + b(8) + "Posto" + b(30) + "Itu" + b(27) + "SP" + z(10) +
           "20240201"
           "20240229"
           "315"},
      {"11",
       build(Registro11Campos{"Rua das Palmeiras", "100", "Sala 2", "Centro", "01000-000", "José da Silva",
                              "(11) 3000-0000"}),
       "11"
       "Rua das Palmeiras" +
           b(17) +
           "00100"
           "Sala 2" +
           b(16) + "Centro" + b(9) +
           "01000000"
           "Jose da Silva" +
           b(15) + "001130000000"},
      {"50", build(note50()),
       "50" + kCnpj + "ISENTO" + b(8) +
           "20240115"
           "MG"
           "01"
           "1  "
           "001234"
           "5102"
           "P"
           "0000000123456"
           "0000000100000"
           "0000000017000"
           "0000000000000"
           "0000000003457"
           "1700"
           "N"},
      {"51",
       build(Registro51Campos{kCnpj, "062.307.904/0081", "15/01/2024", "MG", "1", "1234", "5102", "100", "10", "0", "",
                              "", "S"}),
       "51" + kCnpj +
           "0623079040081 "
           "20240115"
           "MG"
           "1  "
           "001234"
           "5102"
           "0000000010000"
           "0000000001000" +
           z(13) + z(13) + b(20) + "S"},
      {"53",
       build(Registro53Campos{kCnpj, "ISENTO", "15/01/2024", "MG", "01", "1", "1234", "5102", "T", "200", "36", "0",
                              "N", " ", ""}),
       "53" + kCnpj + "ISENTO" + b(8) +
           "20240115"
           "MG"
           "01"
           "1  "
           "001234"
           "5102"
           "T"
           "0000000020000"
           "0000000003600" +
           z(13) +
           "N"
           " " +
           b(29)},
      {"54",
       build(Registro54Campos{kCnpj, "01", "1", "1234", "5102", "060", "1", "7891000100103", "1,50", "8,97", "0,00",
                              "0", "0", "0", "17,00"}),
       line54()},
      {"54 from the values themselves",
       build(Registro54Valores{.cnpj = u"11.222.333/0001-81",
                               .modelo = u"1A",
                               .serie = u" 1",
                               .numero = u"1234",
                               .cst = u"060",
                               .codProduto = u"7891000100103",
                               .cfop = 5102,
                               .numeroItem = 1,
                               .quantidade = vexo::Decimal(15, 1),
                               .valorProduto = vexo::Decimal(8965, 3),
                               .aliquota = vexo::Decimal::fromInt(17)}),
       line54()},
      {"50 of a party abroad: zeros and ISENTO",
       [] {
         // A party abroad: the CNPJ '98-7654321' becomes fourteen zeros, the registration 'FR
         // 12345' becomes ISENTO, and 'ex' becomes EX.
         Registro50Campos c = note50();
         c.cnpj = "98-7654321";
         c.inscEstadual = "FR 12345";
         c.uf = "ex";
         return build(c);
       }(),
       "50" + z(14) + "ISENTO" + b(8) +
           "20240115"
           "EX"
           "01"
           "1  "
           "001234"
           "5102"
           "P"
           "0000000123456"
           "0000000100000"
           "0000000017000" +
           z(13) +
           "0000000003457"
           "1700"
           "N"},
      {"74 of a party abroad",
       build(Registro74Campos{"31/12/2023", "OLEO", "1", "10", "3", "98-7654321", "", "EX", ""}),
       "74"
       "20231231"
       "OLEO" +
           b(10) +
           "0000000001000"
           "0000000001000"
           "3" +
           z(14) + "ISENTO" + b(8) + "EX" + b(45)},
      {"75 writes signs as their nearest ASCII",
       build(Registro75Campos{"01/01/2024", "31/01/2024", "OLEO", "", "Óleo D’Oeste – ½ litro “extra” 2×", "LT", "0",
                              "0", "0", ""}),
       "75"
       "20240101"
       "20240131"
       "OLEO" +
           b(10) + b(8) + "Oleo D'Oeste - 1/2 litro \"extra\" 2x" + b(18) + "LT" + b(4) + z(5) + z(4) + z(5) + z(13)},
      {"55",
       build(Registro55Campos{kCnpj, "ISENTO", "20/01/2024", "SP", "MG", "1", "1234", "ABC123", "55,10",
                              "25/01/2024 00:00:00", "01/2024", "Protocolo 41/08"}),
       "55" + kCnpj + "ISENTO" + b(8) +
           "20240120"
           "SP"
           "MG"
           "001"
           "1234"
           "ABC123" +
           b(14) +
           "0000000005510"
           "20240125"
           "012024"
           "Protocolo 41/08" +
           b(15)},
      {"60M",
       build(Registro60MCampos{"31/01/2024", "EMU00000000000000001", "1", "2D", "101", "250", "31", "1", "12345,67",
                               "987654,32", ""}),
       "60M"
       "20240131"
       "EMU00000000000000001"
       "001"
       "2D"
       "000101"
       "000250"
       "000031"
       "001"
       "0000000001234567"
       "0000000098765432" +
           b(37)},
      {"60A rate from the pattern 0000",
       build(Registro60ACampos{"31/01/2024", "EMU00000000000000001", "0017", "1000,50", ""}),
       "60A"
       "20240131"
       "EMU00000000000000001"
       "1700"
       "000000100050" +
           b(79)},
      {"60A rate in hundredths", build(Registro60ACampos{"2024-01-31T00:00:00", "EMU1", "0700", "1", ""}),
       "60A"
       "20240131"
       "EMU1" +
           b(16) +
           "0700"
           "000000000100" +
           b(79)},
      {"60A keyword", build(Registro60ACampos{"31/01/2024", "EMU1", "canc", "2,5", ""}),
       "60A"
       "20240131"
       "EMU1" +
           b(16) +
           "CANC"
           "000000000250" +
           b(79)},
      {"70",
       build(Registro70Campos{kCnpj, "12345678-50", "10/01/2024", "PR", "8", "U", "", "4567", "1352", "150,00",
                              "150,00", "18,00", "0", "0", "[2] - Destinatário", "N"}),
       "70" + kCnpj + "1234567850" + b(4) +
           "20240110"
           "PR"
           "08"
           "U"
           "  "
           "004567"
           "1352"
           "0000000015000"
           "00000000015000"
           "00000000001800" +
           z(14) + z(14) +
           "2"
           "N"},
      {"70 freight not given",
       build(Registro70Campos{kCnpj, "", "10/01/2024", "PR", "08", "", "", "1", "1352", "1", "", "", "", "", "", "N"}),
       "70" + kCnpj + b(14) +
           "20240110"
           "PR"
           "08"
           " "
           "  "
           "000001"
           "1352"
           "0000000000100" +
           z(14) + z(14) + z(14) + z(14) +
           "0"
           "N"},
      {"74 own goods: no possessor",
       build(Registro74Campos{"31/12/2023", "GAS01", "1,5", "8,5", "1", "11222333000181", "ISENTO", "", ""}),
       "74"
       "20231231"
       "GAS01" +
           b(9) +
           "0000000001500"
           "0000000000850"
           "1" +
           z(14) + b(14) + b(2) + b(45)},
      {"74 goods held by a third party",
       build(Registro74Campos{"31/12/2023", "OLEO", "12", "100", "2", "11.222.333/0001-81", "ISENTO", "MG", ""}),
       "74"
       "20231231"
       "OLEO" +
           b(10) +
           "0000000012000"
           "0000000010000"
           "2" +
           kCnpj + "ISENTO" + b(8) + "MG" + b(45)},
      {"75",
       build(Registro75Campos{"01/01/2024", "31/01/2024", "GAS01", "27101259", "Gasolina Comum", "LT", "0", "25,00",
                              "0", ""}),
       "75"
       "20240101"
       "20240131"
       "GAS01" +
           b(9) +
           "27101259"
           "Gasolina Comum" +
           b(39) + "LT" + b(4) +
           "00000"
           "2500"
           "00000" +
           z(13)},
  };
}

TEST(SintegraRecords, EachBuilderWritesThePublicLayout) {
  for (const auto& c : lineCases()) {
    SCOPED_TRACE(c.name);
    // Checks the composed expectation too: every layout line is 126 characters, so a miscounted
    // literal shows here rather than as a confusing text diff.
    EXPECT_EQ(c.expected.size(), 126);
    // Compared as std::string, which gtest prints in full on failure.
    EXPECT_EQ(c.built.toStdString(), c.expected.toStdString());
  }
}

// Values that cannot be written give the error line: "-", the record's
// four-character code, and the message from the sixth character on.
TEST(SintegraRecords, RefusedValuesGiveTheErrorLine) {
  // Returns note50 with one change, so each case below differs from a valid record in just that
  // field.
  auto with = [](auto change) {
    Registro50Campos c = note50();
    change(c);
    return build(c);
  };
  // Each expected line is '-', the record code padded to four digits (0050, 0054, 0010, 0074),
  // then 'Campo', the field's label, the reason and usually the offending text in quotes.
  struct Case {
    const char* name;
    QString line;
    QString expected;
  } cases[] = {
      {"date", with([](auto& c) { c.data = "32/01/2024"; }), "-0050Campo Emissao: data inválida \"32/01/2024\""},
      {"negative", with([](auto& c) { c.valorTotal = "-1,00"; }), "-0050Campo Valor_Total: valor negativo \"-1,00\""},
      {"not a number", with([](auto& c) { c.baseIcms = "12a"; }), "-0050Campo Base ICMS: valor inválido \"12a\""},
      {"a dot is no decimal point", with([](auto& c) { c.baseIcms = "1.5"; }),
       "-0050Campo Base ICMS: valor inválido \"1.5\""},
      {"state", with([](auto& c) { c.uf = "XX"; }), "-0050Campo UF: UF inválida \"XX\""},
      {"situation", with([](auto& c) { c.situacao = "Z"; }), "-0050Campo Situação: código inválido \"Z\""},
      {"note number too long", with([](auto& c) { c.numero = "1234567"; }),
       "-0050Campo Número: valor maior que o campo \"1234567\""},
      {"quantity overflow",
       build(
           Registro54Campos{kCnpj, "01", "1", "1", "5102", "000", "1", "X", "123456789", "1", "0", "0", "0", "0", "0"}),
       "-0054Campo Quantidade: valor maior que o campo \"123456789\""},
      {"alphanumeric CNPJ",
       build(Registro10Campos{"12.ABC.345/01DE-35", "ISENTO", "P", "M", "SP", "", "01/01/2024", "31/01/2024", "3", "3",
                              "1"}),
       "-0010Campo CNPJ: valor não numérico \"12.ABC.345/01DE-35\""},
      {"period backwards",
       build(Registro10Campos{kCnpj, "ISENTO", "P", "M", "SP", "", "31/01/2024", "01/01/2024", "3", "3", "1"}),
       "-0010Campo Data Final: anterior à data inicial"},
      {"possession", build(Registro74Campos{"31/12/2023", "X", "1", "1", "4", "", "", "SP", ""}),
       "-0074Campo Código de Posse: código inválido \"4\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.line.toStdString(), c.expected.toStdString());
    // Each refusal must be recognisable as such, so callers can tell it from a record line.
    EXPECT_TRUE(isErrorLine(c.line));
  }
  // errorMessage drops the leading '-' and code, leaving the message exactly.
  EXPECT_EQ(errorMessage(cases[0].line).toStdString(), "Campo Emissao: data inválida \"32/01/2024\"");
}

TEST(SintegraRecords, ModelsSixAndTwentyTwoKeepTheLastSixDigits) {
  Registro50Campos c = note50();
  c.modelo = "06";
  c.numero = "1234567";
  // Offset 45 is record 50's six-character number field. Model 06 with a seven-digit number keeps
  // its last six digits, 234567.
  EXPECT_EQ(build(c).mid(45, 6).toStdString(), "234567");
  c.modelo = "01";
  c.numero = "0123456";  // the caller's seven characters with a leading zero
  // Other models take seven characters when the first is zero, so 0123456 is written 123456;
  // 1234567 on model '1A' is refused, as the error test shows.
  EXPECT_EQ(build(c).mid(45, 6).toStdString(), "123456");
  // Record 54 tells the models as record 50 does.
  for (QStringView m : {u"06", u"6", u"22", u"022"}) {
    Registro54Valores v;  // zeros and blanks but what is set
    v.modelo = m;
    v.numero = u"1234567";
    // Offset 21 is record 54's number field: after '54' (2), the CNPJ (14), model (2) and series
    // (3).
    EXPECT_EQ(build(v).mid(21, 6).toStdString(), "234567") << m.toString().toStdString();
  }
}

// Given a unit price, record 54's product value is the quantity times it;
// one too large for any number is refused as too large for the field.
TEST(SintegraRecords, Record54sProductValueIsQuantityTimesItsPrice) {
  Registro54Valores v;  // zeros and blanks but what is set
  v.quantidade = vexo::Decimal(3, 0);
  v.precoUnitario = vexo::Decimal(125, 1);
  // 3 x 12,50 is 37,50, written in cents as 000000003750 at offset 62. That is the product-value
  // field after the 11-character quantity at offset 51.
  EXPECT_EQ(build(v).mid(62, 12).toStdString(), "000000003750") << "3 x 12,50";
  v.quantidade = vexo::Decimal(99999999999, 3);
  v.precoUnitario = vexo::Decimal(999999999999999, 4);
  // The product of 99999999,999 and 99999999999,9999 exceeds the field. The message quotes both
  // factors with comma decimals rather than their product.
  EXPECT_EQ(build(v).toStdString(),
            "-0054Campo Valor Produto: valor maior que o campo \"99999999,999 x 99999999999,9999\"");
}

TEST(SintegraRecords, AmountsRoundHalfAwayFromZero) {
  Registro50Campos c = note50();
  for (auto [text, expected] : {std::pair{"2,345", "0000000000235"},
                                {"2,344", "0000000000234"},
                                {"1.234,5", "0000000123450"},
                                {"0,005", "0000000000001"},
                                {"", "0000000000000"}}) {
    c.valorTotal = text;
    // Offset 56 is record 50's total value. Two decimals round half away from zero: 2,345 gives
    // 235, 2,344 gives 234 and 0,005 gives 1. '1.234,5' reads the dot as a thousands separator
    // (123450), unlike '1.5', which is refused. Empty text is zero.
    EXPECT_EQ(build(c).mid(56, 13).toStdString(), expected) << text;
  }
}

class SintegraFile : public ::testing::Test {
 protected:
  // Each test opens and closes its own session, so counts never carry from one test to the next.
  void SetUp() override { Inicia_SIntegra(); }
  void TearDown() override { Finaliza_SIntegra(); }
  // Records 10 and 11 open every file test, and both are counted in the 99 total.
  static void header() {
    Registro10(Registro10Campos{kCnpj, "110.042.490.114", "Posto", "Itu", "SP", "", "01/01/2024", "31/01/2024", "3",
                                "3", "1"});
    Registro11(Registro11Campos{"Rua", "1", "", "Centro", "13300000", "Ana", ""});
  }
  // Start of each record 90: type, the CNPJ and the registration from header(), the registration
  // bare and blank-padded to 14 characters.
  static QString head90() { return "90" + kCnpj + "110042490114  "; }
};

// Each type total is the type and an eight-digit count, in type order, then 99 with the grand
// total. Here 1 + 1 + 2 + 1 + 3 + 1 + 1 = 10. Blanks fill the line up to its last character, the
// number of record 90 lines: 30 + 50 + 45 + 1 = 126.
TEST_F(SintegraFile, Registro90CountsTheRecordsBuiltSinceInicia) {
  header();
  Registro50(note50());
  Registro50(note50());
  Registro50([] {
    auto c = note50();
    c.data = "bad";
    return c;
  }());  // refused: not in the file, not counted
  Registro54(Registro54Campos{kCnpj, "01", "1", "1", "5102", "000", "1", "X", "1", "1", "0", "0", "0", "0", "0"});
  Registro60M(Registro60MCampos{"31/01/2024", "S", "1", "2D", "1", "2", "1", "1", "10", "10", ""});
  Registro60A(Registro60ACampos{"31/01/2024", "S", "1700", "5", ""});
  // Rate text 'I' is accepted, so this 60A is written and counted with the other one.
  Registro60A(Registro60ACampos{"31/01/2024", "S", "I", "5", ""});
  Registro75(Registro75Campos{"01/01/2024", "31/01/2024", "X", "", "X", "UN", "0", "0", "0", ""});
  // 10, 11, two 50, one 54, three 60 (M and A together), one 75 and this 90.
  EXPECT_EQ(Registro90().toStdString(), (head90() +
                                         "5000000002"
                                         "5400000001"
                                         "6000000003"
                                         "7500000001"
                                         "9900000010" +
                                         b(45) + "1")
                                            .toStdString());
}

TEST_F(SintegraFile, TheGuidesWorkedExampleTotals1008) {
  header();
  // 2 + 200 + 400 + 405 + 1 = 1008. Four type totals plus 99 fill 30 + 50 characters, leaving 55
  // blanks before the count 1.
  for (int i = 0; i < 200; ++i) Registro50(note50());
  for (int i = 0; i < 400; ++i)
    Registro54(Registro54Campos{kCnpj, "01", "1", "1", "5102", "000", "1", "X", "1", "1", "0", "0", "0", "0", "0"});
  for (int i = 0; i < 405; ++i)
    Registro75(Registro75Campos{"01/01/2024", "31/01/2024", "X", "", "X", "UN", "0", "0", "0", ""});
  EXPECT_EQ(Registro90().toStdString(), (head90() +
                                         "5000000200"
                                         "5400000400"
                                         "7500000405"
                                         "9900001008" +
                                         b(55) + "1")
                                            .toStdString());
}

TEST_F(SintegraFile, TenPairsTakeTwoRecordsWithTheTotalOnTheLast) {
  header();
  auto c50 = note50();
  Registro50(c50);
  Registro51(Registro51Campos{kCnpj, "ISENTO", "15/01/2024", "MG", "1", "1", "5102", "1", "0", "0", "0", "", "N"});
  Registro53(
      Registro53Campos{kCnpj, "ISENTO", "15/01/2024", "MG", "01", "1", "1", "5102", "P", "1", "0", "0", "N", "", ""});
  Registro54(Registro54Campos{kCnpj, "01", "1", "1", "5102", "000", "1", "X", "1", "1", "0", "0", "0", "0", "0"});
  Registro55(
      Registro55Campos{kCnpj, "ISENTO", "20/01/2024", "SP", "MG", "1", "1", "A", "1", "25/01/2024", "012024", ""});
  Registro60M(Registro60MCampos{"31/01/2024", "S", "1", "2D", "1", "2", "1", "1", "10", "10", ""});
  Registro70(Registro70Campos{kCnpj, "", "10/01/2024", "PR", "08", "", "", "1", "1352", "1", "", "", "", "", "", "N"});
  Registro74(Registro74Campos{"31/12/2023", "X", "1", "1", "1", "", "", "", ""});
  Registro75(Registro75Campos{"01/01/2024", "31/01/2024", "X", "", "X", "UN", "0", "0", "0", ""});
  // Nine type totals and the 99 total do not fit one line. The first line holds the nine (30 + 90
  // + 5 blanks + 1), and the 99 total goes alone on the second (30 + 10 + 85 + 1). Both end in 2,
  // the number of record 90 lines, joined by CRLF.
  QStringList lines = Registro90().split("\r\n");
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].toStdString(), (head90() +
                                     "5000000001"
                                     "5100000001"
                                     "5300000001"
                                     "5400000001"
                                     "5500000001"
                                     "6000000001"
                                     "7000000001"
                                     "7400000001"
                                     "7500000001" +
                                     b(5) + "2")
                                        .toStdString());
  // 2 + 9 records + 2 records 90 = 13 lines.
  EXPECT_EQ(lines[1].toStdString(), (head90() + "9900000013" + b(85) + "2").toStdString());
}

TEST_F(SintegraFile, IniciaStartsAFreshCountAndRecord90NeedsRecord10) {
  header();
  Registro50(note50());
  // Calling Inicia again in the middle of a session discards what was counted, record 10 included,
  // so Registro90 refuses until header() runs again.
  Inicia_SIntegra();
  EXPECT_EQ(Registro90().toStdString(), "-0090Registro 10 não gerado: o registro 90 não tem informante");
  header();
  // Only the new 10, 11 and this 90 are counted, giving 3.
  EXPECT_EQ(Registro90().toStdString(), (head90() + "9900000003" + b(85) + "1").toStdString());
}

}  // namespace
