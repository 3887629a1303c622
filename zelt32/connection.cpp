/*
 * Keeps one TCP connection to the concentrator. A background thread resolves the host once,
 * connects with a non-blocking socket, watches for the peer's close, and reconnects after
 * retryDelay. Commands run on the callers' threads through exchange: it waits for the first
 * connect attempt, drops stale bytes, sends, and reads one reply against a single replyLimit
 * deadline. A command that finds the link unusable calls markBroken, and the kick event wakes the
 * thread to close the socket and connect again. commandMutex_ runs one command at a time and keeps
 * closeSocket from closing a socket a command is using. The never-drained exit event wakes every
 * wait once exit is requested.
 */
#include "zelt32/connection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "zelt32/protocol.h"
#include "zelt32/socket_errors.h"
#include "zelt32/wire.h"

namespace vexo::zelt {
namespace {

constexpr const char* kThreadTag = "KeepSocketAlive";
constexpr const char* kSendTag = "SendSocketMessage";

using Clock = std::chrono::steady_clock;

// How much of the stale bytes a log line shows.
constexpr std::size_t kShownStaleBytes = 160;

// Callers receive Windows socket error numbers, so errno is translated through windowsSocketError.
unsigned lastSocketError() { return static_cast<unsigned>(windowsSocketError(errno)); }

int makeEvent() {
  // Non-blocking, so drain never blocks. Failure throws, so a Connection never polls an invalid
  // descriptor.
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  return fd;
}

// Adds 1 to the event's counter, which makes it readable. exitEvent_ is never drained, so after
// requestExit every later poll on it returns at once.
void signal(int event) {
  std::uint64_t one = 1;
  [[maybe_unused]] auto ignored = ::write(event, &one, sizeof one);
}

// Reading resets the counter to zero, so a handled kick no longer wakes poll.
void drain(int event) {
  std::uint64_t count;
  [[maybe_unused]] auto ignored = ::read(event, &count, sizeof count);
}

// Milliseconds for poll(), rounded up so that a wait never ends early.
int pollTimeout(Clock::duration left) {
  // Rounds up: 1.2 ms left gives 2. A time already past gives 0, and poll returns at once.
  auto ms = std::chrono::ceil<milliseconds>(left).count();
  return ms < 0 ? 0 : static_cast<int>(ms);
}

}  // namespace

Connection::Connection(const Settings& settings, Log& log) : settings_(settings), log_(log) {
  // sin_addr stays zero until resolveHostName fills it, and connectSocket treats zero as a name
  // that did not resolve.
  address_.sin_family = AF_INET;
  address_.sin_port = htons(settings_.port);
  // Both events exist before the thread starts, because the thread polls them.
  exitEvent_ = makeEvent();
  kickEvent_ = makeEvent();
  thread_ = std::thread([this] {
    keepSocketAlive();
    // Called again after keepSocketAlive returns, because some of its return paths skip it;
    // without this, callers waiting in exchange would never be released.
    finishFirstAttempt();
  });
}

Connection::~Connection() {
  // stop() joins the thread before the events it polls are closed.
  stop();
  ::close(exitEvent_);
  ::close(kickEvent_);
}

void Connection::requestExit() {
  exit_ = true;
  signal(exitEvent_);
  // Notifying under stateMutex_ means a waiter that has just checked its condition cannot miss the
  // wake-up.
  std::lock_guard lock(stateMutex_);
  firstAttemptDone_.notify_all();
}

void Connection::stop() {
  requestExit();
  // Joining from the connection thread itself would throw, so that case only requests the exit.
  // After one join, joinable() is false, so repeated stops are harmless.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

// --- the connection thread -------------------------------------------------

void Connection::keepSocketAlive() {
  resolveHostName();
  bool logNextConnectError = true;
  while (!exit_) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
      log_.write("%s - Error [%u] creating socket.", kThreadTag, lastSocketError());
      bool first;
      {
        std::lock_guard lock(stateMutex_);
        first = firstAttemptPending_;
      }
      // Only a socket failure on the very first attempt ends the thread, with a hint about the
      // TCP/IP install; later failures retry after retryDelay.
      if (first) {
        log_.write("%s - O TCP/IP está corretamente instalado?", kThreadTag);
        return;
      }
      pause(settings_.retryDelay);
      continue;
    }
    if (exit_) {
      log_.write("%s - Exit detected. Stopping before connect.", kThreadTag);
      ::close(fd);
      return;
    }
    int error = connectSocket(fd);
    ++attempts_;
    if (exit_) {
      log_.write("%s - Exit detected after connect", kThreadTag);
      ::close(fd);
      return;
    }
    // Only the first failure of a run is logged: a server that stays down gives one line, not one
    // per retry.
    if (error != 0) {
      if (logNextConnectError)
        log_.write("%s - Error [%u] connecting to socket server.", kThreadTag, static_cast<unsigned>(error));
      ::close(fd);
      logNextConnectError = false;
      finishFirstAttempt();
      pause(settings_.retryDelay);
      continue;
    }
    log_.write("%s - Connection successful", kThreadTag);
    // socket_ is set before finishFirstAttempt, so the first command released sees the connection.
    socket_ = fd;
    finishFirstAttempt();
    // A lost connection loops back and connects again; only an exit request leaves the loop.
    if (watch(fd, logNextConnectError) == WatchEnd::Exit) break;
  }
  log_.write("%s - Exit requested.", kThreadTag);
  finishFirstAttempt();
  closeSocket();
}

