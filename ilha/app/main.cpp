// Ilha, the island point of sale: sells the recorded fuelings and shop
// goods with a fiscal coupon.
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <unistd.h>

#include "ilha/app/island_program.h"
#include "shared/app/translations.h"
#include "shared/ui/qt_prompt.h"

using namespace vexo;

namespace {

int stopPipe[2] = {-1, -1};

void stopSignalled(int) {
  const char byte = 1;
  (void)!::write(stopPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loops (and every modal window) so that
// the program closes its database as on any other end. Installed after the
// first connection: the database client library puts its own handlers in
// then, which would close the connection and leave the program running.
void endOnStopSignals(QObject* parent) {
  if (::pipe(stopPipe) != 0) return;
  auto* notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, [] { QCoreApplication::exit(0); });
  struct sigaction action {};
  action.sa_handler = stopSignalled;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  app::installBrazilianTranslations(application);
  ui::QtPrompt prompt;
  ui::setPrompt(&prompt);

  ilha::IslandProgram program(application.arguments());
  switch (program.start()) {
    case app::Startup::Outcome::SecondCopy: return 0;
    case app::Startup::Outcome::ConnectionFailed: return 1;
    case app::Startup::Outcome::Started: break;
  }
  endOnStopSignals(&application);
  return application.exec();
}
