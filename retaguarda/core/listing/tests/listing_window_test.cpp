// The listing pattern offscreen on a real station database: a small product
// listing in the back office's main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <map>
#include <optional>

#include "db/testing/gtest_qt.h"
#include "platform/report/testing/caught_reports.h"
#include "retaguarda/core/listing/listing_window.h"
#include "retaguarda/core/testing/back_office_fixture.h"
#include "platform/testing/modal_watch.h"
#include "platform/testing/screenshot.h"
#include "shared/testing/wait_for.h"

namespace vexo::retaguarda::listing {
namespace {

using data::Command;

// A listing window built only from a Description, which counts how often it builds a report.
class TTestListFrm : public ListingWindow {
 public:
  explicit TTestListFrm(ChildContext& context, Qt::Orientation axis = Qt::Vertical)
      : ListingWindow(context, description(axis)) {}
  // The number of calls to report(), so a test can check that Imprimir built exactly one.
  int reports = 0;
  int rowsAtReport = -1;  // the rows the main query held when the report was built

 protected:
  std::optional<report::Report> report() override {
    ++reports;
    // A value of -1 means the main query could still fetch more, which would mean the report was
    // built before the whole result was read.
    rowsAtReport = mainQuery()->canFetchMore() ? -1 : mainQuery()->fetchedRowCount();
    // The report holds only a caption, which is enough for the caught previews to count it.
    report::Report r;
    r.caption = "Listagem";
    return r;
  }

 private:
  // Uses one text filter, one picked filter, one check filter and two date filters, plus a period
  // rule that names both dates and the refusal message. The limits are 433 and 217.
  static Description description(Qt::Orientation axis) {
    Description d = {
        .className = "TTestListFrm",
        .caption = "Listagem :: Produtos",
        .query = "QryTestList",
        .name = " Listagem de Produtos",
        .emptyText = " Nenhum Produto Encontrado",
        .fixedLines = {"select PRODUTOS.REFERENCIA, PRODUTOS.NOME, PRODUTOS.EST_ATUAL from PRODUTOS",
                       "where PRODUTOS.COD_PRODUTOS > 0"},
        .defaultSort = "ORDER BY PRODUTOS.REFERENCIA",
        .sortMap = {.prefix = "PRODUTOS."},
        .grid = {{"REFERENCIA", "Referência", ""}, {"NOME", "Produto", ""}, {"EST_ATUAL", "Estoque", ",0.000"}},
        .filters =
            {{.name = "Edit1", .caption = "Produto:", .condition = " and PRODUTOS.NOME like :NOME", .param = "NOME"},
             {.kind = FilterKind::Picked,
              .name = "Edit2",
              .caption = "Fornecedor:",
              .condition = " and PRODUTOS.COD_CLI_FORNECEDOR = :FORNECEDOR",
              .param = "FORNECEDOR",
              .picker = {"Selecione o Fornecedor...",
                         "SELECT CODCLI, NOME FROM CADASTRO WHERE CODCLI > 0 and TIPO = 'F' ORDER BY NOME", "CODCLI"}},
             {.kind = FilterKind::Check,
              .name = "CheckBox1",
              .caption = "Negativo",
              .condition = " and PRODUTOS.EST_ATUAL < 0"},
             {.kind = FilterKind::Date,
              .name = "DateEdit1",
              .caption = "De:",
              .condition = " and PRODUTOS.ULT_COMPRA >= :DATA_INI",
              .param = "DATA_INI"},
             {.kind = FilterKind::Date,
              .name = "DateEdit2",
              .caption = "Até:",
              .condition = " and PRODUTOS.ULT_COMPRA <= :DATA_FIM",
              .param = "DATA_FIM",
              .bound = DateBound::Last}},
        .period = PeriodRule{"DateEdit1", "DateEdit2",
                             "Data final deve ser MAIOR que a data inicial\nVerifique e tente novamente."},
        .limits = {433, 217},
        .countsOpen = true,
        .printNeedsResult = true};
    if (axis == Qt::Horizontal) {  // the result beside the filters, as the notes' listings have it
      d.axis = axis;
      // Wider limits for this layout: 737 and 473, which gives a step of 73.
      d.limits = {737, 473};
    }
    return d;
  }
};

// Registers a vertical and a horizontal listing, seeds three products and opens the vertical
// listing before each test.
class ListingWindowTest : public testing::BackOfficeFixture {
 public:
  TTestListFrm* window = nullptr;
  // Emplaced in SetUp and reset before the base TearDown, so each test counts only its own
  // previews.
  std::optional<report::testing::CaughtReports> previews;

