// mirante-bench: the web monitor under load. Prints figures; asserts none.
//
// A fresh station database on the local Firebird server gets a month of
// movement (March 2024: --month-fuelings, 100,000 by default, and a fifth
// as many sale items), written by 10 connections at once through the
// summary triggers, as the station's programs write it. Then:
//   1. the summaries folded (the web monitor's merge), then pages:
//      --sessions browser sessions at once (20), each from an address of
//      its own, search the whole month on the fuelings page (by product,
//      attendant, pump), on the sales page and an empty period, --rounds
//      times; median and 95th percentile per page, the ratio to the
//      empty-period page, the p95 of all searches, and per search the
//      processor time of this process and of the database server and the
//      round trips to the database;
//   2. the same after eleven more months of history around March
//      (--history-fuelings, 900,000: a year of 1,000,000), written the same
//      way; the month's statements over the summaries as the writers left
//      them, after the merge, and filled in bulk (the best case);
//   3. a user's pages while one session floods 12 parallel year-wide
//      searches (01/01/0001 to 31/12/9999); a user's month search on a
//      quiet server and while 16 addresses search the year in a loop, two
//      sessions each, and the ratio of their 95th percentiles;
//   4. the sales statement over the raw items of the year, with and
//      without IX_PEDIDOS_ITENS_DATAHORA, beside the summaries' one;
//   5. the summaries' triggers: recordings as the forecourt monitor makes
//      them (fueling, its waiting copy, stock and tank, commit), and bare
//      fueling inserts, with the triggers on and off;
//   6. hostile clients: a browser's page while 40 connections send one
//      header line a second, and the server's memory while 8 connections
//      send 2 million header lines each.
// Every block prints the machine's load average beside its figures: the
// goals hold on a quiet machine. Goals: every page's p95 under 100 ms and
// the empty period's under 20 ms with 20 sessions, flat from a month to a
// year, and a session's first search's under 100 ms; a month's statements
// after the merge within 1.5 times the bulk figure; the user's page within
// 200 ms beside the flood, and the user's month search's p95 within 2
// times the quiet one beside the 16 flooding addresses; triggers under
// 10 % of the recording; the browser's page within a second beside the
// slow clients; memory growth under 50 MB, given back.
//
//   VEXO_FB_USER=SYSDBA VEXO_FB_PASSWORD=... build/bin/mirante-bench [--sessions N] [--rounds N]
//       [--month-fuelings N] [--history-fuelings N] [--threads N] [--search-threads N] [--ready N]
//       [--connection-kib N] [--skip-hostile] [--small]
//
// --ready sets the connections the server opens ahead (20 by default, as
// the server's own), --threads and --search-threads the web server's HTTP
// threads (8) and the searches it runs at once (the processors, as the
// server's own), --connection-kib its memory per connection.
// --small (what scripts/test runs) is a short run of every block: 4
// sessions, 1 round, 3,000 and 6,000 fuelings, no hostile clients.
// (scripts/firebird-server sysdba-password prints the local server's password.)
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "db/summaries.h"
#include "db/testing/fresh_database.h"
#include "mirante/bench/database_traffic.h"
#include "mirante/fuelings_page.h"
#include "mirante/mirante_profile.h"
#include "mirante/sample/sample_station.h"
#include "mirante/sales_page.h"
#include "mirante/server_controller.h"
#include "platform/os/command_line.h"
#include "platform/os/ini_profile.h"
#include "shared/program.h"
#include "shared/testing/load_average.h"
#include "shared/testing/recording_prompt.h"

namespace {

using namespace vexo;
using Steady = std::chrono::steady_clock;

double msSince(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
  return values[at];
}

using vexo::testing::loadAverage;

// An HTTP client whose connections come from `address` (any 127.0.0.x
// works without set-up), so that each browser is an address of its own.
std::unique_ptr<httplib::Client> clientFrom(int port, const std::string& address) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
  client->set_read_timeout(60, 0);
  client->set_socket_options([address](int fd) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &from.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
  });
  return client;
}

std::string browserAddress(int i) { return "127.0.1." + std::to_string(1 + i % 250); }

struct Figures {
  std::mutex mutex;
  std::map<std::string, std::vector<double>> milliseconds;  // by page kind
  int failures = 0;
  void add(const std::string& kind, double ms, bool ok) {
    std::lock_guard lock(mutex);
    milliseconds[kind].push_back(ms);
    if (!ok) ++failures;
  }
};

