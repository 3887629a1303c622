// The web monitor over HTTP: a real server on a free port, a real client,
// a fresh station database on the local Firebird server.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>

#include "db/summaries.h"
#include "mirante/fuelings_page.h"
#include "mirante/list_page.h"
#include "mirante/main_page.h"
#include "mirante/period.h"
#include "mirante/ready_connections.h"
#include "mirante/tests/mirante_fixture.h"

namespace vexo::mirante::testing {
namespace {

using namespace std::chrono_literals;
using sample::Fueling;
using sample::SaleItem;

QDateTime at(int day, int hour, int minute, int second = 0, int ms = 0) {
  return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second, ms));
}

Fueling fueling(int pump, int nozzle, int attendant, int product, const char* name, const char* price,
                const char* litres, const char* money, db::Value when) {
  Fueling f;
  f.pump = pump;
  f.nozzle = nozzle;
  f.attendant = attendant;
  f.product = f.tank = product;
  f.productName = name;
  f.price = *Decimal::parse(price);
  f.litres = *Decimal::parse(litres);
  f.money = *Decimal::parse(money);
  f.at = when;
  return f;
}

SaleItem item(int product, const char* name, const char* price, const char* quantity, const char* subtotal) {
  return {product, name, *Decimal::parse(price), *Decimal::parse(quantity), *Decimal::parse(subtotal)};
}

