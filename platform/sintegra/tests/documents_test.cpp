/*
 * Checks the document validators against fixed strings. Verifica_CPF and Verifica_CNPJ take
 * punctuated and bare numbers. Verifica_InscEst is run against one table of valid and invalid
 * registrations per state, plus inputs that every state must treat alike. Verifica_CEP_UF takes
 * postal codes paired with state codes. No setup comes before any call, and each failing
 * expectation prints its input, so one bad entry names itself.
 */
#include "platform/sintegra/documents.h"

#include <gtest/gtest.h>

using namespace vexo::sintegra;

namespace {

// Published valid numbers, and the same numbers with a wrong check digit.
TEST(SintegraDocuments, CpfAndCnpj) {
  // Both the punctuated and the bare eleven-digit form must pass.
  for (const char* cpf : {"111.444.777-35", "123.456.789-09", "52998224725"}) EXPECT_TRUE(Verifica_CPF(cpf)) << cpf;
  // Refused: a changed last digit, numbers of one repeated digit (their digits would otherwise
  // check out), the empty string, ten digits, twelve digits, and ten digits followed by a letter.
  for (const char* cpf : {"111.444.777-36", "123.456.789-00", "111.111.111-11", "000.000.000-00", "", "1234567890",
                          "123.456.789-091", "1234567890a"})
    EXPECT_FALSE(Verifica_CPF(cpf)) << cpf;

  // The fourteen-digit form is split the same way: two punctuated numbers and one bare number
  // pass.
  for (const char* cnpj : {"11.222.333/0001-81", "12.345.678/0001-95", "99999999000191"})
    EXPECT_TRUE(Verifica_CNPJ(cnpj)) << cnpj;
  // Among the refusals are all-equal digits and a valid number followed by a blank and another
  // digit, so trailing text is not ignored.
  for (const char* cnpj :
       {"11.222.333/0001-82", "45.994.456/0008-00", "00000000000000", "11111111111111", "", "11222333000181 1"})
    EXPECT_FALSE(Verifica_CNPJ(cnpj)) << cnpj;
}

// One row of the state table: uf is passed as the state argument, and every entry of valid must
// pass and every entry of invalid must fail for that state.
struct IeCase {
  const char* uf;
  std::vector<const char*> valid, invalid;
};

TEST(SintegraDocuments, StateRegistrationOfEachState) {
  // Several states list more than one accepted form: MT with and without leading zeros, PE and RO
  // in two layouts, SP with a leading P, GO with two check digits in its special range.
  const IeCase cases[] = {
      {"AC", {"01.004.823/001-12"}, {"01.004.823/001-13", "02.004.823/001-12"}},
      {"AL", {"24000004-8"}, {"240000049"}},
      {"AP", {"030123459"}, {"030123450"}},
      {"AM", {"99.999.999-0"}, {"99.999.999-1"}},
      {"BA", {"123456-63", "612345-57", "1000003-06"}, {"123456-64", "612345-58"}},
      {"CE", {"06000001-5"}, {"06000001-6"}},
      {"DF", {"07.300.001.001-09"}, {"07.300.001.001-08"}},
      {"ES", {"999999990"}, {"999999991"}},
      // GO: prefixes 10, 11 and 20-29 only; the 10103105-10119997 range
      // takes either check digit when the remainder is 1.
      {"GO",
       {"10.987.654-7", "20.000.000-4", "10.103.105-0", "10.103.105-1"},
       {"10.987.654-8", "30.987.654-7", "15.000.000-6", "10.000.001-1"}},
      {"MA", {"120000385"}, {"120000386"}},
      {"MT", {"0013000001-9", "130000019"}, {"0013000001-8"}},
      {"MS", {"281234566"}, {"281234567"}},
      {"MG", {"062.307.904/0081"}, {"062.307.904/0082", "062.307.904/0091"}},
      {"PA", {"15999999-5", "75000002-3"}, {"15999999-6"}},
      {"PB", {"06000001-5"}, {"06000001-6"}},
      {"PE", {"0321418-40", "18.1.001.0000004-9"}, {"0321418-41", "18.1.001.0000004-0"}},
      {"PI", {"012345679"}, {"012345670"}},
      {"PR", {"123.45678-50"}, {"123.45678-51"}},
      {"RJ", {"99.999.99-3", "12.345.67-4"}, {"99.999.99-4"}},
      {"RN", {"20.040.040-1", "20.0.040.040-0"}, {"20.040.040-2"}},
      {"RS", {"224/3658792"}, {"224/3658793"}},
      {"RO", {"0000000062521-3", "101.62521-3"}, {"0000000062521-4", "101.62521-4"}},
      {"RR", {"24006153-6", "24006628-1", "24001755-6", "24003429-0"}, {"24006153-7"}},
      {"SC", {"251.040.852"}, {"251.040.853"}},
      {"SE", {"27123456-3"}, {"27123456-4"}},
      {"SP", {"110.042.490.114", "P-01100424.3/002"}, {"110.042.490.115", "P-01100424.4/002"}},
      {"TO", {"29 01 022783 6"}, {"29 01 022783 7", "29 05 022783 6"}},
  };
  // Keeps the table complete: a row dropped by mistake would otherwise leave its state untested
  // without any failure.
  ASSERT_EQ(std::size(cases), 27u);
  for (const auto& c : cases) {
    for (const char* ie : c.valid) EXPECT_TRUE(Verifica_InscEst(ie, c.uf)) << c.uf << " " << ie;
    for (const char* ie : c.invalid) EXPECT_FALSE(Verifica_InscEst(ie, c.uf)) << c.uf << " " << ie;
    // The exemption text passes with surrounding blanks and in lower case, even when the state
    // code is also lowered, in every state.
    EXPECT_TRUE(Verifica_InscEst(" isento ", QString(c.uf).toLower())) << c.uf;
    EXPECT_FALSE(Verifica_InscEst("", c.uf)) << c.uf;
    // A letter among the digits fails in every state rather than being skipped.
    EXPECT_FALSE(Verifica_InscEst("12A456789", c.uf)) << c.uf;
  }
  // The state argument picks the rule: the same text fails under another state.
  EXPECT_FALSE(Verifica_InscEst("110.042.490.114", "MG"));  // valid in SP only
  // Zeros of any length pass several states' check digits; nobody holds them.
  for (const auto& c : cases) {
    // Each length from 8 to 14 zeros is refused for each of the 27 states.
    for (int length = 8; length <= 14; ++length)
      EXPECT_FALSE(Verifica_InscEst(QString(length, u'0'), c.uf)) << c.uf << " " << length << " zeros";
  }
  EXPECT_FALSE(Verifica_InscEst("P-00000000.0/000", "SP"));
  // An unknown state code fails even for the exemption text that every listed state accepts.
  EXPECT_FALSE(Verifica_InscEst("ISENTO", "XX"));
}

TEST(SintegraDocuments, PostalCodeInsideTheStatesRanges) {
  struct Case {
    const char* cep;
    const char* uf;
    bool valid;
  } cases[] = {
      {"01000-000", "SP", true}, {"01000-000", "RJ", false}, {"69300-000", "RR", true},  {"69300-000", "AM", false},
      {"69400-000", "AM", true}, {"70000-000", "DF", true},  {"73700-000", "GO", true},  {"76800-000", "RO", true},
      {"99999-999", "RS", true}, {"88000-000", "sc", true},  {"7000000", "DF", false},   {"", "SP", false},
      {"99999-999", "", true},   {"00999-999", "", false},   {"01000-000", "XX", false}, {"0100A-000", "SP", false},
  };
  // The state code is matched regardless of case ('sc'). With an empty state, 99999-999 passes and
  // 00999-999 fails. Seven digits without a dash, empty text, a letter or an unknown state code
  // fail.
  for (const auto& c : cases) EXPECT_EQ(Verifica_CEP_UF(c.cep, c.uf), c.valid) << c.cep << " " << c.uf;
}

}  // namespace
