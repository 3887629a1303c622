/*
 * Tests EmulatedPrinter, the fiscal memory and printout it keeps in its directory, FaultControl,
 * printerDirectory and the fixed-point types. Most tests drive one printer under a manual clock at
 * 15/03/2024 09:00, checking the Refusal of each call and the memory read back. Two tests fork
 * child processes that die mid-command, one through a file-size limit and one through SIGKILL
 * while holding the memory's lock. They then check that a printer opened afterwards completes the
 * printout without losing or repeating a line and without waiting on a lock nobody holds.
 */
#include "platform/ecf/emulated_printer.h"

#include <fcntl.h>
#include <sys/file.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "base/testing/manual_clock.h"
#include "platform/os/testing/scratch_program_dir.h"

using namespace vexo::ecf;
using vexo::testing::ManualClock;
using vexo::testing::ScratchProgramDir;

namespace {

// Money counts cents, so reais(130) is 1,30. Quantity counts units of Quantity::kScale, and
// UnitPrice counts thousandths, so price(5000) is 5,000.
Money reais(qint64 cents) { return Money{cents}; }
Quantity units(qint64 n) { return Quantity{n * Quantity::kScale}; }
UnitPrice price(qint64 thousandths) { return UnitPrice{thousandths}; }
// An item with its boolean field false and no discount.
SaleItem item(QString code, QString description, QString tax, Quantity q, UnitPrice p) {
  return {code, description, tax, q, p, false, Money{}};
}

class EmulatedPrinterTest : public ::testing::Test {
 protected:
  ScratchProgramDir dir;
  ManualClock clock{QDateTime(QDate(2024, 3, 15), QTime(9, 0))};
  // The printer's directory, inside the scratch program directory.
  QString where = dir.text() + "/ECF";
  EmulatedPrinter printer{where, "Emulada"};

