/*
 * Simulates the printer on a pseudo-terminal. start opens the master and slave ends, keeps the
 * slave open in raw mode and runs serve on its own thread. serve polls the master and an eventfd;
 * takeInput cuts the bytes into STX…ETX frames with two checksum bytes, and answer records each
 * command, takes one queued fault for a good frame and writes what reply builds. reply opens the
 * emulated printer in the directory anew for every frame, so changes made there by others show at
 * once. mutex_ guards stopping_, faults_, commands_ and observer_; changed_ wakes waitForCommands,
 * and stop wakes the thread through the eventfd.
 */
#include "sim/gp2000/gp2000_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "fiscom32/frame.h"
#include "platform/ecf/emulated_printer.h"
#include "base/clock/clock.h"

namespace vexo::sim {
namespace {

using fiscom::ACK;
using fiscom::ETX;
using fiscom::NAK;
using fiscom::STX;

const QString kModel = QStringLiteral("GENERAL GP-2000");

// Status byte 2: the printer's error codes (the island's driver gives the
// texts).
constexpr unsigned char kDone = 0x00, kCommandTooLong = 0x22, kInvalidCommand = 0x24, kForbidden = 0x2F,
                        kPaperOut = 0x78, kFiscalMemory = 0x79, kOtherError = 0xA0;
// A command of 74 characters or more gets kCommandTooLong, whatever its text.
constexpr std::size_t kMaxCommand = 73;

// Turns cancelCoupon's refusal into status byte 2; both "not allowed" and "no coupon open" give
// kForbidden, and any refusal not listed gives kOtherError.
unsigned char cancellationStatus(ecf::Refusal r) {
  switch (r) {
    case ecf::Refusal::None:
      return kDone;
    case ecf::Refusal::CancelNotAllowed:
    case ecf::Refusal::NoCouponOpen:
      return kForbidden;
    case ecf::Refusal::PaperOut:
      return kPaperOut;
    case ecf::Refusal::MemoryFailure:
      return kFiscalMemory;
    default:
      return kOtherError;
  }
}

// Zero-padded on the left, e.g. digits(1, 6) is "000001"; a longer number keeps all its digits.
QString digits(qint64 value, int width) { return QString::number(value).rightJustified(width, u'0'); }

// The data of the readings "60" to "67".
QString readingData(int number, const ecf::FiscalMemory& m) {
  // The number comes from atoi of the command's first two characters; any number other than 60 to
  // 66 falls to the default and is answered as 67.
  switch (number) {
    case 60:
      return m.serialNumber;  // serial number
    case 61:
      return digits(m.coo, 6);  // COO, the last document
    case 62:
      return digits(m.crz, 4);  // CRZ, reductions Z
    case 63:
      return digits(m.cro, 4);  // CRO, restarts
    case 64:
      return digits(m.grandTotal.units, 18);  // grand total, cents
    case 65:
      return vexo::clock().now().toString("ddMMyyHHmmss");  // the printer's clock
    case 66:
      return digits(m.dayGross.units, 14);  // the day's gross sales, cents
    default:
      return digits(m.openCoupon ? m.openCoupon->coo : 0, 6);  // 67: the open coupon's COO, or 0
  }
}

// Built from the printer's state at the time of the call, e.g. paper low with a coupon open gives
// 0x40 | 0x02 = 0x42.
unsigned char standingStatus(ecf::EmulatedPrinter& printer) {
  unsigned char st1 = 0;
  auto paper = printer.faults().paper();
  if (paper == ecf::Paper::Out) st1 |= 0x80;
  if (paper == ecf::Paper::Low) st1 |= 0x40;
  if (printer.couponOpen()) st1 |= 0x02;
  return st1;
}

// The master is non-blocking, so EAGAIN waits up to 100 ms for room and retries; any other error
// or a zero write drops the rest.
void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += std::size_t(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return;  // the line is gone
    }
  }
}

[[noreturn]] void throwErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

Gp2000Sim::Gp2000Sim(QString printerDirectory) : directory_(std::move(printerDirectory)) {}

Gp2000Sim::~Gp2000Sim() { stop(); }

std::string Gp2000Sim::start() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // O_NOCTTY keeps the master from becoming this process's controlling terminal.
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throwErrno("posix_openpt");
  char name[128] = {};
  if (::ptsname_r(master_, name, sizeof name) != 0) throwErrno("ptsname");
  portPath_ = name;
  // The printer keeps the serial end open itself, so the line never hangs up
  // while the island closes and opens its port; and raw, so nothing is
  // echoed or translated before the island sets the line up.
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throwErrno("open");
  termios t{};
  ::tcgetattr(slave_, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave_, TCSANOW, &t);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Lets stop wake both the poll in serve and the wait in pause.
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) throwErrno("eventfd");
  // Started last, once every descriptor serve uses is open.
  thread_ = std::thread([this] { serve(); });
  return portPath_;
}

void Gp2000Sim::stop() {
  // Joins only a running thread, and the descriptors are reset to -1, so a second call (the
  // destructor after an explicit stop) does nothing.
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    std::uint64_t one = 1;
    // The counter is never read back, so the eventfd stays readable and any later pause returns at
    // once.
    [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
    thread_.join();
  }
  for (int* fd : {&master_, &slave_, &wake_})
    if (*fd >= 0) ::close(std::exchange(*fd, -1));
}

