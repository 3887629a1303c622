// Fair service: a search runs apart from the threads that read and write
// HTTP, one at a time per session, at most two at once per client address,
// and ends with a page past its time limit; the statement under way is
// cancelled on the server. Searches are held at a gate the test opens, so
// each case waits on events, never on time.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "mirante/datamodule_unit.h"
#include "mirante/list_page.h"
#include "mirante/search_queue.h"
#include "mirante/tests/mirante_fixture.h"
#include "shared/db/error.h"
#include "shared/testing/tcp_proxy.h"

namespace vexo::mirante::testing {
namespace {

using namespace std::chrono_literals;

// Where the searches wait until the test lets them through.
class Gate {
 public:
  void enter(const std::string& address) {
    std::unique_lock lock(mutex_);
    entered_.push_back(address);
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Searches wait again from now on.
  void close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  std::vector<std::string> entered() {
    std::lock_guard lock(mutex_);
    return entered_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entered_;
  bool open_ = false;
};

class MiranteService : public MiranteTest {
 protected:
  void start(const std::function<void(ServerOptions&)>& adjust = {}) {
    addFuelings({fueling("10/03/2024"), fueling("10/03/2024")});
    startServer(20, [&](ServerOptions& o) {
      o.beforeSearch = [this](const std::string& address) { gate.enter(address); };
      if (adjust) adjust(o);
    });
  }
  void TearDown() override {
    gate.open();  // whatever a failed case left waiting
    MiranteTest::TearDown();
  }

  static sample::Fueling fueling(const char* day) {
    sample::Fueling f;
    f.productName = "GASOLINA COMUM";
    f.price = Decimal(5890, 3);
    f.litres = Decimal(10000, 3);
    f.money = Decimal(58900, 3);
    f.at = QDateTime(QDate::fromString(QString::fromLatin1(day), u"dd/MM/yyyy"), QTime(10, 0));
    return f;
  }

  // A session of the address on the fuelings page.
  std::string onFuelings(const char* from) {
    const std::string session = headerOf(rawRequest(server->port(), "GET", "/", from), "Location");
    rawRequest(server->port(), "GET", session + "principal/IWLink1", from);
    return session;
  }
  // "Procurar" of 10/03/2024 on a thread of its own: its raw answer.
  std::future<std::string> search(const std::string& session, const char* from) {
    return std::async(std::launch::async, [this, session, from] {
      return rawRequest(server->port(), "POST", session + "abastecimentos", from, {},
                        "evento=IWButton1&IWEdit1=10%2F03%2F2024&IWEdit2=10%2F03%2F2024");
    });
  }
  // "Procurar" of 10/03/2024 on a list page of the session: its raw answer.
  std::string searchOn(const std::string& session, const std::string& listPage) {
    return rawRequest(server->port(), "POST", session + listPage, "127.0.0.1", {},
                      "evento=IWButton1&IWEdit1=10%2F03%2F2024&IWEdit2=10%2F03%2F2024");
  }
  std::string page(const std::string& session, const char* from = "127.0.0.1") {
    return bodyOf(rawRequest(server->port(), "GET", session, from));
  }
  bool entered(std::size_t count) {
    return waitFor([&] { return gate.entered().size() >= count; });
  }

  Gate gate;
};

TEST_F(MiranteService, SearchesUnderWayHoldUpNoRequestThatNeedsNoDatabase) {
  start([](ServerOptions& o) { o.searches.threads = 2; });
  const std::string first = onFuelings("127.0.0.2"), second = onFuelings("127.0.0.3");
  auto a = search(first, "127.0.0.2");
  auto b = search(second, "127.0.0.3");
  ASSERT_TRUE(entered(2));  // every search thread is taken
  auto queued = search(onFuelings("127.0.0.4"), "127.0.0.4");

  // Meanwhile: a new user's pages, and the searching session's own page.
  Browser user(client());
  EXPECT_EQ(user.open(), 303);
  EXPECT_TRUE(user.click("principal", "IWLink1").contains("<h1>Controle de Abastecimentos</h1>"));
  EXPECT_TRUE(page(first, "127.0.0.2").find("<h1>Controle de Abastecimentos</h1>") != std::string::npos);
  // A second search of a session while its first runs gets a short page.
  const std::string again = search(first, "127.0.0.2").get();
  EXPECT_EQ(statusOf(again), 429);
  EXPECT_NE(bodyOf(again).find("ainda está em andamento"), std::string::npos) << again;
  EXPECT_EQ(queued.wait_for(0s), std::future_status::timeout);

  gate.open();
  for (auto* answer : {&a, &b, &queued}) EXPECT_EQ(statusOf(answer->get()), 303);
  EXPECT_EQ(textOf(QString::fromStdString(page(first, "127.0.0.2")), "OPERACOES"), "2");
  EXPECT_EQ(textOf(QString::fromStdString(page(second, "127.0.0.3")), "OPERACOES"), "2");
}

TEST_F(MiranteService, OneAddressRunsAtMostTwoSearchesAtOnce) {
  start();
  std::vector<std::string> office;
  for (int i = 0; i < 3; ++i) office.push_back(onFuelings("127.0.0.2"));
  std::vector<std::future<std::string>> answers;
  for (const std::string& session : office) answers.push_back(search(session, "127.0.0.2"));
  ASSERT_TRUE(entered(2));
  const std::string other = onFuelings("127.0.0.3");
  answers.push_back(search(other, "127.0.0.3"));
  ASSERT_TRUE(entered(3));
  // The third of the office waited; the other address went past it.
  EXPECT_EQ(gate.entered(), (std::vector<std::string>{"127.0.0.2", "127.0.0.2", "127.0.0.3"}));

  gate.open();
  for (auto& answer : answers) EXPECT_EQ(statusOf(answer.get()), 303);
  for (const std::string& session : office)
    EXPECT_EQ(textOf(QString::fromStdString(page(session, "127.0.0.2")), "OPERACOES"), "2");
}

TEST_F(MiranteService, ASearchPastItsTimeLimitEndsWithAPage) {
  start([](ServerOptions& o) {
    o.searches.threads = 1;
    o.searches.timeLimit = 300ms;
  });
  const std::string running = onFuelings("127.0.0.2"), waiting = onFuelings("127.0.0.3");
  auto a = search(running, "127.0.0.2");
  ASSERT_TRUE(entered(1));
  auto b = search(waiting, "127.0.0.3");  // behind it, on the one search thread
  for (auto* answer : {&a, &b}) {
    const std::string ended = answer->get();  // while the gate still holds the first
    EXPECT_EQ(statusOf(ended), 503);
    EXPECT_NE(bodyOf(ended).find("passou do tempo limite de 1 s "), std::string::npos) << ended;
    EXPECT_NE(bodyOf(ended).find("id=\"voltar\""), std::string::npos);
  }
  EXPECT_EQ(gate.entered().size(), 1u);  // the waiting one never ran

  gate.open();
  // The sessions search again; the ended search showed nothing.
  EXPECT_EQ(page(running, "127.0.0.2").find("id=\"resultado\""), std::string::npos);
  EXPECT_TRUE(waitFor([&] { return statusOf(search(running, "127.0.0.2").get()) == 303; }));
  EXPECT_EQ(textOf(QString::fromStdString(page(running, "127.0.0.2")), "OPERACOES"), "2");
}

// "Limpar" pressed while the page's search runs (a slow search, an impatient
// user) clears the page for good: the search that ends after it shows
// nothing, so the figures of 10/03 never stand under today's dates.
TEST_F(MiranteService, LimparDuringASearchKeepsThePageCleared) {
  start();
  addSale(QDateTime(QDate(2024, 3, 10), QTime(9, 0)),
          {{101, "AGUA MINERAL 500ML", Decimal(3500, 3), Decimal(2000, 3), Decimal(7000, 3)}});
  struct Case {
    const char* link;
    std::string page;
  } cases[] = {{"IWLink1", "abastecimentos"}, {"IWLink2", "vendas"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const std::string session = headerOf(rawRequest(server->port(), "GET", "/"), "Location");
    rawRequest(server->port(), "GET", session + "principal/" + c.link);
    const std::size_t before = gate.entered().size();
    auto searched = std::async(std::launch::async, [&] { return searchOn(session, c.page); });
    ASSERT_TRUE(entered(before + 1));
    EXPECT_EQ(statusOf(rawRequest(server->port(), "POST", session + c.page, "127.0.0.1", {}, "evento=IWButton2")), 303);
    gate.open();
    EXPECT_EQ(statusOf(searched.get()), 303);
    const QString shown = QString::fromStdString(page(session));
    EXPECT_FALSE(shown.contains("id=\"resultado\""));
    EXPECT_TRUE(shown.contains(kHint));
    EXPECT_EQ(shown.count("value=\"15/03/2024\""), 2);
    EXPECT_TRUE(alertsOf(shown).isEmpty());
    // The page searches on as before.
    EXPECT_EQ(statusOf(searchOn(session, c.page)), 303);
    const QString again = QString::fromStdString(page(session));
    EXPECT_EQ(textOf(again, c.page == "vendas" ? "VALOR" : "OPERACOES"), c.page == "vendas" ? "7,00" : "2");
    gate.close();
  }
}

// A search queue of `threads` whose searches wait at a gate, which records
// their addresses as they start.
struct GatedQueue {
  explicit GatedQueue(int threads)
      : queue([threads] {
          SearchLimits limits;
          limits.threads = threads;
          limits.timeLimit = 60s;
          return limits;
        }()) {}
  ~GatedQueue() { gate.open(); }  // whatever a failed case left waiting
  bool submit(const std::string& address) {
    return queue.submit({address, [this, address] { gate.enter(address); }, {}, [](bool) {}});
  }
  bool started(std::size_t count) {
    return waitFor([&] { return gate.entered().size() == count; });
  }
  Gate gate;
  SearchQueue queue;  // last: stops first
};

// The server's search threads are taken in turn by the client addresses:
// a free one takes the address that runs fewest searches, then the one
// whose last search started longest ago (or never), so one address's queue
// never holds up the others. One thread; one address asks for three
// searches before two others ask for one each.
TEST(SearchQueue, AFreeThreadTakesTheAddressWhoseTurnItIs) {
  GatedQueue searches(1);
  ASSERT_TRUE(searches.submit("127.0.0.2"));
  ASSERT_TRUE(searches.started(1));
  for (const char* address : {"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.4"}) searches.submit(address);
  searches.gate.open();
  ASSERT_TRUE(searches.started(5));
  EXPECT_EQ(searches.gate.entered(),
            (std::vector<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.2", "127.0.0.2"}));
}

// The last free thread of two or more is kept for an address that asks for
// one search alone: an address with three searches runs one while it
// waits, and a user's one search takes the other thread at once.
TEST(SearchQueue, TheLastFreeThreadIsKeptForAnAddressThatAsksForOneSearch) {
  GatedQueue searches(2);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(searches.submit("127.0.0.2"));
  ASSERT_TRUE(searches.started(1));
  ASSERT_TRUE(searches.submit("127.0.0.3"));
  ASSERT_TRUE(searches.started(2));
  EXPECT_EQ(searches.gate.entered(), (std::vector<std::string>{"127.0.0.2", "127.0.0.3"}));
  searches.gate.open();
  EXPECT_TRUE(searches.started(4));
}

// The time limit's cancel reaches the server: a statement that would run
// for minutes fails at once. The cancel comes once the server runs the
// statement (as the time limit's does), not while the session still
// connects or prepares it.
TEST(DataModule, CancelStopsTheStatementUnderWay) {
  VEXO_REQUIRE_SERVER();
  db::testing::FreshDatabase fresh;
  db::Attachment watching = db::Attachment::connect(*fresh.server());
  const auto underWay = [&] {
    db::Transaction tr(watching);
    const int n = tr.scalar(
                        "select count(*) from MON$STATEMENTS where MON$STATE > 0 and MON$ATTACHMENT_ID <> "
                        "CURRENT_CONNECTION and MON$SQL_TEXT containing 'N < 2000000000'")
                      .toInt();
    tr.commit();
    return n > 0;
  };
  TDataModule1 dm;
  dm.configure([&] { return *fresh.server(); });
  std::atomic<bool> ended{false};
  std::string failure;  // written by the statement's thread before `ended`
  std::thread statement([&] {
    try {
      dm.open("execute block returns (N integer) as begin N = 0; while (N < 2000000000) do N = N + 1; suspend; end",
              {});
      failure = "it ran through";
    } catch (const db::DbError& e) {
      failure.clear();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    ended = true;
  });
  EXPECT_TRUE(waitFor(underWay, 60s));
  const auto cancelled = std::chrono::steady_clock::now();
  dm.cancel();
  EXPECT_TRUE(waitFor([&] { return ended.load(); }, 60s));
  std::printf(
      "statement stopped %lld ms after the cancel\n",
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cancelled).count()));
  if (!ended) waitFor([&] { return dm.cancel(), ended.load(); }, 60s);  // the test ends anyway
  statement.join();
  EXPECT_EQ(failure, "") << "a database error, the cancel's";
  watching.close();
  dm.close();
  EXPECT_EQ(dm.open("select 1 from RDB$DATABASE", {}).size(), 1u);  // the connection goes on
  dm.disconnect();
}

// A cancel that reaches the server together with the statement's request
// waits there behind that statement; the statement stops all the same. The
// proxy holds the request until the cancel is sent behind it.
TEST(DataModule, CancelStopsAStatementWhoseRequestItCameInWith) {
  VEXO_REQUIRE_SERVER();
  db::testing::FreshDatabase fresh;
  vexo::testing::TcpProxy proxy(3050);
  db::ConnectionParams throughProxy = *fresh.server();
  throughProxy.remote = true;
  throughProxy.serverName = proxy.hostAndPort();
  TDataModule1 dm;
  dm.configure([&] { return throughProxy; });
  const QString counting =
      "execute block (L integer = :L) returns (N integer) as begin N = 0; while (N < L) do N = N + 1; suspend; end";
  ASSERT_EQ(dm.open(counting, {{"L", 1}}).size(), 1u);  // connected and prepared: a run sends its request alone

  proxy.stall();
  std::atomic<bool> failed{false};
  std::thread statement([&] {
    try {
      dm.open(counting, {{"L", 2000000000}});
    } catch (const db::DbError&) {
      failed = true;
    }
  });
  EXPECT_TRUE(waitFor([&] { return proxy.heldFromClients() > 0; }));
  const int request = proxy.heldFromClients();
  std::thread cancel([&] { dm.cancel(); });
  EXPECT_TRUE(waitFor([&] { return proxy.heldFromClients() > request; }));  // the cancel, right behind it
  proxy.resume();
  EXPECT_TRUE(waitFor([&] { return failed.load(); }, 60s));
  cancel.join();
  if (!failed) {  // the statement would run for minutes: the case ends here
    db::Attachment direct = db::Attachment::connect(*fresh.server());
    db::Transaction stop(direct);
    stop.execute("delete from MON$STATEMENTS where MON$STATE = 1 and MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    stop.commit();
  }
  statement.join();
  dm.close();
  EXPECT_EQ(dm.open("select 1 from RDB$DATABASE", {}).size(), 1u);  // the connection goes on
  dm.disconnect();
}

}  // namespace
}  // namespace vexo::mirante::testing
