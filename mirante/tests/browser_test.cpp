// The web monitor in a real browser: headless Chromium opens the main page,
// follows "Controle de Abastecimentos", searches a period, reads the totals,
// and sees the alert for an invalid date; it gets in beside a crowd of bare
// visits, and sees the pages of a search past its time limit and of a
// second search while one runs, and an address's page for a method it does
// not take. With VEXO_SCREENSHOTS set to a folder, the
// pages are kept there as pictures.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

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

void keepScreenshot(WebDriver& browser, const char* name) {
  const QByteArray folder = qgetenv("VEXO_SCREENSHOTS");
  if (!folder.isEmpty()) browser.screenshot(std::filesystem::path(folder.toStdString()) / (std::string(name) + ".png"));
}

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

// "Controle de Abastecimentos" and a search of 10/03/2024 to 11/03/2024.
void searchInBrowser(WebDriver& browser) {
  browser.click(browser.find("#IWLink1"));
  for (const char* field : {"#IWEdit1", "#IWEdit2"}) {
    const QString edit = browser.find(field);
    browser.clear(edit);
    browser.type(edit, field == std::string("#IWEdit1") ? "10/03/2024" : "11/03/2024");
  }
  browser.click(browser.find("#IWButton1"));
}

TEST_F(MiranteBrowser, AUserGetsInBesideACrowdOfBareVisits) {
  addFuelings({fueling("10.000", "58.900", QDateTime(QDate(2024, 3, 10), QTime(8, 0)))});
  startServer(50, [](ServerOptions& o) { o.maxSessionsPerAddress = 10; });
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"})
    for (int i = 0; i < 10; ++i) ASSERT_EQ(statusOf(rawRequest(server->port(), "GET", "/", from)), 303);
  ASSERT_EQ(server->sessions().count(), 50);
  WebDriver browser;
  try {
    // The crowd holds the house for the grace of a session that never searched.
    browser.navigate(baseUrl() + "/");
    EXPECT_TRUE(browser.text(browser.find("#mensagem")).contains("O número máximo de sessões simultâneas (50)"));
    keepScreenshot(browser, "casa-cheia");
    steady.advance(std::chrono::seconds(30));
    browser.navigate(baseUrl() + "/");
    EXPECT_EQ(browser.text(browser.find("#IWLink1")), "Controle de Abastecimentos");
    keepScreenshot(browser, "principal");
    searchInBrowser(browser);
    EXPECT_EQ(browser.text(browser.find("#OPERACOES")), "1");
    keepScreenshot(browser, "abastecimentos");
  } catch (const std::exception& e) {
    FAIL() << e.what() << "\n" << browser.log().toStdString();
  }
}

// A form's address opened as a link: the page of a method it does not take.
TEST_F(MiranteBrowser, AFormsAddressOpenedAsALinkSaysSo) {
  startServer();
  WebDriver browser;
  try {
    browser.navigate(baseUrl() + "/s/" + QString(64, u'a') + "/abastecimentos");
    EXPECT_EQ(browser.text(browser.find("#mensagem")), "Este endereço não atende a este método.");
    keepScreenshot(browser, "metodo-nao-permitido");
  } catch (const std::exception& e) {
    FAIL() << e.what() << "\n" << browser.log().toStdString();
  }
}

TEST_F(MiranteBrowser, ASearchPastItsTimeLimitAndASecondSearchShowTheirPages) {
  addFuelings({fueling("10.000", "58.900", QDateTime(QDate(2024, 3, 10), QTime(8, 0)))});
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int entered = 0;
  startServer(10, [&](ServerOptions& o) {
    o.searches.timeLimit = std::chrono::milliseconds(500);
    o.beforeSearch = [&](const std::string&) {  // searches wait here until the test lets them through
      std::unique_lock lock(mutex);
      ++entered;
      changed.notify_all();
      changed.wait(lock, [&] { return open; });
    };
  });
  auto letThrough = [&] {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  };
  WebDriver browser;
  try {
    browser.navigate(baseUrl() + "/");
    searchInBrowser(browser);  // held at the gate past its time limit
    EXPECT_TRUE(browser.text(browser.find("#mensagem")).contains("passou do tempo limite de 1 s"));
    keepScreenshot(browser, "tempo-limite");
    browser.click(browser.find("#voltar"));
    EXPECT_EQ(browser.text(browser.find("h1")), "Controle de Abastecimentos");

    const QString sessionPage = browser.url();

    // While the ended search still holds the session's connection, a new
    // one gets its short page.
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return entered == 1; }));
    }
    browser.click(browser.find("#IWButton1"));
    EXPECT_TRUE(browser.text(browser.find("#mensagem")).contains("ainda está em andamento"));
    keepScreenshot(browser, "pesquisa-em-andamento");

    letThrough();  // the ended search lets go of the session
    EXPECT_TRUE(waitFor([&] {
      browser.navigate(sessionPage);
      browser.click(browser.find("#IWButton1"));
      try {
        return browser.text(browser.find("#OPERACOES")) == "1";
      } catch (const std::runtime_error&) {
        return false;  // the short page again
      }
    }));
  } catch (const std::exception& e) {
    letThrough();
    FAIL() << e.what() << "\n" << browser.log().toStdString();
  }
  letThrough();
}

}  // namespace
}  // namespace vexo::mirante::testing