void Gp2000Sim::inject(LinkFault fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back(fault);
}

std::vector<std::string> Gp2000Sim::commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

bool Gp2000Sim::waitForCommands(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // False when the limit passes first; answer notifies changed_ after each command.
  return changed_.wait_for(lock, limit, [&] { return commands_.size() >= count; });
}

void Gp2000Sim::setObserver(std::function<void(const std::string&, const std::string&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

void Gp2000Sim::serve() {
  for (;;) {
    pollfd p[2] = {{master_, POLLIN, 0}, {wake_, POLLIN, 0}};
    // Any poll error other than EINTR ends the thread; stopping_ is checked after every wake,
    // before input is read.
    if (::poll(p, 2, -1) < 0 && errno != EINTR) return;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    // Readiness of the eventfd alone only leads back to the stopping check.
    if (p[0].revents & POLLIN) takeInput();
  }
}

// Splits what came into frames: bytes before an STX are line noise, and an
// STX inside a frame starts it again.
void Gp2000Sim::takeInput() {
  char buffer[512];
  ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return;
  input_.append(buffer, std::size_t(n));
  for (;;) {
    auto stx = input_.find(char(STX));
    // No STX anywhere means it is all noise, so nothing is kept.
    if (stx == std::string::npos) return input_.clear();
    input_.erase(0, stx);
    auto etx = input_.find(char(ETX));
    // A frame needs ETX plus its two checksum bytes (size at least etx + 3); until then the
    // partial frame waits for the next read.
    if (etx == std::string::npos || etx + 2 >= input_.size()) return;
    // E.g. "\x02" "2" followed by a whole frame: the second STX comes before ETX, so the first
    // start is dropped.
    if (auto again = input_.find(char(STX), 1); again < etx) {
      input_.erase(0, again);
      continue;
    }
    std::string command = input_.substr(1, etx - 1);
    // The checksum is the two bytes after ETX, high byte first.
    auto received =
        std::uint16_t(static_cast<unsigned char>(input_[etx + 1]) << 8 | static_cast<unsigned char>(input_[etx + 2]));
    input_.erase(0, etx + 3);
    // The loop goes on, so several frames in one read are each answered in order.
    answer(command, fiscom::commandChecksum(command) == received);
  }
}

void Gp2000Sim::answer(const std::string& command, bool checksumGood) {
  std::optional<LinkFault> fault;
  decltype(observer_) observer;
  {
    std::lock_guard lock(mutex_);
    // Recorded before anything is sent, bad checksums included.
    commands_.push_back(command);
    // Only a frame with a good checksum takes a fault, so a NAK never uses one up.
    if (checksumGood && !faults_.empty()) {
      fault = faults_.front();
      faults_.pop_front();
    }
    // Copied under the lock so the observer runs without holding mutex_.
    observer = observer_;
  }
  changed_.notify_all();

  std::string bytes;
  if (!checksumGood) {
    bytes = std::string(1, char(NAK));
  } else if (!ecf::EmulatedPrinter(directory_, kModel).faults().printerOff() &&
             !(fault && fault->kind == LinkFault::Kind::Silence)) {
    bytes = reply(command, fault && fault->kind == LinkFault::Kind::BadDataChecksum);
    // Keeps ACK and status byte 1; for a reading the data frame goes too.
    if (fault && fault->kind == LinkFault::Kind::MissingStatusByte) bytes.resize(2);
    // If stop comes during the delay, nothing is written or observed.
    if (fault && fault->kind == LinkFault::Kind::LateAck && !pause(fault->delayMs)) return;
  }
  writeAll(master_, bytes);
  if (observer) observer(command, bytes);
}

// ACK, the status bytes and, for a reading, its data frame.
std::string Gp2000Sim::reply(const std::string& command, bool faultySum) {
  ecf::EmulatedPrinter printer(directory_, kModel);
  // Any command that is not too long, not a reading and not "2A" keeps this code.
  unsigned char st2 = kInvalidCommand;
  std::string data;
  bool reading = fiscom::expectsData(command);
  if (command.size() > kMaxCommand) {
    st2 = kCommandTooLong;
  } else if (reading) {
    auto memory = printer.memory();
    // With unreadable memory the reading still gets a data frame, with empty data.
    st2 = memory ? kDone : kFiscalMemory;
    if (memory) data = readingData(std::atoi(command.substr(0, 2).c_str()), *memory).toStdString();
  } else if (command == "2A") {
    st2 = cancellationStatus(printer.cancelCoupon());
  }
  // Status byte 1 is taken after the cancellation, so a cancelled coupon no longer sets 0x02.
  std::string bytes{char(ACK), char(standingStatus(printer)), char(st2)};
  if (reading) {
    std::string frame = fiscom::dataFrame(data);
    // Bumps the frame's last byte by one.
    if (faultySum) frame.back() = char(frame.back() + 1);
    bytes += frame;
  }
  return bytes;
}

bool Gp2000Sim::pause(int ms) {
  // Waits up to ms on the eventfd, returning early once stop writes to it.
  pollfd p{wake_, POLLIN, 0};
  ::poll(&p, 1, ms);
  std::lock_guard lock(mutex_);
  return !stopping_;
}

}  // namespace vexo::sim
