/*
 * Runs the simulated concentrator on one server thread that polls an eventfd, the listening socket
 * and the single client socket, and does all socket and timer work itself. Bytes from the client
 * collect in input_ and are cut into commands by commandLength. Each command is logged, matched
 * against the queued faults, answered by the forecourt, and the reply may be spoiled, delayed or
 * split before it is sent. Other threads touch shared state only under mutex_: queued tasks,
 * faults, the command log and the counters. changed_ is notified whenever any of these change, so
 * every waiter rechecks its condition.
 */
#include "sim/concentrator/concentrator_sim.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "zelt32/wire.h"

namespace vexo::sim {
namespace wire = vexo::zelt::wire;
namespace {

using Clock = std::chrono::steady_clock;

// How long a command may wait for the rest of its bytes: a bare "Snn" for a
// possible "LN", any other incomplete command for its tail.
constexpr milliseconds kUndecidedHold{10};
constexpr milliseconds kIncompleteHold{200};

// Throws with the current errno, so a caller that closes a descriptor first must restore errno, as
// listen does.
[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// Needs both STX and ETX, so a lone byte such as ACK or NAK is not a frame and the framing faults
// pass it unchanged.
bool isFrame(const std::string& reply) {
  return reply.size() >= 2 && reply.front() == wire::kStx && reply.back() == wire::kEtx;
}

// The reply as the fault spoils it (Delay and Split only change its timing).
std::string spoil(std::string reply, const Fault& fault) {
  switch (fault.kind) {
    case Fault::Kind::Resize:
      if (isFrame(reply)) {
        // Only the content between STX and ETX changes: amount 2 turns content "ABC" into "ABC00";
        // amount -5 on "ABC" is clamped and leaves an empty frame.
        std::string content = reply.substr(1, reply.size() - 2);
        if (fault.amount > 0) content.append(static_cast<std::size_t>(fault.amount), '0');
        else content.resize(content.size() - std::min(content.size(), static_cast<std::size_t>(-fault.amount)));
        reply = wire::kStx + content + wire::kEtx;
      }
      return reply;
    case Fault::Kind::NoStx:
      return isFrame(reply) ? reply.substr(1) : reply;
    case Fault::Kind::NoFraming:
      return isFrame(reply) ? reply.substr(1, reply.size() - 2) : reply;
    case Fault::Kind::StrayByte:
      return reply + '#';
    case Fault::Kind::AckOnly:
      return isFrame(reply) ? std::string(1, wire::kAck) : reply;
    case Fault::Kind::Reply:
      // The forecourt has still handled the command; only its answer is replaced.
      return fault.bytes;
    default:
      return reply;
  }
}

// One send whose result is ignored, so a partial or failed send is not retried. With no client (fd
// < 0) the bytes are discarded. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
void rawSend(int fd, const std::string& bytes) {
  if (fd < 0 || bytes.empty()) return;
  [[maybe_unused]] auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

}  // namespace

ConcentratorSim::ConcentratorSim(ForecourtSetup setup) : forecourt_(std::move(setup)) {}

ConcentratorSim::~ConcentratorSim() { stop(); }

std::uint16_t ConcentratorSim::start(std::uint16_t port, const std::string& address) {
  // Starting again while running changes nothing and returns the current port.
  if (thread_.joinable()) return port_;
  address_ = address;
  port_ = port;
  // Other threads write to this eventfd so that poll in serve returns at once, either to run
  // queued tasks or to notice stopping_.
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) fail("eventfd");
  // Binds before the thread starts, so port_ already holds the real port when start returns; port
  // 0 becomes the one the kernel chose.
  listen();
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this] { serve(); });
  return port_;
}

void ConcentratorSim::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  std::uint64_t one = 1;
  // Wakes poll, so serve sees stopping_ at its next check. The sockets are closed only after the
  // join, so serve never polls a closed descriptor.
  [[maybe_unused]] auto ignored = ::write(wake_, &one, sizeof one);
  thread_.join();
  closeClient();
  if (listener_ >= 0) ::close(listener_);
  ::close(wake_);
  listener_ = wake_ = -1;
  // Releases runOnServer callers whose task will now never run; their wait also accepts stopping_.
  changed_.notify_all();
}

void ConcentratorSim::listen() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) fail("socket");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port_);
  if (::inet_pton(AF_INET, address_.c_str(), &at.sin_addr) != 1) {
    ::close(fd);
    errno = EINVAL;
    fail("listen address");
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 8) != 0) {
    // close may overwrite errno, so the bind or listen error is saved and restored for fail.
    int error = errno;
    ::close(fd);
    errno = error;
    fail("bind");
  }
  socklen_t size = sizeof at;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
  port_ = ntohs(at.sin_port);
  listener_ = fd;
}

