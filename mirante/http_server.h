#pragma once
// The web monitor's HTTP layer over GNU libmicrohttpd: connections are
// events on a few threads, not a thread each, so slow or idle clients hold
// no thread; each connection has a fixed memory budget; and every request
// meets these limits, each refusal being a short page:
//   - a request must arrive whole (request line, headers, body) within
//     `requestTime` of its first line, or it gets 408 and is closed; a
//     connection idle for `idleTime` between requests is closed;
//   - at most `maxHeaders` header lines of at most `maxHeaderBytes` in all
//     (431; beyond the connection's memory the library answers 431 itself),
//     and a body of at most `maxBody` bytes (413);
//   - at most `maxConnections` connections, `maxConnectionsPerAddress` of
//     them from one client address (503 for the ones beyond);
//   - a target of at most `maxTarget` bytes (414);
//   - framing and Host as HTTP/1.1 has them: one Host, a host name without
//     blanks or slashes, one Content-Length (or several of one value), no
//     blank before a field's colon, and Transfer-Encoding only as chunked,
//     without a Content-Length, in HTTP/1.1 (400, or 501 for a coding it
//     does not know); a method it does not know gets 501. Whatever the
//     library could frame wrongly closes the connection, so that no request
//     hides behind it.
// A target in absolute form ("http://host/path") reaches the handler as its
// path.
// Range requests are answered whole (the layer has no ranges). A handler
// may answer later, from another thread (Request::answerLater): the
// connection then waits without holding a thread.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vexo::mirante::http {

struct Response;

// The answer to one request, given once from any thread; later ones, and
// any after the server stopped, are dropped.
class LaterAnswer {
 public:
  virtual ~LaterAnswer() = default;
  virtual void send(Response response) = 0;
};

struct Request {
  std::string method;  // "GET", "HEAD", "POST", ...
  std::string path;    // without the query
  std::string clientAddress;
  // The query's fields and, for a form's POST, the body's
  // (application/x-www-form-urlencoded); the first of a name wins.
  std::map<std::string, std::string, std::less<>> fields;
  // Called by the handler to answer later: what the handler returns is then
  // ignored, and the request is answered when the LaterAnswer is sent (or
  // with a 503 refusal should the server stop first).
  std::function<std::shared_ptr<LaterAnswer>()> answerLater;
};

struct Response {
  int status = 200;
  std::string contentType;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The application: one response per request, on the layer's threads.
using Handler = std::function<Response(const Request&)>;

// Why the layer itself refuses a request.
enum class Refusal {
  NoHost,           // 400: HTTP/1.1 without Host
  Malformed,        // 400: ambiguous Host or framing
  TooSlow,          // 408
  BodyTooLarge,     // 413
  TargetTooLong,    // 414
  HeadersTooLarge,  // 431
  UnknownMethod,    // 501
  UnknownCoding,    // 501: a transfer coding other than chunked
  Unavailable,      // 503: connections beyond the limits, or the server stopping
};
int statusOf(Refusal refusal);
// The page of a refusal of the layer itself, with its status.
using RefusalPage = std::function<Response(Refusal)>;

struct Limits {
  std::chrono::milliseconds requestTime = std::chrono::seconds(5);
  std::chrono::milliseconds idleTime = std::chrono::seconds(15);
  int maxHeaders = 100;
  std::size_t maxHeaderBytes = 16 * 1024;
  std::size_t maxBody = 64 * 1024;
  // HTTP/1.1 asks a server to take targets of 8000 bytes at least.
  std::size_t maxTarget = 8 * 1024;
  // Up to 32 KiB the library takes a connection's memory from the heap;
  // above it maps pages of its own for each connection and unmaps them at
  // its end, which makes every processor flush its address cache.
  std::size_t connectionMemory = 32 * 1024;
  int maxConnections = 1000;
  int maxConnectionsPerAddress = 100;
  int threads = 8;
};

// Another program listens on the address and port already.
class PortInUse : public std::runtime_error {
 public:
  PortInUse(const std::string& bindAddress, int port);
};

class Server {
 public:
  Server(Handler handler, RefusalPage refusal, Limits limits = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Listens on the address (IPv4 or IPv6, numeric) and port (0: any free
  // one) and serves on the layer's threads; returns the port. Throws
  // PortInUse when another program listens there, std::runtime_error when
  // it cannot listen for another reason.
  int start(const std::string& bindAddress, int port);
  // Closes every connection and waits for the requests under way.
  void stop();
  bool running() const;

  const Limits& limits() const { return limits_; }

  struct State;  // the library's callbacks reach it

 private:
  Limits limits_;
  std::unique_ptr<State> state_;
};

// Decodes one application/x-www-form-urlencoded text into `fields`
// (the first of a name wins).
void parseForm(std::string_view text, std::map<std::string, std::string, std::less<>>& fields);

}  // namespace vexo::mirante::http
