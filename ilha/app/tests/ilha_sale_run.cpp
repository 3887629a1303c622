// The island program as a cashier runs it, for the tests that kill it, cut
// its connection or race two of it: the island's own start-up and main
// window, then, on the sale screen, by keys, every waiting fueling of pump 1
// sold one order at a time (F7, F1, Enter, "3 - Cartão", Enter, "Sim").
// Each booked order writes a line "vendido" on stdout; the program ends
// when no fueling is left (exit code 0), or after the number of orders
// given after "ns". Every box shown is written as "caixa <text>".
//
// With VEXO_SALE_RUN_AFTER_COUPON=<path>, each coupon the printer closed
// says "impresso <n>" and waits for the file "<path>-<n>" before its
// booking goes on, so that a test can cut the database connection in
// between; an order whose booking then waits for the database is followed
// by nothing else until the island says it booked it.
//
// With VEXO_SALE_RUN_CANCEL=1, once the orders are sold, the main window's
// "Cancela Último Cupom" is chosen and answered "Sim" ("cancelado" is said
// after it). With VEXO_SALE_RUN_CANCEL=<path>, "cancelar" is said first and
// the file <path> waited for.
//
// With VEXO_SALE_RUN_HOLD_BOX=<text>, a box that contains the text is left
// open ("aberta" is said after it) until the program is killed: the cashier
// has not read it.
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "ilha/app/island_program.h"
#include "ilha/sale/bicoenc_temp_list_frm.h"
#include "ilha/sale/venda_frm.h"
#include "shared/app/translations.h"
#include "platform/testing/modal_watch.h"
#include "shared/ui/prompt.h"

using namespace vexo;

