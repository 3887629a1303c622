// The listing pattern's logic without windows: conditions of filled
// filters, the statement they build, the title-click sort and the sizes of
// the result panel.
#include <gtest/gtest.h>

#include "db/testing/gtest_qt.h"
#include "retaguarda/core/listing/listing_statement.h"
#include "retaguarda/core/listing/listing_window.h"
#include "retaguarda/core/listing/result_size.h"

namespace vexo::retaguarda::listing {
namespace {

const Filter kName{.name = "Edit1", .condition = " and PRODUTOS.NOME like :NOME", .param = "NOME"};
// With like off, the text is passed exactly as typed, with no % added.
const Filter kNote{.name = "Edit2", .condition = " and NUM_NF like :NUM_NF", .param = "NUM_NF", .like = false};
const Filter kGroup{.kind = FilterKind::Lookup,
                    .name = "DBLookupComboBox1",
                    .condition = " and PRODUTOS.CODGRUPOP = :CODGRUPOP",
                    .param = "CODGRUPOP"};
const Filter kSupplier{.kind = FilterKind::Picked,
                       .name = "Edit3",
                       .condition = " and PRODUTOS.COD_CLI_FORNECEDOR = :FORNECEDOR",
                       .param = "FORNECEDOR"};
const Filter kNegative{.kind = FilterKind::Check, .name = "CheckBox1", .condition = " and PRODUTOS.EST_ATUAL < 0"};
const Filter kFrom{
    .kind = FilterKind::Date, .name = "DateEdit1", .condition = " and ULT_COMPRA >= :DATA_INI", .param = "DATA_INI"};
// Last turns a date into the final instant of its day.
const Filter kTo{.kind = FilterKind::Date,
                 .name = "DateEdit2",
                 .condition = " and ULT_COMPRA <= :DATA_FIM",
                 .param = "DATA_FIM",
                 .bound = DateBound::Last};

// Renders each parameter as name=value, in the order the parameters hold them.
QStringList paramTexts(const db::Params& params) {
  QStringList out;
  for (const auto& [name, value] : params.items()) out << name + "=" + value.toString();
  return out;
}

// A blank or whitespace-only text, a lookup without a key, a picked name without a pick, an
// unchecked box and an empty date each give no condition. A checked box gives its line but no
// value. SQL-like text stays inside the bound value.
TEST(ListingConditions, EachKindOfFilterGivesItsLineAndValueOnlyWhenFilled) {
  const QDate day(2024, 1, 31);
  struct Case {
    const char* what;
    Filter filter;
    FilterInput input;
    std::optional<QString> line;
    QStringList params;
  } cases[] = {
      {"blank text", kName, {.text = "   "}, std::nullopt, {}},
      {"text with LIKE", kName, {.text = "GAS"}, kName.condition, {"NOME=%GAS%"}},
      {"text as typed", kNote, {.text = "12%"}, kNote.condition, {"NUM_NF=12%"}},
      {"text that looks like SQL stays a value",
       kName,
       {.text = "x' or 1=1 --"},
       kName.condition,
       {"NOME=%x' or 1=1 --%"}},
      {"lookup without a row", kGroup, {}, std::nullopt, {}},
      {"lookup with a row", kGroup, {.key = 7}, kGroup.condition, {"CODGRUPOP=7"}},
      {"picked name without a pick", kSupplier, {.text = "ACME"}, std::nullopt, {}},
      {"picked name", kSupplier, {.text = "ACME", .key = 7}, kSupplier.condition, {"FORNECEDOR=7"}},
      {"unchecked box", kNegative, {.checked = false}, std::nullopt, {}},
      {"checked box", kNegative, {.checked = true}, kNegative.condition, {}},
      {"empty date", kFrom, {}, std::nullopt, {}},
      {"initial date: the day's first instant",
       kFrom,
       {.date = day},
       kFrom.condition,
       {"DATA_INI=" + db::Value(QDateTime(day, QTime(0, 0))).toString()}},
      {"final date: the day's last instant", kTo, {.date = day}, kTo.condition, {"DATA_FIM=2024-01-31 23:59:59.9999"}},
  };
  // SCOPED_TRACE labels any failure with the case. The ASSERT ends the loop when presence differs,
  // before the condition is read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto condition = conditionOf(c.filter, c.input);
    ASSERT_EQ(condition.has_value(), c.line.has_value());
    if (!condition) continue;
    EXPECT_EQ(condition->line, *c.line);
    EXPECT_EQ(paramTexts(condition->params), c.params);
  }
}

// The statement is the fixed lines, then one line per filled filter in filter order, then the
// sort. In the "everything" case that is five conditions but four parameters, because the box
// binds nothing.
TEST(ListingStatement, FixedLinesThenOneLinePerFilledFilterInOrderThenTheSort) {
  const QStringList fixed{"select PRODUTOS.REFERENCIA, PRODUTOS.NOME from PRODUTOS", "where PRODUTOS.COD_PRODUTOS > 0"};
  const QString sort = "ORDER BY PRODUTOS.REFERENCIA";
  const QList<Filter> filters{kName, kGroup, kNegative, kFrom, kTo};
  struct Case {
    const char* what;
    QList<FilterInput> inputs;  // one per filter
    QStringList conditions;
    QStringList params;
  } cases[] = {
      {"nothing filled", {{}, {}, {}, {}, {}}, {}, {}},
      {"name only", {{.text = "ÓLEO"}, {}, {}, {}, {}}, {kName.condition}, {"NOME=%ÓLEO%"}},
      {"group and box",
       {{}, {.key = 3}, {.checked = true}, {}, {}},
       {kGroup.condition, kNegative.condition},
       {"CODGRUPOP=3"}},
      {"one end of a period",
       {{}, {}, {}, {}, {.date = QDate(2024, 2, 29)}},
       {kTo.condition},
       {"DATA_FIM=2024-02-29 23:59:59.9999"}},
      {"everything",
       {{.text = "A"}, {.key = 1}, {.checked = true}, {.date = QDate(2024, 2, 1)}, {.date = QDate(2024, 2, 29)}},
       {kName.condition, kGroup.condition, kNegative.condition, kFrom.condition, kTo.condition},
       {"NOME=%A%", "CODGRUPOP=1", "DATA_INI=" + db::Value(QDateTime(QDate(2024, 2, 1), QTime(0, 0))).toString(),
        "DATA_FIM=2024-02-29 23:59:59.9999"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QList<Condition> conditions;
    // The filter list and each case's input list share one index.
    for (int i = 0; i < filters.size(); ++i)
      if (auto condition = conditionOf(filters[i], c.inputs[i])) conditions << *condition;
    const Statement s = buildStatement(fixed, conditions, sort);
    EXPECT_EQ(s.lines, fixed + c.conditions + QStringList{sort});
    EXPECT_EQ(paramTexts(s.params), c.params);
  }
}

// Each further click on the same title flips the direction. After the fourth click (descending), a
// different title starts ascending.
TEST(ListingSort, ATitleTogglesAscendingDescendingAscendingAndAnotherTitleStartsAscending) {
  QStringList lines{"select * from PRODUTOS", "ORDER BY PRODUTOS.REFERENCIA"};
  QString clause = "ORDER BY PRODUTOS.REFERENCIA";
  clause = sortByTitle(lines, clause, "PRODUTOS.NOME");
  EXPECT_EQ(lines, (QStringList{"select * from PRODUTOS", "ORDER BY PRODUTOS.NOME"}));
  clause = sortByTitle(lines, clause, "PRODUTOS.NOME");
  EXPECT_EQ(lines, (QStringList{"select * from PRODUTOS", "ORDER BY PRODUTOS.NOME DESC"}));
  clause = sortByTitle(lines, clause, "PRODUTOS.NOME");
  EXPECT_EQ(clause, "ORDER BY PRODUTOS.NOME");
  clause = sortByTitle(lines, clause, "PRODUTOS.NOME");
  clause = sortByTitle(lines, clause, "GRUPOP.NOME");
  EXPECT_EQ(lines, (QStringList{"select * from PRODUTOS", "ORDER BY GRUPOP.NOME"}))
      << "after a descending sort another column sorts ascending";
}

// Names are matched against the map without regard to case. An unmapped name gets the prefix, or
// stays bare when there is no prefix. A name with a semicolon and spaces throws invalid_argument.
TEST(ListingSort, TheExpressionComesFromTheListingsMapOrItsPrefix) {
  const SortMap map{.expressions = {{"GRUPO", "GRUPOP.NOME"}, {"FORNECEDOR", "a.NOME"}}, .prefix = "PRODUTOS."};
  EXPECT_EQ(map.expression("GRUPO"), "GRUPOP.NOME");
  EXPECT_EQ(map.expression("fornecedor"), "a.NOME");
  EXPECT_EQ(map.expression("REFERENCIA"), "PRODUTOS.REFERENCIA");
  EXPECT_EQ(SortMap{}.expression("COD_BICOENC"), "COD_BICOENC");
  EXPECT_THROW(map.expression("NOME; delete from PRODUTOS"), std::invalid_argument);
}

// The sort is kept per class name, and currentSort reports the last clause. The base text's own
// lower-case sort line is replaced, so a rebuilt statement never ends up with two sorts.
TEST(ListingSort, AClassKeepsItsClauseAndARebuiltStatementStartsFromItsOwnSortLine) {
  const TitleSort sort("TTestSortFrm", {.expressions = {{"RESPONSAVEL", "SETORUSER.NOME"}}},
                       "order by INVENTARIO.DATAHORA  DESC");
  const QString base = "select * from INVENTARIO\norder by INVENTARIO.DATAHORA  DESC";
  QString text = sort.clicked(base, "RESPONSAVEL");
  EXPECT_EQ(text, "select * from INVENTARIO\nORDER BY SETORUSER.NOME");
  text = sort.clicked(text, "RESPONSAVEL");
  EXPECT_EQ(text, "select * from INVENTARIO\nORDER BY SETORUSER.NOME DESC");
  EXPECT_EQ(currentSort("TTestSortFrm"), "ORDER BY SETORUSER.NOME DESC");
  // DATAHORA has no map entry and this sort has no prefix, so it sorts on the bare name.
  EXPECT_EQ(sort.clicked(base, "DATAHORA"), "select * from INVENTARIO\nORDER BY DATAHORA")
      << "the window's statement was rebuilt: its own line goes, and only one sort remains";

  // With case-insensitive matching, the lower-case "order by" in the text is found and replaced by
  // the upper-case clause.
  const TitleSort items("TTestItemsFrm", {}, "ORDER BY COD_INVENTARIO_ITENS DESC", Qt::CaseInsensitive);
  EXPECT_EQ(items.clicked("select * from INVENTARIO_ITENS\norder by COD_INVENTARIO_ITENS DESC", "PRODUTO"),
            "select * from INVENTARIO_ITENS\nORDER BY PRODUTO");
}

// The step is 43: 389 grows to 432, but 390 is held at 433. 261 shrinks to 218, but 260 and 259
// both stop at 217.
TEST(ListingPanelSize, StepsStopAtTheLimitsAndTheButtonsFollow) {
  const SizeLimits limits{433, 217};  // step 43
  struct Case {
    int size;
    Resize how;
    int expected;
  } cases[] = {
      {300, Resize::GrowStep, 343},    {400, Resize::GrowStep, 433},   {390, Resize::GrowStep, 433},
      {389, Resize::GrowStep, 432},    {300, Resize::ShrinkStep, 257}, {259, Resize::ShrinkStep, 217},
      {260, Resize::ShrinkStep, 217},  {261, Resize::ShrinkStep, 218}, {300, Resize::GrowFully, 433},
      {300, Resize::ShrinkFully, 217},
  };
  for (const Case& c : cases) EXPECT_EQ(limits.resized(c.size, c.how), c.expected) << c.size;
  EXPECT_FALSE(limits.canGrow(433));
  EXPECT_TRUE(limits.canGrow(432));
  EXPECT_FALSE(limits.canShrink(217));
  EXPECT_TRUE(limits.canShrink(218));
  // 737 / 10 truncates to 73.
  EXPECT_EQ((SizeLimits{737, 473}).step(), 73);
}

}  // namespace
}  // namespace vexo::retaguarda::listing