std::vector<QStringList> sorted(std::vector<QStringList> rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

class MiranteHttp : public MiranteTest {
 protected:
  Browser browser() { return Browser(client()); }

  // A browser on a list page of a new session.
  Browser onPage(const QString& link) {
    Browser b = browser();
    EXPECT_EQ(b.open(), 303);
    b.click("principal", link);
    return b;
  }

  // Fuelings of 10 and 11 March 2024, with the moments at both ends of the
  // period, and some just outside it.
  void addStationMovement() {
    addAttendant(1, "JOSÉ DA SILVA");
    addAttendant(2, "MARIA & FILHOS <b>");
    addFuelings({
        fueling(1, 1, 1, 1, "GASOLINA COMUM", "5.890", "10.000", "58.900", at(10, 8, 0)),
        fueling(1, 1, 2, 1, "GASOLINA COMUM", "5.890", "20.000", "117.800", at(10, 12, 0)),
        fueling(2, 1, 1, 1, "GASOLINA COMUM", "5.990", "10.000", "59.900", at(11, 9, 0)),
        // Attendants 7 and 9 are not registered.
        fueling(2, 2, 7, 3, "ETANOL", "3.990", "25.125", "100.249", "2024-03-11 23:59:59.9995"),
        fueling(1, 2, 9, 3, "ETANOL", "3.990", "1000.000", "3990.000", at(10, 0, 0)),
        fueling(1, 1, 1, 1, "GASOLINA COMUM", "5.890", "1.000", "5.890", at(9, 23, 59, 59, 999)),
        fueling(1, 1, 1, 1, "GASOLINA COMUM", "5.890", "2.000", "11.780", at(12, 0, 0)),
    });
    addSale(at(10, 10, 0), {item(101, "AGUA MINERAL 500ML", "3.500", "2.000", "7.00"),
                            item(1, "GASOLINA COMUM", "5.890", "10.000", "58.90")});
    addSale(at(11, 23, 59, 59, 500), {item(101, "AGUA MINERAL 500ML", "3.750", "1.000", "3.75")});
    addSale(at(12, 0, 0), {item(102, "REFRIGERANTE LATA 350ML", "6.000", "1.000", "6.00")});
  }
};

TEST_F(MiranteHttp, MainPageHasItsTitleLinksAndTheStationName) {
  writeConfig({}, {{"NomePosto", "Auto Posto <Estrela> & Cia"}, {"EnderecoWeb", "www.estrela.com.br"}});
  startServer();
  Browser b = browser();
  ASSERT_EQ(b.open(), 303);
  const QString page = b.lastBody();
  EXPECT_TRUE(page.contains("<title>Mirante - Sistema de Acesso Remoto :: Quorvel Software</title>"));
  EXPECT_EQ(textOf(page, "IWLabel5"), "Auto Posto <Estrela> & Cia");
  EXPECT_FALSE(page.contains("<Estrela>"));
  EXPECT_EQ(textOf(page, "IWLink1"), "Controle de Abastecimentos");
  EXPECT_EQ(textOf(page, "IWLink2"), "Controle de Vendas");
  EXPECT_TRUE(page.contains("Selecione a opção desejada..."));
  EXPECT_EQ(textOf(page, "rodape"), "Quorvel Software :: www.estrela.com.br");
  EXPECT_TRUE(alertsOf(page).isEmpty()) << alertsOf(page).join("|").toStdString();

  const QString fuelings = b.click("principal", "IWLink1");
  EXPECT_TRUE(fuelings.contains("<title>Mirante - Sistema de Acesso Remoto  ::  Quorvel Software</title>"));
  EXPECT_EQ(textOf(fuelings, "IWLabel5"), "Auto Posto <Estrela> & Cia");
  EXPECT_TRUE(fuelings.contains("value=\"15/03/2024\""));  // both fields start with today
  EXPECT_TRUE(fuelings.contains(kHint));
  EXPECT_FALSE(fuelings.contains("id=\"resultado\""));

  const QString back = b.click("abastecimentos", "IWLink2");
  EXPECT_EQ(textOf(back, "IWLink1"), "Controle de Abastecimentos");
  const QString sales = b.click("principal", "IWLink2");
  EXPECT_TRUE(sales.contains("<h1>Controle de Vendas</h1>"));
  EXPECT_TRUE(sales.contains("maxlength=\"10\""));
}

TEST_F(MiranteHttp, RefusedPeriodsGiveTheirAlertOnBothPages) {
  startServer();
  struct Case {
    const char* initial;
    const char* final;
    const QString& alert;
  } cases[] = {
      {"31/02/2024", "01/03/2024", kInitialDateInvalid},
      {"", "01/03/2024", kInitialDateInvalid},
      {"01/03/2024", "1/13/2024", kFinalDateInvalid},
      {"01/12/2024", "30/11/2024", kFinalBeforeInitial},
  };
  for (const char* link : {"IWLink1", "IWLink2"}) {
    Browser b = onPage(link);
    const QString page = link == QString("IWLink1") ? "abastecimentos" : "vendas";
    for (const Case& c : cases) {
      SCOPED_TRACE(page.toStdString() + " " + c.initial + " - " + c.final);
      const QString shown = b.search(page, c.initial, c.final);
      EXPECT_EQ(alertsOf(shown), QStringList{c.alert});
      EXPECT_TRUE(shown.contains(QStringLiteral("value=\"%1\"").arg(c.initial)));  // the typed text stays
      EXPECT_FALSE(shown.contains("id=\"resultado\""));
      EXPECT_TRUE(alertsOf(b.page()).isEmpty());  // an alert shows once
    }
  }
}

TEST_F(MiranteHttp, EqualDatesAreAPeriodOfOneDay) {
  addFuelings({fueling(1, 1, 1, 1, "GASOLINA COMUM", "5.890", "10.000", "58.900", at(15, 23, 59, 59, 500))});
  startServer();
  Browser b = onPage("IWLink1");
  const QString page = b.search("abastecimentos", "15/03/2024", "15/03/2024");  // today, until its last second
  EXPECT_TRUE(alertsOf(page).isEmpty());
  EXPECT_EQ(textOf(page, "OPERACOES"), "1");
}

TEST_F(MiranteHttp, EmptyPeriodShowsTheNoticeForFuelingsAndTheTotalsForSales) {
  addStationMovement();
  startServer();
  Browser fuelings = onPage("IWLink1");
  QString page = fuelings.search("abastecimentos", "01/01/2024", "31/01/2024");
  EXPECT_TRUE(alertsOf(page).isEmpty());
  EXPECT_TRUE(page.contains(kNothingFound));
  EXPECT_TRUE(page.contains(kHint));
  EXPECT_FALSE(page.contains("id=\"resultado\""));
  EXPECT_FALSE(page.contains("<table"));

  Browser sales = onPage("IWLink2");
  page = sales.search("vendas", "01/01/2024", "31/01/2024");
  EXPECT_TRUE(alertsOf(page).isEmpty());
  EXPECT_FALSE(page.contains(kNothingFound));
  EXPECT_FALSE(page.contains(kHint));
  EXPECT_EQ(textOf(page, "resultado").has_value(), true);
  EXPECT_TRUE(page.contains(kResultHeading));
  EXPECT_EQ(textOf(page, "VALOR"), "");
  EXPECT_TRUE(tableRows(page, "GradePorProduto").empty());
}

TEST_F(MiranteHttp, EachGroupingListsThePeriodWithItsTotals) {
  addStationMovement();
  startServer();
  struct Case {
    int grouping;
    QString label, grid;
    std::vector<QStringList> rows;
  } cases[] = {
      {TAbastecimentosListFrm::PorProduto,
       "por Produto:",
       "GradePorProduto",
       {{"1", "2", "GASOLINA COMUM", "5,890", "30,000", "176,700"},
        {"1", "1", "GASOLINA COMUM", "5,990", "10,000", "59,900"},
        {"3", "2", "ETANOL", "3,990", "1.025,125", "4.090,249"}}},
      // The fuelings of the two unregistered attendants share one row with an empty name.
      {TAbastecimentosListFrm::PorFrentista,
       "por Frentista:",
       "GradePorFrentista",
       {{"", "2", "1.025,125", "4.090,249"},
        {"JOSÉ DA SILVA", "2", "20,000", "118,800"},
        {"MARIA & FILHOS <b>", "1", "20,000", "117,800"}}},
      {TAbastecimentosListFrm::PorBomba,
       "por Bomba:",
       "GradePorBomba",
       {{"1", "2", "GASOLINA COMUM", "5,890", "30,000", "176,700"},
        {"1", "1", "ETANOL", "3,990", "1.000,000", "3.990,000"},
        {"2", "1", "GASOLINA COMUM", "5,990", "10,000", "59,900"},
        {"2", "1", "ETANOL", "3,990", "25,125", "100,249"}}},
  };
  Browser b = onPage("IWLink1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label.toStdString());
    const QString page = b.search("abastecimentos", "10/03/2024", "11/03/2024", c.grouping);
    EXPECT_TRUE(alertsOf(page).isEmpty()) << alertsOf(page).join("|").toStdString();
    EXPECT_FALSE(page.contains(kHint));
    EXPECT_FALSE(page.contains(kNothingFound));
    // Both ends of the period count: 00:00:00 of the first day and 23:59:59.9995 of the last.
    EXPECT_EQ(textOf(page, "OPERACOES"), "5");
    EXPECT_EQ(textOf(page, "DINHEIRO"), "4.326,849");
    EXPECT_EQ(textOf(page, "LITROS"), "1.065,125");
    EXPECT_EQ(textOf(page, "rotuloGrade"), c.label);
    EXPECT_EQ(sorted(tableRows(page, c.grid)), sorted(c.rows));
    EXPECT_EQ(page.count("<table"), 1);  // only the chosen grouping's grid
    EXPECT_FALSE(page.contains("<b>"));
    EXPECT_TRUE(page.contains(QStringLiteral("value=\"%1\" checked").arg(c.grouping)));
  }
}

TEST_F(MiranteHttp, SalesAreListedByProductAndPriceWithTheirTotal) {
  addStationMovement();
  startServer();
  Browser b = onPage("IWLink2");
  const QString page = b.search("vendas", "10/03/2024", "11/03/2024");
  EXPECT_TRUE(alertsOf(page).isEmpty());
  EXPECT_EQ(textOf(page, "VALOR"), "69,65");
  EXPECT_EQ(textOf(page, "rotuloGrade"), "por Produto:");
  EXPECT_EQ(sorted(tableRows(page, "GradePorProduto")),
            sorted({{"1", "1", "GASOLINA COMUM", "5,890", "10,000", "58,90"},
                    {"101", "1", "AGUA MINERAL 500ML", "3,500", "2,000", "7,00"},
                    {"101", "1", "AGUA MINERAL 500ML", "3,750", "1,000", "3,75"}}));
}

// A session's searches one after the other, each right after a fueling was
// committed (some while the summaries were folded in between): each search
// sees every fueling committed before it, the snapshot of the one before
// having ended behind its answer.
TEST_F(MiranteHttp, EachSearchOfASessionSeesWhatWasCommittedBeforeIt) {
  startServer();
  Browser b = onPage("IWLink1");
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    const std::string litres = std::to_string(i) + ".000";  // 1 + 2 + ... + i in all
    addFuelings({fueling(1, 1, 1, 1, "GASOLINA COMUM", "5.890", litres.c_str(), "1.000", at(10, 8, i))});
    if (i % 2 == 0) db::compactSummaries(station);
    const QString page = b.search("abastecimentos", "10/03/2024", "10/03/2024");
    EXPECT_EQ(textOf(page, "OPERACOES"), QString::number(i));
    EXPECT_EQ(textOf(page, "LITROS"), QString::number(i * (i + 1) / 2) + QStringLiteral(",000"));
  }
}