  void registerWindows() override {
    registerChildWindow("ListProdMnu", [](ChildContext& c) -> QWidget* { return new TTestListFrm(c); });
    registerChildWindow("ListSaidaNotaMnu",
                        [](ChildContext& c) -> QWidget* { return new TTestListFrm(c, Qt::Horizontal); });
  }
  void SetUp() override {
    BackOfficeFixture::SetUp();
    previews.emplace();
    // The products are inserted out of reference order, so the default sort shows. P01 is the only
    // one with negative stock, and P03 was bought in the last half second of 31 January.
    addProduct("P03", "ÓLEO 20W50", "12", "2024-01-31 23:59:59.5000");
    addProduct("P01", "GASOLINA COMUM", "-4", "2024-01-15 10:00:00");
    addProduct("P02", "ADITIVO", "7", "2024-02-01 00:00:00");
    QWidget* opened = nullptr;
    // AddAChild hands back the opened widget; processing events lets the new window settle before
    // it is cast.
    principal->AddAChild("ListProdMnu", &opened);
    QApplication::processEvents();
    window = dynamic_cast<TTestListFrm*>(opened);
    // If the registered factory did not build a TTestListFrm, the test fails here.
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    previews.reset();
    BackOfficeFixture::TearDown();
  }
  // Inserts through a separate attachment and commits there, before the window runs any query.
  void addProduct(const QString& reference, const QString& name, const QString& stock, const QString& bought) {
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    t.execute(
        "insert into PRODUTOS (REFERENCIA, NOME, TIPO_PRODUTO, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, APR_UND, "
        "ULT_COMPRA) "
        "values (:R, :N, 0, :E, 1, 0, 0, 'Un', :U)",
        {{"R", reference}, {"N", name}, {"E", stock}, {"U", bought}});
    t.commit();
  }
  // Reads column c of every row the grid's model holds, as text.
  QStringList column(int c) const {
    QStringList out;
    auto* model = window->DBGrid1()->model();
    for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, c).data().toString();
    return out;
  }
  bool visible(Command command) const { return principal->commandVisible(command); }
};

// Imprimir is hidden until a result exists. ÓLEO has stock 12, so naming it while the negative box
// is checked leaves no rows and shows the empty text.
TEST_F(ListingWindowTest, GerarListsTheFilteredRowsAndAnEmptyResultShowsItsText) {
  EXPECT_TRUE(visible(Command::Gerar));
  EXPECT_TRUE(visible(Command::Limpar));
  EXPECT_FALSE(visible(Command::Imprimir));
  principal->clickCommand(Command::Gerar);
  EXPECT_TRUE(window->resultShown());
  EXPECT_EQ(column(0), (QStringList{"P01", "P02", "P03"}));
  // The query's tag goes to 1 once Gerar has produced a result; a withdrawn result shows tag 0.
  EXPECT_EQ(window->mainQuery()->tag, 1);
  EXPECT_TRUE(visible(Command::Imprimir));

  window->filterCheck("CheckBox1")->setChecked(true);
  principal->clickCommand(Command::Gerar);
  EXPECT_EQ(column(1), (QStringList{"GASOLINA COMUM"}));

  window->filterEdit("Edit1")->setText("ÓLEO");
  principal->clickCommand(Command::Gerar);
  EXPECT_FALSE(window->resultShown());
  EXPECT_EQ(window->stripText(), " Nenhum Produto Encontrado");
  EXPECT_FALSE(visible(Command::Imprimir));
}

// The period 1 to 31 January keeps P01 (15 January) and P03 (23:59:59.5 on the 31st), but drops
// P02 (1 February). Moving the start to 1 February puts it after the end.
TEST_F(ListingWindowTest, APeriodHoldsTheLastSecondOfItsLastDayAndReversedDatesAreRefused) {
  window->filterEdit("DateEdit1")->setText("01/01/2024");
  window->filterEdit("DateEdit2")->setText("31/01/2024");
  principal->clickCommand(Command::Gerar);
  EXPECT_EQ(column(0), (QStringList{"P01", "P03"})) << "P03 was bought at 23:59:59.5 on the last day";

  window->filterEdit("DateEdit1")->setText("01/02/2024");
  // Clearing earlier boxes leaves only the refusal raised by this Gerar.
  prompt.boxes.clear();
  principal->clickCommand(Command::Gerar);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].text, "Data final deve ser MAIOR que a data inicial\nVerifique e tente novamente.");
  EXPECT_FALSE(window->mainQuery()->isActive()) << "the change of the date already withdrew the result";
  // After the refusal the focus sits on the final date.
  EXPECT_EQ(QApplication::focusWidget(), window->filterEdit("DateEdit2"));
}

