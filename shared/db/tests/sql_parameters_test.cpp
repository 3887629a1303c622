/*
 * Checks, case by case, that rewriteNamedParameters turns each :name outside string literals,
 * quoted identifiers and comments into a ?, and lists the names in order of appearance. Names come
 * back upper-cased, and a repeated name is listed once for each place it is used.
 */
#include "shared/db/sql_parameters.h"

#include <gtest/gtest.h>

using vexo::db::rewriteNamedParameters;

namespace {

TEST(NamedParameters, BecomePlaceholdersOutsideQuotesAndComments) {
  // A colon not followed directly by a name, as in "a : b", stays as written. An unterminated
  // quote leaves the rest of the text unchanged, so ":p" after it is neither rewritten nor listed.
  struct Case {
    QString sql;
    QString rewritten;
    std::vector<QString> names;
  } cases[] = {
      {"select * from CADASTRO where CodCli = :CodCli", "select * from CADASTRO where CodCli = ?", {"CODCLI"}},
      {"Select NOME from CADASTRO where UPPER(NOME) LIKE UPPER(:1)",
       "Select NOME from CADASTRO where UPPER(NOME) LIKE UPPER(?)",
       {"1"}},
      {"update T set a = :v, b = :v where c = :w", "update T set a = ?, b = ? where c = ?", {"V", "V", "W"}},
      {"select ':x', \"A:B\" from T where d = :d", "select ':x', \"A:B\" from T where d = ?", {"D"}},
      {"select 'it''s :no' from T where x = :yes", "select 'it''s :no' from T where x = ?", {"YES"}},
      {"select 1 -- :comment\nfrom T where a=:a", "select 1 -- :comment\nfrom T where a=?", {"A"}},
      {"select /* :c */ 1 from T where a=:a_1", "select /* :c */ 1 from T where a=?", {"A_1"}},
      {"select q'{:x}' from T where a = :a", "select q'{:x}' from T where a = ?", {"A"}},
      {"select cast('10:30' as time) from T", "select cast('10:30' as time) from T", {}},
      {"select a : b from T", "select a : b from T", {}},
      {"where x = 'unterminated :p", "where x = 'unterminated :p", {}},
      {"where NOME = :NOMEÇ", "where NOME = ?", {"NOMEÇ"}},
  };
  // A failure prints the case's SQL, so the failing one of the twelve cases can be found.
  for (const auto& c : cases) {
    auto r = rewriteNamedParameters(c.sql);
    EXPECT_EQ(r.sql, c.rewritten) << c.sql.toStdString();
    EXPECT_EQ(r.positions, c.names) << c.sql.toStdString();
  }
}

}  // namespace