  FiscalMemory memory() { return printer.memory().value(); }
  // One closed coupon: 2 × 5,000 at T01 and 1 × 3,000 exempt, with a discount.
  void sellCoupon(Money discount = {}) {
    ASSERT_EQ(printer.openCoupon(""), Refusal::None);
    ASSERT_EQ(printer.sellItem(item("1", "Gasolina", "T01", units(2), price(5000))), Refusal::None);
    // Tax "II" lands in the exempt totalizer.
    ASSERT_EQ(printer.sellItem(item("2", "Agua", "II", units(1), price(3000))), Refusal::None);
    // The coupon is 13,00 less the discount and is paid with 20,00, so the change is 7,00 plus the
    // discount.
    ASSERT_EQ(printer.closeCoupon({false, false, discount, "Dinheiro", reais(2000), ""}), Refusal::None);
  }
  // Adds up every totalizer, cancellations and discounts included, which is what dayGross and a
  // reduction's gross are checked against.
  static Money sum(const Totalizers& t) {
    Money s;
    for (const auto& [key, value] : t) s += value;
    return s;
  }
};

TEST_F(EmulatedPrinterTest, KeepsItsFiscalMemoryAcrossARestart) {
  sellCoupon(reais(130));
  ASSERT_EQ(printer.openCoupon("123.456.789-09"), Refusal::None);
  ASSERT_EQ(printer.sellItem(item("3", "Oleo", "1700", units(1), price(25000))), Refusal::None);

  // A second object on the same directory reads the memory back, as a restarted program would.
  EmulatedPrinter restarted(where, "Emulada");
  FiscalMemory m = restarted.memory().value();
  EXPECT_EQ(m.serialNumber, "EMU00000000000000001");
  // Two coupons were opened: the first closed and the second still open.
  EXPECT_EQ(m.coo, 2);
  // The grand total counts the coupon before its discount: 13,00, not 11,70.
  EXPECT_EQ(m.grandTotal, reais(1300));
  // T01 is kept under its rate key "1700". Its 10,00 carries 1,00 of the 1,30 discount and the
  // exempt 3,00 carries 0,30.
  EXPECT_EQ(m.dayTotals.at("1700"), reais(1000 - 100));  // the discount shared 10:3
  EXPECT_EQ(m.dayTotals.at(kExempt), reais(300 - 30));
  EXPECT_EQ(m.dayTotals.at(kDiscounts), reais(130));
  ASSERT_TRUE(m.openCoupon);
  EXPECT_EQ(m.openCoupon->customerId, "123.456.789-09");
  EXPECT_EQ(m.openCoupon->subtotal(), reais(2500));
  EXPECT_TRUE(restarted.couponOpen());
  EXPECT_EQ(restarted.closeCoupon({false, false, {}, "Cheque", reais(2500), ""}), Refusal::None);
  // 13,00 + 25,00: the second coupon joins the grand total when it closes after the restart.
  EXPECT_EQ(restarted.memory()->grandTotal, reais(3800));

  QFile roll(printer.printoutPath());
  ASSERT_TRUE(roll.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(roll.readAll());
  EXPECT_TRUE(text.contains("ABERTURA DO DIA 15/03/2024"));
  EXPECT_TRUE(text.contains("CNPJ/CPF consumidor: 123.456.789-09"));
  // One coupon heading per coupon, even though the second was opened and closed through different
  // objects.
  EXPECT_EQ(text.count("CUPOM FISCAL\n"), 2);
  // Change 20,00 - 11,70 = 8,30, right-aligned after its label.
  EXPECT_TRUE(text.contains(QRegularExpression("\nTROCO R\\$ +8,30\n")));
}

TEST_F(EmulatedPrinterTest, CancelsTheOpenCouponOrElseTheLastOne) {
  // An open coupon: its items go to the cancellations.
  ASSERT_EQ(printer.openCoupon(""), Refusal::None);
  EXPECT_EQ(printer.cancelCoupon(), Refusal::CancelNotAllowed);  // nothing sold yet
  ASSERT_EQ(printer.sellItem(item("1", "Gasolina", "T01", units(2), price(5000))), Refusal::None);
  EXPECT_EQ(printer.cancelCoupon(), Refusal::None);
  EXPECT_FALSE(printer.couponOpen());
  // Cancelling the open coupon moves its 10,00 to cancellations.
  EXPECT_EQ(memory().dayTotals.at(kCancellations), reais(1000));
  EXPECT_EQ(printer.cancelCoupon(), Refusal::CancelNotAllowed);  // the cancelled one is not "last"

  // The last coupon: its net value moves from its totalizers to the cancellations.
  sellCoupon(reais(130));
  int cooBefore = memory().coo;
  // Cancelling the last closed coupon prints a receipt, which takes a COO of its own.
  EXPECT_EQ(printer.cancelCoupon(), Refusal::None);
  FiscalMemory m = memory();
  EXPECT_EQ(m.coo, cooBefore + 1);  // the cancellation receipt
  EXPECT_EQ(m.dayTotals.at("1700"), reais(0));
  // The coupon's net 11,70 joins the 10,00 already cancelled, leaving the day's gross still equal
  // to the sum of every totalizer.
  EXPECT_EQ(m.dayTotals.at(kCancellations), reais(1000 + 1170));
  EXPECT_EQ(m.dayGross, sum(m.dayTotals));
  EXPECT_EQ(printer.cancelCoupon(), Refusal::CancelNotAllowed);

  // Once another document followed it, the last coupon stays.
  sellCoupon();
  // A reading X after the coupon means it is no longer the last document.
  ASSERT_EQ(printer.readingX(), Refusal::None);
  EXPECT_EQ(printer.cancelCoupon(), Refusal::CancelNotAllowed);
}

TEST_F(EmulatedPrinterTest, AReductionZClosesTheDay) {
  sellCoupon(reais(1));
  sellCoupon();
  EXPECT_EQ(printer.openCoupon(""), Refusal::None);
  EXPECT_EQ(printer.reductionZ(), Refusal::CouponOpen);
  ASSERT_EQ(printer.sellItem(item("1", "X", "F", units(1), price(1000))), Refusal::None);
  // The third coupon of 1,00 is cancelled while open, yet still counts in the reduction's gross
  // below.
  ASSERT_EQ(printer.cancelCoupon(), Refusal::None);

  ASSERT_EQ(printer.reductionZ(), Refusal::None);
  FiscalMemory m = memory();
  ASSERT_TRUE(m.lastReduction);
  const Reduction& z = *m.lastReduction;
  EXPECT_EQ(z.day, QDate(2024, 3, 15));
  EXPECT_EQ(z.firstCoo, 1);
  EXPECT_EQ(z.lastCoo, 4);
  EXPECT_EQ(z.crz, 1);
  // All three coupons at their values before discount: 13,00 + 13,00 + 1,00.
  EXPECT_EQ(z.gross, reais(1300 + 1300 + 100));
  EXPECT_EQ(z.gross, sum(z.totalizers));
  EXPECT_EQ(z.grandTotal, m.grandTotal);
  // The reduction empties the day's totalizers; their sums live on in lastReduction.
  EXPECT_TRUE(m.dayTotals.empty());

  // Until the date changes, the closed day refuses sales, opening and a second reduction.
  EXPECT_EQ(printer.openCoupon(""), Refusal::DayClosed);
  EXPECT_EQ(printer.openDay({}), Refusal::DayClosed);
  EXPECT_EQ(printer.reductionZ(), Refusal::DayClosed);
  EXPECT_EQ(printer.readingX(), Refusal::None);  // readings still print

  // On the next day, openDay starts a new movement day dated 16/03.
  clock.moment = clock.moment.addDays(1);
  EXPECT_EQ(printer.openDay({}), Refusal::None);
  EXPECT_EQ(memory().movementDay, QDate(2024, 3, 16));
  EXPECT_EQ(printer.openCoupon(""), Refusal::None);
}

TEST_F(EmulatedPrinterTest, ADayLeftOpenMustBeReducedBeforeTheNextSells) {
  sellCoupon();
  clock.moment = clock.moment.addDays(1);
  // A day left open with sales blocks the next day's sales until it is reduced; that reduction is
  // dated the old day.
  EXPECT_EQ(printer.openCoupon(""), Refusal::ReductionPending);
  ASSERT_EQ(printer.reductionZ(), Refusal::None);
  EXPECT_EQ(memory().lastReduction->day, QDate(2024, 3, 15));
  EXPECT_EQ(printer.openCoupon(""), Refusal::None);
}

TEST_F(EmulatedPrinterTest, RefusesWhatTheFiscalRulesForbid) {
  EXPECT_EQ(printer.sellItem(item("1", "X", "T01", units(1), price(1000))), Refusal::NoCouponOpen);
  EXPECT_EQ(printer.closeCoupon({}), Refusal::NoCouponOpen);
  ASSERT_EQ(printer.openCoupon(""), Refusal::None);
  EXPECT_EQ(printer.openCoupon(""), Refusal::CouponOpen);
  EXPECT_EQ(printer.readingX(), Refusal::CouponOpen);
  // No items sold: closing is refused even though the coupon is paid.
  EXPECT_EQ(printer.closeCoupon({false, false, {}, "", reais(100), ""}), Refusal::NotExecuted);  // empty
  EXPECT_EQ(printer.sellItem(item("1", "X", "T09", units(1), price(1000))), Refusal::TaxNotProgrammed);
  // 1300 is a rate with no programmed tax, unlike 1700.
  EXPECT_EQ(printer.sellItem(item("1", "X", "1300", units(1), price(1000))), Refusal::TaxNotProgrammed);
  EXPECT_EQ(printer.sellItem(item("1", "X", "T01", units(0), price(1000))), Refusal::InvalidValue);
  EXPECT_EQ(printer.sellItem(item("1", "X", "T01", units(1), price(0))), Refusal::InvalidValue);
  ASSERT_EQ(printer.sellItem(item("1", "X", "T01", units(1), price(10000))), Refusal::None);
  EXPECT_EQ(printer.closeCoupon({false, false, {}, "", reais(999), ""}), Refusal::NotExecuted);  // paid short
  // A discount equal to the whole 10,00 is refused.
  EXPECT_EQ(printer.closeCoupon({false, false, reais(1000), "", reais(1000), ""}), Refusal::InvalidValue);
  // The second flag makes Money{1000} a rate of 10,00 %, leaving 9,00 to pay, which reais(900)
  // covers exactly.
  EXPECT_EQ(printer.closeCoupon({false, true, Money{1000}, "", reais(900), ""}), Refusal::None);  // 10 %

  printer.faults().set("Papel", "fim");
  EXPECT_EQ(printer.openCoupon(""), Refusal::PaperOut);
  EXPECT_EQ(printer.readingX(), Refusal::PaperOut);
  EXPECT_EQ(printer.pulseDrawer(), Refusal::None);  // the drawer needs no paper
}

TEST_F(EmulatedPrinterTest, AnUnreadableMemoryIsRefusedNotReplaced) {
  sellCoupon();
  QFile file(printer.memoryPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("{ half a file");
  file.close();
  // A memory file that cannot be parsed makes commands refuse with MemoryFailure and leaves
  // memory() empty; the file is not rewritten.
  EXPECT_EQ(printer.openCoupon(""), Refusal::MemoryFailure);
  EXPECT_FALSE(printer.memory());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "{ half a file");
}

TEST_F(EmulatedPrinterTest, DrawerAndDaylightSaving) {
  // With this setting the drawer reads open twice after a pulse, then closed; "presa" below keeps
  // it reading open.
  printer.faults().set("LeiturasGavetaAberta", "2");
  EXPECT_EQ(printer.readDrawer(), Drawer::Closed);
  ASSERT_EQ(printer.pulseDrawer(), Refusal::None);
  EXPECT_EQ(printer.readDrawer(), Drawer::Open);
  EXPECT_EQ(printer.readDrawer(), Drawer::Open);
  EXPECT_EQ(printer.readDrawer(), Drawer::Closed);
  printer.faults().set("Gaveta", "presa");
  EXPECT_EQ(printer.readDrawer(), Drawer::Open);

  EXPECT_EQ(printer.toggleDaylightSaving(), Refusal::NotExecuted);  // no reduction today
  ASSERT_EQ(printer.reductionZ(), Refusal::None);
  EXPECT_EQ(printer.toggleDaylightSaving(), Refusal::None);
  EXPECT_TRUE(memory().daylightSaving);
  EXPECT_EQ(printer.toggleDaylightSaving(), Refusal::NotExecuted);  // switching off waits an hour
  // An hour later on the manual clock, switching off is accepted.
  clock.moment = clock.moment.addSecs(3600);
  EXPECT_EQ(printer.toggleDaylightSaving(), Refusal::None);
  EXPECT_FALSE(memory().daylightSaving);
}

// The printer's program killed after a command replaced its fiscal memory and
// before its lines were all on the printout. The command runs in a child
// process whose file size limit is the printout's length (plus the bytes it
// may write of it): the kernel ends the child at its first byte beyond, the
// memory, smaller, being written already. The printer opened again loses no
// line and prints none twice: its printout equals that of a printer that ran
// the same commands uncut.
TEST_F(EmulatedPrinterTest, KilledBetweenItsMemoryAndItsPrintoutItLosesNoLine) {
  using Command = std::function<Refusal(EmulatedPrinter&)>;
  // Opens a coupon and sells 2 × 5,790 = 11,58; payCash pays 120,00 for it.
  const Command openAndSell = [](EmulatedPrinter& p) {
    Refusal r = p.openCoupon("");
    return r != Refusal::None ? r : p.sellItem(item("1", "Gasolina", "T01", units(2), price(5790)));
  };
  const Command payCash = [](EmulatedPrinter& p) {
    return p.closeCoupon({false, false, {}, "Dinheiro", reais(12000), ""});
  };
  const Command nothing = [](EmulatedPrinter&) { return Refusal::None; };
  struct Case {
    const char* name;
    Command before, cut;
    qint64 bytesWritten;  // of the cut command's lines
  };
  // The second case lets 10 bytes of the closing's lines reach the printout before the limit, so a
  // line cut midway must be completed, not written again.
  const Case cases[] = {
      {"a coupon's end", openAndSell, payCash, 0},
      {"a coupon's end cut in its first line", openAndSell, payCash, 10},
      {"an open coupon's cancellation", openAndSell, [](EmulatedPrinter& p) { return p.cancelCoupon(); }, 0},
      {"a coupon's opening", nothing, [](EmulatedPrinter& p) { return p.openCoupon(""); }, 0},
  };
  auto read = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString cutDir = QString("%1/cortada-%2").arg(dir.text()).arg(n);
    const QString wholeDir = QString("%1/inteira-%2").arg(dir.text()).arg(n++);
    // Each case uses two fresh directories: whole runs the commands uncut as the reference, and
    // cut is the one whose child is killed.
    EmulatedPrinter whole(wholeDir, "Emulada"), cut(cutDir, "Emulada");
    for (EmulatedPrinter* p : {&whole, &cut}) {
      // A few coupons first: the printout is then longer than the memory.
      for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(openAndSell(*p), Refusal::None);
        ASSERT_EQ(payCash(*p), Refusal::None);
      }
      ASSERT_EQ(c.before(*p), Refusal::None);
    }
    // The reference runs the cut command in full, so the memory it leaves has the size the child
    // will write.
    ASSERT_EQ(c.cut(whole), Refusal::None);
    const qint64 printout = QFileInfo(cut.printoutPath()).size();
    ASSERT_LT(QFileInfo(whole.memoryPath()).size(), printout) << "the memory is written within the limit";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The limit is the printout's current length plus the allowed bytes, and a core-file limit
      // of 0 keeps SIGXFSZ from dumping core.
      const rlimit noCore{0, 0}, size{rlim_t(printout + c.bytesWritten), rlim_t(printout + c.bytesWritten)};
      setrlimit(RLIMIT_CORE, &noCore);
      setrlimit(RLIMIT_FSIZE, &size);
      EmulatedPrinter inChild(cutDir, "Emulada");
      c.cut(inChild);
      // _exit runs no atexit handlers or static destructors in the child. Reaching it means the
      // limit was never hit, which the signal check below rejects.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "ended at its printout, status " << status;
    EXPECT_EQ(read(cut.memoryPath()).toStdString(), read(whole.memoryPath()).toStdString())
        << "the command is in the memory";
    EXPECT_EQ(QFileInfo(cut.printoutPath()).size(), printout + c.bytesWritten) << "and not all on the printout";

    // Opening the cut directory again completes the printout from the memory.
    EmulatedPrinter restarted(cutDir, "Emulada");
    EXPECT_EQ(read(restarted.printoutPath()).toStdString(), read(whole.printoutPath()).toStdString())
        << "printed when the printer is opened again";
    // Then the same commands on both printers: nothing printed twice.
    for (EmulatedPrinter* p : {&whole, &restarted}) {
      EXPECT_EQ(p->readDrawer(), Drawer::Closed);
      // Whichever printer has a coupon open cancels it, empty or not, so both take the same path.
      if (p->couponOpen()) {
        EXPECT_EQ(p->cancelCoupon(EmulatedPrinter::EmptyCoupon::Cancellable), Refusal::None);
      }
      EXPECT_EQ(p->readingX(), Refusal::None);
    }
    EXPECT_EQ(read(restarted.printoutPath()).toStdString(), read(whole.printoutPath()).toStdString());
    EXPECT_EQ(read(restarted.memoryPath()).toStdString(), read(whole.memoryPath()).toStdString());
  }
}

