// The web monitor against hostile and careless clients, over raw sockets:
// a request that trickles in is closed with a page, oversized headers and
// bodies are refused with a page, ranges are answered whole, HEAD opens no
// session, and one client address at its limits leaves room for another.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "mirante/html.h"
#include "mirante/tests/mirante_fixture.h"

namespace vexo::mirante::testing {
namespace {

using namespace std::chrono_literals;

// One TCP connection to the server from a chosen loopback address.
class RawClient {
 public:
  RawClient(int port, const char* from = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  // False once the server closed the connection.
  bool send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += std::size_t(n);
    }
    return true;
  }
  // What arrives until the server closes the connection, or `quiet` passes
  // without a byte.
  std::string receive(std::chrono::milliseconds quiet = 10s) {
    std::string got;
    char buffer[65536];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, int(quiet.count())) <= 0) break;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, std::size_t(n));
    }
    return got;
  }
  // Whether the server has closed it (without waiting longer than `within`).
  bool closedBy(std::chrono::milliseconds within) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, int(within.count())) <= 0) return false;
    char c;
    return ::recv(fd_, &c, 1, MSG_PEEK) <= 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

int statusOf(const std::string& response) {
  return response.rfind("HTTP/1.", 0) == 0 && response.size() > 12 ? std::atoi(response.c_str() + 9) : 0;
}
std::string bodyOf(const std::string& response) {
  const std::size_t end = response.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : response.substr(end + 4);
}
std::string headersOf(const std::string& response) { return response.substr(0, response.find("\r\n\r\n")); }

class MiranteLimits : public MiranteTest {
 protected:
  void start(const std::function<void(ServerOptions&)>& adjust = {}) {
    startServer(10, [&](ServerOptions& o) {
      o.limits.requestTime = 600ms;
      o.limits.idleTime = 2s;
      if (adjust) adjust(o);
    });
  }
  // A whole GET of the main page on a connection of its own.
  std::string get(const char* path, const char* from = "127.0.0.1", const std::string& extra = {}) {
    RawClient c(server->port(), from);
    c.send(std::string("GET ") + path + " HTTP/1.1\r\nHost: posto\r\nConnection: close\r\n" + extra + "\r\n");
    return c.receive();
  }
};

TEST_F(MiranteLimits, ARequestThatTricklesInIsClosedWithAPageWhileOthersAreServed) {
  start();
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 20; ++i) {
    slow.push_back(std::make_unique<RawClient>(server->port()));
    ASSERT_TRUE(slow.back()->send("GET / HTTP/1.1\r\nHost: posto\r\n"));
  }
  // One header line every 100 ms: each line arrives in time, the request never does.
  bool anyStillOpen = true;
  for (int line = 0; line < 40 && anyStillOpen; ++line) {
    anyStillOpen = false;
    for (auto& c : slow) anyStillOpen |= c->send("X-Linha-" + std::to_string(line) + ": 1\r\n");
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_FALSE(anyStillOpen) << "the trickling requests were never closed";
  EXPECT_EQ(statusOf(get("/")), 303);  // a browser meanwhile
  for (auto& c : slow) {
    const std::string answer = c->receive(2s);
    EXPECT_EQ(statusOf(answer), 408) << answer;
    EXPECT_NE(bodyOf(answer).find("demorou demais"), std::string::npos) << answer;
  }
  EXPECT_EQ(server->sessions().count(), 1);
}