// ---- Movement made on the server (fast enough for a year) -------------------

// `count` fuelings spread over `days` days from `first`, between 06:00 and
// 22:00, over four pumps of two nozzles, three attendants and one that is
// not registered; a fifth as many sale items.
void generate(db::Attachment& station, const QDate& first, int days, int count) {
  const QString day = first.toString(u"yyyy-MM-dd");
  db::Transaction t(station);
  t.executeDdl(QStringLiteral(R"(execute block as
declare i integer = 0; declare p integer; declare n integer; declare f integer; declare l numeric(18,3);
declare pr numeric(18,3); declare d varchar(30); declare moment timestamp;
begin
  while (i < %1) do begin
    p = 1 + cast(floor(rand() * 4) as integer);
    n = 1 + cast(floor(rand() * 2) as integer);
    f = mod(p + n - 2, 4) + 1;
    d = decode(f, 1, 'GASOLINA COMUM', 2, 'GASOLINA ADITIVADA', 3, 'ETANOL', 'DIESEL S10');
    pr = decode(f, 1, 5.890, 2, 6.190, 3, 3.990, 6.090);
    l = 5 + cast(floor(rand() * 55000) as integer) / 1000.0;
    moment = cast('%2' as timestamp) + cast(floor(rand() * %3) as integer) + (6 + rand() * 16) / 24.0;
    insert into BICOENC (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, ENC_LITROS, ENC_DINHEIRO, PRODUTOS_DESC,
                         NIVEL_PRECO, LITROS, DINHEIRO, PRECO, DATAHORA, ID_TANQUE, UNIDADE)
      values (:n, :p, iif(rand() < 0.025, 9, 1 + cast(floor(rand() * 3) as integer)), :f, 0, 0, :d, 1, :l,
              cast(:l * :pr as numeric(18,2)), :pr, :moment, :f, 'L');
    if (mod(i, 5) = 0) then
      insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, REF_PRODUTOS, NUM_ITEM, PRODUTO, PRC_VENDA, QUANTIDADE,
                                 SUBTOTAL, VALOR_DESCONTO, ENABLED, DATAHORA)
        values (0, 100 + :f, 100 + :f, 1, 'PRODUTO ' || :f, 3.5 * :f, 1 + :n, 3.5 * :f * (1 + :n), 0, 1, :moment);
    i = i + 1;
  end
end)")
                   .arg(count)
                   .arg(day)
                   .arg(days));
  t.commit();
}

void setTriggers(db::Attachment& station, bool active) {
  db::Transaction t(station);
  for (const char* trigger : {"AIUD_RESUMO_BICOENC", "AIUD_RESUMO_PEDIDOS_ITENS"})
    t.executeDdl(QStringLiteral("alter trigger %1 %2").arg(trigger, active ? "active" : "inactive"));
  t.commit();
}

// Movement as the station writes it: 10 connections at once, each row
// through the summary triggers.
void addMovement(const db::ConnectionParams& login, const QDate& first, int days, int count) {
  constexpr int kWriters = 10;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      db::Attachment own = db::Attachment::connect(login);
      generate(own, first, days, count / kWriters + (w < count % kWriters ? 1 : 0));
      own.close();
    });
  for (auto& w : writers) w.join();
}

int summaryRows(db::Attachment& station) {
  db::Transaction t(station);
  return t
      .scalar(
          "select (select count(*) from RESUMO_BICOENC) + (select count(*) from RESUMO_PEDIDOS_ITENS) "
          "from RDB$DATABASE")
      .toInt();
}

// The web monitor's merge, timed.
void compact(db::Attachment& station) {
  const int before = summaryRows(station);
  const auto start = Steady::now();
  const db::CompactReport report = db::compactSummaries(station);
  std::printf("  merge: %d days folded in %.1f s, summary rows %d -> %d (%s)\n", report.days, msSince(start) / 1000,
              before, summaryRows(station), loadAverage().c_str());
}

// ---- Pages under load ----------------------------------------------------------