TEST_F(MiranteHttp, LimparShowsTheHintAgainWithTodaysDates) {
  addStationMovement();
  startServer();
  Browser b = onPage("IWLink1");
  b.search("abastecimentos", "10/03/2024", "11/03/2024", TAbastecimentosListFrm::PorBomba);
  const QString page = b.submit("abastecimentos", "IWButton2");
  EXPECT_TRUE(page.contains(kHint));
  EXPECT_FALSE(page.contains("id=\"resultado\""));
  EXPECT_FALSE(page.contains(kNothingFound));
  EXPECT_EQ(page.count("value=\"15/03/2024\""), 2);
}

TEST_F(MiranteHttp, TwoSessionsHoldTwoConnectionsFromTheirFirstSearchAndKeepTheirOwnPages) {
  addStationMovement();
  startServer();
  Browser first = onPage("IWLink1");
  Browser second = onPage("IWLink2");
  EXPECT_NE(first.sessionUrl(), second.sessionUrl());
  EXPECT_EQ(serverConnections(), 0);  // the pages before a search need no connection
  first.search("abastecimentos", "10/03/2024", "11/03/2024");
  EXPECT_EQ(serverConnections(), 1);
  second.search("vendas", "10/03/2024", "11/03/2024");
  first.search("abastecimentos", "10/03/2024", "11/03/2024");
  EXPECT_EQ(serverConnections(), 2);
  EXPECT_TRUE(second.page().contains("<h1>Controle de Vendas</h1>"));
  EXPECT_EQ(textOf(first.page(), "OPERACOES"), "5");
  EXPECT_EQ(server->sessions().count(), 2);
}

