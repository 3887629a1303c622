// Reading isql scripts into statements.
#include <gtest/gtest.h>

#include "db/station_database.h"

using vexo::db::splitScript;

namespace {

// Semicolons inside the block comment, the line comment and quoted text, even after a doubled
// quote, do not split. SET TERM switches the terminator to ^ and back. Neither SET command nor any
// comment reaches the output. The last statement counts without a terminator.
TEST(Script, SplitsAtTerminatorsOutsideTextAndComments) {
  QString script = R"(/* header; with a semicolon */
SET SQL DIALECT 3;
CREATE TABLE T (A VARCHAR(10)); -- comment; here
INSERT INTO T VALUES ('a;b');
INSERT INTO T VALUES ('it''s; fine');
SET TERM ^ ;
CREATE TRIGGER X FOR T BEFORE INSERT AS
BEGIN
  NEW.A = ':x;';
END^
SET TERM ; ^
COMMIT;
select 1 from rdb$database)";
  std::vector<QString> expected = {
      "CREATE TABLE T (A VARCHAR(10))",
      "INSERT INTO T VALUES ('a;b')",
      "INSERT INTO T VALUES ('it''s; fine')",
      "CREATE TRIGGER X FOR T BEFORE INSERT AS\nBEGIN\n  NEW.A = ':x;';\nEND",
      "COMMIT",
      "select 1 from rdb$database",
  };
  EXPECT_EQ(splitScript(script), expected);
}

// The script built into the program yields over 150 statements, from the BOMBA table to a final
// COMMIT.
TEST(Script, TheStationScriptIsBuiltIn) {
  auto statements = splitScript(vexo::db::stationScript());
  EXPECT_GT(statements.size(), 150u);
  EXPECT_TRUE(statements.front().startsWith("CREATE TABLE BOMBA")) << statements.front().toStdString();
  EXPECT_EQ(statements.back(), "COMMIT");
}

}  // namespace