// One browser: opens its session, then searches the period on both pages
// and an empty period.
void browse(int port, int index, int rounds, std::barrier<>& together, Figures& figures) {
  const auto owned = clientFrom(port, browserAddress(index));
  httplib::Client& client = *owned;
  auto timed = [&](const std::string& kind, const std::string& page, httplib::Params fields, bool expectResult) {
    fields.emplace("evento", "IWButton1");
    const std::string session = page.substr(0, page.rfind('/', page.size() - 1) + 1);
    const auto start = Steady::now();
    auto posted = client.Post(page.c_str(), fields);
    auto shown = client.Get(session.c_str());
    const double ms = msSince(start);
    const bool ok = posted && posted->status == 303 && shown && shown->status == 200 &&
                    (shown->body.find("id=\"resultado\"") != std::string::npos) == expectResult &&
                    shown->body.find("class=\"alerta\"") == std::string::npos;
    figures.add(kind, ms, ok);
  };
  auto opened = client.Get("/");
  const std::string session = opened ? opened->get_header_value("Location") : std::string();
  client.Get(session.c_str());
  const httplib::Params month{{"IWEdit1", "01/03/2024"}, {"IWEdit2", "31/03/2024"}};
  const httplib::Params empty{{"IWEdit1", "01/03/2023"}, {"IWEdit2", "31/03/2023"}};
  // A session's first search connects it to the database: timed apart.
  client.Get((session + "principal/IWLink1").c_str());
  timed("primeira busca (conecta)", session + "abastecimentos", empty, false);
  client.Get((session + "abastecimentos/IWLink2").c_str());
  together.arrive_and_wait();  // every session asks at once
  const char* kinds[] = {"abastecimentos por produto", "abastecimentos por frentista", "abastecimentos por bomba"};
  for (int round = 0; round < rounds; ++round) {
    client.Get((session + "principal/IWLink1").c_str());
    for (int grouping = 0; grouping < 3; ++grouping) {
      httplib::Params fields = month;
      fields.emplace("IWRadioGroup1", std::to_string(grouping));
      timed(kinds[grouping], session + "abastecimentos", fields, true);
    }
    timed("periodo vazio", session + "abastecimentos", empty, false);
    client.Get((session + "abastecimentos/IWLink2").c_str());
    client.Get((session + "principal/IWLink2").c_str());
    timed("vendas por produto", session + "vendas", month, true);
    client.Get((session + "vendas/IWLink2").c_str());
  }
}

void measurePages(const char* title, int port, int sessions, int rounds) {
  const std::clock_t cpuBefore = std::clock();
  Figures figures;
  std::barrier together(sessions + 1);
  std::vector<std::thread> browsers;
  for (int i = 0; i < sessions; ++i)
    browsers.emplace_back(browse, port, i, rounds, std::ref(together), std::ref(figures));
  together.arrive_and_wait();
  const auto start = Steady::now();
  const std::uint64_t packetsBefore = bench::packetsToDatabase();  // the sessions' first searches are done
  const double serverBefore = bench::databaseServerMs();
  for (auto& b : browsers) b.join();
  const double serverMs = bench::databaseServerMs() - serverBefore;
  const std::uint64_t packets = bench::packetsToDatabase() - packetsBefore;
  const double empty = percentile(figures.milliseconds["periodo vazio"], 0.5);
  const std::vector<double> first = std::move(figures.milliseconds["primeira busca (conecta)"]);
  figures.milliseconds.erase("primeira busca (conecta)");
  std::printf("\n%s: %d sessions at once, each from an address of its own, %d rounds each (%.1f s, %s)\n", title,
              sessions, rounds, msSince(start) / 1000, loadAverage().c_str());
  std::printf("  %-30s %6s %10s %8s %10s\n", "page", "pages", "median ms", "p95 ms", "median/empty");
  for (const auto& [kind, values] : figures.milliseconds)
    std::printf("  %-30s %6zu %10.1f %8.1f %10.1f\n", kind.c_str(), values.size(), percentile(values, 0.5),
                percentile(values, 0.95), empty > 0 ? percentile(values, 0.5) / empty : 0.0);
  std::vector<double> all;
  for (const auto& [kind, values] : figures.milliseconds) all.insert(all.end(), values.begin(), values.end());
  std::printf("  %-30s %6zu %10.1f %8.1f\n", "all searches", all.size(), percentile(all, 0.5), percentile(all, 0.95));
  std::printf("  failed pages: %d (goals: every p95 under 100 ms, the empty period's under 20 ms)\n", figures.failures);
  std::printf(
      "  a session's first search, which connects it (all at once): median %.1f ms, p95 %.1f ms (goal: under "
      "100 ms)\n",
      percentile(first, 0.5), percentile(first, 0.95));
  // Less sensitive to the machine's load than the times: what the browsers
  // and the server (not the database server) spent per search.
  std::printf("  processor time of this process (browsers and web server): %.2f ms per search\n",
              double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC / double(all.size() + first.size()));
  // Of the searches after the first ones: round trips to the database, and
  // the database server's processor time (with whatever else it served).
  std::printf(
      "  database round trips (packets sent to the server): %.2f per search; database server's processor "
      "time: %.2f ms per search\n",
      double(packets) / double(all.size()), serverMs / double(all.size()));
}

