// mirante-bench: page times of the web monitor under load.
//
// A fresh station database on the local Firebird server gets a month of
// movement (100,000 fuelings and 20,000 sale items); then 20 browser
// sessions at once each search the whole month on the fuelings page (by
// product, by attendant, by pump) and on the sales page, several rounds.
// Prints the median and the 95th percentile of the page times (a search is
// its POST, the redirect and the page), and the sessions' database
// connections as the server counts them. Goal: 95th percentile under 200 ms.
//
//   VEXO_FB_USER=SYSDBA VEXO_FB_PASSWORD=... build/bin/mirante-bench [--sessions N] [--rounds N]
//
// (scripts/firebird-server sysdba-password prints the local server's password.)
#include <httplib.h>

#include <QCoreApplication>
#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "db/testing/fresh_database.h"
#include "mirante/sample/sample_station.h"
#include "mirante/server_controller.h"
#include "platform/os/ini_profile.h"
#include "shared/program.h"
#include "shared/testing/recording_prompt.h"

namespace {

using namespace vexo;
using Steady = std::chrono::steady_clock;

struct Figures {
  std::mutex mutex;
  std::map<std::string, std::vector<double>> milliseconds;  // by page kind
  int failures = 0;
  void add(const std::string& kind, double ms) {
    std::lock_guard lock(mutex);
    milliseconds[kind].push_back(ms);
  }
};

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
  return values[at];
}

// One browser: opens its session, then searches the month on both pages.
void browse(int port, int rounds, std::barrier<>& together, Figures& figures, const std::function<void()>& opened) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(60, 0);
  auto location = [](const httplib::Result& r) { return r ? r->get_header_value("Location") : std::string(); };
  auto timed = [&](const std::string& kind, const std::function<httplib::Result()>& request, const std::string& page) {
    const auto start = Steady::now();
    auto result = request();
    auto shown = client.Get(page.c_str());
    const double ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
    const bool ok = result && result->status == 303 && shown && shown->status == 200 &&
                    shown->body.find("id=\"resultado\"") != std::string::npos &&
                    shown->body.find("class=\"alerta\"") == std::string::npos;
    if (!ok) {
      std::lock_guard lock(figures.mutex);
      ++figures.failures;
    }
    figures.add(kind, ms);
  };
  const std::string session = location(client.Get("/"));
  client.Get(session.c_str());
  opened();
  together.arrive_and_wait();  // every session asks at once
  const httplib::Params month{{"IWEdit1", "01/03/2024"}, {"IWEdit2", "31/03/2024"}};
  for (int round = 0; round < rounds; ++round) {
    client.Get((session + "principal/IWLink1").c_str());
    const char* kinds[] = {"abastecimentos por produto", "abastecimentos por frentista", "abastecimentos por bomba"};
    for (int grouping = 0; grouping < 3; ++grouping) {
      httplib::Params fields = month;
      fields.emplace("IWRadioGroup1", std::to_string(grouping));
      fields.emplace("evento", "IWButton1");
      timed(kinds[grouping], [&] { return client.Post((session + "abastecimentos").c_str(), fields); }, session);
    }
    client.Get((session + "abastecimentos/IWLink2").c_str());
    client.Get((session + "principal/IWLink2").c_str());
    httplib::Params fields = month;
    fields.emplace("evento", "IWButton1");
    timed("vendas por produto", [&] { return client.Post((session + "vendas").c_str(), fields); }, session);
    client.Get((session + "vendas/IWLink2").c_str());
  }
}

int connections(db::Attachment& station) {
  db::Transaction t(station);
  return t
      .scalar("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and "
              "MON$SYSTEM_FLAG = 0")
      .toInt();
}

int intOption(const QStringList& args, const char* name, int fallback) {
  const int at = int(args.indexOf(QString::fromLatin1(name)));
  return at >= 0 && at + 1 < args.size() ? std::max(1, args[at + 1].toInt()) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int sessions = intOption(app.arguments(), "--sessions", 20);
  const int rounds = intOption(app.arguments(), "--rounds", 5);
  if (!db::testing::serverLogin()) {
    std::fprintf(stderr, "mirante-bench: set VEXO_FB_USER and VEXO_FB_PASSWORD to the local Firebird server's login\n");
    return 2;
  }
  setCurrentProgram(Program::Mirante);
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

    const auto filling = Steady::now();
    {
      db::Transaction t(station);
      mirante::sample::registerStation(t);
      mirante::sample::MovementSpec month{QDate(2024, 3, 1), 25, 4000, 800, 7};
      const auto made = mirante::sample::addMovement(t, month);
      t.commit();
      std::printf("movement: %d fuelings and %d sale items from 01/03/2024 to 25/03/2024 (%.1f s)\n", made.fuelings,
                  made.saleItems, std::chrono::duration<double>(Steady::now() - filling).count());
    }

    mirante::ServerOptions options;
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    options.maxSessions = sessions + 5;
    mirante::TIWServerController server(options);
    const int port = server.start();

    Figures figures;
    std::barrier together(sessions + 1);
    std::barrier opened(sessions + 1);
    std::vector<std::thread> browsers;
    for (int i = 0; i < sessions; ++i)
      browsers.emplace_back(browse, port, rounds, std::ref(together), std::ref(figures),
                            [&opened] { opened.arrive_and_wait(); });
    opened.arrive_and_wait();
    const int open = connections(station);
    const auto start = Steady::now();
    together.arrive_and_wait();
    for (auto& b : browsers) b.join();
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();

    std::vector<double> all;
    std::printf("%d sessions at once, %d rounds each, whole month per search (%.1f s)\n", sessions, rounds, seconds);
    std::printf("%-30s %8s %10s %10s\n", "page", "pages", "median ms", "p95 ms");
    for (const auto& [kind, values] : figures.milliseconds) {
      std::printf("%-30s %8zu %10.1f %10.1f\n", kind.c_str(), values.size(), percentile(values, 0.5),
                  percentile(values, 0.95));
      all.insert(all.end(), values.begin(), values.end());
    }
    std::printf("%-30s %8zu %10.1f %10.1f\n", "all searches", all.size(), percentile(all, 0.5), percentile(all, 0.95));
    std::printf("database connections of the sessions: %d (sessions open: %d)\n", open, server.sessions().count());
    std::printf("goal: 95th percentile under 200 ms; failed pages: %d\n", figures.failures);
    server.stop();
    station.close();
    return figures.failures ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirante-bench: %s\n", e.what());
    return 1;
  }
}