TEST_F(MiranteHttp, AnIdleSessionEndsAfterTenMinutesAndClosesItsConnection) {
  startServer();
  Browser idle = onPage("IWLink1");
  Browser busy = onPage("IWLink1");
  idle.search("abastecimentos", "10/03/2024", "11/03/2024");
  busy.search("abastecimentos", "10/03/2024", "11/03/2024");
  ASSERT_EQ(serverConnections(), 2);

  steady.advance(9min);
  busy.page();
  steady.advance(1min);
  EXPECT_EQ(server->sessions().reapExpired(), 1);  // ten minutes without a request
  EXPECT_EQ(serverConnections(), 1);
  EXPECT_EQ(server->sessions().count(), 1);

  // The ended session's user is told, and goes on in a new session on the
  // same page with the same period.
  const QString endedUrl = idle.sessionUrl();
  const QString page = idle.page();
  EXPECT_NE(idle.sessionUrl(), endedUrl);
  EXPECT_EQ(alertsOf(page), QStringList{"Sua sessão foi encerrada por inatividade. Uma nova sessão foi aberta com o "
                                        "mesmo período."});
  EXPECT_TRUE(page.contains("<h1>Controle de Abastecimentos</h1>"));
  EXPECT_EQ(page.count("value=\"10/03/2024\""), 1);
  EXPECT_EQ(page.count("value=\"11/03/2024\""), 1);
  EXPECT_TRUE(idle.page().contains("<h1>Controle de Abastecimentos</h1>"));  // told once
  EXPECT_TRUE(alertsOf(idle.lastBody()).isEmpty());
  EXPECT_TRUE(busy.page().contains("<h1>Controle de Abastecimentos</h1>"));
  EXPECT_EQ(server->sessions().count(), 2);
  EXPECT_EQ(serverConnections(), 1);  // the new session connects at its first search
}

TEST_F(MiranteHttp, SessionsStopAtTheCeilingWithAClearPage) {
  startServer(2);
  // Sessions that searched keep their place.
  Browser a = onPage("IWLink1"), b = onPage("IWLink2"), c = browser();
  a.search("abastecimentos", "10/03/2024", "11/03/2024");
  b.search("vendas", "10/03/2024", "11/03/2024");
  EXPECT_EQ(c.open(), 503);
  EXPECT_TRUE(textOf(c.lastBody(), "mensagem").value_or("").contains("O número máximo de sessões simultâneas (2)"));
  EXPECT_EQ(serverConnections(), 2);
  EXPECT_TRUE(a.page().contains("<h1>Controle de Abastecimentos</h1>"));  // the open sessions go on
}

