// mirante-sample-data: fills a new station database with sample
// registrations and the movement of the last days, for the demo.
//
//   mirante-sample-data [--days N] [--fuelings-per-day N] [--sale-items-per-day N]
//
// The database and its login are those of the configuration file beside
// the program ([IBDB], as the web monitor reads it).
#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "mirante/main_page.h"
#include "mirante/mirante_profile.h"
#include "mirante/sample/sample_station.h"
#include "mirante/settings.h"
#include "base/clock/clock.h"

namespace {

[[noreturn]] void usage(const char* problem) {
  if (problem) std::cerr << "mirante-sample-data: " << problem << "\n";
  std::cerr << "usage: mirante-sample-data [--days N] [--fuelings-per-day N] [--sale-items-per-day N]\n";
  std::exit(2);
}

vexo::mirante::sample::MovementPlan parse(const QStringList& args) {
  vexo::mirante::sample::MovementPlan plan;
  for (int i = 1; i < args.size(); ++i) {
    if (i + 1 >= args.size()) usage("every option needs a value");
    bool ok = false;
    const int value = args[i + 1].toInt(&ok);
    if (!ok || value < 0 || value > 100000) usage("values are numbers from 0 to 100000");
    if (args[i] == u"--days") plan.days = value;
    else if (args[i] == u"--fuelings-per-day") plan.fuelingsPerDay = value;
    else if (args[i] == u"--sale-items-per-day") plan.saleItemsPerDay = value;
    else usage(qPrintable(QStringLiteral("unknown option ") + args[i]));
    ++i;
  }
  return plan;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vexo;
  QCoreApplication app(argc, argv);
  mirante::sample::MovementPlan plan = parse(app.arguments());
  // The days before today: today's movement comes from the pumps themselves.
  plan.firstDay = vexo::clock().now().date().addDays(-plan.days);
  try {
    const Config config(mirante::configurationPath());
    db::Attachment database =
        db::Attachment::connect(mirante::sessionDatabase(readConnectionSettings(config, mirante::program())));
    db::Transaction transaction(database);
    mirante::sample::registerStation(transaction);  // then moves every generator past its keys
    const bool terminal = ::isatty(STDERR_FILENO);
    const auto made = mirante::sample::addMovement(transaction, plan, [terminal](int done, int total) {
      if (terminal) std::cerr << "\rsample movement: " << done << "/" << total << std::flush;
    });
    transaction.commit();
    std::cerr << (terminal ? "\n" : "") << made.fuelings << " fuelings and " << made.saleItems << " sale items from "
              << plan.firstDay.toString(u"dd/MM/yyyy").toStdString() << " to yesterday\n";
    database.close();
  } catch (const std::exception& e) {
    std::cerr << "\nmirante-sample-data: " << e.what() << "\n";
    db::shutdownClient();
    return 1;
  }
  db::shutdownClient();
  return 0;
}