// A program killed while it held the memory's lock, even before it wrote
// anything into the lock file, holds up neither the next start (which
// finishes a printout cut short without waiting) nor the next command.
TEST_F(EmulatedPrinterTest, ALockLeftByAKilledProgramHoldsNothingUp) {
  auto read = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  // Ends a child that takes the lock as a command does, once it holds it.
  const std::function<void(const QString&)> heldByAKilledChild = [](const QString& lock) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // flock on the same path the printer locks. The kernel releases it when the child dies,
      // leaving the file behind.
      const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT, 0660);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) _exit(1);
      // One byte on the pipe tells the parent the lock is held, and the child then waits for its
      // signal.
      [[maybe_unused]] auto said = ::write(ready[1], "x", 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1) << "the child took the lock";
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
  };
  // An empty lock file with no lock held on it.
  const std::function<void(const QString&)> emptyFile = [](const QString& lock) {
    QFile f(lock);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  };
  const std::pair<const char*, std::function<void(const QString&)>> cases[] = {
      {"an empty lock file, killed before its owner was written", emptyFile},
      {"a lock held by a child killed -9", heldByAKilledChild},
  };
  const QString lock = where + "/.memoria.lock";
  for (const auto& [name, leave] : cases) {
    SCOPED_TRACE(name);
    sellCoupon();
    const QByteArray whole = read(printer.printoutPath());
    // Cutting the last 20 bytes leaves the coupon's end missing from the printout, as if a command
    // died before printing it.
    ASSERT_TRUE(QFile(printer.printoutPath()).resize(whole.size() - 20)) << "the coupon's end unprinted";
    leave(lock);
    ASSERT_TRUE(QFile::exists(lock));

    EmulatedPrinter restarted(where, "Emulada");
    EXPECT_EQ(read(restarted.printoutPath()).toStdString(), whole.toStdString())
        << "the start finishes the printout, not waiting for the lock";
    // The next command in a process of its own, which must end long before
    // a lock file taken for stale by its age would let it in.
    const pid_t command = fork();
    ASSERT_GE(command, 0);
    // The child's exit status carries whether readingX succeeded.
    if (command == 0) _exit(EmulatedPrinter(where, "Emulada").readingX() == Refusal::None ? 0 : 1);
    int status = 0;
    pid_t ended = 0;
    // Polls every 10 ms for up to 20 s. A command still running then is killed and the case fails.
    for (QDeadlineTimer limit(20000); ended == 0 && !limit.hasExpired(); QThread::msleep(10))
      ended = waitpid(command, &status, WNOHANG);
    if (ended == 0) {
      ::kill(command, SIGKILL);
      waitpid(command, &status, 0);
      FAIL() << "the command waited for a lock that nobody holds";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  // After both cases, the lock file must still grant group read and write.
  EXPECT_EQ(QFileInfo(lock).permissions() & (QFile::ReadGroup | QFile::WriteGroup),
            QFile::ReadGroup | QFile::WriteGroup)
      << "the lock file stays the station group's";
}

TEST(FaultControlTest, ARefusalIsTakenOnceAndOthersStay) {
  ScratchProgramDir dir;
  FaultControl faults(dir.text() + "/falhas.ini");
  // Names match without regard to case, and repeated names queue up in order. The first VendeItem
  // has no suffix and comes back NotExecuted, and the second becomes result code -2.
  faults.set("Recusar", "VendeItem, FechaCupom:nak,RetornoImpressora:0,VendeItem:-2");
  auto first = faults.takeRefusal("vendeitem");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, InjectedRefusal::Kind::NotExecuted);
  auto second = faults.takeRefusal("VendeItem");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->kind, InjectedRefusal::Kind::ResultCode);
  EXPECT_EQ(second->resultCode, -2);
  // Both VendeItem entries are used up, while the other names are still there.
  EXPECT_FALSE(faults.takeRefusal("VendeItem"));
  EXPECT_EQ(faults.takeRefusal("FechaCupom")->kind, InjectedRefusal::Kind::Nak);
  EXPECT_EQ(faults.takeRefusal("RetornoImpressora")->resultCode, 0);
  EXPECT_FALSE(faults.takeRefusal("RetornoImpressora"));
}

