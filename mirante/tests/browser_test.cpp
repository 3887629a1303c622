// The web monitor in a real browser: headless Chromium opens the main page,
// follows "Controle de Abastecimentos", searches a period, reads the totals,
// and sees the alert for an invalid date.
#include <gtest/gtest.h>

#include "mirante/period.h"
#include "mirante/tests/mirante_fixture.h"
#include "mirante/tests/webdriver.h"

namespace vexo::mirante::testing {
namespace {

class MiranteBrowser : public MiranteTest {
 protected:
  void SetUp() override {
    if (auto why = WebDriver::unavailable()) GTEST_SKIP() << why->toStdString();
    MiranteTest::SetUp();
  }
};

sample::Fueling fueling(const char* litres, const char* money, const QDateTime& at) {
  sample::Fueling f;
  f.productName = "GASOLINA COMUM";
  f.price = Decimal(5890, 3);
  f.litres = *Decimal::parse(litres);
  f.money = *Decimal::parse(money);
  f.at = at;
  return f;
}

TEST_F(MiranteBrowser, SearchesAPeriodOfFuelingsAndAlertsAnInvalidDate) {
  addFuelings({fueling("10.000", "58.900", QDateTime(QDate(2024, 3, 10), QTime(8, 0))),
               fueling("1000.500", "5892.945", QDateTime(QDate(2024, 3, 11), QTime(23, 59, 59, 500))),
               fueling("7.000", "41.230", QDateTime(QDate(2024, 3, 12), QTime(0, 0)))});
  startServer();
  WebDriver browser;
  try {
    browser.navigate(baseUrl() + "/");
    EXPECT_EQ(browser.title(), "Mirante - Sistema de Acesso Remoto :: Quorvel Software");
    const QString link = browser.find("#IWLink1");
    EXPECT_EQ(browser.text(link), "Controle de Abastecimentos");
    browser.click(link);

    const QString initial = browser.find("#IWEdit1");
    EXPECT_EQ(browser.text(browser.find("h1")), "Controle de Abastecimentos");
    browser.clear(initial);
    browser.type(initial, "10/03/2024");
    const QString final = browser.find("#IWEdit2");
    browser.clear(final);
    browser.type(final, "11/03/2024");
    browser.click(browser.find("#IWButton1"));

    EXPECT_EQ(browser.text(browser.find("#OPERACOES")), "2");
    EXPECT_EQ(browser.text(browser.find("#DINHEIRO")), "5.951,845");
    EXPECT_EQ(browser.text(browser.find("#LITROS")), "1.010,500");

    const QString again = browser.find("#IWEdit1");
    browser.clear(again);
    browser.type(again, "31/02/2024");
    browser.click(browser.find("#IWButton1"));
    EXPECT_EQ(browser.waitForAlert(), kInitialDateInvalid);
    browser.acceptAlert();
    EXPECT_EQ(browser.text(browser.find("#OPERACOES")), "2");  // the page kept its result
  } catch (const std::exception& e) {
    FAIL() << e.what() << "\n" << browser.log().toStdString();
  }
}

}  // namespace
}  // namespace vexo::mirante::testing