TEST_F(MiranteLimits, OversizedHeadersAndBodiesAreRefusedWithAPage) {
  start();
  std::string many;
  for (int i = 0; i < 150; ++i) many += "X-Campo-" + std::to_string(i) + ": a\r\n";
  const std::string tooMany = get("/", "127.0.0.1", many);
  EXPECT_EQ(statusOf(tooMany), 431);
  EXPECT_NE(bodyOf(tooMany).find("cabeçalhos demais"), std::string::npos);

  // Beyond the connection's memory the library refuses on its own, also with a page.
  const std::string huge = get("/", "127.0.0.1", "X-Grande: " + std::string(200 * 1024, 'a') + "\r\n");
  EXPECT_EQ(statusOf(huge), 431) << headersOf(huge);
  EXPECT_FALSE(bodyOf(huge).empty());

  RawClient post(server->port());
  post.send("POST /s/" + std::string(64, 'a') + "/abastecimentos HTTP/1.1\r\nHost: posto\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000000\r\n\r\nevento=x");
  const std::string large = post.receive();
  EXPECT_EQ(statusOf(large), 413);
  EXPECT_NE(bodyOf(large).find("grande demais"), std::string::npos);

  EXPECT_EQ(statusOf(get("/")), 303);  // and the server goes on
  EXPECT_EQ(server->sessions().count(), 1);
}

TEST_F(MiranteLimits, RangesOfTheStyleSheetAreAnsweredWhole) {
  start();
  std::string ranges = "Range: bytes=0-0";
  for (int i = 1; i < 1500; ++i) ranges += "," + std::to_string(i) + "-" + std::to_string(i);
  for (const std::string& range : {ranges, std::string("Range: bytes=10-20")}) {
    const std::string answer = get("/recursos/mirante.css", "127.0.0.1", range + "\r\n");
    EXPECT_EQ(statusOf(answer), 200);
    EXPECT_EQ(headersOf(answer).find("multipart"), std::string::npos);
    EXPECT_EQ(bodyOf(answer), std::string(html::resources()[0].body));
  }
}

TEST_F(MiranteLimits, HeadOpensNoSession) {
  start();
  for (int i = 0; i < 20; ++i) {
    RawClient c(server->port());
    c.send("HEAD / HTTP/1.1\r\nHost: posto\r\nConnection: close\r\n\r\n");
    const std::string answer = c.receive();
    EXPECT_EQ(statusOf(answer), 200) << answer;
    EXPECT_TRUE(bodyOf(answer).empty());
  }
  EXPECT_EQ(server->sessions().count(), 0);
  EXPECT_EQ(serverConnections(), 0);
  Browser b(client());
  EXPECT_EQ(b.open(), 303);
}

TEST_F(MiranteLimits, ASecondAddressIsServedWhileOneIsAtItsLimits) {
  start([](ServerOptions& o) {
    o.maxSessionsPerAddress = 2;
    o.limits.maxConnectionsPerAddress = 3;
  });
  // Sessions: two for 127.0.0.1, then its page of refusal.
  EXPECT_EQ(statusOf(get("/")), 303);
  EXPECT_EQ(statusOf(get("/")), 303);
  const std::string refused = get("/");
  EXPECT_EQ(statusOf(refused), 503);
  EXPECT_NE(bodyOf(refused).find("deste endereço (2)"), std::string::npos) << refused;
  EXPECT_EQ(statusOf(get("/", "127.0.0.2")), 303);
  EXPECT_EQ(server->sessions().count(), 3);

  // Connections: three idle ones from 127.0.0.1, then a fourth is refused with a page.
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 3; ++i) idle.push_back(std::make_unique<RawClient>(server->port()));
  std::this_thread::sleep_for(300ms);  // the server has counted them
  const std::string beyond = get("/recursos/mirante.css");
  EXPECT_EQ(statusOf(beyond), 503);
  EXPECT_NE(bodyOf(beyond).find("Conexões demais"), std::string::npos);
  EXPECT_EQ(statusOf(get("/recursos/mirante.css", "127.0.0.2")), 200);

  // Idle connections close by themselves, silently.
  for (auto& c : idle) EXPECT_TRUE(c->closedBy(5s));
  int status = 0;
  for (int tries = 0; tries < 50 && status != 200; ++tries) {  // as soon as the server has let them go
    std::this_thread::sleep_for(100ms);
    status = statusOf(get("/recursos/mirante.css"));
  }
  EXPECT_EQ(status, 200);
}

}  // namespace
}  // namespace vexo::mirante::testing
