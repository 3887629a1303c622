#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "fiscom32/fiscom32.h"
#include "fiscom32/frame.h"
#include "platform/ecf/emulated_printer.h"
#include "shared/testing/recording_prompt.h"
#include "sim/gp2000/gp2000_sim.h"

using namespace vexo;
using vexo::sim::LinkFault;

namespace {

// The library's port open on an emulated printer in a scratch directory.
class Fiscom32OnEmulator : public ::testing::Test {
 protected:
  void SetUp() override {
    path = printer.start();
    ASSERT_EQ(OpenFujitsu(path.c_str()), 1);
  }
  void TearDown() override { CloseFujitsu(); }

  ecf::EmulatedPrinter sameMemory() { return ecf::EmulatedPrinter(printer.printerDirectory(), "BEMATECH"); }

  // A coupon sold and closed on the printer's memory by another library.
  void sellCoupon() {
    auto p = sameMemory();
    ASSERT_EQ(p.openCoupon(""), ecf::Refusal::None);
    ecf::SaleItem item{"1", "Gasolina", "T01", {10000}, {5799}, false, {}};
    ASSERT_EQ(p.sellItem(item), ecf::Refusal::None);
    ASSERT_EQ(p.closeCoupon({false, false, {}, "Dinheiro", {579}, ""}), ecf::Refusal::None);
  }

  struct Answer {
    int result;
    unsigned char status1 = 0xEE, status2 = 0xEE;
    std::string data;
  };
  Answer command(const char* text, int timeout = 1) {
    EXPECT_EQ(TxFujitsu(text), int(std::strlen(text)) + 4) << text;
    return receive(timeout);
  }
  Answer receive(int timeout = 1) {
    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    Answer a{};
    a.result = RxFujitsu(buffer, &a.status1, &a.status2, timeout);
    if (a.result == 1) a.data = std::string(buffer, strnlen(buffer, sizeof buffer));
    return a;
  }

