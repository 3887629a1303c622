// station-bench: what the everyday operations cost after three years of
// movement, beside the same station holding one day. Prints figures;
// asserts none.
//
// Two fresh station databases on the local Firebird server get the same
// registrations and movement (e2e/bench/everyday.h): one day on the first,
// three years ending on that same day on the second. Each operation runs
// through the programs' own code (the back office's windows and pickers over
// its data module, the forecourt monitor's recorder, the island's
// cash-session lookup and booking, the web monitor's pages, the SINTEGRA
// run), once to warm up and then --rounds times (3), in two modes: first
// with the index statistics as the fill left them, those of the empty
// tables (a station grown day by day through the programs), then after
// recomputing them (a station just restored from a backup, or one whose web
// monitor has had its daily turn). The median is printed as
//
//   <operation> (as grown): <ms> ms on a day's station, <ms> ms after three years, <ratio>x
//   <operation> (after a restore): ...
//
// with the load average; the goal is every ratio at most 2 in both modes on
// a quiet machine, and under 300 ms after three years for each window a
// clerk waits on. The default sizes are three years of a busy station:
// 3,000,000 fuelings, 600,000 island orders with 1,500,000 items, 25,000
// outgoing and 8,760 incoming notes, 20,000 customers, 3,000 products and
// 300 cash sessions.
//
//   VEXO_FB_USER=SYSDBA VEXO_FB_PASSWORD=... build-release/bin/station-bench [--small] [--rounds N]
//       [--days N] [--fuelings-per-day N] [--orders-per-day N] [--notes-per-day N]
//       [--customers N] [--products N] [--sessions N]
//
// --small (what the test suite runs) is 20 days of a small station.
// (scripts/firebird-server sysdba-password prints the local server's password.)
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "db/testing/fresh_database.h"
#include "e2e/bench/everyday.h"
#include "platform/os/command_line.h"
#include "retaguarda/core/back_office_profile.h"
#include "shared/program.h"
#include "shared/testing/load_average.h"
#include "shared/testing/recording_prompt.h"