// Bare visits hold no place a user needs for longer than their grace: 50
// "GET /" from 5 addresses fill every ceiling, and once the grace has passed
// a new user from another address gets the main page and searches; a visit
// that never searched ends after a minute.
TEST_F(MiranteHttp, ACrowdOfBareVisitsLocksNobodyOut) {
  addStationMovement();
  startServer(50, [](ServerOptions& o) { o.maxSessionsPerAddress = 10; });
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"})
    for (int i = 0; i < 10; ++i) ASSERT_EQ(statusOf(rawRequest(server->port(), "GET", "/", from)), 303);
  EXPECT_EQ(server->sessions().count(), 50);
  steady.advance(30s);
  // Also a new visit from a full address of the crowd.
  EXPECT_EQ(statusOf(rawRequest(server->port(), "GET", "/", "127.0.0.2")), 303);

  Browser user = browser();
  EXPECT_EQ(user.open(), 303);
  EXPECT_TRUE(user.lastBody().contains("id=\"IWLink1\""));
  user.click("principal", "IWLink1");
  EXPECT_EQ(textOf(user.search("abastecimentos", "10/03/2024", "11/03/2024"), "OPERACOES"), "5");
  EXPECT_EQ(server->sessions().count(), 50);

  steady.advance(std::chrono::minutes(1));
  EXPECT_EQ(server->sessions().reapExpired(), 49);  // the user's session, which searched, stays
  EXPECT_EQ(textOf(user.search("abastecimentos", "10/03/2024", "11/03/2024"), "OPERACOES"), "5");
}

// Fifty users who each searched fill the house: a new user waits only
// until the one idle longest has been idle for a minute; that user's next
// click is told and served in a new session with the same period.
TEST_F(MiranteHttp, AtAFullHouseTheSessionIdleLongestGivesWayAfterAMinute) {
  addStationMovement();
  startServer(50, [](ServerOptions& o) { o.maxSessionsPerAddress = 10; });
  const auto id = [](const std::string& url) { return url.substr(3, 64); };
  std::vector<std::string> searched;  // a second apart, oldest first
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"})
    for (int i = 0; i < 10; ++i) {
      searched.push_back(searchedSession(server->port(), from));
      ASSERT_NE(searched.back(), "");
      // Its search's end is its last use.
      ASSERT_TRUE(waitFor([&] { return server->sessions().idle(id(searched.back())); }));
      steady.advance(1s);
    }
  Browser user = browser();
  EXPECT_EQ(user.open(), 503);  // nobody idle for a minute yet
  EXPECT_EQ(statusOf(rawRequest(server->port(), "HEAD", "/")), 503);

  steady.advance(10s);  // the first of them idle for 60 s, the second for 59 s
  EXPECT_EQ(user.open(), 303);
  EXPECT_TRUE(user.click("principal", "IWLink1").contains("<h1>Controle de Abastecimentos</h1>"));
  EXPECT_EQ(textOf(user.search("abastecimentos", "10/03/2024", "11/03/2024"), "OPERACOES"), "5");
  EXPECT_EQ(server->sessions().count(), 50);
  const auto open = [&](const std::string& url) { return server->sessions().exists(id(url)); };
  EXPECT_FALSE(open(searched[0]));
  EXPECT_TRUE(open(searched[1]));

  // Its user comes back: told, and on the fuelings page with the period it had.
  steady.advance(1s);  // now the second has been idle for a minute
  const std::string back = rawRequest(server->port(), "GET", searched[0], "127.0.0.2");
  ASSERT_EQ(statusOf(back), 303);
  const std::string carried = headerOf(back, "Location");
  EXPECT_NE(carried, searched[0]);
  const QString page = QString::fromStdString(bodyOf(rawRequest(server->port(), "GET", carried, "127.0.0.2")));
  EXPECT_EQ(alertsOf(page), QStringList{"Sua sessão ficou inativa e foi encerrada para dar lugar a outro usuário. "
                                        "Uma nova sessão foi aberta com o mesmo período."});
  EXPECT_TRUE(page.contains("<h1>Controle de Abastecimentos</h1>"));
  EXPECT_EQ(page.count("value=\"10/03/2024\""), 2);
  EXPECT_FALSE(open(searched[1]));
  EXPECT_EQ(server->sessions().count(), 50);
}

