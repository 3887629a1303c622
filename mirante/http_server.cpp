#include "mirante/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace vexo::mirante::http {
namespace {

using Steady = std::chrono::steady_clock;

// Where a connection is: waiting for a request's first line, receiving the
// rest of it, or answering it. Only the first two have a deadline.
enum class Phase { Idle, Receiving, Answering, Closed };

struct Connection {
  int fd = -1;
  std::string address;
  Phase phase = Phase::Idle;
  Steady::time_point since;
  bool beyondLimit = false;  // one connection too many: its request gets 503
};

struct Deferred;

// One request of a connection, from its first line to its end.
struct Exchange {
  Connection* connection = nullptr;
  bool started = false;  // the headers were seen
  bool refused = false;
  std::string body;
  std::shared_ptr<Deferred> later;  // the handler answers later
};

std::string numericAddress(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (!address) return {};
  if (address->sa_family == AF_INET)
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  else if (address->sa_family == AF_INET6)
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  return text;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out += char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

MHD_Result collectField(void* fields, MHD_ValueKind, const char* key, const char* value) {
  if (key) static_cast<Request*>(fields)->fields.emplace(key, value ? value : "");
  return MHD_YES;
}

MHD_Result countHeader(void* count, MHD_ValueKind, const char*, const char*) {
  ++*static_cast<int*>(count);
  return MHD_YES;
}

}  // namespace

void parseForm(std::string_view text, std::map<std::string, std::string, std::less<>>& fields) {
  while (!text.empty()) {
    const std::size_t end = text.find('&');
    const std::string_view pair = text.substr(0, end);
    const std::size_t equals = pair.find('=');
    if (!pair.empty())
      fields.emplace(percentDecoded(pair.substr(0, equals)),
                     equals == std::string_view::npos ? std::string() : percentDecoded(pair.substr(equals + 1)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

namespace {

// An answer that comes from another thread: the connection is suspended
// (polled by nobody, holding no thread) until it arrives. The server's
// mutex guards every field.
struct Deferred final : LaterAnswer {
  Server::State* state = nullptr;
  MHD_Connection* connection = nullptr;
  bool suspended = false;
  bool answered = false;  // queued, or the server stopped
  std::optional<Response> response;
  void send(Response r) override;
};

}  // namespace

struct Server::State {
  Handler handler;
  RefusalPage refusal;
  Limits limits;
  // One per thread, each listening on the address with a socket of its
  // own (SO_REUSEPORT): the kernel hands a new connection to one of them,
  // where a pool's threads, all polling one socket, would all wake for it.
  std::vector<MHD_Daemon*> daemons;

  std::mutex mutex;  // the connections, their phases and counts
  std::unordered_set<Connection*> connections;
  std::unordered_map<std::string, int> perAddress;
  std::condition_variable wake;
  bool stopping = false;
  std::thread watchdog;
  std::unordered_set<std::shared_ptr<Deferred>> deferred;  // not yet answered

  // ---- Connections and their deadlines ------------------------------------

  void opened(MHD_Connection* c, void** context) {
    auto* connection = new Connection;
    const MHD_ConnectionInfo* fd = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
    const MHD_ConnectionInfo* address = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    connection->fd = fd ? int(fd->connect_fd) : -1;
    connection->address = address ? numericAddress(address->client_addr) : std::string();
    connection->since = Steady::now();
    std::lock_guard lock(mutex);
    connections.insert(connection);
    const int fromAddress = ++perAddress[connection->address];
    connection->beyondLimit =
        fromAddress > limits.maxConnectionsPerAddress || int(connections.size()) > limits.maxConnections;
    *context = connection;
  }

  void closed(void** context) {
    auto* connection = static_cast<Connection*>(*context);
    if (!connection) return;
    {
      std::lock_guard lock(mutex);
      connections.erase(connection);
      if (--perAddress[connection->address] <= 0) perAddress.erase(connection->address);
    }
    delete connection;
    *context = nullptr;
  }

  void enter(Connection* connection, Phase phase) {
    std::lock_guard lock(mutex);
    if (connection->phase == Phase::Closed) return;
    connection->phase = phase;
    connection->since = Steady::now();
  }

  // Answers a request that is too slow with its page and closes the
  // connection; an idle one is only closed. The library writes nothing
  // while a request is arriving, so the page goes out alone.
  void watch() {
    std::unique_lock lock(mutex);
    while (!wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping; })) {
      const auto now = Steady::now();
      for (Connection* connection : connections) {
        const bool slow = connection->phase == Phase::Receiving && now - connection->since > limits.requestTime;
        const bool idle = connection->phase == Phase::Idle && now - connection->since > limits.idleTime;
        if (!slow && !idle) continue;
        connection->phase = Phase::Closed;
        if (slow) sendTimeoutPage(connection->fd, refusal(408));
        ::shutdown(connection->fd, SHUT_RDWR);  // the library sees the end and closes it
      }
    }
  }

  static void sendTimeoutPage(int fd, const Response& page) {
    std::string raw = "HTTP/1.1 408 Request Timeout\r\nContent-Type: " + page.contentType +
                      "\r\nContent-Length: " + std::to_string(page.body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : page.headers) raw += name + ": " + value + "\r\n";
    raw += "\r\n" + page.body;
    std::size_t sent = 0;
    while (sent < raw.size()) {
      const ssize_t n = ::send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) break;
      sent += std::size_t(n);
    }
  }

  // ---- Requests -------------------------------------------------------------

  static MHD_Result queue(MHD_Connection* c, const Response& r, bool close) {
    MHD_Response* response =
        MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    if (!r.contentType.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.c_str());
    for (const auto& [name, value] : r.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(c, unsigned(r.status), response);
    MHD_destroy_response(response);
    return queued;
  }

  MHD_Result refuse(MHD_Connection* c, Exchange& exchange, int status) {
    exchange.refused = true;
    return queue(c, refusal(status), true);
  }

  // The refusals a request meets as soon as its headers are in.
  int refusalOnArrival(MHD_Connection* c, const Exchange& exchange, const char* version) {
    if (exchange.connection && exchange.connection->beyondLimit) return 503;
    // HTTP/1.1 makes the Host header mandatory.
    if (version && std::strcmp(version, MHD_HTTP_VERSION_1_0) != 0 &&
        !MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST))
      return 400;
    int headers = 0;
    MHD_get_connection_values(c, MHD_HEADER_KIND, countHeader, &headers);
    const MHD_ConnectionInfo* size = MHD_get_connection_info(c, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (headers > limits.maxHeaders || (size && size->header_size > limits.maxHeaderBytes)) return 431;
    if (const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
      char* end = nullptr;
      const unsigned long long declared = std::strtoull(length, &end, 10);
      if (declared > limits.maxBody) return 413;
    }
    return 0;
  }

  // ---- Answers that come later ---------------------------------------------

  // Right after the handler: suspends the connection, unless the answer is
  // there already (or the server stops).
  MHD_Result suspendOrAnswer(MHD_Connection* c, Exchange& exchange) {
    std::unique_lock lock(mutex);
    Deferred& later = *exchange.later;
    if (!later.response && !stopping) {
      MHD_suspend_connection(c);
      later.suspended = true;
      return MHD_YES;
    }
    return answerDeferred(c, exchange, lock);
  }

  MHD_Result answerDeferred(MHD_Connection* c, Exchange& exchange, std::unique_lock<std::mutex>& lock) {
    Deferred& later = *exchange.later;
    if (!later.response) later.response = refusal(503);
    later.answered = true;
    const Response response = std::move(*later.response);
    deferred.erase(exchange.later);
    lock.unlock();
    return queue(c, response, false);
  }

  void deliver(Deferred& later, Response response) {
    std::lock_guard lock(mutex);
    if (later.answered || later.response) return;
    later.response = std::move(response);
    if (later.suspended) {
      later.suspended = false;
      MHD_resume_connection(later.connection);  // the library calls access() again
    }
  }

  // Before the library stops: no connection may stay suspended.
  void releaseDeferred() {
    std::lock_guard lock(mutex);
    for (const auto& later : deferred) {
      if (later->response) continue;
      later->response = refusal(503);
      if (later->suspended) {
        later->suspended = false;
        MHD_resume_connection(later->connection);
      }
    }
  }

  MHD_Result access(MHD_Connection* c, const char* url, const char* method, const char* version, const char* data,
                    std::size_t* size, void** context) {
    auto* exchange = static_cast<Exchange*>(*context);
    if (!exchange) return MHD_NO;
    if (exchange->later) {  // resumed: the answer has come
      std::unique_lock lock(mutex);
      return answerDeferred(c, *exchange, lock);
    }
    if (exchange->refused) {
      *size = 0;
      return MHD_YES;
    }
    if (!exchange->started) {
      exchange->started = true;
      if (const int status = refusalOnArrival(c, *exchange, version)) return refuse(c, *exchange, status);
      return MHD_YES;
    }
    if (*size) {
      if (exchange->body.size() + *size > limits.maxBody) return refuse(c, *exchange, 413);
      exchange->body.append(data, *size);
      *size = 0;
      return MHD_YES;
    }
    // The request arrived whole: unless it came too late, answer it.
    {
      std::lock_guard lock(mutex);
      if (exchange->connection && exchange->connection->phase == Phase::Closed) return MHD_NO;
      if (exchange->connection) exchange->connection->phase = Phase::Answering;
    }
    Request request;
    request.method = method;
    request.path = url;
    request.clientAddress = exchange->connection ? exchange->connection->address : std::string();
    MHD_get_connection_values(c, MHD_GET_ARGUMENT_KIND, collectField, &request);
    const char* type = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE);
    if (type && std::strncmp(type, "application/x-www-form-urlencoded", 33) == 0)
      parseForm(exchange->body, request.fields);
    request.answerLater = [this, c, exchange] {
      if (!exchange->later) {
        exchange->later = std::make_shared<Deferred>();
        exchange->later->state = this;
        exchange->later->connection = c;
        std::lock_guard lock(mutex);
        deferred.insert(exchange->later);
      }
      return std::static_pointer_cast<LaterAnswer>(exchange->later);
    };
    Response now = handler(request);
    if (exchange->later) return suspendOrAnswer(c, *exchange);
    return queue(c, now, false);
  }

  void* requestStarted(MHD_Connection* c) {
    auto* exchange = new Exchange;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    exchange->connection = info ? static_cast<Connection*>(info->socket_context) : nullptr;
    if (exchange->connection) enter(exchange->connection, Phase::Receiving);
    return exchange;
  }

  void requestEnded(void** context) {
    auto* exchange = static_cast<Exchange*>(*context);
    if (!exchange) return;
    if (exchange->later) {  // the client went before its answer came
      std::lock_guard lock(mutex);
      exchange->later->answered = true;
      deferred.erase(exchange->later);
    }
    if (exchange->connection) enter(exchange->connection, Phase::Idle);
    delete exchange;
    *context = nullptr;
  }
};

namespace {

void Deferred::send(Response r) { state->deliver(*this, std::move(r)); }

using State = Server::State;

MHD_Result onAccess(void* cls, MHD_Connection* c, const char* url, const char* method, const char* version,
                    const char* data, std::size_t* size, void** context) {
  return static_cast<State*>(cls)->access(c, url, method, version, data, size, context);
}

void* onRequestLine(void* cls, const char*, MHD_Connection* c) { return static_cast<State*>(cls)->requestStarted(c); }

void onCompleted(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
  static_cast<State*>(cls)->requestEnded(context);
}

void onConnection(void* cls, MHD_Connection* c, void** context, MHD_ConnectionNotificationCode code) {
  auto* state = static_cast<State*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) state->opened(c, context);
  else state->closed(context);
}

}  // namespace

Server::Server(Handler handler, RefusalPage refusal, Limits limits) : limits_(limits) {
  state_ = std::make_unique<State>();
  state_->handler = std::move(handler);
  state_->refusal = std::move(refusal);
  state_->limits = limits_;
}

Server::~Server() { stop(); }

namespace {

// Where to listen: an IPv4 or IPv6 numeric address and port.
struct Listening {
  sockaddr_storage address{};
  bool v6 = false;
  void setPort(int port) {
    if (v6) reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(uint16_t(port));
    else reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(uint16_t(port));
  }
};

Listening listeningOn(const std::string& bindAddress, int port) {
  Listening l;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&l.address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&l.address);
  if (::inet_pton(AF_INET, bindAddress.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
  } else if (::inet_pton(AF_INET6, bindAddress.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    l.v6 = true;
  } else {
    throw std::runtime_error("not a numeric address: " + bindAddress);
  }
  l.setPort(port);
  return l;
}

MHD_Daemon* startDaemon(State* s, Listening& listening, unsigned connectionLimit) {
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC | MHD_ALLOW_SUSPEND_RESUME;
  if (listening.v6) flags |= MHD_USE_IPv6;
  const auto seconds = [](std::chrono::milliseconds ms) { return unsigned((ms.count() + 999) / 1000); };
  return MHD_start_daemon(flags, 0, nullptr, nullptr, onAccess, s,                                //
                          MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&listening.address),  //
                          MHD_OPTION_CONNECTION_MEMORY_LIMIT, s->limits.connectionMemory,         //
                          MHD_OPTION_CONNECTION_LIMIT, connectionLimit,                           //
                          // A backstop for answers the client does not read; requests and idle
                          // connections have the watchdog's shorter limits.
                          MHD_OPTION_CONNECTION_TIMEOUT,
                          seconds(s->limits.idleTime) + seconds(s->limits.requestTime) + 30,
                          MHD_OPTION_URI_LOG_CALLBACK, onRequestLine, s,  //
                          MHD_OPTION_NOTIFY_COMPLETED, onCompleted, s,    //
                          MHD_OPTION_NOTIFY_CONNECTION, onConnection, s,  //
                          MHD_OPTION_LISTENING_ADDRESS_REUSE, 1u,         //
                          MHD_OPTION_END);
}

}  // namespace

int Server::start(const std::string& bindAddress, int port) {
  State* s = state_.get();
  Listening listening = listeningOn(bindAddress, port);
  const unsigned threads = unsigned(std::max(1, limits_.threads));
  // Beyond maxConnections the library still takes some, to answer them with
  // the refusal page; the rest wait in the kernel.
  const unsigned backstop = unsigned(limits_.maxConnections + limits_.maxConnections / 10 + 16);
  const unsigned perThread = (backstop + threads - 1) / threads + 16;
  for (unsigned i = 0; i < threads; ++i) {
    MHD_Daemon* daemon = startDaemon(s, listening, perThread);
    if (!daemon) {
      stop();
      throw std::runtime_error("cannot listen on " + bindAddress + ":" + std::to_string(port));
    }
    s->daemons.push_back(daemon);
    if (i == 0) {  // the others listen on the port the first one got
      const MHD_DaemonInfo* bound = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
      if (bound && bound->port) port = bound->port;
      listening.setPort(port);
    }
  }
  {
    std::lock_guard lock(s->mutex);
    s->stopping = false;
  }
  s->watchdog = std::thread([s] { s->watch(); });
  return port;
}

void Server::stop() {
  State* s = state_.get();
  if (s->daemons.empty()) return;
  {
    std::lock_guard lock(s->mutex);
    s->stopping = true;
  }
  s->wake.notify_all();
  if (s->watchdog.joinable()) s->watchdog.join();
  s->releaseDeferred();
  for (MHD_Daemon* daemon : s->daemons) MHD_stop_daemon(daemon);
  s->daemons.clear();
}

bool Server::running() const { return !state_->daemons.empty(); }

}  // namespace vexo::mirante::http