namespace {

using namespace vexo;
using everyday::kToday;
using everyday::Sizes;

// ---- Options -----------------------------------------------------------------------------

struct Options {
  Sizes sizes;
  int rounds = 3;
};

const os::CommandLineRules kRules{
    .program = "station-bench",
    .usage =
        "station-bench [--small] [--rounds N] [--days N] [--fuelings-per-day N] [--orders-per-day N]\n"
        "                     [--notes-per-day N] [--customers N] [--products N] [--sessions N]\n"
        "\n"
        "Mede as operações do dia a dia num posto de três anos ao lado do mesmo posto com um dia, em bancos\n"
        "novos do servidor Firebird local (login em VEXO_FB_USER e VEXO_FB_PASSWORD), e escreve os números.\n"
        "  --small               um posto pequeno de 20 dias, para os testes\n"
        "  --rounds N            medições de cada operação, a mediana (padrão 3)\n"
        "  --days N              dias da história (padrão 1095)\n"
        "  --fuelings-per-day N, --orders-per-day N, --notes-per-day N   o movimento de um dia\n"
        "  --customers N, --products N, --sessions N                     os cadastros e os caixas\n",
    .flags = {"--small"},
    .values = {"--rounds", "--days", "--fuelings-per-day", "--orders-per-day", "--notes-per-day", "--customers",
               "--products", "--sessions"}};

// A whole number of an option, 1 at least; Fallback when it is not given.
int intOption(const os::CommandLine& line, const char* name, int fallback) {
  if (!line.has(name)) return fallback;
  bool ok = false;
  const int n = QString::fromStdString(line.value(name)).toInt(&ok);
  if (!ok || n < 1) os::refuseCommandLine(kRules, std::string(name) + " leva um número positivo");
  return n;
}

Options parse(const os::CommandLine& line) {
  Options o;
  if (line.has("--small")) o.sizes = everyday::smallSizes();
  Sizes& s = o.sizes;
  o.rounds = intOption(line, "--rounds", o.rounds);
  s.days = intOption(line, "--days", s.days);
  s.fuelingsPerDay = intOption(line, "--fuelings-per-day", s.fuelingsPerDay);
  s.ordersPerDay = intOption(line, "--orders-per-day", s.ordersPerDay);
  s.notesPerDay = intOption(line, "--notes-per-day", s.notesPerDay);
  s.customers = intOption(line, "--customers", s.customers);
  s.products = qMax(10, intOption(line, "--products", s.products));
  s.sessions = qMax(3, intOption(line, "--sessions", s.sessions));  // one open for each point of sale
  return o;
}

using vexo::testing::loadAverage;

// ---- The figures -------------------------------------------------------------------------

double medianMs(int rounds, const std::function<void()>& operation) {
  operation();  // warm: the statements prepared, the pages read once
  std::vector<double> ms;
  for (int r = 0; r < rounds; ++r) {
    QElapsedTimer timer;
    timer.start();
    operation();
    ms.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

using Figures = std::vector<std::pair<std::string, double>>;

Figures measure(const db::ConnectionParams& login, int rounds) {
  Figures out;
  everyday::everydayOperations(login, rounds + 1, [&](const std::string& name, const everyday::Operation& operation) {
    out.emplace_back(name, medianMs(rounds, operation));
  });
  return out;
}

struct Worst {
  double ratio = 0, ms = 0;
};

// One line per operation, the mode after its name.
void print(const char* mode, const Figures& day, const Figures& years, Worst& worst) {
  for (std::size_t i = 0; i < day.size(); ++i) {
    const double ratio = day[i].second > 0 ? years[i].second / day[i].second : 0;
    worst.ratio = std::max(worst.ratio, ratio);
    worst.ms = std::max(worst.ms, years[i].second);
    std::printf("%s (%s): %.1f ms on a day's station, %.1f ms after three years, %.2fx\n", day[i].first.c_str(), mode,
                day[i].second, years[i].second, ratio);
  }
  std::fflush(stdout);
}

int bench(const Options& o) {
  if (!db::testing::serverLogin()) {
    std::cerr << "station-bench: set VEXO_FB_USER and VEXO_FB_PASSWORD (the local server's login)\n";
    return 2;
  }
  const Sizes& s = o.sizes;
  std::printf(
      "station-bench: %d days of %d fuelings, %d island orders and %d notes; %d customers, %d products, "
      "%d cash sessions; the day is %s (%s)\n",
      s.days, s.fuelingsPerDay, s.ordersPerDay, s.notesPerDay, s.customers, s.products, s.sessions,
      qPrintable(kToday.toString(u"dd/MM/yyyy")), loadAverage().c_str());
  std::fflush(stdout);
  db::testing::FreshDatabase day, years;
  QElapsedTimer filling;
  filling.start();
  everyday::fillStation(*day.server(), s, 1);
  everyday::fillStation(*years.server(), s, s.days);
  std::printf("both stations filled in %.1f s (%s)\n", double(filling.elapsed()) / 1000, loadAverage().c_str());
  std::printf("median of %d rounds each\n", o.rounds);
  std::fflush(stdout);
  Worst worst;
  print("as grown", measure(*day.server(), o.rounds), measure(*years.server(), o.rounds), worst);
  everyday::restoreStatistics(*day.server());
  everyday::restoreStatistics(*years.server());
  print("after a restore", measure(*day.server(), o.rounds), measure(*years.server(), o.rounds), worst);
  std::printf(
      "largest ratio %.2fx, slowest after three years %.1f ms (goal: every ratio at most 2 on a quiet "
      "machine, under 300 ms for each window a clerk waits on; %s)\n",
      worst.ratio, worst.ms, loadAverage().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform's notes on every window would bury the figures.
  if (qgetenv("QT_LOGGING_RULES").isEmpty()) qputenv("QT_LOGGING_RULES", "default.warning=false");
  const Options options = parse(vexo::os::parseCommandLine(kRules, argc, argv));
  QApplication app(argc, argv);
  vexo::setCurrentProgram(vexo::retaguarda::program());
  vexo::testing::ScratchProgramDir programDir;  // logs and settings of its own
  vexo::testing::RecordingPrompt prompt;        // any box is answered, never shown
  try {
    const int status = bench(options);
    vexo::db::shutdownClient();
    return status;
  } catch (const std::exception& error) {
    std::cerr << "station-bench: " << error.what() << "\n";
    vexo::db::shutdownClient();
    return 1;
  }
}
