/*
 * Checks the list against the states' full names, pairing each index with its name for the failure
 * message, and checks that only the exact two capitals are taken as a state.
 */
#include <gtest/gtest.h>

#include "base/text/states.h"

using namespace vexo::text;

namespace {

// The lists offer the states by name: each abbreviation stands where its
// state's name falls in the alphabet.
TEST(BrazilianStates, OfferedInTheOrderOfTheirNames) {
  // Sorting by name is why AP comes before AM and MT before MS.
  const struct {
    const char* abbreviation;
    const char* name;
  } byName[] = {{"AC", "Acre"},
                {"AL", "Alagoas"},
                {"AP", "Amapá"},
                {"AM", "Amazonas"},
                {"BA", "Bahia"},
                {"CE", "Ceará"},
                {"DF", "Distrito Federal"},
                {"ES", "Espírito Santo"},
                {"GO", "Goiás"},
                {"MA", "Maranhão"},
                {"MT", "Mato Grosso"},
                {"MS", "Mato Grosso do Sul"},
                {"MG", "Minas Gerais"},
                {"PA", "Pará"},
                {"PB", "Paraíba"},
                {"PR", "Paraná"},
                {"PE", "Pernambuco"},
                {"PI", "Piauí"},
                {"RJ", "Rio de Janeiro"},
                {"RN", "Rio Grande do Norte"},
                {"RS", "Rio Grande do Sul"},
                {"RO", "Rondônia"},
                {"RR", "Roraima"},
                {"SC", "Santa Catarina"},
                {"SP", "São Paulo"},
                {"SE", "Sergipe"},
                {"TO", "Tocantins"}};
  // An ASSERT, so a wrong size stops the test before the loop indexes past the table.
  ASSERT_EQ(brazilianStates().size(), qsizetype(std::size(byName)));
  for (qsizetype i = 0; i < brazilianStates().size(); ++i)
    EXPECT_EQ(brazilianStates()[i], byName[i].abbreviation) << byName[i].name;
}

TEST(BrazilianStates, WhatIsAState) {
  const struct {
    QString typed;
    bool state;
  } cases[] = {{"SP", true},  {"DF", true}, {"AC", true},  {"TO", true},   {"sp", false}, {"Sp", false},
               {"EX", false}, {"", false},  {"XX", false}, {" SP", false}, {"SPA", false}};
  // Lower or mixed case, a leading space, a third letter and the empty string are refused, as is a
  // well-formed pair that names no state.
  for (const auto& c : cases) EXPECT_EQ(isBrazilianState(c.typed), c.state) << c.typed.toStdString();
}

}  // namespace
