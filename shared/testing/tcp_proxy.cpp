/*
 * Puts a loopback TCP proxy between a client and a target port, moving bytes on one background
 * thread while the test's thread changes how the link behaves. The constructor binds a free port,
 * makes a wake pipe and starts serve(). serve() polls the pipe, the listener and every
 * client/server socket pair, forwards whatever is readable, and drops a pair once either side
 * ends. stall(), resume(), cut(), refuse() and allow() only change flags or the pair list under
 * mutex_, and some of them write to the pipe so the poll wakes early. The destructor stops the
 * thread before closing the sockets.
 */
#include "shared/testing/tcp_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace vexo::testing {
namespace {

// Port 0 leaves the choice of a free port to the kernel at bind().
sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(std::uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(port);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

}  // namespace

// Binding port 0 and reading the address back with getsockname() gives the port actually chosen;
// if the kernel picks 40123, port_ becomes 40123 after ntohs(). Any failing step throws before the
// thread exists.
TcpProxy::TcpProxy(int targetPort) : targetPort_(targetPort) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("the proxy cannot listen");
  port_ = ntohs(address.sin_port);
  int wake[2];
  // A non-blocking pipe means wake() never blocks when the pipe is full, and serve()'s drain loop
  // ends once it is empty.
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("the proxy cannot make its pipe");
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  // The thread starts last because serve() reads every descriptor set above.
  thread_ = std::thread([this] { serve(); });
}

// stopping_ is set under the lock and the poll is woken, so the thread returns at once rather than
// after its 50 ms timeout. join() comes before the closes so no socket is closed while the thread
// still polls it.
TcpProxy::~TcpProxy() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  thread_.join();
  for (const Pair& p : pairs_) {
    ::close(p.client);
    ::close(p.server);
  }
  for (int fd : {listener_, wakeRead_, wakeWrite_}) ::close(fd);
}

// Taking the mutex waits for any forwarding pass in progress to finish, so nothing passes once
// this returns.
void TcpProxy::stall() {
  std::lock_guard lock(mutex_);
  stalled_ = true;
}

void TcpProxy::resume() {
  {
    std::lock_guard lock(mutex_);
    stalled_ = false;
  }
  // The wake makes serve() rebuild its poll set with the pair sockets now, not after the timeout.
  wake();
}

// serve() later finds a pair it polled missing from pairs_ and skips it.
void TcpProxy::cut() {
  std::lock_guard lock(mutex_);
  for (const Pair& p : pairs_) {
    reset(p.client);
    reset(p.server);
  }
  pairs_.clear();
}

void TcpProxy::refuse() {
  std::lock_guard lock(mutex_);
  refusing_ = true;
}

void TcpProxy::allow() {
  std::lock_guard lock(mutex_);
  refusing_ = false;
}

int TcpProxy::heldFromClients() {
  std::lock_guard lock(mutex_);
  int held = 0;
  for (const Pair& p : pairs_) {
    int waiting = 0;
    // FIONREAD gives the bytes received on a client socket and not yet read, which are held while
    // the proxy is stalled.
    if (::ioctl(p.client, FIONREAD, &waiting) == 0) held += waiting;
  }
  return held;
}

void TcpProxy::wake() {
  const char byte = 0;
  (void)!::write(wakeWrite_, &byte, 1);
}

void TcpProxy::reset(int fd) {
  // Linger on with a zero timeout makes close() send a reset instead of an orderly end.
  linger abort{1, 0};  // closing sends a reset
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  ::close(fd);
}

void TcpProxy::serve() {
  for (;;) {
    // The poll set is rebuilt each round, with each pair's client at an even index from 2 and its
    // server right after it.
    std::vector<pollfd> watched{{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}};
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (!stalled_)
        for (const Pair& p : pairs_) {
          watched.push_back({p.client, POLLIN, 0});
          watched.push_back({p.server, POLLIN, 0});
        }
    }
    // A cut or a stall between here and poll() is seen within the timeout.
    if (::poll(watched.data(), nfds_t(watched.size()), 50) <= 0) continue;
    if (watched[0].revents) {
      char drain[64];
      // The pipe is emptied so the next poll does not return at once on the same wake.
      while (::read(wakeRead_, drain, sizeof drain) > 0) {
      }
    }
    if (watched[1].revents & POLLIN) acceptOne();
    std::lock_guard lock(mutex_);
    // Checked again because stall() may have come while poll() waited.
    if (stalled_) continue;
    for (std::size_t i = 2; i < watched.size(); i += 2) {
      const int client = watched[i].fd, server = watched[i + 1].fd;
      // Looking the pair up by its client and checking its server guards against a cut whose
      // socket numbers were reused by a new accept.
      auto pair = std::find_if(pairs_.begin(), pairs_.end(), [&](const Pair& p) { return p.client == client; });
      if (pair == pairs_.end() || pair->server != server) continue;  // cut meanwhile
      bool open = true;
      // Any event, including a hang-up, leads to a read; forward() then reports the end. Each read
      // from a client counts as one request.
      if (watched[i].revents) {
        open = forward(client, server);
        ++requests_;
      }
      if (open && watched[i + 1].revents) open = forward(server, client);
      if (open) continue;
      ::close(client);
      ::close(server);
      pairs_.erase(pair);
    }
  }
}

// Only the refusal check holds the lock. The blocking connect to the target runs outside it.
void TcpProxy::acceptOne() {
  int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  {
    std::lock_guard lock(mutex_);
    if (refusing_) {
      reset(client);
      ++refused_;
      return;
    }
  }
  int server = connectTo(targetPort_);
  if (server < 0) {
    // A target that cannot be reached gets the client reset; it counts as neither accepted nor
    // refused.
    reset(client);
    return;
  }
  std::lock_guard lock(mutex_);
  pairs_.push_back({client, server});
  ++accepted_;
}

bool TcpProxy::forward(int from, int to) {
  char buffer[65536];
  const ssize_t n = ::recv(from, buffer, sizeof buffer, MSG_DONTWAIT);
  // Nothing to read yet keeps the pair open; any other error or an ended peer (0 bytes) closes it.
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  if (n == 0) return false;
  for (ssize_t sent = 0; sent < n;) {
    // The loop repeats until all n bytes are sent. MSG_NOSIGNAL turns a send to a closed peer into
    // an error instead of SIGPIPE.
    const ssize_t k = ::send(to, buffer + sent, std::size_t(n - sent), MSG_NOSIGNAL);
    if (k <= 0) return false;
    sent += k;
  }
  return true;
}

}  // namespace vexo::testing