// Runs once, so a name that does not resolve leaves address zero for the thread's whole life, and
// every attempt fails with kAddressUnusable.
void Connection::resolveHostName() {
  std::string host = settings_.host;
  // A host starting with '.' means this machine.
  if (!host.empty() && host.front() == '.') host = "127.0.0.1";
  in_addr address{};
  // inet_aton accepts a numeric address; only other names go to getaddrinfo, which takes the first
  // IPv4 result.
  if (::inet_aton(host.c_str(), &address) == 0) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return;  // stays 0.0.0.0
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
  }
  address_.sin_addr = address;
  // s_addr is in network order, so b[0] is the first part of the dotted address.
  auto* b = reinterpret_cast<const unsigned char*>(&address.s_addr);
  log_.write("%s - Orvan address is [%d.%d.%d.%d]", "ResolveHostName", b[0], b[1], b[2], b[3]);
}

// 0 when connected, otherwise the Windows socket error of the attempt.
int Connection::connectSocket(int fd) {
  if (address_.sin_addr.s_addr == htonl(INADDR_ANY)) return kAddressUnusable;  // the name did not resolve
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A non-blocking connect normally fails with EINPROGRESS; it ends by the socket becoming
  // writable, or by an exit request.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) == 0) return 0;
  if (errno != EINPROGRESS) return windowsSocketError(errno);
  auto deadline = Clock::now() + settings_.connectLimit;
  pollfd fds[2] = {{fd, POLLOUT, 0}, {exitEvent_, POLLIN, 0}};
  int ready;
  do {
    // Recomputes the time left on each EINTR, so the total wait stays within connectLimit.
    ready = ::poll(fds, 2, pollTimeout(deadline - Clock::now()));
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return windowsSocketError(errno);
  // poll returning 0 leaves revents empty and counts as a timeout. An exit also answers kTimedOut,
  // but the caller checks exit_ right after and stops.
  if (exit_ || !(fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) return kTimedOut;
  int error = 0;
  socklen_t size = sizeof error;
  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
  return error == 0 ? 0 : windowsSocketError(error);
}

Connection::WatchEnd Connection::watch(int fd, bool& logNextConnectError) {
  for (;;) {
    // An exit request wakes the poll below at once, so it is always reported.
    if (broken_) {
      log_.write("%s - Connection lost", kThreadTag);
      closeSocket();
      return WatchEnd::Lost;
    }
    // Only the peer's close or an error counts here: data waiting is the
    // business of the commands.
    pollfd fds[3] = {{fd, POLLRDHUP, 0}, {exitEvent_, POLLIN, 0}, {kickEvent_, POLLIN, 0}};
    // POLLRDHUP does not fire on incoming data, so a waiting reply never wakes this poll; POLLHUP
    // and POLLERR are reported anyway. watchPeriod bounds each wait, so the loop re-checks its
    // state at least that often.
    int ready = ::poll(fds, 3, static_cast<int>(settings_.watchPeriod.count()));
    if (exit_) {
      log_.write("%s - Event detected due to Dll Exit", kThreadTag);
      return WatchEnd::Exit;
    }
    if (fds[2].revents) drain(kickEvent_);
    // A command marked the socket broken: go back to the top, which closes it and reports Lost.
    if (broken_) continue;
    bool failed = ready < 0 && errno != EINTR;
    if (failed || (ready > 0 && (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)))) {
      log_.write("%s - Connection lost.", kThreadTag);
      closeSocket();
      logNextConnectError = true;
      return WatchEnd::Lost;
    }
  }
}

void Connection::closeSocket() {
  // Waits for any running exchange to finish before the descriptor is closed.
  std::lock_guard lock(commandMutex_);  // no command is using the socket now
  // Swapping in -1 closes each descriptor only once and makes new commands see no connection.
  int fd = socket_.exchange(-1);
  if (fd >= 0) ::close(fd);
  // Clearing broken_ and leftover_ lets the next connection start clean.
  broken_ = false;
  leftover_.clear();
}

void Connection::finishFirstAttempt() {
  std::lock_guard lock(stateMutex_);
  firstAttemptPending_ = false;
  firstAttemptDone_.notify_all();
}

void Connection::pause(milliseconds duration) {
  // Sleeps for duration, but returns at once once exit is requested, since exitEvent_ stays
  // readable.
  pollfd exitFd{exitEvent_, POLLIN, 0};
  ::poll(&exitFd, 1, static_cast<int>(duration.count()));
}

// --- commands, on the caller's thread ---------------------------------------

Connection::Reply Connection::exchange(std::string_view command, std::size_t replySize, std::size_t expectedContent) {
  // Held for the whole command: one command at a time, and the thread cannot close the socket in
  // the middle of one.
  std::lock_guard lock(commandMutex_);
  {
    std::unique_lock state(stateMutex_);
    // Waiting here means a command issued right after construction waits for the first connect
    // attempt instead of failing because connecting is still under way.
    firstAttemptDone_.wait(state, [this] { return !firstAttemptPending_ || exit_; });
  }
  int fd = socket_;
  if (exit_ || fd < 0 || broken_) return {kNoConnection, {}};
  // The limit holds for the whole command, the stale bytes' clearing included.
  const auto deadline = Clock::now() + settings_.replyLimit;
  // Stale bytes are removed before sending, so they cannot be mistaken for this command's reply.
  if (!discardStale(fd, deadline)) return {kNoConnection, {}};
  if (int error = sendAll(fd, command)) {
    markBroken(fd);
    log_.write("%s - Error [%u] sending data.", kSendTag, static_cast<unsigned>(error));
    return {error, {}};
  }
  return receiveReply(fd, replySize, expectedContent, deadline);
}

// Reads and logs whatever waits before a command is sent, up to a bound in
// bytes and time: a server that goes on sending past it cannot be told
// from its reply, so the connection goes (the thread makes it again). False
// when the connection is no good for the command.
bool Connection::discardStale(int fd, Clock::time_point limit) {
  // Bytes that followed the previous reply are counted and shown first.
  std::string seen = std::move(leftover_);  // what the log line shows of them
  std::size_t count = seen.size();
  leftover_.clear();
  // Bounded both by the command's overall deadline and by staleTimeLimit, whichever comes first.
  const auto deadline = std::min(limit, Clock::now() + settings_.staleTimeLimit);
  bool open = true, flooded = false;
  for (;;) {
    if (count > settings_.staleByteLimit || Clock::now() >= deadline) {
      flooded = true;
      break;
    }
    char buffer[512];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      count += static_cast<std::size_t>(n);
      if (seen.size() < kShownStaleBytes) seen.append(buffer, std::min(static_cast<std::size_t>(n), kShownStaleBytes));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN means nothing more is waiting and the connection is usable. recv returning 0 means
    // the peer closed, and any other error also answers false; the watch thread sees the close
    // itself.
    open = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    break;
  }
  if (count > 0) {
    std::string shown = wire::shown(seen, kShownStaleBytes);
    // "..." marks that more bytes were discarded than the line shows.
    if (count > seen.size()) shown += "...";
    log_.write("%s - Discarded [%zu] stale bytes [%s]", kSendTag, count, shown.c_str());
  }
  if (flooded) {
    log_.write("%s - Server keeps sending unasked: connection dropped.", kSendTag);
    // The thread will connect again; markBroken wakes it.
    markBroken(fd);
    return false;
  }
  return open;
}

// Sends every byte (never raising SIGPIPE); 0 or a Windows socket error.
int Connection::sendAll(int fd, std::string_view data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // The socket is non-blocking, so a full send buffer gives EAGAIN, and the loop waits up to
    // replyLimit for room. A send returning 0 is reported as EPIPE.
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      if (::poll(&out, 1, static_cast<int>(settings_.replyLimit.count())) == 0) return kWouldBlock;
    } else if (!(n < 0 && errno == EINTR)) {
      return windowsSocketError(n < 0 ? errno : EPIPE);
    }
  }
  return 0;
}

