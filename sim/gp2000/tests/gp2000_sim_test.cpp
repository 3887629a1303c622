/*
 * Drives the simulator through its serial end as the island would. Line opens that path
 * non-blocking and reads with bounded polling. Each test gets a scratch program directory whose
 * ECF folder is the printer directory, and the simulator starts in SetUp. The second test changes
 * paper and coupon state through another emulated printer on the same directory and checks the
 * status bytes that follow.
 */
#include "sim/gp2000/gp2000_sim.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "fiscom32/frame.h"
#include "platform/ecf/emulated_printer.h"
#include "shared/testing/recording_prompt.h"

using namespace vexo;

namespace {

// The island's end of the line, raw bytes in and out.
class Line {
 public:
  explicit Line(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
  ~Line() { ::close(fd_); }
  void send(const std::string& bytes) { ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Up to `count` bytes, within two seconds.
  std::string receive(std::size_t count) {
    std::string got;
    // Forty rounds of 50 ms make the two seconds; each read is capped at the bytes still wanted,
    // so a later reply is not taken early.
    for (int rounds = 0; got.size() < count && rounds < 40; ++rounds) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buffer[512];
      ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n > 0) got.append(buffer, std::size_t(n));
    }
    return got;
  }

 private:
  int fd_;
};

std::string answer(unsigned char st1, unsigned char st2) { return {char(fiscom::ACK), char(st1), char(st2)}; }

struct Gp2000SimTest : ::testing::Test {
  vexo::testing::ScratchProgramDir dir;
  // The printer directory sits inside the scratch directory, so each test starts with empty fiscal
  // memory.
  sim::Gp2000Sim printer{dir.text() + "/ECF"};
  std::unique_ptr<Line> line;
  void SetUp() override { line = std::make_unique<Line>(printer.start()); }
};

TEST_F(Gp2000SimTest, AnswersEveryFrameItReads) {
  struct Case {
    const char* name;
    std::string sent, answer;
  } cases[] = {
      {"nothing to cancel", fiscom::commandFrame("2A"), answer(0, 0x2F)},
      {"unknown command", fiscom::commandFrame("99"), answer(0, 0x24)},
      {"over 73 characters", fiscom::commandFrame(std::string(74, 'A')), answer(0, 0x22)},
      {"noise before the frame", "\x15zz" + fiscom::commandFrame("99"), answer(0, 0x24)},
      {"a frame started again",
       "\x02"
       "2" +
           fiscom::commandFrame("99"),
       answer(0, 0x24)},
      {"a spoiled checksum", fiscom::commandFrame("2A").substr(0, 5) + "\x01", std::string(1, char(fiscom::NAK))},
      {"a reading", fiscom::commandFrame("62"), answer(0, 0) + fiscom::dataFrame("0000")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    line->send(c.sent);
    EXPECT_EQ(line->receive(c.answer.size()), c.answer);
  }
  // Every case adds exactly one command, the spoiled checksum and the restarted frame included.
  EXPECT_EQ(printer.commands().size(), std::size(cases));
}

TEST_F(Gp2000SimTest, ThePrinterStateShowsInStatusByteOne) {
  // Shares the simulator's directory; reply reopens the printer each frame, so these changes show
  // in the next answer.
  ecf::EmulatedPrinter other(printer.printerDirectory(), "BEMATECH");
  other.faults().set("Papel", "pouco");
  ASSERT_EQ(other.openCoupon(""), ecf::Refusal::None);
  line->send(fiscom::commandFrame("67"));
  // 0x42 is paper low (0x40) plus a coupon open (0x02); 13 bytes are the three of the answer and
  // the ten of the data frame with COO 000001.
  EXPECT_EQ(line->receive(13), answer(0x42, 0) + fiscom::dataFrame("000001"));
  // An empty open coupon cannot be cancelled; with an item it can.
  line->send(fiscom::commandFrame("2A"));
  EXPECT_EQ(line->receive(3), answer(0x42, 0x2F));
  ASSERT_EQ(other.sellItem({"1", "Gasolina", "T01", {10000}, {5799}, false, {}}), ecf::Refusal::None);
  line->send(fiscom::commandFrame("2A"));
  // Status byte 1 loses 0x02 because it is read after the cancellation.
  EXPECT_EQ(line->receive(3), answer(0x40, 0));
  EXPECT_FALSE(other.couponOpen());

  other.faults().set("Papel", "fim");
  ASSERT_EQ(other.faults().paper(), ecf::Paper::Out);
  line->send(fiscom::commandFrame("2A"));
  // The paper-out refusal gives 0x78 in byte 2, and 0x80 shows in byte 1.
  EXPECT_EQ(line->receive(3), answer(0x80, 0x78));

  other.faults().set("Desligada", "1");  // a printer that is off says nothing
  line->send(fiscom::commandFrame("2A"));
  // Waits the full two seconds and gets nothing.
  EXPECT_EQ(line->receive(1), "");
}

}  // namespace
