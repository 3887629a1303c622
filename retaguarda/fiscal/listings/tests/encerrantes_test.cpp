// The closing-readings listing offscreen on a real station database:
// fuelings recorded as the forecourt monitor records them, listed by tank,
// attendant, nozzle and period, with the totals per fuel and the printout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPointer>
#include <QTest>

#include "db/testing/gtest_qt.h"
#include "platform/report/testing/caught_reports.h"
#include "platform/report/testing/pdf_text.h"
#include "retaguarda/fiscal/listings/encerrantes_list.h"
#include "retaguarda/fiscal/tests/inventory_fixture.h"
#include "retaguarda/fiscal/listings/tests/listing_report.h"
#include "platform/testing/screenshot.h"

namespace vexo::fiscal::testing {
namespace {

using data::Command;
using report::testing::hasLine;
using report::testing::Pdf;
using report::testing::pdfOf;

// The fixture has two fuels, two pumps, two tanks and three nozzles: nozzles 1 and 2 on pump 1
// with their own tanks, and nozzle 3 on pump 2 with gasoline and no tank of its own. It adds two
// attendants and four fuelings, three in March and one at the first instant of April. Then it
// opens the closing-readings listing.
class EncerrantesTest : public InventoryTest {
 public:
  TEncerrantesListFrm* window = nullptr;
  // ana and beto hold the attendant codes the database gave, which the fuelings and the SQL in the
  // tests refer to.
  qint64 ana = 0, beto = 0;