Connection::Reply Connection::receiveReply(int fd, std::size_t replySize, std::size_t expectedContent,
                                           Clock::time_point deadline) {
  // Keeps the received bytes one below replySize: 150 allows 149 bytes. A replySize of 0 or 1
  // still allows 1.
  const std::size_t capacity = replySize > 1 ? replySize - 1 : 1;
  Clock::time_point lastByte;
  std::string received;
  for (;;) {
    if (exit_) return {kDone, {}};
    // Once quietGapEnds accepts what has arrived, the wait ends quietGap after the last byte or at
    // the deadline, whichever comes first; before that, only the deadline applies.
    auto until = quietGapEnds(received, expectedContent) ? std::min(deadline, lastByte + settings_.quietGap) : deadline;
    auto now = Clock::now();
    if (now >= until) {
      // A reply still in pieces at the limit is no reply: its rest may come
      // yet, so the connection goes, and the rest with it.
      if (!received.empty() && quietGapEnds(received, expectedContent)) return {kDone, received};
      log_.write("%s - Error [%u] receiving data.", kSendTag, static_cast<unsigned>(kWouldBlock));
      markBroken(fd);
      // kWouldBlock is 10035, the "no reply in time" result.
      return {kWouldBlock, {}};
    }
    pollfd fds[2] = {{fd, POLLIN, 0}, {exitEvent_, POLLIN, 0}};
    int ready = ::poll(fds, 2, pollTimeout(until - now));
    if (ready < 0) {
      if (errno == EINTR) continue;
      unsigned error = lastSocketError();
      markBroken(fd);
      log_.write("%s - Error [%u] peeking for received data.", kSendTag, error);
      return {static_cast<int>(error), {}};
    }
    // A wake-up by the exit event alone loops back to the exit_ check at the top.
    if (ready == 0 || fds[0].revents == 0) continue;
    char buffer[256];
    // Limits each read so received never grows past capacity.
    std::size_t room = std::min(capacity - received.size(), sizeof buffer);
    ssize_t n = ::recv(fd, buffer, room, MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      unsigned error = lastSocketError();
      log_.write("%s - Error [%u] receiving data.", kSendTag, error);
      markBroken(fd);
      return {static_cast<int>(error), {}};
    }
    if (n == 0) {  // closed by the server; the thread reports it
      bool cutShort = !received.empty() && !quietGapEnds(received, expectedContent);
      // An empty or complete reply before the close still counts as kDone; a reply cut off part
      // way answers kNoConnection.
      return cutShort ? Reply{kNoConnection, {}} : Reply{kDone, received};
    }
    received.append(buffer, static_cast<std::size_t>(n));
    lastByte = Clock::now();
    if (auto end = replyEnd(received, expectedContent, capacity)) {
      // Bytes after the reply's end are kept in leftover_, and discardStale logs and drops them
      // before the next command.
      leftover_ = received.substr(*end);
      received.resize(*end);
      return {kDone, received};
    }
  }
}

void Connection::markBroken(int fd) {
  // broken_ makes later commands answer kNoConnection. shutdown ends the link for both sides, and
  // the kick wakes watch to close the socket. Only the thread closes it, through closeSocket,
  // after the current command releases commandMutex_.
  broken_ = true;
  ::shutdown(fd, SHUT_RDWR);
  signal(kickEvent_);
}

}  // namespace vexo::zelt