namespace {

// Answers Yes to every question, as the cashier does, and tells the
// parent every box it was shown.
class YesPrompt final : public ui::Prompt {
 public:
  void message(const QString&, const QString& text, ui::Icon) override {
    said("caixa", text);
    const QString held = qEnvironmentVariable("VEXO_SALE_RUN_HOLD_BOX");
    if (!held.isEmpty() && text.contains(held)) {
      said("aberta", {});
      for (;;) ::pause();  // the box stays open until the test's signal ends the run
    }
    if (text.startsWith("O Cupom Fiscal foi impresso, mas o pedido ainda não foi gravado")) ++printedNotBooked;
    if (text.contains("com Cupom Fiscal impresso gravada(s) agora")) ++bookedLater;
  }
  ui::Answer ask(const QString&, const QString&, ui::Buttons, ui::Answer, ui::Icon) override { return ui::Answer::Yes; }
  std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
  void setBusy(bool) override {}
  static void said(const char* what, const QString& text) {
    std::printf("%s %s\n", what, QString(text).replace('\r', ' ').replace('\n', ' ').toUtf8().constData());
    std::fflush(stdout);
  }
  int printedNotBooked = 0, bookedLater = 0;
};

YesPrompt* cashier = nullptr;

// The file "<path>-<n>" waited for after the n-th coupon (VEXO_SALE_RUN_AFTER_COUPON).
void waitAfterCoupon() {
  static int coupons = 0;
  const QString path = qEnvironmentVariable("VEXO_SALE_RUN_AFTER_COUPON");
  ++coupons;
  YesPrompt::said("impresso", QString::number(coupons));
  QDeadlineTimer deadline(60000);
  while (!QFile::exists(path + "-" + QString::number(coupons)) && !deadline.hasExpired()) QThread::msleep(2);
}

// The FI II library as the program links it; its first call after a
// coupon's close (the driver's status read) waits after the coupon.
ilha::BematechFi2Library& couponWatchingLibrary() {
  static bool closed = false;
  static ilha::LinkedBematechFi2Library library([](const QString& function) {
    if (closed) waitAfterCoupon();
    closed = function == "FechaCupom";
  });
  return library;
}

ilha::DispatcherFactory dispatcherFactory() {
  if (qEnvironmentVariable("VEXO_SALE_RUN_AFTER_COUPON").isEmpty()) return ilha::makePrinterDispatcher;
  return [](const ilha::PrinterSettings& settings) {
    return std::make_unique<ilha::PrinterDispatcher>(settings, couponWatchingLibrary());
  };
}

// An order whose coupon printed while the database was away: the island
// books it as soon as the database answers (and says so in a box).
void waitUntilBooked() {
  QDeadlineTimer deadline(120000);
  while (cashier->bookedLater < cashier->printedNotBooked && !deadline.hasExpired()) QTest::qWait(50);
}

// With VEXO_SALE_RUN_BARRIER set, the fueling taken waits there until that
// file exists, so that two islands close their orders at one moment.
void waitAtTheBarrier() {
  const QString barrier = qEnvironmentVariable("VEXO_SALE_RUN_BARRIER");
  if (barrier.isEmpty()) return;
  YesPrompt::said("tomado", {});
  QDeadlineTimer deadline(30000);
  while (!QFile::exists(barrier) && !deadline.hasExpired()) QTest::qWait(2);
}

// One order of the first waiting fueling of pump 1; false when none is left.
bool sellOneFueling(ilha::TVendaFrm& sale) {
  bool taken = false, asked = false;
  vexo::testing::ModalWatch picker([&](QWidget* modal) {
    auto* p = qobject_cast<ilha::TVendaBicoEnc_TempListFrm*>(modal);
    if (!p) return;
    QTest::keyClick(p->Edit2, asked ? Qt::Key_Escape : Qt::Key_F1);  // none left: the box, then Esc
    asked = true;
  });
  QTest::keyClick(sale.Edit1, Qt::Key_F7);
  picker.stop();
  taken = !sale.order().isEmpty();
  if (!taken) return false;
  waitAtTheBarrier();
  QTest::keyClick(sale.Edit1, Qt::Key_Return);
  for (int i = 0; i < 3; ++i) QTest::keyClick(sale.DBComboBox1, Qt::Key_Down);
  const QString litres = sale.order().rows().front().sub[ilha::sub::Quantidade];
  const int pendingBefore = cashier->printedNotBooked;
  QTest::keyClick(sale.DBComboBox1, Qt::Key_Return);
  if (cashier->printedNotBooked > pendingBefore) {
    YesPrompt::said("pendente", litres);
    waitUntilBooked();
  }
  YesPrompt::said(sale.order().isEmpty() ? "vendido" : "recusado", litres);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  app::installBrazilianTranslations(application);
  YesPrompt prompt;
  cashier = &prompt;
  ui::setPrompt(&prompt);
  const int most = argc > 2 ? QString(argv[2]).toInt() : 1 << 30;

  ilha::IslandProgram program({argv[0], "ns"}, dispatcherFactory());
  if (program.start() != app::Startup::Outcome::Started) return 1;
  QApplication::setActiveWindow(program.mainWindow());
  YesPrompt::said("pronto", {});
  int sold = 0;
  QTimer poll;  // the sale screen is modal: it is driven from its own loop
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* sale = qobject_cast<ilha::TVendaFrm*>(QApplication::activeModalWidget());
    if (!sale || sale->property("selling").toBool()) return;
    sale->setProperty("selling", true);
    QApplication::setActiveWindow(sale);
    QTest::keyClick(sale->DBLookupComboBox1, Qt::Key_Return);
    while (sold < most && sellOneFueling(*sale)) ++sold;
    sale->close();
  });
  poll.start(10);
  program.mainWindow()->vendasButton()->click();
  poll.stop();
  if (const QString cancel = qEnvironmentVariable("VEXO_SALE_RUN_CANCEL"); !cancel.isEmpty()) {
    if (cancel != "1") {
      YesPrompt::said("cancelar", {});
      QDeadlineTimer deadline(60000);
      while (!QFile::exists(cancel) && !deadline.hasExpired()) QThread::msleep(2);
    }
    program.mainWindow()->menuAction("CancelaltimoCupom1")->trigger();
    YesPrompt::said("cancelado", {});
  }
  std::printf("fim %d\n", sold);
  std::fflush(stdout);
  return 0;
}