// A typed letter withdraws the result. The strip goes back to the listing's name and the tag to 0,
// so a direct Imprimir only raises noReportMessage.
TEST_F(ListingWindowTest, AChangedFilterWithdrawsTheResultAndPrintingIsThenRefused) {
  principal->clickCommand(Command::Gerar);
  principal->clickCommand(Command::Imprimir);
  EXPECT_EQ(previews->count(), 1);
  window->filterEdit("Edit1")->setText("G");
  EXPECT_FALSE(window->resultShown());
  EXPECT_FALSE(window->mainQuery()->isActive());
  EXPECT_EQ(window->mainQuery()->tag, 0);
  EXPECT_EQ(window->stripText(), " Listagem de Produtos");
  EXPECT_FALSE(visible(Command::Imprimir));
  window->Imprimir();  // the menu's key, with the button hidden
  EXPECT_EQ(previews->count(), 1);
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes.back().text, noReportMessage());
}

// The grid reads the result as it scrolls; a report is built over all of it.
TEST_F(ListingWindowTest, ImprimirBuildsTheReportOverEveryRowOfTheResult) {
  {
    // Adds 250 products named FILTRO 1 to FILTRO 250, more than the grid reads at first.
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    t.executeDdl(
        "execute block as declare i int = 1; begin while (i <= 250) do begin "
        "insert into PRODUTOS (REFERENCIA, NOME, TIPO_PRODUTO, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
        "APR_UND) values ('Q' || lpad(:i, 3, '0'), 'FILTRO ' || :i, 0, 1, 1, 0, 0, 'Un'); i = i + 1; end end");
    t.commit();
  }
  // Typing key by key, as a clerk would, fires the same filter-change handling as real input.
  QTest::keyClicks(window->filterEdit("Edit1"), "FILTRO");
  principal->clickCommand(Command::Gerar);
  ASSERT_TRUE(window->mainQuery()->canFetchMore()) << "the grid has read only its first rows";
  principal->clickCommand(Command::Imprimir);
  ASSERT_EQ(window->reports, 1);
  auto other = db::Attachment::connect(database.embedded());
  db::Transaction t(other);
  // A count taken on a separate connection: rowsAtReport equals it only if report() ran after
  // every row was fetched.
  EXPECT_EQ(window->rowsAtReport, t.scalar("select count(*) from PRODUTOS where NOME like '%FILTRO%'").toInt64());
}

