#include "fiscom32/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace vexo::fiscom {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

std::optional<speed_t> speedOf(int baud) {
  switch (baud) {
    case 110:
      return B110;
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    default:
      return std::nullopt;
  }
}

std::optional<tcflag_t> sizeOf(int dataBits) {
  switch (dataBits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    case 8:
      return CS8;
    default:
      return std::nullopt;
  }
}

// A modem ioctl the device does not have (a pseudo-terminal, an adapter
// without the lines).
bool noModemLines(int error) { return error == ENOTTY || error == EINVAL; }

// A limit of `ms` from now; none for 0.
std::optional<SteadyClock::time_point> limitFromNow(std::uint64_t ms) {
  if (ms == 0) return std::nullopt;
  return SteadyClock::now() + milliseconds(ms);
}

// Milliseconds left until `at` (never negative); -1 (no limit) without one.
int millisecondsLeft(const std::optional<SteadyClock::time_point>& at) {
  if (!at) return -1;
  auto left = std::chrono::ceil<milliseconds>(*at - SteadyClock::now()).count();
  return int(std::clamp<long long>(left, 0, 1 << 30));
}

// Waits for `events` on `fd` for at most `ms` (-1: no limit). A device that
// hung up never becomes ready: the wait then sleeps its time out instead of
// returning at once again and again.
bool waitFor(int fd, short events, int ms) {
  pollfd p{fd, events, 0};
  int n;
  do n = ::poll(&p, 1, ms);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  if (p.revents & events) return true;
  if (ms > 0) ::poll(nullptr, 0, ms);
  return false;
}

}  // namespace

CSerialPort::CSerialPort(const std::string& szPortName) {
  int fd = ::open(szPortName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    fail();
    return;
  }
  termios t{};
  // Exclusive: TIOCEXCL keeps other openers out (but not root), the lock
  // keeps out every program that asks for it as this one does.
  if (::tcgetattr(fd, &t) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    dwLastError = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    return;
  }
  ::ioctl(fd, TIOCEXCL);
  hPortId = fd;
  changeTermios([](termios& t) {
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return true;
  });

  // The construction defaults; each leaves its error for IsValid.
  SetBaudRate(1200);
  SetParityDataStop(kNoParity, 8, kOneStopBit);
  SetFlowControl(kFlowDtrDsr | kFlowRtsCts, 100, 100, 0x11, 0x13);
  SetBufferSizes(4096, 4096);
  SetReadTimeouts(kMaxDword, 0, 0);
  SetWriteTimeouts(0, 1000);
  PurgeComm(kPurgeAll);
}

CSerialPort::~CSerialPort() {
  if (hPortId < 0) return;
  PurgeComm(kPurgeAll);
  // The exclusive mode belongs to the line, not to this descriptor: left on,
  // it would keep every later opener out (this program's next start
  // included) for as long as something else holds the line, as the far end
  // of a pseudo-terminal does.
  ::ioctl(hPortId, TIOCNXCL);
  ::close(hPortId);  // ends the lock as well
}

bool CSerialPort::fail() {
  dwLastError = std::uint32_t(errno);
  return false;
}

// Reads the line settings, lets `change` alter them (false: refused, with
// errno set) and writes them back.
bool CSerialPort::changeTermios(const auto& change) {
  dwLastError = 0;
  termios t{};
  if (::tcgetattr(hPortId, &t) != 0) return fail();
  if (!change(t)) return fail();
  if (::tcsetattr(hPortId, TCSANOW, &t) != 0) return fail();
  return true;
}

bool CSerialPort::SetBaudRate(int nBaudRate) {
  return changeTermios([&](termios& t) {
    auto speed = speedOf(nBaudRate);
    if (!speed) errno = EINVAL;
    return speed && ::cfsetspeed(&t, *speed) == 0;
  });
}