void ConcentratorSim::serve() {
  // Deadline after which input_ that still holds an incomplete or undecided command is answered as
  // it stands.
  Clock::time_point holdUntil{};
  for (;;) {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
    // Each task marks itself done under mutex_; this notify wakes the runOnServer callers waiting
    // for it.
    if (!tasks.empty()) changed_.notify_all();

    auto now = Clock::now();
    if (!input_.empty() && now >= holdUntil) processInput(true);
    sendDue();

    std::optional<Clock::time_point> next;
    for (const auto& t : timed_) next = next ? std::min(*next, t.at) : t.at;
    if (!input_.empty()) next = next ? std::min(*next, holdUntil) : holdUntil;
    int timeout = -1;
    // Rounds up, so poll never wakes just before the deadline and spins. For example, 3.2 ms left
    // gives 4; a deadline already past gives 0.
    if (next) timeout = static_cast<int>(std::max<long long>(0, std::chrono::ceil<milliseconds>(*next - now).count()));

    // poll ignores entries whose descriptor is negative, so a closed listener or a missing client
    // needs no special case.
    pollfd fds[3] = {{wake_, POLLIN, 0}, {listener_, POLLIN, 0}, {client_, POLLIN, 0}};
    // Any poll error other than an interrupt ends the server thread.
    if (::poll(fds, 3, timeout) < 0 && errno != EINTR) return;
    if (fds[0].revents) {
      std::uint64_t count;
      [[maybe_unused]] auto ignored = ::read(wake_, &count, sizeof count);
    }
    if (fds[1].revents) accept();
    if (client_ >= 0 && fds[2].revents) {
      auto before = input_.size();
      readClient();
      if (input_.size() != before) {
        processInput(false);
        // A length of 0 means commandLength cannot decide yet, so the wait is short. A known but
        // still unfinished command waits longer. Both waits count from the last byte received.
        holdUntil = lastInput_ + (input_.empty() || commandLength(input_) != 0 ? kIncompleteHold : kUndecidedHold);
      }
    }
  }
}

void ConcentratorSim::accept() {
  int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  closeClient();  // a new connection replaces the old one
  // Sends small replies at once instead of letting the stack coalesce them.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  client_ = fd;
  // Tags replies queued for later, so sendDue drops those meant for an earlier connection.
  ++connectionId_;
  {
    std::lock_guard lock(mutex_);
    ++accepted_;
    connected_ = true;
  }
  changed_.notify_all();
}

void ConcentratorSim::readClient() {
  for (;;) {
    char buffer[512];
    // Reads until the socket would block. A return of 0 (peer closed) or any other error closes
    // the client, which also discards input_.
    ssize_t n = ::recv(client_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      input_.append(buffer, static_cast<std::size_t>(n));
      lastInput_ = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) closeClient();
    return;
  }
}

void ConcentratorSim::processInput(bool force) {
  while (!input_.empty()) {
    std::size_t length = commandLength(input_);
    // Without force, an undecided or incomplete command waits for more bytes, while complete
    // commands before it are still answered. With force (the hold has expired), everything left is
    // answered as one command.
    if (length == 0 || length > input_.size()) {
      if (!force) return;
      length = input_.size();
    }
    std::string command = input_.substr(0, length);
    input_.erase(0, length);
    respond(command);
  }
}

void ConcentratorSim::respond(const std::string& command) {
  Fault fault;
  bool faulty;
  std::function<void(const std::string&, const std::string&)> observer;
  {
    // The fault is taken under the same lock as the log entry, so each fault is charged to exactly
    // this command. The observer is copied so that it can be called outside the lock.
    std::lock_guard lock(mutex_);
    commands_.push_back(command);
    faulty = takeFault(command, fault);
    observer = observer_;
  }
  changed_.notify_all();

  std::string reply;
  using Kind = Fault::Kind;
  // Drop, Nak and Silence skip forecourt_.handle, so the command is never carried out; for Drop
  // and Silence the observer sees an empty reply.
  if (faulty && fault.kind == Kind::Drop) {
    closeClient();
  } else if (faulty && fault.kind == Kind::Nak) {
    reply = std::string(1, wire::kNak);
    send(reply);
  } else if (!(faulty && fault.kind == Kind::Silence)) {
    reply = forecourt_.handle(command);
    if (faulty) reply = spoil(reply, fault);
    if (faulty && fault.kind == Kind::Delay) {
      send(reply, milliseconds(fault.amount));
    } else if (faulty && fault.kind == Kind::Split) {
      // A 7-byte reply sends 3 bytes now and the other 4 after amount ms.
      send(reply.substr(0, reply.size() / 2));
      send(reply.substr(reply.size() / 2), milliseconds(fault.amount));
    } else {
      send(reply);
    }
  }
  if (observer) observer(command, reply);
}