  void SetUp() override {
    InventoryTest::SetUp();
    const qint64 gasoline = addProduct("GC", "GASOLINA COMUM", 1), diesel = addProduct("DS", "DIESEL S10", 2);
    const qint64 pump1 = addPump(1), pump2 = addPump(2);
    addNozzle(pump1, 1, gasoline, addTank(1, gasoline, Decimal(15000, 0), Decimal(9000, 0)));
    addNozzle(pump1, 2, diesel, addTank(2, diesel, Decimal(15000, 0), Decimal(9000, 0)));
    addNozzle(pump2, 3, gasoline);
    ana = addAttendant("ANA");
    beto = addAttendant("BETO");
    // pump, nozzle, tank, attendant, fuel, litres, price, amount, when
    fueling(1, 1, 1, ana, 1, "GASOLINA COMUM", "10.000", "5.990", "59.90", "2024-03-01 08:00:00");
    fueling(1, 2, 2, beto, 2, "DIESEL S10", "20.000", "6.100", "122.00", "2024-03-10 12:00:00");
    // Stamped a fraction before midnight, so a final date of 31/03 has to reach the last instant
    // of that day for it to be listed.
    fueling(2, 3, 1, beto, 1, "GASOLINA COMUM", "5.000", "5.990", "29.95", "2024-03-31 23:59:59.9990");
    // Falls just past March and is the only April fueling, which the period cases use as their
    // boundary.
    fueling(1, 1, 1, ana, 1, "GASOLINA COMUM", "1.000", "5.990", "5.99", "2024-04-01 00:00:00");
    window = open<TEncerrantesListFrm>("ListagemdeEncerrantes1");
    ASSERT_TRUE(window);
  }
  qint64 addAttendant(const QString& name) {
    // The static counter keeps ID_FRENTISTA rising across every call in the process. The code
    // returned is the highest COD_FRENTISTA after the insert, which the fixture takes as the new
    // attendant's.
    static int number = 0;
    exec("insert into FRENTISTA (ID_FRENTISTA, NOME) values (:I, :N)", {{"I", ++number}, {"N", name}});
    return stored("select max(COD_FRENTISTA) from FRENTISTA").toInt64();
  }
  void fueling(int pump, int nozzle, int tank, qint64 attendant, int fuel, const QString& name, const char* litres,
               const char* price, const char* money, const QString& when) {
    // Litres, price and amount are bound as text. The price level is always 0 for these fuelings.
    exec(
        "insert into BICOENC (ID_BOMBA, ID_BICO, ID_TANQUE, COD_FRENTISTA, ID_PRODUTOS, PRODUTOS_DESC, NIVEL_PRECO, "
        "LITROS, PRECO, DINHEIRO, DATAHORA) values (:B, :I, :T, :F, :P, :N, 0, :L, :R, :D, :W)",
        {{"B", pump},
         {"I", nozzle},
         {"T", tank},
         {"F", attendant},
         {"P", fuel},
         {"N", name},
         {"L", litres},
         {"R", price},
         {"D", money},
         {"W", when}});
  }
  // Dates are typed as dd/MM/yyyy text. An empty string leaves that end of the period open, as the
  // one-date test relies on.
  void period(const QString& from, const QString& to) {
    window->filterEdit("DateEdit1")->setText(from);
    window->filterEdit("DateEdit2")->setText(to);
  }
  // The grid's fourth column holds each fueling's amount as displayed, e.g. "59,90".
  QStringList amounts() const { return gridColumn(window->DBGrid1(), 3); }
  // One line per fuel: description, litres with three decimals and money with two, in the grid's
  // display format. For example, March gasoline gives "GASOLINA COMUM 15,000 89,85".
  QStringList totals() const {
    QStringList out;
    data::Dataset* t = window->QryTotal_Litros();
    for (int r = 0; r < t->fetchedRowCount(); ++r)
      out << data::displayText(t->fieldAt(r, "PRODUTOS_DESC")) + " " +
                 data::displayText(t->fieldAt(r, "LITROS"), "###,##0.000") + " " +
                 data::displayText(t->fieldAt(r, "GRANA"), "###,##0.00");
    out.sort();  // the groups come in no fixed order
    return out;
  }
};

// The period opens on the first of the current month up to today. Since every fueling is dated
// 2024, Gerar then finds nothing unless the tests run in March or April 2024.
TEST_F(EncerrantesTest, OpensOnThisMonthSoFar) {
  const QDate today = QDate::currentDate();
  EXPECT_EQ(window->filterEdit("DateEdit1")->text(), QDate(today.year(), today.month(), 1).toString("dd/MM/yyyy"));
  EXPECT_EQ(window->filterEdit("DateEdit2")->text(), today.toString("dd/MM/yyyy"));
  EXPECT_EQ(window->stripText(), "    Encerrantes Pós-Venda");
  click(Command::Gerar);
  EXPECT_FALSE(window->resultShown()) << "every fueling is from 2024";
}

// Opening sums no fueling: the totals come with Gerar, for its filters.
TEST_F(EncerrantesTest, TheTotalsWaitForGerar) {
  // Before Gerar the totals query is inactive. For March, gasoline sums 10 + 5 = 15 litres and
  // 59,90 + 29,95 = 89,85, while diesel is one fueling of 20 litres for 122,00.
  EXPECT_FALSE(window->QryTotal_Litros()->isActive());
  period("01/03/2024", "31/03/2024");
  click(Command::Gerar);
  EXPECT_TRUE(window->QryTotal_Litros()->isActive());
  EXPECT_EQ(totals(), (QStringList{"DIESEL S10 20,000 122,00", "GASOLINA COMUM 15,000 89,85"}));
}

TEST_F(EncerrantesTest, FiltersSelectTheFuelingsAndTheirTotalsPerFuel) {
  struct Case {
    const char* what;
    const char* filter;
    QString choice;
    QStringList amounts, totals;
  };
  // Each case pairs a filter with the amounts and per-fuel totals it should leave. For example,
  // BETO made the diesel fueling and the gasoline fueling on nozzle 3, giving totals of 122,00 and
  // 29,95.
  const Case cases[] = {
      {"all of March",
       nullptr,
       {},
       {"59,90", "122,00", "29,95"},
       {"DIESEL S10 20,000 122,00", "GASOLINA COMUM 15,000 89,85"}},
      {"tank 1 (nozzles 1 and 3)", "DBLookupComboBox4", "1", {"59,90", "29,95"}, {"GASOLINA COMUM 15,000 89,85"}},
      {"attendant BETO",
       "DBLookupComboBox3",
       "BETO",
       {"122,00", "29,95"},
       {"DIESEL S10 20,000 122,00", "GASOLINA COMUM 5,000 29,95"}},
      {"nozzle 3 on any pump", "DBLookupComboBox2", "3", {"29,95"}, {"GASOLINA COMUM 5,000 29,95"}},
      {"fuel DIESEL S10", "DBLookupComboBox5", "DIESEL S10", {"122,00"}, {"DIESEL S10 20,000 122,00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Limpar drops the previous case's choice before the period is set again, so the cases stay
    // independent.
    click(Command::Limpar);
    period("01/03/2024", "31/03/2024");
    if (c.filter) pick(window->filterList(c.filter), c.choice);
    click(Command::Gerar);
    EXPECT_EQ(amounts(), c.amounts);
    EXPECT_EQ(totals(), c.totals);
  }
}

TEST_F(EncerrantesTest, APumpLimitsTheNozzlesOffered) {
  // The empty first item stands for no nozzle filter. Choosing pump 2 leaves only nozzle 3, the
  // one nozzle added on that pump.
  EXPECT_EQ(StationTest::items(window->filterList("DBLookupComboBox2")), (QStringList{"", "1", "2", "3"}));
  pick(window->filterList("DBLookupComboBox1"), "2");
  EXPECT_EQ(StationTest::items(window->filterList("DBLookupComboBox2")), (QStringList{"", "3"}));
}

TEST_F(EncerrantesTest, OneDateBoundsThePeriodAloneAndReversedDatesAreRefused) {
  // With only the final date, the three March fuelings list, including the one just before
  // midnight. With only the initial date of 01/04, the April fueling alone lists.
  period("", "31/03/2024");
  click(Command::Gerar);
  EXPECT_EQ(amounts(), (QStringList{"59,90", "122,00", "29,95"})) << "up to the last instant of the 31st";
  period("01/04/2024", "");
  click(Command::Gerar);
  EXPECT_EQ(amounts(), (QStringList{"5,99"}));

  // A final date before the initial one gives exactly one message and shows no result.
  period("10/03/2024", "09/03/2024");
  prompt.boxes.clear();
  click(Command::Gerar);
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_EQ(boxTexts()[0], "Dados Incorretos:\n\"Data Final\" não pode ser menor que \"Data Inicial\"");
  EXPECT_FALSE(window->resultShown());
}

// By keys: the dates in their " Movimentação: " box, a date left holding no
// date said so (the final one taking the focus back), Enter in the final
// date lists and gives the focus back to the pump, Esc in the pump closes.
TEST_F(EncerrantesTest, KeysOfTheFiltersFromThePumpToTheFinalDate) {
  QLineEdit* from = window->filterEdit("DateEdit1");
  QLineEdit* to = window->filterEdit("DateEdit2");
  QComboBox* pump = window->filterList("DBLookupComboBox1");
  auto* period = qobject_cast<QGroupBox*>(from->parentWidget());
  ASSERT_TRUE(period);
  EXPECT_EQ(period->title(), " Movimentação: ");
  EXPECT_EQ(to->parentWidget(), period);
  EXPECT_EQ(window->filterLabel("DateEdit1")->text(), "De:");
  EXPECT_EQ(window->filterLabel("DateEdit2")->text(), "Até:");

  auto retype = [](QLineEdit* date, const QString& digits) {
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, digits);
  };
  prompt.boxes.clear();
  // 31/02/2024 is not a date. Return gives the message and still lets the focus move on to the
  // final date.
  retype(from, "31022024");
  QTest::keyClick(from, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(boxTexts(), QStringList{"Digite uma data válida"});
  EXPECT_EQ(QApplication::focusWidget(), to) << "the initial date lets the focus go";

  prompt.boxes.clear();
  retype(from, "01032024");
  // Seven digits leave the date incomplete. Esc in the final date gives its own message, with a
  // capital "Data", and keeps the focus there.
  retype(to, "3103202");  // one digit short
  QTest::keyClick(to, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(boxTexts(), QStringList{"Digite uma Data válida"});
  EXPECT_EQ(QApplication::focusWidget(), to) << "the final date takes it back";

  prompt.boxes.clear();
  to->selectAll();
  QTest::keyClicks(to, "31032024");
  QTest::keyClick(to, Qt::Key_Return);  // LISTAR
  EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(" / ").toStdString();
  EXPECT_EQ(amounts(), (QStringList{"59,90", "122,00", "29,95"}));
  EXPECT_EQ(QApplication::focusWidget(), pump) << "the pump filter takes the focus after Gerar";

  QTest::keyClick(pump, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), window->filterList("DBLookupComboBox2"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(QApplication::focusWidget(), pump) << "Esc goes back";
  // QPointer, because closing may delete the frame. window is cleared afterwards so that nothing
  // else in the test uses the closed window.
  QPointer<QWidget> frame = window->parentWidget();
  QTest::keyClick(pump, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(frame.isNull() || !frame->isVisible()) << "Esc in the pump closes the window";
  window = nullptr;
}

// The product alone gives a single line with no heading, and no filter gives no memo at all. Pump,
// nozzle, attendant, tank or dates bring the "Informações:" heading and a blank line. A final date
// with no initial one reads "até".
TEST(EncerrantesMemo, HeadsTheMemoOnlyForPumpNozzleAttendantTankOrDates) {
  EXPECT_EQ(encerrantesMemo({.product = "DIESEL S10"}), (QStringList{"Produto: DIESEL S10"}));
  EXPECT_EQ(encerrantesMemo({}), QStringList());
  EXPECT_EQ(
      encerrantesMemo({.pump = "1", .attendant = "ANA", .from = "01/03/2024", .to = "31/03/2024"}),
      (QStringList{"Informações:", " ", "Bomba: 1", "Frentista: ANA", "Movimentação entre: 01/03/2024 e 31/03/2024"}));
  EXPECT_EQ(encerrantesMemo({.tank = "2", .to = "31/03/2024"}),
            (QStringList{"Informações:", " ", "Tanque: 2", "Movimentação até: 31/03/2024"}));
}

// BETO's March fuelings are 122,00 of diesel and 29,95 of gasoline, so the printed total is 122,00
// + 29,95 = 151,95.
TEST_F(EncerrantesTest, ImprimirPreviewsTheListedFuelingsWithTheirTotal) {
  period("01/03/2024", "31/03/2024");
  pick(window->filterList("DBLookupComboBox3"), "BETO");
  click(Command::Gerar);
  const std::optional<report::Report> shown = report::testing::reportShownBy([&] { click(Command::Imprimir); });
  ASSERT_TRUE(shown);

  const Pdf pdf = pdfOf(*shown, "TRepEncBicoFrm");
  EXPECT_EQ(window->windowTitle(), "Listagem :: Encerrantes");
  EXPECT_TRUE(pdf.text.contains("Listagem de Encerrantes"));
  EXPECT_FALSE(pdf.text.contains("Vendas")) << "the closing readings are no sales listing";
  EXPECT_TRUE(pdf.text.contains(principal->LogoLabel()));
  EXPECT_TRUE(hasLine(pdf.text, {"Informações:"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Frentista: BETO"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Movimentação entre: 01/03/2024 e 31/03/2024"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Produto", "Litros", "Preço", "Subtotal"}));
  EXPECT_TRUE(hasLine(pdf.text, {"DIESEL S10", "20,000", "6,100", "122,00"}));
  EXPECT_TRUE(hasLine(pdf.text, {"GASOLINA COMUM", "5,000", "5,990", "29,95"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Total :", "151,95"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Página 1", "Sistema Gerencial ::"}));
}

// The printed lines and total of 250 fuelings of May, more than the grid
// reads at first, against SQL over the same period: once all of one fuel
// (subtotals 1 to 250), once each of its own fuel (250 groups of the total).
TEST_F(EncerrantesTest, ImprimirPrintsEveryFuelingAndTheTotalOfAllGroups) {
  struct Case {
    const char* what;
    const char* description;  // of fueling i
    const char* money;
  };
  // The first case repeats one description with amounts 1 to 250, summing to 250·251/2 = 31375.00.
  // The second gives each fueling its own description, from "ETANOL 001" to "ETANOL 250", at 10
  // each, totalling 2500.00.
  const Case cases[] = {{"one fuel, subtotals 1 to 250", "'ETANOL'", ":i"},
                        {"250 fuels of R$ 10", "'ETANOL ' || lpad(:i, 3, '0')", "10"}};
  const QString may = "DATAHORA between '2024-05-01 00:00:00' and '2024-05-31 23:59:59'";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // May is emptied first, so the second case does not count the first case's rows.
    exec("delete from BICOENC where " + may);
    // i runs from 1 to 250, and each fueling is stamped i minutes after 08:00 on 2 May, from 08:01
    // to 12:10. Each has 1 litre at a price equal to its amount and belongs to ana.
    execBlock(QString("execute block as declare i int = 1; begin while (i <= 250) do begin "
                      "insert into BICOENC (ID_BOMBA, ID_BICO, ID_TANQUE, COD_FRENTISTA, ID_PRODUTOS, PRODUTOS_DESC, "
                      "NIVEL_PRECO, LITROS, PRECO, DINHEIRO, DATAHORA) values (1, 1, 1, %3, 3, %1, 1, 1, %2, %2, "
                      "dateadd(:i minute to timestamp '2024-05-02 08:00:00')); i = i + 1; end end")
                  .arg(c.description, c.money, QString::number(ana)));
    // The count and the sum come from SQL over the same May rows, giving the figures the printout
    // is held against.
    const QString listed = "from BICOENC where COD_BICOENC <> 0 and " + may;
    const qint64 count = stored("select count(*) " + listed).toInt64();
    const QString sum =
        stored("select cast(cast(sum(DINHEIRO) as numeric(18, 2)) as varchar(20)) " + listed).toString();
    ASSERT_EQ(count, 250);

    click(Command::Limpar);
    period("01/05/2024", "31/05/2024");
    click(Command::Gerar);
    const std::optional<report::Report> shown = report::testing::reportShownBy([&] { click(Command::Imprimir); });
    ASSERT_TRUE(shown);

    // The PDF name carries the case's index, 0 or 1, so the two cases write separate files.
    const Pdf pdf = pdfOf(*shown, QString("TRepEncBicoFrm-%1").arg(&c - cases));
    // A detail line starts with ETANOL and an optional number, then at least two blanks, the
    // litres "1,000" and a price. The subtotal is captured last.
    static const QRegularExpression detail(R"(^\s*ETANOL[ 0-9]*?\s{2,}1,000\s+\S+\s+(\S+)\s*$)");
    const PrintedLines printed = printedLines(pdf.text, detail);
    EXPECT_EQ(printed.count, count);
    EXPECT_EQ(printed.sum, sum) << "the printed lines add up to the fuelings of the period";
    static const QRegularExpression total(R"(Total :\s+(\S+))");
    // The Total line's figure, turned into SQL's form, has to equal the SQL sum over all the
    // groups.
    EXPECT_EQ(plainNumber(total.match(pdf.text).captured(1)), sum);
  }
}

TEST_F(EncerrantesTest, ScreenshotOfTheListing) {
  // A fixed window size keeps the screenshot the same from run to run.
  principal->resize(1280, 800);
  period("01/03/2024", "31/03/2024");
  click(Command::Gerar);
  vexo::testing::checkScreenshot(window->parentWidget(), "TEncerrantesListFrm");
}

}  // namespace
}  // namespace vexo::fiscal::testing