// ---- Statements and triggers --------------------------------------------------------

double statementMs(db::Attachment& station, const QString& sql, const db::Params& params, int times = 5) {
  std::vector<double> ms;
  for (int i = 0; i < times; ++i) {
    db::Transaction t(station, db::TransactionOptions::readCommitted());
    const auto start = Steady::now();
    t.select(sql, params);
    ms.push_back(msSince(start));
    t.rollback();
  }
  return percentile(ms, 0.5);
}

// The month's statements of the fuelings page (by product, with its
// totals) and of the sales page (with its total), as the summaries stand.
double monthStatementsMs(db::Attachment& station) {
  const db::Params march{{"DATA_INI", QDate(2024, 3, 1)}, {"DATA_FIM", QDate(2024, 3, 31)}};
  double ms = 0;
  for (const QString* sql : {&mirante::TAbastecimentosListFrm::QryPorProduto, &mirante::TVendasListFrm::QryPorProduto})
    ms += statementMs(station, *sql, march);
  return ms;
}

// A user's pages (a session of its own: main page, fuelings page, a search
// of March) while one session sends 12 searches of every day at once, again
// and again (all but one get the busy page).
void measureFlood(int port, int rounds) {
  std::atomic<bool> flooding{true};
  std::atomic<long> floods{0};
  const auto opener = clientFrom(port, "127.0.2.1");
  auto opened = opener->Get("/");
  const std::string flooded = opened ? opened->get_header_value("Location") : std::string();
  opener->Get((flooded + "principal/IWLink1").c_str());
  // Twelve threads that send their searches together, wave after wave: the
  // same threads throughout, as a thread made and ended per search would
  // cost this process (the server's too) more than the server's work.
  constexpr int kParallel = 12;
  bool another = true;  // read by all after each wave's start, written by its completion alone
  std::barrier wave(kParallel, [&]() noexcept { another = flooding; });
  std::vector<std::thread> flooders;
  for (int i = 0; i < kParallel; ++i)
    flooders.emplace_back([&] {
      const auto client = clientFrom(port, "127.0.2.1");
      for (;;) {
        wave.arrive_and_wait();
        if (!another) return;
        client->Post((flooded + "abastecimentos").c_str(),
                     httplib::Params{{"evento", "IWButton1"}, {"IWEdit1", "01/01/0001"}, {"IWEdit2", "31/12/9999"}});
        ++floods;
      }
    });
  std::vector<double> pages;
  for (int i = 0; i < std::max(10, rounds * 10); ++i) {
    const auto user = clientFrom(port, "127.0.3." + std::to_string(1 + i % 250));
    const auto start = Steady::now();
    auto opened = user->Get("/");
    const std::string session = opened ? opened->get_header_value("Location") : std::string();
    user->Get(session.c_str());
    user->Get((session + "principal/IWLink1").c_str());
    const double firstPage = msSince(start);
    const auto searched = Steady::now();
    user->Post((session + "abastecimentos").c_str(),
               httplib::Params{{"evento", "IWButton1"}, {"IWEdit1", "01/03/2024"}, {"IWEdit2", "31/03/2024"}});
    user->Get(session.c_str());
    pages.push_back(firstPage);
    pages.push_back(msSince(searched));
  }
  flooding = false;
  for (auto& f : flooders) f.join();
  std::printf(
      "\na user's pages while one session floods 12 parallel searches of every day (%ld sent, %s):\n"
      "  %zu pages, median %.1f ms, p95 %.1f ms, worst %.1f ms (goal: within 200 ms)\n",
      floods.load(), loadAverage().c_str(), pages.size(), percentile(pages, 0.5), percentile(pages, 0.95),
      percentile(pages, 1.0));
}