bool CSerialPort::SetParityDataStop(int nParity, int nDataBits, int nStopBits) {
  return changeTermios([&](termios& t) {
    auto size = sizeOf(nDataBits);
    if (!size || nParity < kNoParity || nParity > kSpaceParity ||
        (nStopBits != kOneStopBit && nStopBits != kTwoStopBits)) {
      errno = EINVAL;  // one and a half stop bits included: termios has none
      return false;
    }
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    t.c_cflag |= *size;
    if (nParity != kNoParity) t.c_cflag |= PARENB;
    if (nParity == kOddParity || nParity == kMarkParity) t.c_cflag |= PARODD;
    if (nParity == kMarkParity || nParity == kSpaceParity) t.c_cflag |= CMSPAR;
    if (nStopBits == kTwoStopBits) t.c_cflag |= CSTOPB;
    t.c_iflag |= INPCK;
    return true;
  });
}

bool CSerialPort::SetFlowControl(int nFlowCtrl, int, int, char chXOnChar, char chXOffChar) {
  bool rtsCts = nFlowCtrl & kFlowRtsCts, xonXoff = nFlowCtrl & kFlowXonXoff;
  bool done = changeTermios([&](termios& t) {
    if (rtsCts) t.c_cflag |= CRTSCTS;
    else t.c_cflag &= ~CRTSCTS;
    if (xonXoff) t.c_iflag |= IXON | IXOFF;
    else t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VSTART] = cc_t(chXOnChar);
    t.c_cc[VSTOP] = cc_t(chXOffChar);
    return true;
  });
  if (!done) return false;
  // DTR is raised whatever bit 0x01 says; RTS is raised by hand only while
  // no handshake drives it.
  return raiseHandshakeLine(TIOCM_DTR) && (rtsCts || raiseHandshakeLine(TIOCM_RTS));
}

bool CSerialPort::raiseHandshakeLine(int line) {
  if (modemLines(TIOCMBIS, line)) return true;
  if (!noModemLines(int(dwLastError))) return false;
  dwLastError = 0;
  return true;
}

bool CSerialPort::modemLines(unsigned long request, int lines) {
  dwLastError = 0;
  return ::ioctl(hPortId, request, &lines) == 0 || fail();
}

bool CSerialPort::SetBufferSizes(int, int) {
  dwLastError = 0;
  if (hPortId < 0) return errno = EBADF, fail();
  return true;
}

bool CSerialPort::SetReadTimeouts(std::uint32_t nInterval, std::uint32_t nMultiplier, std::uint32_t nConstant) {
  dwLastError = 0;
  if (hPortId < 0) return errno = EBADF, fail();
  readInterval_ = nInterval;
  readMultiplier_ = nMultiplier;
  readConstant_ = nConstant;
  return true;
}

bool CSerialPort::SetWriteTimeouts(std::uint32_t nMultiplier, std::uint32_t nConstant) {
  dwLastError = 0;
  if (hPortId < 0) return errno = EBADF, fail();
  writeMultiplier_ = nMultiplier;
  writeConstant_ = nConstant;
  return true;
}

int CSerialPort::ReadCommBlock(unsigned char* lpBytes, int nBytesToRead, int bExactSize) {
  if (hPortId < 0) return 0;
  int queued = 0;
  if (!ClearCommError(&queued, nullptr)) return 0;
  if (!bExactSize) nBytesToRead = std::min(nBytesToRead, queued);
  if (nBytesToRead <= 0) return 0;

  bool atOnce = readInterval_ == kMaxDword && readMultiplier_ == 0 && readConstant_ == 0;
  auto limit = limitFromNow(std::uint64_t(readMultiplier_) * std::uint64_t(nBytesToRead) + readConstant_);
  int count = 0;
  for (;;) {
    ssize_t n = ::read(hPortId, lpBytes + count, size_t(nBytesToRead - count));
    if (n > 0) count += int(n);
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      fail();
      return count;
    }
    if (count == nBytesToRead || atOnce) return count;
    int wait = millisecondsLeft(limit);
    bool intervalApplies = count > 0 && readInterval_ != 0 && readInterval_ != kMaxDword;
    if (intervalApplies && (wait < 0 || std::uint32_t(wait) > readInterval_)) wait = int(readInterval_);
    if (wait == 0 || !waitFor(hPortId, POLLIN, wait)) return count;
  }
}

