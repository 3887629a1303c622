// Monitoria, the forecourt monitor: shows every pump of the station as the
// concentrator reports it, commands the pumps and records every finished
// fueling.
#include <QApplication>
#include <QScreen>
#include <exception>
#include <memory>

#include "monitoria/app/monitoria_frm.h"
#include "monitoria/forecourt/monitor_profile.h"
#include "monitoria/forecourt/recording_queue.h"
#include "monitoria/forecourt/station.h"
#include "monitoria/forecourt/zelt32_library.h"
#include "shared/app/startup.h"
#include "shared/app/guarded_application.h"
#include "shared/app/stop_signals.h"
#include "shared/app/translations.h"
#include "shared/config/config_file.h"
#include "monitoria/forecourt/monitor_data_module.h"
#include "shared/data/data_module.h"
#include "shared/ui/error_message.h"
#include "shared/ui/qt_prompt.h"

using namespace vexo;

namespace {

constexpr int kReconnectTimeoutSeconds = 3;

// [IMAGEM] LogoPath, the logo of the legend and pump reports.
QString logoPath() {
  Config config(CreateIniFile(monitoria::program()));
  return config.readString("IMAGEM", "LogoPath", programDirectoryText() + "/Logo.JPG");
}

// The concentrator library, beside the program.
std::string zelt32File() { return (QCoreApplication::applicationDirPath() + "/libZelt32.so").toStdString(); }

}  // namespace

int main(int argc, char** argv) {
  app::checkCommandLine(monitoria::program(), argc, argv);  // before the application object: no display needed
  app::GuardedApplication application(argc, argv);          // no exception ends the program from the event loop
  app::installBrazilianTranslations(application);
  ui::QtPrompt prompt;
  ui::setPrompt(&prompt);
  app::StopSignals stop;  // SIGTERM and SIGINT end the program once the pass under way is done

  std::unique_ptr<data::TDM1> dm;
  std::unique_ptr<monitoria::Zelt32Module> zelt;
  std::unique_ptr<monitoria::RecordingQueue> recorder;
  std::unique_ptr<monitoria::TMonitoriaFrm> monitor;

  db::ConnectionParams connection;
  app::StartupSteps steps;
  steps.createDataModule = [&] { dm = std::make_unique<data::TDM1>(monitoria::monitorDataModule()); };
  steps.connect = [&](const db::ConnectionParams& params) {
    connection = params;
    dm->connectDatabase(params);
  };
  steps.answers = [&] { return dm->connected() && dm->IBDatabase1().ping(); };
  steps.createMainWindow = [&] {
    // Only now, the single-copy check passed: the library connects to the
    // concentrator as it loads, and the concentrator serves one client.
    zelt = std::make_unique<monitoria::Zelt32Module>(zelt32File());
    db::Attachment database = dm->IBDatabase1();
    // A lost connection is made again with the same settings; an attempt
    // holds the sales waiting meanwhile, so it gives up sooner than the
    // first one.
    db::ConnectionParams again = connection;
    again.connectTimeoutSeconds = kReconnectTimeoutSeconds;
    recorder =
        std::make_unique<monitoria::RecordingQueue>(database, [again] { return db::Attachment::connect(again); });
    monitoria::MonitorOptions options{logoPath(), [&] { return recorder->read(monitoria::readFuels); }};
    monitor = std::make_unique<monitoria::TMonitoriaFrm>(zelt->api(), *recorder, monitoria::loadStation(database),
                                                         std::move(options));
    return monitor.get();
  };

  app::Startup startup(monitoria::program(), application.arguments(), steps);
  try {
    switch (startup.run()) {
      case app::Startup::Outcome::SecondCopy:
        return 0;
      case app::Startup::Outcome::ConnectionFailed:
        return 1;
      case app::Startup::Outcome::Started:
        break;
    }
  } catch (const std::exception& error) {  // the library or the registrations could not be read
    ui::reportError(zelt ? QStringLiteral("Falha ao ler os cadastros da pista")
                         : QStringLiteral("Falha ao carregar a biblioteca do concentrador (libZelt32.so)"),
                    error);
    return 1;
  }
  // Nothing reads through the data module's own snapshot: the registrations
  // were read in a transaction of their own and each recording has its own,
  // so the snapshot is let go rather than kept for the whole run.
  dm->IBTransaction1().commit();

  // The whole screen also where no window manager maximises windows (a
  // virtual display).
  if (QScreen* screen = QGuiApplication::primaryScreen()) monitor->setGeometry(screen->availableGeometry());
  monitor->showMaximized();
  const int result = stop.exec();
  monitor.reset();
  recorder.reset();
  zelt.reset();
  return result;
}
