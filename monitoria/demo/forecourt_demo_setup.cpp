// forecourt-demo-setup: gets the station of this program directory ready for
// the forecourt demo.
//
//   forecourt-demo-setup --database PATH --simulator-config FILE
//                        [--port N] [--customers-per-minute R] [--no-registration]
//
// 1. The configuration file of the program directory (VEXO_PROGRAM_DIR, or
//    this program's own) is completed and its [IBDB] IbDBPath set to PATH,
//    a local database; the login it holds is kept.
// 2. Zelt.ini in the Windows directory (VEXO_WINDOWS_DIR) names the
//    concentrator on this machine.
// 3. With the configuration's login, a database without pumps gets the demo
//    forecourt (unless --no-registration).
// 4. FILE gets the simulator's configuration: the registered pumps,
//    nozzles, fuels and prices, and the closing totals last recorded.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <exception>

#include "monitoria/demo/forecourt_demo.h"
#include "monitoria/forecourt/monitor_profile.h"
#include "platform/os/ini_profile.h"
#include "platform/os/paths.h"
#include "shared/app/startup.h"
#include "shared/config/config_file.h"

using namespace vexo;

namespace {

[[noreturn]] void usage(const char* message) {
  std::fprintf(stderr,
               "forecourt-demo-setup: %s\nusage: forecourt-demo-setup --database PATH --simulator-config FILE "
               "[--port N] [--customers-per-minute R] [--no-registration]\n",
               message);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QString database, simulatorFile;
  monitoria::demo::Traffic traffic;
  bool registration = true;
  const QStringList args = application.arguments();
  for (int i = 1; i < args.size(); ++i) {
    auto value = [&]() -> QString {
      if (i + 1 >= args.size()) usage(qPrintable(args[i] + " needs a value"));
      return args[++i];
    };
    auto number = [&](int low, int high) {
      bool ok = false;
      const QString name = args[i];
      const int n = value().toInt(&ok);
      if (!ok || n < low || n > high) usage(qPrintable(name + QString(" takes %1..%2").arg(low).arg(high)));
      return n;
    };
    if (args[i] == "--database") database = value();
    else if (args[i] == "--simulator-config") simulatorFile = value();
    else if (args[i] == "--port") traffic.port = number(1, 65535);
    else if (args[i] == "--customers-per-minute") traffic.customersPerMinute = number(0, 600);
    else if (args[i] == "--no-registration") registration = false;
    else usage(qPrintable("unknown argument " + args[i]));
  }
  if (database.isEmpty() || simulatorFile.isEmpty()) usage("--database and --simulator-config are needed");

  try {
    setCurrentProgram(monitoria::program());
    Config config(CreateIniFile(monitoria::program()));
    config.writeString("IBDB", "IbDBPath", database);
    config.writeBool("IBDB", "ConexaoRemota", false);
    os::IniProfile(os::windowsDirectory() / "Zelt.ini").writeString("DLL", "IP", "127.0.0.1");

    ConnectionSettings settings = readConnectionSettings(config, monitoria::program());
    if (settings.passwordUnreadable) throw std::runtime_error("the configuration's password cannot be read");
    db::Attachment station = db::Attachment::connect(connectionParams(settings));
    if (registration && monitoria::demo::registerDemoForecourt(station))
      std::printf("forecourt-demo-setup: the database had no pumps; four were registered\n");
    const std::string text = monitoria::demo::simulatorConfig(monitoria::loadStation(station),
                                                              monitoria::demo::lastClosingTotals(station), traffic);
    station.close();

    QFile out(simulatorFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.data(), qint64(text.size())) < 0)
      throw std::runtime_error("cannot write " + simulatorFile.toStdString());
    std::printf("forecourt-demo-setup: %s configured for %s; simulator configuration in %s\n",
                config.profile().path().string().c_str(), qPrintable(database), qPrintable(simulatorFile));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "forecourt-demo-setup: %s\n", error.what());
    return 1;
  }
}