int CSerialPort::WriteCommBlock(const unsigned char* lpBytes, int nBytesToWrite) {
  if (hPortId < 0) return 0;
  dwLastError = 0;
  auto limit =
      limitFromNow(std::uint64_t(writeMultiplier_) * std::uint64_t(std::max(nBytesToWrite, 0)) + writeConstant_);
  int count = 0;
  while (count < nBytesToWrite) {
    ssize_t n = ::write(hPortId, lpBytes + count, size_t(nBytesToWrite - count));
    if (n > 0) {
      count += int(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      fail();
      break;
    }
    int wait = millisecondsLeft(limit);
    if (wait == 0 || !waitFor(hPortId, POLLOUT, wait)) {
      dwLastError = ETIMEDOUT;
      break;
    }
  }
  return count;
}

bool CSerialPort::WaitForInput(std::chrono::milliseconds limit) {
  if (hPortId < 0) return false;
  return waitFor(hPortId, POLLIN, int(std::max<long long>(limit.count(), 0)));
}

bool CSerialPort::ClearCommError(int* queuedIn, int* queuedOut) {
  dwLastError = 0;
  dwCommErrors = 0;
  int in = 0, out = 0;
  if (::ioctl(hPortId, FIONREAD, &in) != 0) return fail();
  if (::ioctl(hPortId, TIOCOUTQ, &out) != 0) out = 0;  // a pseudo-terminal may not tell
  if (queuedIn) *queuedIn = in;
  if (queuedOut) *queuedOut = out;
  return true;
}

bool CSerialPort::PurgeComm(int fdwAction) {
  dwLastError = 0;
  bool tx = fdwAction & kPurgeTxClear, rx = fdwAction & kPurgeRxClear;
  if (!tx && !rx) return hPortId >= 0 || (errno = EBADF, fail());
  int queue = tx && rx ? TCIOFLUSH : tx ? TCOFLUSH : TCIFLUSH;
  return ::tcflush(hPortId, queue) == 0 || fail();
}

bool CSerialPort::EscapeCommFunction(int dwFunc) {
  dwLastError = 0;
  termios t{};
  if (::tcgetattr(hPortId, &t) != 0) return fail();
  bool rtsHandshake = t.c_cflag & CRTSCTS, xonXoff = t.c_iflag & (IXON | IXOFF);
  switch (dwFunc) {
    case kSetRts:
    case kClrRts:
      if (rtsHandshake) return errno = EINVAL, fail();
      return modemLines(dwFunc == kSetRts ? TIOCMBIS : TIOCMBIC, TIOCM_RTS);
    case kSetDtr:
    case kClrDtr:
      return modemLines(dwFunc == kSetDtr ? TIOCMBIS : TIOCMBIC, TIOCM_DTR);
    case kSetBreak:
      return SetCommBreak();
    case kClrBreak:
      return ClearCommBreak();
    case kSetXoff:
    case kSetXon:
      if (!xonXoff) return errno = EINVAL, fail();
      return ::tcflow(hPortId, dwFunc == kSetXoff ? TCOOFF : TCOON) == 0 || fail();
    default:
      return errno = EINVAL, fail();
  }
}

bool CSerialPort::GetCommModemStatus(int* lpModemStat) {
  dwLastError = 0;
  int lines = 0;
  if (::ioctl(hPortId, TIOCMGET, &lines) != 0) return fail();
  int status = 0;
  if (lines & TIOCM_CTS) status |= kCtsOn;
  if (lines & TIOCM_DSR) status |= kDsrOn;
  if (lines & TIOCM_RI) status |= kRingOn;
  if (lines & TIOCM_CD) status |= kRlsdOn;
  if (lpModemStat) *lpModemStat = status;
  return true;
}

bool CSerialPort::SetCommBreak() {
  dwLastError = 0;
  return ::ioctl(hPortId, TIOCSBRK) == 0 || fail();
}

bool CSerialPort::ClearCommBreak() {
  dwLastError = 0;
  return ::ioctl(hPortId, TIOCCBRK) == 0 || fail();
}

bool CSerialPort::TransmitCommChar(char chTransmit) {
  auto byte = static_cast<unsigned char>(chTransmit);
  return WriteCommBlock(&byte, 1) == 1;
}

}  // namespace vexo::fiscom