// When each client address's last search started on a search thread (the
// server's hook), to part a search's time into waiting and running.
class SearchStarts {
 public:
  void started(const std::string& address) {
    std::lock_guard lock(mutex_);
    last_[address] = Steady::now();
  }
  Steady::time_point last(const std::string& address) {
    std::lock_guard lock(mutex_);
    return last_[address];
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Steady::time_point> last_;
};

SearchStarts& searchStarts() {
  static SearchStarts starts;
  return starts;
}

// A user's month searches (a session of its own, from an address of its
// own), each timed from "Procurar" to the page: milliseconds; `waited` gets
// each one's wait for a search thread.
std::vector<double> monthSearches(int port, const std::string& address, int count, std::vector<double>& waited) {
  const auto user = clientFrom(port, address);
  auto opened = user->Get("/");
  const std::string session = opened ? opened->get_header_value("Location") : std::string();
  user->Get((session + "principal/IWLink1").c_str());
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    const auto start = Steady::now();
    user->Post((session + "abastecimentos").c_str(),
               httplib::Params{{"evento", "IWButton1"}, {"IWEdit1", "01/03/2024"}, {"IWEdit2", "31/03/2024"}});
    user->Get(session.c_str());
    ms.push_back(msSince(start));
    waited.push_back(std::chrono::duration<double, std::milli>(searchStarts().last(address) - start).count());
  }
  return ms;
}

// The same user's month searches on a quiet server, then while 16 client
// addresses each search the whole year in a loop, two sessions at once
// each (as many as an address may run): the p95 under the flood beside the
// quiet one (goal: within 2 times).
void measureFairShare(int port, int rounds) {
  constexpr int kAddresses = 16, kPerAddress = 2;
  const int count = std::max(20, rounds * 10);
  std::vector<double> quietWaits, floodedWaits;
  const std::vector<double> quiet = monthSearches(port, "127.0.4.1", count, quietWaits);
  std::atomic<bool> flooding{true};
  std::atomic<long> floods{0};
  std::barrier started(kAddresses * kPerAddress + 1);
  std::vector<std::thread> flooders;
  for (int i = 0; i < kAddresses * kPerAddress; ++i)
    flooders.emplace_back([&, i] {
      const auto client = clientFrom(port, "127.0.5." + std::to_string(1 + i / kPerAddress));
      auto opened = client->Get("/");
      const std::string session = opened ? opened->get_header_value("Location") : std::string();
      client->Get((session + "principal/IWLink1").c_str());
      started.arrive_and_wait();
      while (flooding) {
        client->Post((session + "abastecimentos").c_str(),
                     httplib::Params{{"evento", "IWButton1"}, {"IWEdit1", "01/10/2023"}, {"IWEdit2", "30/09/2024"}});
        client->Get(session.c_str());
        ++floods;
      }
    });
  started.arrive_and_wait();
  const std::vector<double> flooded = monthSearches(port, "127.0.4.2", count, floodedWaits);
  flooding = false;
  for (auto& f : flooders) f.join();
  const double ratio = percentile(quiet, 0.95) > 0 ? percentile(flooded, 0.95) / percentile(quiet, 0.95) : 0.0;
  std::printf(
      "\na user's month search, quiet and while %d addresses search the year in a loop, %d sessions each "
      "(%ld year searches, %s):\n"
      "  quiet: median %.1f ms, p95 %.1f ms; flooded: median %.1f ms, p95 %.1f ms; p95 flooded/quiet %.2f "
      "(goal: at most 2)\n"
      "  of which waiting for a search thread: quiet median %.1f ms, p95 %.1f ms; flooded median %.1f ms, p95 %.1f ms\n",
      kAddresses, kPerAddress, floods.load(), loadAverage().c_str(), percentile(quiet, 0.5), percentile(quiet, 0.95),
      percentile(flooded, 0.5), percentile(flooded, 0.95), ratio, percentile(quietWaits, 0.5),
      percentile(quietWaits, 0.95), percentile(floodedWaits, 0.5), percentile(floodedWaits, 0.95));
}

