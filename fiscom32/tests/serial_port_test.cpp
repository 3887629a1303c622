#include "fiscom32/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>

#include "fiscom32/tests/pty.h"

using namespace vexo::fiscom;
using vexo::fiscom::testing::Pty;

namespace {

termios lineOf(const CSerialPort& port) {
  termios t{};
  ::tcgetattr(port.PortId(), &t);
  return t;
}

TEST(CSerialPort, OpensAPseudoTerminalWithTheConstructionDefaults) {
  Pty pty;
  CSerialPort port(pty.path());
  // The modem lines a pseudo-terminal lacks do not spoil the opening.
  ASSERT_TRUE(port.IsValid()) << port.LastError();
  termios t = lineOf(port);
  EXPECT_EQ(cfgetospeed(&t), B1200);
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_FALSE(t.c_cflag & PARENB);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  EXPECT_TRUE(t.c_cflag & CRTSCTS);
  EXPECT_TRUE(t.c_iflag & INPCK);
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));
  EXPECT_EQ(t.c_cc[VSTART], 0x11);
  EXPECT_EQ(t.c_cc[VSTOP], 0x13);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
}

TEST(CSerialPort, ThePortIsExclusiveAndAMissingOneIsInvalid) {
  Pty pty;
  CSerialPort first(pty.path());
  ASSERT_TRUE(first.IsValid());
  CSerialPort second(pty.path());
  EXPECT_FALSE(second.IsValid());
  EXPECT_EQ(second.LastError(), std::uint32_t(EBUSY));
  EXPECT_EQ(second.PortId(), -1);

  CSerialPort missing("/dev/no-such-port");
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(missing.LastError(), std::uint32_t(ENOENT));
  unsigned char byte = 'x';
  EXPECT_EQ(missing.WriteCommBlock(&byte, 1), 0);
  EXPECT_EQ(missing.ReadCommBlock(&byte, 1, 1), 0);
  EXPECT_FALSE(missing.SetBaudRate(9600));
  EXPECT_EQ(missing.LastError(), std::uint32_t(EBADF));

  CSerialPort notATerminal("/dev/null");
  EXPECT_FALSE(notATerminal.IsValid());
  EXPECT_EQ(notATerminal.LastError(), std::uint32_t(ENOTTY));
}

TEST(CSerialPort, AClosedPortLeavesTheLineOpenToEveryone) {
  Pty pty;  // the far end stays open, as a printer emulator's does
  {
    CSerialPort port(pty.path());
    ASSERT_TRUE(port.IsValid());
  }
  // This test may pass over an exclusive line; a station's user may not,
  // and would get EBUSY.
  int fd = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  int exclusive = -1;
  EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
  ::close(fd);
  EXPECT_EQ(exclusive, 0);
  CSerialPort again(pty.path());
  EXPECT_TRUE(again.IsValid());
}

TEST(CSerialPort, LineSettersChangeOnlyWhatTheyName) {
  Pty pty;
  CSerialPort port(pty.path());
  ASSERT_TRUE(port.SetBaudRate(9600));
  ASSERT_TRUE(port.SetParityDataStop(kEvenParity, 7, kTwoStopBits));
  termios t = lineOf(port);
  EXPECT_EQ(cfgetispeed(&t), B9600);
  // A pseudo-terminal keeps 8 data bits without parity whatever it is told,
  // so only the stop bits show here.
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_TRUE(port.SetParityDataStop(kNoParity, 8, kOneStopBit));
  EXPECT_TRUE(lineOf(port).c_iflag & INPCK);  // parity checking stays on

  ASSERT_TRUE(port.SetFlowControl(kFlowXonXoff, 100, 100, 'Q', 'S'));
  t = lineOf(port);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
  EXPECT_EQ(t.c_cc[VSTART], 'Q');
  EXPECT_TRUE(port.IsValid());

  struct Refused {
    const char* name;
    bool done;
  } refused[] = {
      {"a speed termios has not", port.SetBaudRate(1234)},
      {"one and a half stop bits", port.SetParityDataStop(kNoParity, 8, kOne5StopBits)},
      {"nine data bits", port.SetParityDataStop(kNoParity, 9, kOneStopBit)},
      {"parity code 5", port.SetParityDataStop(5, 8, kOneStopBit)},
  };
  for (const auto& r : refused) EXPECT_FALSE(r.done) << r.name;
  EXPECT_EQ(port.LastError(), std::uint32_t(EINVAL));
  EXPECT_EQ(cfgetispeed(&(t = lineOf(port))), B9600);  // nothing changed
  EXPECT_TRUE(port.SetBaudRate(9600));
  EXPECT_TRUE(port.IsValid());  // valid again after a good operation
}