  vexo::testing::ScratchProgramDir dir;
  sim::Gp2000Sim printer{dir.text() + "/ECF"};
  std::string path;
};

TEST(Fiscom32Library, ExportsItsFourteenNamesAndNothingElse) {
  void* library = dlopen(FISCOM32_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : {"OpenFujitsu", "CloseFujitsu", "TxFujitsu", "RxFujitsu", "AnalisaByte", "open_port",
                           "close_port", "async_putch", "async_puts", "async_putblock", "async_getch_timeout",
                           "async_getch", "async_getblock_timeout", "async_getblock"})
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  EXPECT_EQ(dlsym(library, "_ZN4vexo7fiscom11expectsDataESt17basic_string_viewIcSt11char_traitsIcEE"), nullptr);
  dlclose(library);
}

TEST(Fiscom32Library, WithoutAPortNothingGoesAndNothingComes) {
  CloseFujitsu();
  EXPECT_EQ(TxFujitsu("2A"), 0);
  unsigned char st1 = 9, st2 = 9;
  char data[256];
  EXPECT_EQ(RxFujitsu(data, &st1, &st2, 0), 0);  // no status byte: a failure, never success
  EXPECT_EQ(st1, 0);
  EXPECT_EQ(st2, 0);
  EXPECT_EQ(async_putch('a'), 0);
  EXPECT_EQ(async_getch(), 0);
  EXPECT_EQ(OpenFujitsu("/dev/no-such-port"), 0);
  EXPECT_EQ(TxFujitsu("2A"), 0);
  char bits[9];
  AnalisaByte(0xA5, bits);
  EXPECT_STREQ(bits, "10100101");
}

TEST_F(Fiscom32OnEmulator, CancelsTheLastCouponAndSaysWhenThereIsNone) {
  sellCoupon();
  Answer done = command("2A");
  EXPECT_EQ(done.result, 1);
  EXPECT_EQ(done.status1, 0);
  EXPECT_EQ(done.status2, 0);
  QFile printout(sameMemory().printoutPath());
  ASSERT_TRUE(printout.open(QIODevice::ReadOnly));
  EXPECT_TRUE(printout.readAll().contains("CANCELAMENTO DE CUPOM FISCAL"));

  Answer none = command("2A");
  EXPECT_EQ(none.result, 1);
  EXPECT_EQ(none.status2, 0x2F);  // "Comando já executado ou proibido"
}

TEST_F(Fiscom32OnEmulator, ReadingsComeInACheckedDataFrame) {
  Answer serial = command("60");
  EXPECT_EQ(serial.result, 1);
  EXPECT_EQ(serial.status2, 0);
  EXPECT_EQ(QString::fromStdString(serial.data), sameMemory().memory()->serialNumber);
  sellCoupon();
  EXPECT_EQ(command("61").data, "000001");  // COO
  EXPECT_EQ(command("2B").status2, 0x24);   // not a command of the printer
}

TEST_F(Fiscom32OnEmulator, ATooLongCommandIsNeverSent) {
  EXPECT_EQ(TxFujitsu(std::string(509, '6').c_str()), 0);
  EXPECT_EQ(TxFujitsu("2A"), 6);
  ASSERT_TRUE(printer.waitForCommands(1, std::chrono::seconds(2)));
  EXPECT_EQ(printer.commands(), std::vector<std::string>{"2A"});
}

TEST_F(Fiscom32OnEmulator, ASpoiledFrameGetsANak) {
  std::string frame = fiscom::commandFrame("2A");
  frame.back() = char(frame.back() + 1);
  EXPECT_EQ(async_putblock(frame.data(), int(frame.size())), 6);
  EXPECT_EQ(async_getch_timeout(2), char(fiscom::NAK));
}

TEST_F(Fiscom32OnEmulator, LinkFaultsAreFailures) {
  struct Case {
    const char* name;
    LinkFault fault;
    const char* command;
    int sent, received;
  } cases[] = {
      // No ACK within 2 seconds: the frame went, the command did not.
      {"silence", LinkFault::silence(), "2A", 0, 0},
      // A status byte that does not come is a failure, not a zero.
      {"missing status byte", LinkFault::missingStatusByte(), "2A", 6, 0},
      {"bad data checksum", LinkFault::badDataChecksum(), "60", 6, 0},
      // Last: its answer comes after the case is over.
      {"late ACK", LinkFault::lateAck(2500), "2A", 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    printer.inject(c.fault);
    EXPECT_EQ(TxFujitsu(c.command), c.sent);
    if (c.received >= 0) {
      EXPECT_EQ(receive(1).result, c.received);
    }
  }
}

TEST_F(Fiscom32OnEmulator, ALateAnswerNeverAnswersTheCommandsAfterIt) {
  sellCoupon();
  // The printer's thread tells each answer after writing it, so it may tell
  // the last one after this test's body has ended: the count it writes to
  // lives as long as the observer does.
  struct Answers {
    std::mutex mutex;
    std::condition_variable told;
    int count = 0;
  };
  auto answers = std::make_shared<Answers>();
  printer.setObserver([answers](const std::string&, const std::string&) {
    std::lock_guard lock(answers->mutex);
    ++answers->count;
    answers->told.notify_all();
  });
  printer.inject(LinkFault::lateAck(2500));
  EXPECT_EQ(TxFujitsu("2A"), 0) << "no ACK within 2 seconds";
  {
    std::unique_lock lock(answers->mutex);
    ASSERT_TRUE(answers->told.wait_for(lock, std::chrono::seconds(10), [&] { return answers->count == 1; }));
  }
  // The printer did cancel the coupon; its late answer waits on the line.
  Answer none = command("2A");
  EXPECT_EQ(none.result, 1);
  EXPECT_EQ(none.status2, 0x2F) << "this command's answer: nothing is left to cancel";
  Answer coo = command("61");
  EXPECT_EQ(coo.result, 1);
  EXPECT_EQ(coo.data, "000002") << "the cancellation's own document";
  EXPECT_EQ(command("2A").status2, 0x2F);
}

TEST_F(Fiscom32OnEmulator, BlocksEndAtTheirEtxAndBytesAtTheirDeadline) {
  EXPECT_EQ(async_getch_timeout(0), 0);
  EXPECT_EQ(async_puts("61"), 2);  // not framed: the printer drops it
  EXPECT_EQ(TxFujitsu("61"), 6);
  char status[2];
  ASSERT_EQ(async_getblock_timeout(status, 2, 2), 2);
  ASSERT_EQ(async_getch_timeout(2), char(fiscom::STX));
  char block[64];
  int n = async_getblock_timeout(block, sizeof block, 2);
  ASSERT_EQ(n, 9);  // "000000", ETX and the checksum
  EXPECT_EQ(block[6], char(fiscom::ETX));
  // A printer answering a new port: opening again replaces the old one.
  EXPECT_EQ(OpenFujitsu(path.c_str()), 1);
  EXPECT_EQ(command("2A").status2, 0x2F);
}

}  // namespace
