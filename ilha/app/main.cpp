// Ilha, the island point of sale: sells the recorded fuelings and shop
// goods with a fiscal coupon.
#include <QApplication>

#include "ilha/app/island_program.h"
#include "ilha/island_profile.h"
#include "shared/app/guarded_application.h"
#include "shared/app/startup.h"
#include "shared/app/stop_signals.h"
#include "shared/app/translations.h"
#include "shared/ui/qt_prompt.h"

using namespace vexo;

int main(int argc, char** argv) {
  app::checkCommandLine(ilha::program(), argc, argv);  // before the application object: no display needed
  app::GuardedApplication application(argc, argv);     // no exception ends the program from the event loop
  app::installBrazilianTranslations(application);
  app::StopSignals stop;  // SIGTERM and SIGINT end the program once the sale under way is done
  ui::QtPrompt prompt;
  ui::setPrompt(&prompt);

  ilha::IslandProgram program(application.arguments());
  switch (program.start()) {
    case app::Startup::Outcome::SecondCopy:
      return 0;
    case app::Startup::Outcome::ConnectionFailed:
      return 1;
    case app::Startup::Outcome::Started:
      break;
  }
  return stop.exec();
}
