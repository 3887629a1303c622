// Retaguarda, the station's back office.
#include <QApplication>
#include <memory>

#include "retaguarda/core/back_office_profile.h"
#include "shared/widgets/config_frm.h"
#include "retaguarda/core/back_office_datasets.h"
#include "retaguarda/core/principal_frm.h"
#include "shared/app/startup.h"
#include "shared/app/guarded_application.h"
#include "shared/app/stop_signals.h"
#include "shared/app/translations.h"
#include "shared/search/consulta_geral.h"
#include "shared/search/select_frm.h"
#include "shared/ui/qt_prompt.h"
#include "retaguarda/core/registration/registration_windows.h"
#include "retaguarda/fiscal/fiscal_windows.h"

using namespace vexo;

// Start-up order: the command line is checked, then the translations, the prompt, the stop signals
// and the window registrations are installed, and only then does Startup run the steps below.
int main(int argc, char** argv) {
  app::checkCommandLine(retaguarda::program(), argc, argv);  // before the application object: no display needed
  app::GuardedApplication application(argc, argv);           // no exception ends the program from the event loop
  app::installBrazilianTranslations(application);
  ui::QtPrompt prompt;
  ui::setPrompt(&prompt);
  app::StopSignals stop;  // SIGTERM and SIGINT end the program once the work under way is done
  retaguarda::registerRegistrationWindows();
  fiscal::registerFiscalWindows();

  // Both are filled inside the step lambdas, which capture them by reference, so they must outlive
  // startup. Every step after createDataModule dereferences dm, so that step has to run first.
  std::unique_ptr<data::TDM1> dm;
  std::unique_ptr<retaguarda::TPrincipalFrm> principal;
  app::StartupSteps steps;
  steps.createDataModule = [&] { dm = std::make_unique<data::TDM1>(retaguarda::backOfficeDataModule()); };
  steps.connect = [&](const db::ConnectionParams& params) {
    dm->connectDatabase(params);
    retaguarda::linkBackOfficeConnection(*dm);
  };
  steps.answers = [&] { return dm->connected() && dm->IBDatabase1().ping(); };
  steps.showSettings = [&] {
    widgets::TConfigFrm settings(*dm, {retaguarda::settingsPolicy()});
    settings.exec();
  };
  steps.createMainWindow = [&] {
    principal = std::make_unique<retaguarda::TPrincipalFrm>(*dm);
    // The data module gets only a raw pointer; the window itself stays owned by principal.
    dm->setCommandHost(principal.get());
    return principal.get();
  };

  app::Startup startup(retaguarda::program(), application.arguments(), steps);
  // Only Started goes on to show the window: a second copy exits with 0 and a failed connection
  // exits with 1.
  switch (startup.run()) {
    case app::Startup::Outcome::SecondCopy:
      return 0;
    case app::Startup::Outcome::ConnectionFailed:
      return 1;
    case app::Startup::Outcome::Started:
      break;
  }

  search::TConsultaGeralListFrm search(*dm);
  search::TSelectFrm picker(*dm);
  principal->setSearchWindows(&search, &picker);
  principal->setEnabled(true);
  principal->showMaximized();
  // The event loop's exit code becomes the program's; the program test expects 0 after SIGTERM or
  // SIGINT.
  int result = stop.exec();
  // Destroys the main window before search and picker, which it points to. Without this reset,
  // principal would be destroyed after them, in reverse declaration order.
  principal.reset();
  return result;
}