void ConcentratorSim::send(const std::string& bytes, milliseconds delay) {
  // A delay of zero or less sends at once, so Delay or Split with amount <= 0 acts as no delay.
  if (delay.count() <= 0) rawSend(client_, bytes);
  else timed_.push_back({Clock::now() + delay, bytes, connectionId_});
}

void ConcentratorSim::sendDue() {
  auto now = Clock::now();
  // stable_partition keeps due entries in queue order, so the two halves of a split reply go out
  // in sequence.
  auto due = std::stable_partition(timed_.begin(), timed_.end(), [&](const Timed& t) { return t.at <= now; });
  for (auto t = timed_.begin(); t != due; ++t)
    if (t->connection == connectionId_) rawSend(client_, t->bytes);  // late bytes die with their connection
  timed_.erase(timed_.begin(), due);
}

void ConcentratorSim::closeClient() {
  if (client_ < 0) return;
  ::close(client_);
  client_ = -1;
  // Drops half-read bytes, so they never become the start of the next connection's first command.
  // Late replies stay queued and are discarded by connection id.
  input_.clear();
  {
    std::lock_guard lock(mutex_);
    connected_ = false;
  }
  changed_.notify_all();
}

void ConcentratorSim::runOnServer(std::function<void()> task) {
  // On the server thread, or with no thread running, the task runs directly, because waiting would
  // never end.
  if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) {
    task();
    return;
  }
  bool done = false;
  std::unique_lock lock(mutex_);
  // The lambda refers to the caller's task and done, which stay on the caller's stack while it
  // waits. done is set under mutex_ because the waiter reads it under that lock.
  tasks_.push_back([&] {
    task();
    std::lock_guard doneLock(mutex_);
    done = true;
  });
  std::uint64_t one = 1;
  [[maybe_unused]] auto ignored = ::write(wake_, &one, sizeof one);
  changed_.wait(lock, [&] { return done || stopping_; });
}

bool ConcentratorSim::takeFault(const std::string& command, Fault& fault) {
  // The first queued fault whose prefix matches wins; an empty prefix matches every command.
  auto match = std::find_if(faults_.begin(), faults_.end(),
                            [&](const Fault& f) { return command.compare(0, f.prefix.size(), f.prefix) == 0; });
  if (match == faults_.end()) return false;
  fault = *match;
  // Removed once count drops to 0 or below, so times(0) still spoils one reply, and
  // times(2).on('B') spoils two B replies.
  if (--match->count <= 0) faults_.erase(match);
  return true;
}

std::vector<std::string> ConcentratorSim::commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

void ConcentratorSim::clearCommands() {
  std::lock_guard lock(mutex_);
  commands_.clear();
}

bool ConcentratorSim::waitForCommands(std::size_t count, milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return commands_.size() >= count; });
}

int ConcentratorSim::connectionsAccepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

bool ConcentratorSim::waitForConnections(int count, milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return accepted_ >= count; });
}

bool ConcentratorSim::clientConnected() const {
  std::lock_guard lock(mutex_);
  return connected_;
}

void ConcentratorSim::inject(Fault fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back(std::move(fault));
}

void ConcentratorSim::clearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

void ConcentratorSim::dropConnection() {
  runOnServer([this] { closeClient(); });
}

void ConcentratorSim::refuseConnections(bool refuse) {
  runOnServer([this, refuse] {
    // Listening again reuses port_, which holds the port bound before, so clients reconnect to the
    // same number.
    if (refuse && listener_ >= 0) {
      ::close(listener_);
      listener_ = -1;
    } else if (!refuse && listener_ < 0) {
      try {
        listen();
      } catch (const std::system_error&) {
        // the port went to someone else: connections stay refused
      }
    }
  });
}

void ConcentratorSim::sendUnsolicited(const std::string& bytes) {
  runOnServer([this, bytes] { rawSend(client_, bytes); });
}

bool ConcentratorSim::waitForDelivery(milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    bool delivered = false;
    runOnServer([&] {
      int unacknowledged = 0;
      // SIOCOUTQ gives the bytes the client has not yet acknowledged. With no client, delivery
      // counts as done once nothing is left queued for later.
      delivered =
          timed_.empty() && (client_ < 0 || (::ioctl(client_, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0));
    });
    if (delivered) return true;
    if (Clock::now() >= deadline) return false;
    // Checks again every 2 ms until the limit.
    std::this_thread::sleep_for(milliseconds(2));
  }
}

void ConcentratorSim::setObserver(std::function<void(const std::string&, const std::string&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

}  // namespace vexo::sim
