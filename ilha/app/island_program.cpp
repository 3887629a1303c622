#include "ilha/app/island_program.h"

#include <QGuiApplication>
#include <QScreen>

#include "ilha/sale/island_data_module.h"
#include "shared/widgets/config_frm.h"
#include "ilha/island_profile.h"

namespace vexo::ilha {
namespace {

// A new connection's attempt holds the sale screen: short.
constexpr int kReconnectTimeoutSeconds = 5;

// The island's search never finds key 0 and tells only that nothing was found.
constexpr search::SearchBehaviour kIslandSearch{.leavesOutKeyZero = true, .tellsOnlyNothingFound = true};

}  // namespace

IslandProgram::IslandProgram(QStringList arguments, DispatcherFactory dispatcher, QString instanceName)
    : dispatcher_(std::move(dispatcher)) {
  app::StartupSteps steps;
  steps.createDataModule = [this] { dm_ = std::make_unique<data::TDM1>(islandDataModule()); };
  steps.connect = [this](const db::ConnectionParams& params) {
    dm_->connectDatabase(params);
    // A lost connection is made again by the sales' next database work; a
    // silent one is taken for lost after 10 s.
    dm_->linkConnection({std::chrono::seconds(10), std::chrono::seconds(2)}, kReconnectTimeoutSeconds);
  };
  steps.answers = [this] { return dm_->connected() && dm_->IBDatabase1().ping(); };
  // Before the main window exists: no printer tab, no tax rows.
  steps.showSettings = [this] {
    widgets::TConfigFrm settings(*dm_, {ilha::settingsPolicy(), false});
    settings.exec();
  };
  steps.createMainWindow = [this] {
    principal_ = std::make_unique<TPrincipalFrm>(*dm_, dispatcher_);
    return principal_.get();
  };
  startup_ = std::make_unique<app::Startup>(ilha::program(), std::move(arguments), std::move(steps), instanceName);
}

IslandProgram::~IslandProgram() {
  search_.reset();
  principal_.reset();
}

app::Startup::Outcome IslandProgram::start() {
  const auto outcome = startup_->run();
  if (outcome != app::Startup::Outcome::Started) return outcome;
  search_ = std::make_unique<search::TConsultaGeralListFrm>(*dm_, kIslandSearch);
  principal_->setEnabled(true);
  // The whole screen also where no window manager maximises windows.
  if (QScreen* screen = QGuiApplication::primaryScreen()) principal_->setGeometry(screen->availableGeometry());
  principal_->showMaximized();
  return outcome;
}

}  // namespace vexo::ilha