// A house full of sessions idle for long, and four newcomers five seconds
// apart, each typing the period for 8 s before the first "Procurar": each
// new session keeps its place while its user types (the grace of a session
// that never searched), so each one's first click shows its result.
TEST_F(MiranteHttp, NewcomersTypingTheirFirstPeriodAreServedOnTheirFirstClick) {
  addStationMovement();
  startServer(8, [](ServerOptions& o) { o.maxSessionsPerAddress = 4; });
  for (const char* from : {"127.0.0.2", "127.0.0.3"})
    for (int i = 0; i < 4; ++i) ASSERT_NE(searchedSession(server->port(), from), "");
  steady.advance(10min - 1s);  // idle for long, and not yet timed out
  std::vector<Browser> newcomers;
  // Who does what at which second: (newcomer, opens the page) or (newcomer, searches).
  const struct Step {
    int second, newcomer;
    bool searches;
  } steps[] = {{0, 0, false}, {5, 1, false},  {8, 0, true},  {10, 2, false},
               {13, 1, true}, {15, 3, false}, {18, 2, true}, {23, 3, true}};
  int now = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("newcomer " + std::to_string(step.newcomer) + " at " + std::to_string(step.second) + " s");
    steady.advance(std::chrono::seconds(step.second - now));
    now = step.second;
    if (!step.searches) {
      newcomers.push_back(browser());
      ASSERT_EQ(newcomers.back().open(), 303);
      newcomers.back().click("principal", "IWLink1");
      continue;
    }
    const QString page = newcomers[std::size_t(step.newcomer)].search("abastecimentos", "10/03/2024", "11/03/2024");
    EXPECT_TRUE(alertsOf(page).isEmpty()) << alertsOf(page).join("|").toStdString();
    EXPECT_EQ(textOf(page, "OPERACOES"), "5");
  }
  EXPECT_EQ(server->sessions().count(), 8);
}

// Bare visits that fill the house hold it for the grace at most: a user
// then gets the full-house page, whose Retry-After is the time until the
// first of them may give way, and is served when it has passed.
TEST_F(MiranteHttp, BareVisitsHoldTheHouseForTheGraceAtMost) {
  addStationMovement();
  startServer(4, [](ServerOptions& o) { o.freshGiveWay = 30s; });
  for (int second = 0; second < 10; ++second) {  // a visit a second, from another address
    rawRequest(server->port(), "GET", "/", "127.0.0.2");
    steady.advance(1s);
  }
  EXPECT_EQ(server->sessions().count(), 4);
  Browser user = browser();
  EXPECT_EQ(user.open(), 503);  // the first visit came 10 s ago
  EXPECT_TRUE(textOf(user.lastBody(), "mensagem").value_or("").contains("O número máximo de sessões simultâneas (4)"));
  const std::string refused = rawRequest(server->port(), "GET", "/");
  EXPECT_EQ(statusOf(refused), 503);
  EXPECT_EQ(headerOf(refused, "Retry-After"), "20");

  steady.advance(20s);
  EXPECT_EQ(user.open(), 303);
  user.click("principal", "IWLink1");
  EXPECT_EQ(textOf(user.search("abastecimentos", "10/03/2024", "11/03/2024"), "OPERACOES"), "5");
}

// Connections opened ahead: the server keeps two ready, without a
// snapshot (what is committed after they opened shows); a session's first
// search takes one and the server opens the next. One lost while it waited
// (the database server restarted) leaves the session to connect itself.
TEST_F(MiranteHttp, FirstSearchesTakeConnectionsOpenedAhead) {
  startServer(10, [this](ServerOptions& o) {
    o.database = [this] { return login; };
    o.readyConnections = 2;
  });
  ASSERT_TRUE(waitFor([&] { return serverConnections() == 2; }));
  ASSERT_TRUE(waitFor([&] { return serverTransactions() == 0; }));  // ready, holding no snapshot
  addStationMovement();
  Browser first = onPage("IWLink1");
  EXPECT_EQ(textOf(first.search("abastecimentos", "10/03/2024", "11/03/2024"), "OPERACOES"), "5");
  EXPECT_TRUE(waitFor([&] { return serverConnections() == 3; }));  // its own, and two ready again

  {
    db::Transaction t(station);  // both ready ones lost
    t.execute("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0");
    t.commit();
  }
  ASSERT_TRUE(waitFor([&] { return serverConnections() == 0; }));
  Browser second = onPage("IWLink2");
  const QString page = second.search("vendas", "10/03/2024", "11/03/2024");
  EXPECT_TRUE(alertsOf(page).isEmpty()) << alertsOf(page).join("|").toStdString();
  EXPECT_EQ(textOf(page, "VALOR"), "69,65");
}