void measureSalesIndex(db::Attachment& station) {
  const QString raw = QStringLiteral(
      "select COD_PRODUTOS, PRODUTO, PRC_VENDA, count(COD_PRODUTOS) OPERACOES, sum(QUANTIDADE) QUANTIDADE, "
      "sum(SUBTOTAL) VALOR from PEDIDOS_ITENS where DATAHORA between :DATA_INI and :DATA_FIM "
      "group by COD_PRODUTOS, PRODUTO, PRC_VENDA");
  const db::Params month{{"DATA_INI", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                         {"DATA_FIM", QStringLiteral("2024-03-31 23:59:59.9999")}};
  const double indexed = statementMs(station, raw, month);
  auto setIndex = [&](bool active) {
    db::Transaction t(station);
    t.executeDdl(QStringLiteral("alter index IX_PEDIDOS_ITENS_DATAHORA %1").arg(active ? "active" : "inactive"));
    t.commit();
  };
  setIndex(false);
  const double scanned = statementMs(station, raw, month);
  setIndex(true);
  const double summaries = statementMs(station, mirante::TVendasListFrm::QryPorProduto,
                                       {{"DATA_INI", QDate(2024, 3, 1)}, {"DATA_FIM", QDate(2024, 3, 31)}});
  std::printf(
      "\nsales of March over the year's raw items: %.1f ms with IX_PEDIDOS_ITENS_DATAHORA, %.1f ms without; "
      "%.1f ms over the summaries (%s)\n",
      indexed, scanned, summaries, loadAverage().c_str());
}

// Milliseconds per fueling: recorded as the forecourt monitor does (each
// its own transaction), or bare inserts in one transaction.
double recordingMs(db::Attachment& station, int count, bool whole) {
  const auto start = Steady::now();
  std::optional<db::Transaction> batch;
  if (!whole) batch.emplace(station, db::TransactionOptions::concurrency());
  for (int i = 0; i < count; ++i) {
    std::optional<db::Transaction> own;
    if (whole) own.emplace(station, db::TransactionOptions::concurrency());
    db::Transaction& t = whole ? *own : *batch;
    const db::Params row{{"BOMBA", 1 + i % 4},
                         {"PRODUTO", 1 + i % 4},
                         {"LITROS", Decimal(20000 + i, 3)},
                         {"DINHEIRO", Decimal(117800 + i, 3)},
                         {"DATAHORA", QDateTime(QDate(2024, 4, 1 + i % 28), QTime(12, 0))}};
    const char* values =
        " (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, ENC_LITROS, ENC_DINHEIRO, PRODUTOS_DESC, NIVEL_PRECO, LITROS, "
        "DINHEIRO, PRECO, DATAHORA, ID_TANQUE, UNIDADE) values (1, :BOMBA, 1, :PRODUTO, 0, 0, 'GASOLINA COMUM', 1, "
        ":LITROS, :DINHEIRO, 5.890, :DATAHORA, :PRODUTO, 'L')";
    t.execute(QStringLiteral("insert into BICOENC") + values, row);
    if (whole) {
      t.execute(QStringLiteral("insert into BICOENC_TEMP") + values, row);
      const db::Params stock{{"PRODUTO", 1 + i % 4}, {"LITROS", Decimal(20000 + i, 3)}};
      t.execute("update PRODUTOS set EST_ATUAL = EST_ATUAL - :LITROS where ID_PRODUTOS = :PRODUTO", stock);
      t.execute("update TANQUE set LITROS_ATUAL = LITROS_ATUAL - :LITROS where COD_PRODUTOS = :PRODUTO", stock);
      t.commit();
    }
  }
  if (batch) batch->commit();
  return msSince(start) / count;
}

void measureTriggers(db::Attachment& station) {
  std::printf("\nsummary triggers (ms per fueling, on / off; %s):\n", loadAverage().c_str());
  for (const bool whole : {true, false}) {
    const int count = whole ? 1000 : 5000;
    recordingMs(station, 100, whole);  // warm
    const double on = recordingMs(station, count, whole);
    setTriggers(station, false);
    const double off = recordingMs(station, count, whole);
    setTriggers(station, true);
    db::fillSummaries(station);
    std::printf("  %-48s %7.3f / %7.3f  (+%.1f %%)\n",
                whole ? "recording (fueling, copy, stock, tank, commit)" : "bare insert into BICOENC", on, off,
                off > 0 ? (on - off) / off * 100 : 0.0);
  }
  std::printf("  goal: under 10 %% of the recording\n");
}

// ---- Hostile clients -------------------------------------------------------------------

int rawConnection(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(port));
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

void measureHostile(int port) {
  std::atomic<bool> going{true};
  std::vector<std::thread> slow;
  for (int i = 0; i < 40; ++i)
    slow.emplace_back([&, port] {
      while (going) {  // a new connection whenever the server closed the last
        const int fd = rawConnection(port);
        if (fd < 0) return;
        bool open = ::send(fd, "GET / HTTP/1.1\r\nHost: posto\r\n", 29, MSG_NOSIGNAL) > 0;
        for (int line = 0; open && going; ++line) {
          std::this_thread::sleep_for(std::chrono::seconds(1));
          const std::string header = "X-Linha-" + std::to_string(line) + ": 1\r\n";
          open = ::send(fd, header.data(), header.size(), MSG_NOSIGNAL) > 0;
        }
        ::close(fd);
      }
    });
  std::this_thread::sleep_for(std::chrono::seconds(2));
  std::vector<double> ms;
  for (int i = 0; i < 20; ++i) {
    httplib::Client browser("127.0.0.1", port);
    browser.set_read_timeout(30, 0);
    const auto start = Steady::now();
    auto opened = browser.Get("/");
    if (opened && opened->status == 303) browser.Get(opened->get_header_value("Location").c_str());
    ms.push_back(msSince(start));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  going = false;
  for (auto& t : slow) t.join();
  std::printf(
      "\n40 connections sending a header line a second: a browser's main page median %.1f ms, worst %.1f ms "
      "(goal: within a second)\n",
      percentile(ms, 0.5), percentile(ms, 1.0));

  const long before = residentKb();
  std::atomic<long> peak{before};
  std::atomic<bool> flooding{true};
  std::thread watch([&] {
    while (flooding) {
      peak = std::max(peak.load(), residentKb());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  std::vector<std::thread> floods;
  std::atomic<long> refused{0};
  for (int i = 0; i < 8; ++i)
    floods.emplace_back([&, port] {
      const int fd = rawConnection(port);
      if (fd < 0) return;
      std::string chunk = "GET / HTTP/1.1\r\nHost: posto\r\n";
      std::string lines;
      for (int l = 0; l < 10000; ++l) lines += "X-Muitas: linhas\r\n";
      bool open = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0;
      for (int sent = 0; open && sent < 2000000; sent += 10000)
        open = ::send(fd, lines.data(), lines.size(), MSG_NOSIGNAL) > 0;
      char answer[64] = {};
      if (::recv(fd, answer, sizeof answer - 1, 0) > 0 && std::strstr(answer, " 431 ")) ++refused;
      ::close(fd);
    });
  for (auto& t : floods) t.join();
  flooding = false;
  watch.join();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::printf(
      "8 connections sending 2 million header lines each (%ld refused with 431): resident memory %ld MB "
      "before, %ld MB at most (+%ld MB), %ld MB after (goal: under +50 MB, given back)\n",
      refused.load(), before / 1024, peak.load() / 1024, (peak.load() - before) / 1024, residentKb() / 1024);
}

const os::CommandLineRules kRules{
    .program = "mirante-bench",
    .usage =
        "mirante-bench [--small] [--skip-hostile] [--sessions N] [--rounds N] [--month-fuelings N] [--history-fuelings N]\n"
        "                     [--threads N] [--search-threads N] [--connection-kib N] [--ready N]\n"
        "\n"
        "Mede o monitor web sob carga num banco novo do servidor Firebird local (login em VEXO_FB_USER e\n"
        "VEXO_FB_PASSWORD) e escreve os números.\n"
        "  --small               uma carga pequena, para os testes\n"
        "  --sessions N          sessões de navegador ao mesmo tempo (padrão 20)\n"
        "  --rounds N            rodadas de pesquisas (padrão 5)\n"
        "  --month-fuelings N    abastecimentos do mês (padrão 100000)\n"
        "  --history-fuelings N  abastecimentos dos outros onze meses (padrão 900000)\n"
        "  --threads N, --search-threads N, --connection-kib N   o servidor HTTP\n"
        "  --ready N             conexões abertas de antemão (padrão 20; 0: nenhuma)\n",
    .flags = {"--small", "--skip-hostile"},
    .values = {"--sessions", "--rounds", "--month-fuelings", "--history-fuelings", "--threads", "--search-threads",
               "--connection-kib", "--ready"}};

// A whole number of an option, 0 at least; Fallback when it is not given.
int intOption(const os::CommandLine& line, const char* name, int fallback) {
  if (!line.has(name)) return fallback;
  bool ok = false;
  const int n = QString::fromStdString(line.value(name)).toInt(&ok);
  if (!ok) os::refuseCommandLine(kRules, std::string(name) + " leva um número");
  return std::max(0, n);
}

}  // namespace

int main(int argc, char** argv) {
  const os::CommandLine args = os::parseCommandLine(kRules, argc, argv);
  QCoreApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures as they come, also into a file
  const bool small = args.has("--small");
  const int sessions = std::max(1, intOption(args, "--sessions", small ? 4 : 20));
  const int rounds = std::max(1, intOption(args, "--rounds", small ? 1 : 5));
  const int monthFuelings = intOption(args, "--month-fuelings", small ? 3000 : 100000);
  const int historyFuelings = intOption(args, "--history-fuelings", small ? 6000 : 900000);
  if (!db::testing::serverLogin()) {
    std::fprintf(stderr, "mirante-bench: set VEXO_FB_USER and VEXO_FB_PASSWORD to the local Firebird server's login\n");
    return db::testing::serverRequired() ? 2 : 0;  // as the database tests skip
  }
  setCurrentProgram(mirante::program());
  try {
    testing::ScratchProgramDir programDir;
    db::testing::FreshDatabase fresh;
    const db::ConnectionParams login = *fresh.server();
    {
      os::IniProfile ini(programDir.path() / "VexoPostoConfig.ini");
      ini.writeString("IBDB", "IbDBPath", login.databasePath.toStdString());
      ini.writeString("IBDB", "UserName", login.user.toStdString());
      ini.writeString("IBDB", "Password", login.password.toStdString());
    }
    db::Attachment station = db::Attachment::connect(login);
    {
      db::Transaction t(station);
      mirante::sample::registerStation(t);
      t.commit();
    }

    mirante::ServerOptions options;
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    options.maxSessions = 2 * sessions + 150;
    options.database = [login] { return login; };
    options.beforeSearch = [](const std::string& address) { searchStarts().started(address); };
    options.readyConnections = intOption(args, "--ready", options.readyConnections);
    options.searches.threads = std::max(1, intOption(args, "--search-threads", options.searches.threads));
    options.threads = std::max(1, intOption(args, "--threads", options.threads));
    options.limits.connectionMemory =
        std::size_t(std::max(4, intOption(args, "--connection-kib", int(options.limits.connectionMemory / 1024)))) *
        1024;
    mirante::TIWServerController server(options);
    const int port = server.start();

    std::printf("%s\n", loadAverage().c_str());
    auto filling = Steady::now();
    addMovement(login, QDate(2024, 3, 1), 31, monthFuelings);
    std::printf(
        "a month: %d fuelings and %d sale items in March 2024 by 10 connections through the triggers "
        "(%.1f s)\n",
        monthFuelings, monthFuelings / 5, msSince(filling) / 1000);
    compact(station);
    measurePages("a month", port, sessions, rounds);

    filling = Steady::now();
    addMovement(login, QDate(2023, 10, 1), 151, historyFuelings * 5 / 11);                   // October to February
    addMovement(login, QDate(2024, 4, 1), 183, historyFuelings - historyFuelings * 5 / 11);  // April to September
    std::printf("\na year: %d more fuelings from October 2023 to September 2024, the same way (%.1f s)\n",
                historyFuelings, msSince(filling) / 1000);
    const double unmerged = monthStatementsMs(station);
    compact(station);
    const double merged = monthStatementsMs(station);
    measurePages("March among a year", port, sessions, rounds);
    measureFlood(port, rounds);
    measureFairShare(port, rounds);

    {  // the same summaries filled in bulk, the best case
      db::Transaction t(station);
      t.execute("delete from RESUMO_BICOENC");
      t.execute("delete from RESUMO_PEDIDOS_ITENS");
      t.commit();
      db::fillSummaries(station);
    }
    const double bulk = monthStatementsMs(station);
    std::printf(
        "\nMarch's statements (fuelings by product with totals, sales with total) among the year: %.1f ms as "
        "the 10 writers left the summaries, %.1f ms merged, %.1f ms filled in bulk: merged/bulk %.2f "
        "(goal: at most 1.5; %s)\n",
        unmerged, merged, bulk, bulk > 0 ? merged / bulk : 0.0, loadAverage().c_str());

    measureSalesIndex(station);
    measureTriggers(station);
    if (!small && !args.has("--skip-hostile")) measureHostile(port);

    server.stop();
    station.close();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirante-bench: %s\n", e.what());
    return 1;
  }
}