// Title 1 is NOME: ascending, then descending, then ascending again. Title 2, EST_ATUAL, orders
// the stocks -4, 7, 12, which is P01, P02, P03.
TEST_F(ListingWindowTest, TitleClicksSortAscendingDescendingAscending) {
  principal->clickCommand(Command::Gerar);
  window->DBGrid1TitleClick(1);
  EXPECT_EQ(column(1), (QStringList{"ADITIVO", "GASOLINA COMUM", "ÓLEO 20W50"}));
  window->DBGrid1TitleClick(1);
  EXPECT_EQ(column(1), (QStringList{"ÓLEO 20W50", "GASOLINA COMUM", "ADITIVO"}));
  window->DBGrid1TitleClick(1);
  EXPECT_EQ(column(1), (QStringList{"ADITIVO", "GASOLINA COMUM", "ÓLEO 20W50"}));
  window->DBGrid1TitleClick(2);
  EXPECT_EQ(column(0), (QStringList{"P01", "P02", "P03"}));
  EXPECT_EQ(currentSort("TTestListFrm"), "ORDER BY PRODUTOS.EST_ATUAL");
  // Re-sorting replaces the ORDER BY line instead of adding another one.
  EXPECT_EQ(window->mainQuery()->selectSql().count("ORDER BY"), 1);
}

// The panel starts at 217, the minimum, so shrinking is hidden and disabled. Four steps give 389;
// a fifth gives 432; a sixth stops at 433; one shrink gives 390; Limpar returns the panel to 217.
TEST_F(ListingWindowTest, SizingButtonsStopAtTheLimitsAndShowOnlyWhereTheyCanAct) {
  EXPECT_EQ(window->panelSize(), 217);
  EXPECT_FALSE(window->sizeButton(Resize::ShrinkStep)->isVisibleTo(window));
  EXPECT_TRUE(window->sizeButton(Resize::GrowStep)->isVisibleTo(window));
  EXPECT_FALSE(window->sizeAction(Resize::ShrinkFully)->isEnabled());
  // A hidden button's action changes nothing.
  window->ResizeGrid(Resize::ShrinkStep);  // hidden: nothing
  EXPECT_EQ(window->panelSize(), 217);
  for (int i = 0; i < 4; ++i) window->ResizeGrid(Resize::GrowStep);
  EXPECT_EQ(window->panelSize(), 217 + 4 * 43);
  window->ResizeGrid(Resize::GrowStep);
  EXPECT_EQ(window->panelSize(), 432);
  EXPECT_TRUE(window->sizeButton(Resize::GrowFully)->isVisibleTo(window));
  window->ResizeGrid(Resize::GrowStep);  // 432 + 43 > 433: grows fully
  EXPECT_EQ(window->panelSize(), 433);
  EXPECT_FALSE(window->sizeButton(Resize::GrowFully)->isVisibleTo(window));
  EXPECT_FALSE(window->sizeAction(Resize::GrowStep)->isEnabled());
  EXPECT_TRUE(window->sizeButton(Resize::ShrinkStep)->isVisibleTo(window));
  window->ResizeGrid(Resize::ShrinkStep);
  EXPECT_EQ(window->panelSize(), 390);
  principal->clickCommand(Command::Limpar);
  EXPECT_EQ(window->panelSize(), 217);
}

// A result beside the filters takes the width the screen leaves it, up to
// its largest, until the clerk sizes it.
TEST_F(ListingWindowTest, AResultBesideTheFiltersTakesTheWidthTheScreenLeaves) {
  QWidget* opened = nullptr;
  principal->AddAChild("ListSaidaNotaMnu", &opened);
  auto* beside = dynamic_cast<TTestListFrm*>(opened);
  ASSERT_TRUE(beside);
  std::map<int, int> widths;
  // Each screen size in the list is applied to the main window, and the test waits until the
  // window fits before it reads the panel width.
  for (const QSize& screen : vexo::testing::kBackOfficeScreens) {
    vexo::testing::showOnScreen(principal.get(), screen, true);
    ASSERT_TRUE(vexo::testing::waitFor([&] { return principal->size().width() <= screen.width(); }));
    QApplication::processEvents();
    widths[screen.width()] = beside->panelSize();
    // Even on the smallest screen the panel never drops below its minimum of 473.
    EXPECT_GE(beside->panelSize(), 473) << screen.width();
    // The listing's right edge must stay inside the MDI viewport.
    EXPECT_LE(beside->frameGeometry().right(), principal->mdiArea()->viewport()->width()) << screen.width();
  }
  EXPECT_EQ(widths[1280], 737) << "the largest fits at 1280";
  EXPECT_LT(widths[1024], 737) << "cut to what the smaller screen leaves";
}

