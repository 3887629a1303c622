#include "mirante/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace vexo::mirante::http {

int statusOf(Refusal refusal) {
  switch (refusal) {
    case Refusal::NoHost:
    case Refusal::Malformed:
      return 400;
    case Refusal::TooSlow:
      return 408;
    case Refusal::BodyTooLarge:
      return 413;
    case Refusal::TargetTooLong:
      return 414;
    case Refusal::HeadersTooLarge:
      return 431;
    case Refusal::UnknownMethod:
    case Refusal::UnknownCoding:
      return 501;
    case Refusal::Unavailable:
      return 503;
  }
  return 400;
}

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
  std::size_t targetLength = 0;  // as sent, with its query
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

bool sameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// What decides how a request is framed and whom it is for, as its header
// lines give it.
struct Framing {
  int headers = 0;
  int hosts = 0;
  std::string host;
  std::vector<std::string> lengths;
  std::vector<std::string> codings;  // every Transfer-Encoding's, in order
  bool blankInName = false;          // "Name : value", which the library keeps as "Name "
};

MHD_Result readFraming(void* framing, MHD_ValueKind, const char* key, const char* value) {
  auto& f = *static_cast<Framing*>(framing);
  ++f.headers;
  const std::string_view name = key ? key : "", text = value ? value : "";
  f.blankInName |= name.find_first_of(" \t") != std::string_view::npos;
  if (sameLetters(name, MHD_HTTP_HEADER_HOST)) {
    ++f.hosts;
    f.host = trimmed(text);  // blanks around a value are no part of it
  } else if (sameLetters(name, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
    f.lengths.emplace_back(trimmed(text));
  } else if (sameLetters(name, MHD_HTTP_HEADER_TRANSFER_ENCODING)) {
    for (std::string_view rest = text; !rest.empty();) {
      const std::size_t comma = rest.find(',');
      if (const std::string_view coding = trimmed(rest.substr(0, comma)); !coding.empty())
        f.codings.emplace_back(coding);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  return MHD_YES;
}

// A Host's value: a host name or address with its port, nothing else.
bool isAuthority(std::string_view host) {
  return std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~!$&'()*+,;=:%[]", c) != nullptr;
  });
}

// Why a request's Host or framing is refused; nothing when they hold.
std::optional<Refusal> framingRefusal(const Framing& f, bool http10) {
  if (f.blankInName || f.hosts > 1 || !isAuthority(f.host)) return Refusal::Malformed;
  if (f.hosts == 0 && !http10) return Refusal::NoHost;
  if (std::adjacent_find(f.lengths.begin(), f.lengths.end(), std::not_equal_to<>()) != f.lengths.end())
    return Refusal::Malformed;
  if (f.codings.empty()) return std::nullopt;
  if (std::any_of(f.codings.begin(), f.codings.end(), [](const std::string& c) { return !sameLetters(c, "chunked"); }))
    return Refusal::UnknownCoding;
  if (f.codings.size() > 1 || !f.lengths.empty() || http10) return Refusal::Malformed;
  return std::nullopt;
}

bool isKnownMethod(std::string_view method) {
  static constexpr std::string_view known[] = {"GET",     "HEAD",    "POST",  "PUT",  "DELETE",
                                               "CONNECT", "OPTIONS", "TRACE", "PATCH"};
  return std::find(std::begin(known), std::end(known), method) != std::end(known);
}

// The path of a target in absolute form ("http://host/path"); any other
// target as it is.
std::string originPath(std::string_view target) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (target.size() < scheme.size() || !sameLetters(target.substr(0, scheme.size()), scheme)) continue;
    const std::size_t path = target.find('/', scheme.size());
    return path == std::string_view::npos ? std::string("/") : std::string(target.substr(path));
  }
  return std::string(target);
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
  // One per thread, all accepting on one listening socket of the server's
  // own: never SO_REUSEPORT, with which a second server would share the
  // port and its requests.
  std::vector<MHD_Daemon*> daemons;
  int listener = -1;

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
        if (slow) sendTimeoutPage(connection->fd, refusal(Refusal::TooSlow));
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

  // Every refusal closes the connection: what follows the request may be
  // its body, or another request it hid.
  MHD_Result refuse(MHD_Connection* c, Exchange& exchange, Refusal why) {
    exchange.refused = true;
    return queue(c, refusal(why), true);
  }

  // The refusals a request meets as soon as its headers are in.
  std::optional<Refusal> refusalOnArrival(MHD_Connection* c, const Exchange& exchange, const char* method,
                                          const char* version) {
    if (exchange.connection && exchange.connection->beyondLimit) return Refusal::Unavailable;
    if (exchange.targetLength > limits.maxTarget) return Refusal::TargetTooLong;
    Framing framing;
    MHD_get_connection_values(c, MHD_HEADER_KIND, readFraming, &framing);
    const bool http10 = version && std::strcmp(version, MHD_HTTP_VERSION_1_0) == 0;
    if (const std::optional<Refusal> wrong = framingRefusal(framing, http10)) return wrong;
    const MHD_ConnectionInfo* size = MHD_get_connection_info(c, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (framing.headers > limits.maxHeaders || (size && size->header_size > limits.maxHeaderBytes))
      return Refusal::HeadersTooLarge;
    if (!framing.lengths.empty() && std::strtoull(framing.lengths.front().c_str(), nullptr, 10) > limits.maxBody)
      return Refusal::BodyTooLarge;
    if (!method || !isKnownMethod(method)) return Refusal::UnknownMethod;
    return std::nullopt;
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
    if (!later.response) later.response = refusal(Refusal::Unavailable);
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
      later->response = refusal(Refusal::Unavailable);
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
      if (const std::optional<Refusal> why = refusalOnArrival(c, *exchange, method, version))
        return refuse(c, *exchange, *why);
      return MHD_YES;
    }
    if (*size) {
      if (exchange->body.size() + *size > limits.maxBody) return refuse(c, *exchange, Refusal::BodyTooLarge);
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
    request.path = originPath(url);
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

  void* requestStarted(MHD_Connection* c, const char* target) {
    auto* exchange = new Exchange;
    exchange->targetLength = target ? std::strlen(target) : 0;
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

void* onRequestLine(void* cls, const char* target, MHD_Connection* c) {
  return static_cast<State*>(cls)->requestStarted(c, target);
}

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

// A non-blocking listening socket on the address: the daemons that lose
// the race for a connection find nothing to accept and go back to waiting.
// SO_REUSEADDR only lets it bind beside connections of an earlier server
// that are ending.
int listenOn(Listening& listening, const std::string& bindAddress, int port) {
  const int fd = ::socket(listening.v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("cannot make a socket: " + std::string(std::strerror(errno)));
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (listening.v6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  const socklen_t size = listening.v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&listening.address), size) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EADDRINUSE) throw PortInUse(bindAddress, port);
    throw std::runtime_error("cannot listen on " + bindAddress + ":" + std::to_string(port) + ": " +
                             std::strerror(error));
  }
  return fd;
}

int boundPort(int fd) {
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) return 0;
  if (bound.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

MHD_Daemon* startDaemon(State* s, bool v6, unsigned connectionLimit) {
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC | MHD_ALLOW_SUSPEND_RESUME;
  if (v6) flags |= MHD_USE_IPv6;
  const auto seconds = [](std::chrono::milliseconds ms) { return unsigned((ms.count() + 999) / 1000); };
  return MHD_start_daemon(flags, 0, nullptr, nullptr, onAccess, s,                         //
                          MHD_OPTION_LISTEN_SOCKET, s->listener,                           //
                          MHD_OPTION_CONNECTION_MEMORY_LIMIT, s->limits.connectionMemory,  //
                          MHD_OPTION_CONNECTION_LIMIT, connectionLimit,                    //
                          // A backstop for answers the client does not read; requests and idle
                          // connections have the watchdog's shorter limits.
                          MHD_OPTION_CONNECTION_TIMEOUT,
                          seconds(s->limits.idleTime) + seconds(s->limits.requestTime) + 30,
                          MHD_OPTION_URI_LOG_CALLBACK, onRequestLine, s,  //
                          MHD_OPTION_NOTIFY_COMPLETED, onCompleted, s,    //
                          MHD_OPTION_NOTIFY_CONNECTION, onConnection, s,  //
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
  s->listener = listenOn(listening, bindAddress, port);
  for (unsigned i = 0; i < threads; ++i) {
    MHD_Daemon* daemon = startDaemon(s, listening.v6, perThread);
    if (!daemon) {
      stop();
      throw std::runtime_error("cannot serve on " + bindAddress + ":" + std::to_string(port));
    }
    s->daemons.push_back(daemon);
  }
  {
    std::lock_guard lock(s->mutex);
    s->stopping = false;
  }
  s->watchdog = std::thread([s] { s->watch(); });
  return boundPort(s->listener);
}

void Server::stop() {
  State* s = state_.get();
  if (s->listener < 0) return;
  {
    std::lock_guard lock(s->mutex);
    s->stopping = true;
  }
  s->wake.notify_all();
  if (s->watchdog.joinable()) s->watchdog.join();
  s->releaseDeferred();
  // Each daemon gives the shared socket back rather than closing it.
  for (MHD_Daemon* daemon : s->daemons) MHD_quiesce_daemon(daemon);
  for (MHD_Daemon* daemon : s->daemons) MHD_stop_daemon(daemon);
  s->daemons.clear();
  ::close(s->listener);
  s->listener = -1;
}

bool Server::running() const { return state_->listener >= 0; }

PortInUse::PortInUse(const std::string& bindAddress, int port)
    : std::runtime_error("a porta " + std::to_string(port) + " de " + bindAddress +
                         " já está em uso por outro programa (outro Mirante_A?)") {}

}  // namespace vexo::mirante::http