TEST(CSerialPort, ReadsTakeWhatIsQueued) {
  Pty pty;
  CSerialPort port(pty.path());
  unsigned char buffer[16] = {};
  EXPECT_EQ(port.ReadCommBlock(buffer, 16, 0), 0);  // nothing queued: nothing read
  EXPECT_EQ(port.ReadCommBlock(buffer, 16, 1), 0);  // exact: returns at once all the same

  pty.send("abc");
  ASSERT_TRUE(port.WaitForInput(std::chrono::milliseconds(2000)));
  int queued = 0;
  ASSERT_TRUE(port.ClearCommError(&queued, nullptr));
  EXPECT_EQ(queued, 3);
  EXPECT_EQ(port.ReadCommBlock(buffer, 2, 0), 2);
  EXPECT_EQ(port.ReadCommBlock(buffer + 2, 16, 0), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "abc");

  // With a total read time-out an exact read waits for its bytes.
  ASSERT_TRUE(port.SetReadTimeouts(0, 0, 2000));
  pty.send("xy");
  EXPECT_EQ(port.ReadCommBlock(buffer, 2, 1), 2);
  // The write time-outs were left alone: writes still go.
  EXPECT_EQ(port.WriteCommBlock(buffer, 2), 2);
  EXPECT_EQ(pty.receive(2), "xy");
}

TEST(CSerialPort, WritesEndAtTheirTimeOutAndPurgeEmptiesTheQueues) {
  Pty pty;
  CSerialPort port(pty.path());
  ASSERT_TRUE(port.SetFlowControl(0, 100, 100, 0x11, 0x13));
  ASSERT_TRUE(port.SetWriteTimeouts(0, 100));
  // Nobody reads the far end: the line's buffers fill and the write stops
  // at its time-out with what went.
  std::vector<unsigned char> block(1 << 20, 'z');
  int written = port.WriteCommBlock(block.data(), int(block.size()));
  EXPECT_GT(written, 0);
  EXPECT_LT(written, int(block.size()));
  EXPECT_EQ(port.LastError(), std::uint32_t(ETIMEDOUT));

  pty.send("old");
  ASSERT_TRUE(port.WaitForInput(std::chrono::milliseconds(2000)));
  ASSERT_TRUE(port.PurgeComm(kPurgeAll));
  int queued = -1;
  port.ClearCommError(&queued, nullptr);
  EXPECT_EQ(queued, 0);
}

TEST(CSerialPort, ModemLinesAPseudoTerminalLacksFailWhenAskedFor) {
  Pty pty;
  CSerialPort port(pty.path());
  int status = 0;
  EXPECT_FALSE(port.GetCommModemStatus(&status));
  EXPECT_FALSE(port.EscapeCommFunction(kSetDtr));
  EXPECT_FALSE(port.IsValid());
  // RTS belongs to the handshake while it is on; XON/XOFF needs its handshake.
  errno = 0;
  EXPECT_FALSE(port.EscapeCommFunction(kSetRts));
  EXPECT_EQ(port.LastError(), std::uint32_t(EINVAL));
  EXPECT_FALSE(port.EscapeCommFunction(kSetXoff));
  EXPECT_EQ(port.LastError(), std::uint32_t(EINVAL));
  EXPECT_TRUE(port.SetCommBreak());
  EXPECT_TRUE(port.ClearCommBreak());
  EXPECT_TRUE(port.TransmitCommChar('!'));
  EXPECT_EQ(pty.receive(1), "!");
}

}  // namespace