// One kept ready too long is opened anew: its statements' plans and the
// metadata they were made on are of the time it opened.
TEST_F(MiranteHttp, AConnectionKeptReadyTooLongIsOpenedAnew) {
  const auto attachment = [this] {
    db::Transaction t(station);
    return t
        .scalar(
            "select min(MON$ATTACHMENT_ID) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
            "CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0")
        .toInt64();
  };
  ReadyConnections ready([this] { return login; }, {TAbastecimentosListFrm::QryPorProduto}, 1, {}, 5s, 500ms);
  ASSERT_TRUE(waitFor([&] { return serverConnections() == 1; }));
  const std::int64_t first = attachment();
  ASSERT_TRUE(waitFor([&] { return serverConnections() == 1 && attachment() != first; }));
  std::optional<TDataModule1::Ready> taken;  // once its statements are prepared
  ASSERT_TRUE(waitFor([&] { return (taken = ready.take(login)).has_value(); }));
  EXPECT_NE(taken->id, first);
  taken->attachment.close();
}

// The ready connections and the sessions' own never exceed the sessions'
// ceiling: each session that comes takes one, so the server keeps no more
// ready than sessions may still come.
TEST_F(MiranteHttp, ConnectionsOpenedAheadStayWithinTheSessionsCeiling) {
  addStationMovement();
  startServer(2, [this](ServerOptions& o) {
    o.database = [this] { return login; };
    o.readyConnections = 2;
  });
  ASSERT_TRUE(waitFor([&] { return serverConnections() == 2; }));
  Browser first = onPage("IWLink1");
  EXPECT_EQ(textOf(first.search("abastecimentos", "10/03/2024", "11/03/2024"), "OPERACOES"), "5");
  Browser second = onPage("IWLink1");
  EXPECT_EQ(textOf(second.search("abastecimentos", "10/03/2024", "11/03/2024"), "OPERACOES"), "5");
  EXPECT_EQ(server->sessions().count(), 2);
  // One opening while the second session came is closed once opened.
  EXPECT_TRUE(waitFor([&] { return serverConnections() == 2; })) << "the sessions' own, none ready beyond the ceiling";
}

TEST_F(MiranteHttp, SessionIdsAreLongRandomAndEventsOnlyReachTheShownPage) {
  startServer();
  Browser a = onPage("IWLink1");
  Browser b = browser();
  b.open();
  static const QRegularExpression form(QStringLiteral("^/s/[0-9a-f]{64}/$"));
  EXPECT_TRUE(form.match(a.sessionUrl()).hasMatch()) << a.sessionUrl().toStdString();
  EXPECT_NE(a.sessionUrl(), b.sessionUrl());

  // A stale link of the main page does nothing while the list page shows.
  EXPECT_TRUE(a.click("principal", "IWLink2").contains("<h1>Controle de Abastecimentos</h1>"));

  // An unknown session goes back to "/" (a new session), never to another one.
  auto c = client();
  auto result = c->Get(("/s/" + std::string(64, 'a') + "/").c_str());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 303);
  EXPECT_EQ(result->get_header_value("Location"), "/");
  result = c->Get("/");
  EXPECT_EQ(result->get_header_value("Referrer-Policy"), "no-referrer");
  EXPECT_NE(result->get_header_value("Content-Security-Policy").find("script-src 'self'"), std::string::npos);
}