// Supplier 8 is linked only to P02. Pressing B in the picked field opens the picker with B as its
// first letter. The watch chooses BETA and presses OK, which fills the name and key 8.
TEST_F(ListingWindowTest, ALetterInAPickedNameOpensThePickerAndTheChosenKeyFilters) {
  auto other = db::Attachment::connect(database.embedded());
  db::Transaction t(other);
  t.execute("insert into CADASTRO (CODCLI, NOME, TIPO) values (7, 'ACME DISTRIBUIDORA', 'F')");
  t.execute("insert into CADASTRO (CODCLI, NOME, TIPO) values (8, 'BETA LUBRIFICANTES', 'F')");
  t.execute("update PRODUTOS set COD_CLI_FORNECEDOR = 8 where REFERENCIA = 'P02'");
  t.commit();
  principal->clickCommand(Command::Gerar);
  QChar firstLetter;
  // Runs when the modal picker shows: it locates the supplier, records the letter typed into the
  // picker, and confirms.
  vexo::testing::ModalWatch watch([&](QWidget* modal) {
    picker->QrySelect()->locate("NOME", "BETA LUBRIFICANTES");
    const QString typed = picker->Edit1->text();
    if (!typed.isEmpty()) firstLetter = typed[0];
    picker->OkBtnClick();
    (void)modal;
  });
  QTest::keyClick(window->filterEdit("Edit2"), Qt::Key_B);
  watch.stop();
  EXPECT_EQ(picker->windowTitle(), "Selecione o Fornecedor...");
  EXPECT_EQ(firstLetter, QChar('B'));
  EXPECT_EQ(window->filterEdit("Edit2")->text(), "BETA LUBRIFICANTES");
  EXPECT_FALSE(window->resultShown()) << "the pick is a filter change";
  EXPECT_EQ(window->filterInput("Edit2").key, 8);
  principal->clickCommand(Command::Gerar);
  EXPECT_EQ(column(0), (QStringList{"P02"}));
  // Limpar clears both the shown name and the stored key of the picked filter.
  principal->clickCommand(Command::Limpar);
  EXPECT_TRUE(window->filterEdit("Edit2")->text().isEmpty());
  EXPECT_FALSE(window->filterInput("Edit2").key);
}

// Limpar empties every filter, withdraws the result and focuses the first filter. Closing the
// window's frame closes its dataset and hides Gerar and Limpar.
TEST_F(ListingWindowTest, LimparEmptiesTheFiltersAndClosingHidesTheButtons) {
  window->filterEdit("Edit1")->setText("GAS");
  window->filterCheck("CheckBox1")->setChecked(true);
  principal->clickCommand(Command::Gerar);
  principal->clickCommand(Command::Limpar);
  EXPECT_TRUE(window->filterEdit("Edit1")->text().isEmpty());
  EXPECT_FALSE(window->filterCheck("CheckBox1")->isChecked());
  EXPECT_FALSE(window->resultShown());
  EXPECT_FALSE(window->mainQuery()->isActive());
  EXPECT_EQ(QApplication::focusWidget(), window->filterEdit("Edit1"));

  principal->clickCommand(Command::Gerar);
  // The listing's parent is the frame that holds it, so closing the parent closes the listing.
  window->parentWidget()->close();
  QApplication::processEvents();
  EXPECT_FALSE(dm.dataset("QryTestList")->isActive());
  EXPECT_FALSE(visible(Command::Gerar));
  EXPECT_FALSE(visible(Command::Limpar));
}

}  // namespace
}  // namespace vexo::retaguarda::listing

namespace vexo::retaguarda::listing {
namespace {

// Takes a 1280 by 800 shot after one growth step and compares it with the reference named
// ListingWindow.
TEST_F(ListingWindowTest, ScreenshotOfAResult) {
  principal->resize(1280, 800);
  principal->clickCommand(Command::Gerar);
  window->ResizeGrid(Resize::GrowStep);
  vexo::testing::checkScreenshot(window->parentWidget(), "ListingWindow");
}

}  // namespace
}  // namespace vexo::retaguarda::listing