TEST(PrinterDirectoryTest, EnvironmentThenLibrarySettingThenProgramDirectory) {
  ScratchProgramDir dir;
  QString ini = dir.text() + "/Bemafi32.ini";
  // With no setting, the directory is ECF under the program directory. The [Emulador] Pasta
  // setting overrides that, and VEXO_ECF_DIR overrides both.
  EXPECT_EQ(printerDirectory(ini), dir.text() + "/ECF");
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Sistema]\nPorta=COM1\n[Emulador]\nPasta=/tmp/ecf-setting\n");
  file.close();
  EXPECT_EQ(printerDirectory(ini), "/tmp/ecf-setting");
  qputenv("VEXO_ECF_DIR", "/tmp/ecf-env");
  EXPECT_EQ(printerDirectory(ini), "/tmp/ecf-env");
  // Unset so the variable does not leak into later tests in this process.
  qunsetenv("VEXO_ECF_DIR");
}

TEST(FixedPointTest, PrinterDigitStringsAndDecimalTexts) {
  // parse takes either a plain digit string with the given implied decimals, or a text with a
  // decimal comma and dots between thousands.
  EXPECT_EQ(Quantity::parse("0010000", 4)->units, 10000);
  EXPECT_EQ(Quantity::parse("1,5", 4)->units, 15000);
  EXPECT_EQ(UnitPrice::parse("100", 2)->units, 1000);  // 1,00
  EXPECT_EQ(UnitPrice::parse("5,799", 3)->units, 5799);
  EXPECT_EQ(Money::parse("0150", 2)->units, 150);
  EXPECT_EQ(Money::parse("1.234,50", 2)->units, 123450);
  EXPECT_FALSE(Money::parse("1,505", 2));  // a cent the printer cannot keep
  EXPECT_FALSE(Money::parse("-1", 2));
  EXPECT_FALSE(Money::parse("", 2));
  EXPECT_EQ(Money{123456789}.text(), "1.234.567,89");
  // A negative amount keeps its minus in front of the integer part.
  EXPECT_EQ(Money{-5}.text(), "-0,05");
  EXPECT_EQ(lineTotal(Quantity{3330}, UnitPrice{1000}), Money{33});  // 0,333 × 1,000 = 0,33
  // 10,0000 × 5,799 = 57,99.
  EXPECT_EQ(lineTotal(Quantity{100000}, UnitPrice{5799}), Money{5799});
}

}  // namespace
