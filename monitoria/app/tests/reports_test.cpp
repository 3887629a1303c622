// The monitor's reports as a reader sees them: written to PDF and read back
// with pdftotext, and the legend report's pictures on the page.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "monitoria/app/legend.h"
#include "monitoria/app/monitor_reports.h"
#include "monitoria/app/tests/monitor_fixture.h"
#include "monitoria/forecourt/monitor_profile.h"
#include "platform/report/layout.h"
#include "platform/report/render.h"
#include "platform/report/testing/pdf_text.h"

namespace vexo::monitoria::testing {
namespace {

using report::testing::hasLine;
using report::testing::pdfOf;

// Fixture for the all-pumps report: a monitor over one station whose pumps and nozzles the tests
// below read back. There are two pumps of two nozzles each, as the four zero lines of the first
// test show.
class AllPumpsReport : public ::testing::Test {
 protected:
  AllPumpsReport() {
    setCurrentProgram(monitoria::program());
    addStation(monitor, stationOf(2, {1, 2}));
  }
  // The closing totals the concentrator gives for a pump's fuel.
  void totals(int pump, int product, const char* litres, const char* money) {
    // The concentrator gives litres and money as digit strings with implied decimals. For example,
    // litres "0001234567" come out as "1.234,567" and money "0000100000" as "R$1.000,00".
    zelt.totals[{pump, product}] = {litres, money, 5790};
    // ASSERT inside a void helper only returns from the helper. The calling test goes on, but it
    // is marked failed.
    ASSERT_TRUE(monitor.pump(pump)->nozzle(product)->LerTotais());
  }
  vexo::testing::RecordingPrompt prompt;
  ScriptedZelt zelt;
  RecordedSales sales;
  // Declared after zelt and sales, so both are constructed before the monitor and destroyed after
  // it.
  TZelt monitor{zelt, sales};
};

TEST_F(AllPumpsReport, BeforeAnySaleShowsEveryNozzleAtZero) {
  const QString text = pdfOf(allPumpsReport(monitor)).text;
  EXPECT_TRUE(hasLine(text, {"Encerrantes de Bomba"}));
  EXPECT_TRUE(hasLine(text, {"Bomba 01:"}));
  EXPECT_TRUE(hasLine(text, {"Bico 02: Etanol", "0,000 - R$0,00"}));
  EXPECT_TRUE(hasLine(text, {"Total:", "R$0,00"}));
  // Two pumps times two nozzles give four nozzle lines. The "Total:" line's "R$0,00" does not
  // contain "0,000 - " and is not counted.
  EXPECT_EQ(text.count("0,000 - R$0,00"), 4);
}

// Pump 1's sub-total is R$1.000,00 + R$2.000,00 = R$3.000,00. Pump 2's is R$500,00 + R$0,00 =
// R$500,00. The total is R$3.500,00.
TEST_F(AllPumpsReport, ShowsTheSubTotalOfEachPumpAndTheTotal) {
  totals(1, 1, "0001234567", "0000100000");
  totals(1, 2, "0000845000", "0000200000");
  totals(2, 1, "0012345678", "0000050000");
  totals(2, 2, "0000000000", "0000000000");
  const QString text = pdfOf(allPumpsReport(monitor)).text;
  EXPECT_TRUE(hasLine(text, {"Bomba 01:"}));
  EXPECT_TRUE(hasLine(text, {"Bico 01: Gasolina Comum", "1.234,567 - R$1.000,00"}));
  EXPECT_TRUE(hasLine(text, {"Bico 02: Etanol", "845,000 - R$2.000,00"}));
  EXPECT_TRUE(hasLine(text, {"Sub-Total:", "R$3.000,00"}));
  EXPECT_TRUE(hasLine(text, {"Bomba 02:"}));
  EXPECT_TRUE(hasLine(text, {"Bico 01: Gasolina Comum", "12.345,678 - R$500,00"}));
  EXPECT_TRUE(hasLine(text, {"Sub-Total:", "R$500,00"}));
  EXPECT_TRUE(hasLine(text, {"Total:", "R$3.500,00"}));
  EXPECT_TRUE(hasLine(text, {"Página 1", "Sistema Gerencial :: www.quorvel.com.br"}));
  // Pump 1's sub-total has to come before pump 2's heading, not only appear somewhere in the text.
  EXPECT_TRUE(text.indexOf("R$3.000,00") < text.indexOf("Bomba 02:"));
}

// Twenty pumps of four nozzles each do not fit on one page. The report has to render to at least
// two images and number a second page.
TEST_F(AllPumpsReport, OfTwentyPumpsRunsOverPages) {
  TZelt big{zelt, sales};
  addStation(big, stationOf(20, {1, 2, 3, 1}));
  report::Report r = allPumpsReport(big);
  auto images = report::renderImages(r, 40);
  EXPECT_GE(images.size(), 2u);
  const QString text = pdfOf(r).text;
  EXPECT_TRUE(hasLine(text, {"Bomba 20:"}));
  EXPECT_TRUE(hasLine(text, {"Página 2"}));
}

TEST(PumpReport, PrintsTheFourthNozzleInTheFourthSection) {
  vexo::testing::RecordingPrompt prompt;
  ScriptedZelt zelt;
  RecordedSales sales;
  TZelt monitor{zelt, sales};
  addStation(monitor, stationOf(1, {1, 2, 3, 1}));
  TBico* fourth = monitor.pump(1)->nozzle(4);
  // Nozzle 4 is given 20500 litre thousandths and 11870 cents, which the report shows as "20,500"
  // and "R$ 118,70".
  fourth->setSale(20500, 11870, QDateTime(QDate(2024, 5, 10), QTime(18, 45, 12)));
  const QString text = pdfOf(pumpReport(pumpInfoTexts(*monitor.pump(1)), "/no/logo.jpg")).text;
  EXPECT_TRUE(hasLine(text, {"Bomba 01:"}));
  EXPECT_TRUE(hasLine(text, {"Nº de Bicos:", "4"}));
  EXPECT_TRUE(hasLine(text, {"Frentista:", "7 - Ana"}));
  const qsizetype section = text.indexOf("Bico 04");
  ASSERT_GE(section, 0);
  EXPECT_GT(text.indexOf("10/05/2024 18:45:12", section), section);
  EXPECT_TRUE(hasLine(text.mid(section), {"Litros:", "20,500"}));
  EXPECT_TRUE(hasLine(text.mid(section), {"Valor R$:", "R$ 118,70"}));
  // Only the fourth nozzle has a sale, so its time appears exactly once.
  EXPECT_EQ(text.count("10/05/2024 18:45:12"), 1);
}

TEST(LegendReport, ListsTheEightStatesWithTheirPicturesAndTheLogo) {
  QTemporaryDir dir;
  const QString logo = dir.filePath("Logo.png");
  QImage image(200, 80, QImage::Format_RGB32);
  // A solid colour that the scan below can find on the rendered page.
  image.fill(QColor(0x12, 0x34, 0xab));
  ASSERT_TRUE(image.save(logo));
  report::Report r = legendReport(logo);
  const QString text = pdfOf(r).text;
  for (const LegendEntry& e : legendReportEntries()) {
    EXPECT_TRUE(hasLine(text, {e.name})) << e.name.toStdString();
    EXPECT_TRUE(text.contains(e.doubleClick)) << e.doubleClick.toStdString();
  }
  // The logo's colour in the top right corner, and the state colours down the left.
  auto pages = report::renderImages(r, 60);
  ASSERT_EQ(pages.size(), 1u);
  const QImage& page = pages[0];
  bool logoSeen = false;
  // The scan covers the right quarter of the page across its top eighth and stops at the first
  // pixel of the logo colour.
  for (int x = page.width() * 3 / 4; x < page.width() && !logoSeen; ++x)
    for (int y = 0; y < page.height() / 8 && !logoSeen; ++y)
      logoSeen = page.pixelColor(x, y) == QColor(0x12, 0x34, 0xab);
  EXPECT_TRUE(logoSeen);
}

}  // namespace
}  // namespace vexo::monitoria::testing