TEST_F(MiranteHttp, AFailedConnectionAlertsWithoutShowingTheLogin) {
  struct Case {
    const char* what;
    QMap<QString, QString> ibdb;
  } cases[] = {
      // Its mark has letters no session's hexadecimal address holds.
      {"wrong password", {{"Password", "not-the-password-qwz"}}},
      // The name becomes ":" + the path, which no server serves.
      {"remote without a server", {{"ConexaoRemota", "1"}, {"IbServerName", ""}}},
      {"no such file", {{"IbDBPath", login.databasePath + ".missing"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeConfig(c.ibdb);
    startServer();
    Browser b = browser();
    b.open();
    EXPECT_TRUE(alertsOf(b.lastBody()).isEmpty());  // the main page connects nothing

    b.click("principal", "IWLink1");
    const QString listed = b.search("abastecimentos", "10/03/2024", "11/03/2024");
    EXPECT_EQ(alertsOf(listed), QStringList{kConnectionFailed});
    for (const QString& secret : {login.password, login.user, login.databasePath, QString("qwz")})
      EXPECT_FALSE(listed.contains(secret));
    EXPECT_TRUE(listed.contains(kHint));  // the page keeps its state
    EXPECT_EQ(serverConnections(), 0);
    server.reset();
  }
}

TEST_F(MiranteHttp, AFailedQueryAlertsAndKeepsThePage) {
  addStationMovement();
  startServer();
  Browser b = onPage("IWLink1");
  b.search("abastecimentos", "10/03/2024", "11/03/2024");
  // The search's snapshot ends after its answer; cut before that, its commit
  // would meet the loss, and the next search would connect again unseen.
  ASSERT_TRUE(waitFor([&] { return serverTransactions() == 0; }));
  {
    db::Transaction t(station);  // the server ends the web monitor's connection
    t.execute("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0");
    t.commit();
  }
  // The server ends it a moment later, not with the delete.
  ASSERT_TRUE(waitFor([&] { return serverConnections() == 0; }));
  const QString page = b.search("abastecimentos", "01/03/2024", "31/03/2024", TAbastecimentosListFrm::PorBomba);
  EXPECT_EQ(alertsOf(page), QStringList{kNoConnection});
  EXPECT_EQ(textOf(page, "OPERACOES"), "5");
  EXPECT_EQ(textOf(page, "rotuloGrade"), "por Produto:");
  EXPECT_FALSE(page.contains(login.databasePath));
}

TEST_F(MiranteHttp, ASessionWhoseConnectionTheServerDroppedStillEnds) {
  startServer();
  Browser b = onPage("IWLink1");
  b.search("abastecimentos", "10/03/2024", "11/03/2024");
  ASSERT_TRUE(waitFor([&] { return serverTransactions() == 0; }));  // the search's snapshot ended
  {
    db::Transaction t(station);  // e.g. the database server restarted during the night
    t.execute("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0");
    t.commit();
  }
  steady.advance(10min);
  EXPECT_EQ(server->sessions().reapExpired(), 1);
  Browser next = onPage("IWLink1");
  EXPECT_EQ(textOf(next.search("abastecimentos", "10/03/2024", "11/03/2024"), "OPERACOES"), std::nullopt);
  EXPECT_TRUE(alertsOf(next.lastBody()).isEmpty());
  EXPECT_EQ(serverConnections(), 1);
}

// A directory in the file's place can be neither written nor read (by root
// either): both are said, and the session stays without a database rather
// than trying the default one.
TEST_F(MiranteHttp, AConfigurationFileThatCannotBeWrittenAlerts) {
  std::filesystem::remove(programDir->path() / "VexoPostoConfig.ini");
  std::filesystem::create_directory(programDir->path() / "VexoPostoConfig.ini");
  startServer();
  Browser b = browser();
  b.open();
  const QStringList alerts = alertsOf(b.lastBody());
  ASSERT_EQ(alerts.size(), 2);
  EXPECT_TRUE(alerts[0].startsWith("Erro no processo de criação de arquivo INI de Configurações Default."))
      << "with its cause";
  EXPECT_EQ(alerts[1], kStartFailed);
  b.click("principal", "IWLink1");
  EXPECT_EQ(alertsOf(b.search("abastecimentos", "10/03/2024", "11/03/2024")), QStringList{kNoConnection});
}

TEST_F(MiranteHttp, EachNewSessionCompletesTheConfigurationFile) {
  startServer();
  Browser a = browser();
  a.open();
  const QString written = programDir->read("VexoPostoConfig.ini");
  EXPECT_TRUE(written.contains("IbScriptPath=")) << written.toStdString();
  EXPECT_TRUE(written.contains("IbDBPath=" + login.databasePath));  // existing keys stay
  EXPECT_FALSE(written.contains("[ECF]"));                          // the web monitor writes [IBDB] only

  writeConfig({});  // IbScriptPath gone again
  Browser b = browser();
  b.open();
  EXPECT_TRUE(programDir->read("VexoPostoConfig.ini").contains("IbScriptPath="));
  EXPECT_TRUE(alertsOf(b.lastBody()).isEmpty());
}

}  // namespace
}  // namespace vexo::mirante::testing
