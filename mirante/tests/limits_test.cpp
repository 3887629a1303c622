// The web monitor against hostile and careless clients, over raw sockets:
// a request that trickles in is closed with a page, oversized headers and
// bodies are refused with a page, ranges are answered whole, HEAD opens no
// session and answers what GET would, and one client address at its limits
// leaves room for another.
#include <gtest/gtest.h>

#include <regex>

#include "mirante/html.h"
#include "mirante/tests/mirante_fixture.h"

namespace vexo::mirante::testing {
namespace {

using namespace std::chrono_literals;

class MiranteLimits : public MiranteTest {
 protected:
  void start(const std::function<void(ServerOptions&)>& adjust = {}) {
    startServer(10, [&](ServerOptions& o) {
      o.limits.requestTime = 600ms;
      o.limits.idleTime = 2s;
      if (adjust) adjust(o);
    });
  }
  // A whole GET on a connection of its own.
  std::string get(const char* path, const char* from = "127.0.0.1", const std::string& extra = {}) {
    return rawRequest(server->port(), "GET", path, from, extra);
  }
};

TEST_F(MiranteLimits, ARequestThatTricklesInIsClosedWithAPageWhileOthersAreServed) {
  start();
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 20; ++i) {
    slow.push_back(std::make_unique<RawClient>(server->port()));
    ASSERT_TRUE(slow.back()->send("GET / HTTP/1.1\r\nHost: posto\r\n"));
  }
  // A header line whenever 100 ms pass without an answer: each line arrives
  // in time, the request never does. The server answers after 600 ms; the
  // lines go on for 9 s at most (fewer than the 100 header lines that would
  // be refused otherwise).
  std::vector<std::string> answers(slow.size());
  for (int line = 0; line < 90; ++line) {
    bool waited = false, allAnswered = true;
    for (std::size_t i = 0; i < slow.size(); ++i) {
      if (!answers[i].empty()) continue;
      if (slow[i]->answered(waited ? 0ms : 100ms)) answers[i] = slow[i]->receive(10s);
      else slow[i]->send("X-Linha-" + std::to_string(line) + ": 1\r\n");
      waited = true;
      allAnswered &= !answers[i].empty();
    }
    if (allAnswered) break;
  }
  EXPECT_EQ(statusOf(get("/")), 303);  // a browser meanwhile
  for (const std::string& answer : answers) {
    EXPECT_EQ(statusOf(answer), 408) << answer;
    EXPECT_NE(bodyOf(answer).find("demorou demais"), std::string::npos) << answer;
  }
  for (auto& c : slow) EXPECT_TRUE(c->closedBy(10s));
  EXPECT_EQ(server->sessions().count(), 1);
}

TEST_F(MiranteLimits, OversizedHeadersAndBodiesAreRefusedWithAPage) {
  start();
  // Just within the limits (90 lines, 15 KB in all) fits the connection's memory.
  std::string atTheLimit;
  for (int i = 0; i < 90; ++i) atTheLimit += "X-Campo-" + std::to_string(i) + ": " + std::string(150, 'a') + "\r\n";
  EXPECT_EQ(statusOf(get("/", "127.0.0.1", atTheLimit)), 303);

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
  post.send("POST /s/" + std::string(64, 'a') +
            "/abastecimentos HTTP/1.1\r\nHost: posto\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000000\r\n\r\nevento=x");
  const std::string large = post.receive();
  EXPECT_EQ(statusOf(large), 413);
  EXPECT_NE(bodyOf(large).find("grande demais"), std::string::npos);

  EXPECT_EQ(statusOf(get("/")), 303);  // and the server goes on
  EXPECT_EQ(server->sessions().count(), 2);
}

TEST_F(MiranteLimits, RangesOfTheStyleSheetAreAnsweredWhole) {
  start();
  std::string ranges = "Range: bytes=0-0";
  for (int i = 1; i < 1500; ++i) ranges.append(",").append(std::to_string(i)).append("-").append(std::to_string(i));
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
    EXPECT_EQ(statusOf(answer), 303) << answer;
    EXPECT_TRUE(bodyOf(answer).empty());
  }
  EXPECT_EQ(server->sessions().count(), 0);
  EXPECT_EQ(serverConnections(), 0);
  Browser b(client());
  EXPECT_EQ(b.open(), 303);
}

// The headers of an answer but its date, and its Location with any new
// session's id in a form of its own (each GET / makes another).
std::string comparableHeaders(const std::string& answer) {
  static const std::regex date("\r\nDate: [^\r]*"), session("/s/[0-9a-f]{64}/$");
  std::string kept = std::regex_replace(headersOf(answer), date, "");
  const std::string location = headerOf(answer, "Location");
  if (std::regex_search(location, session)) kept = std::regex_replace(kept, std::regex(location), "/s/<nova>/");
  return kept;
}

// HEAD answers the status and headers GET gives (404 for what is not
// there, a new session's address for the start) and never opens, ends or
// renews a session.
TEST_F(MiranteLimits, HeadAnswersWhatGetWould) {
  start();
  Browser b(client());
  b.open();
  const std::string session = b.sessionUrl().toStdString();
  const std::string unknown = "/s/" + std::string(64, 'a') + "/";
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {"/", 303},
      {"/recursos/mirante.css", 200},
      {"/nada", 404},
      {"/recursos/nada.css", 404},
      {"/s/123/", 404},
      {session, 200},
      {session + "principal/IWLink1", 303},
      {session + "principal/IWLink1/mais", 404},
      {unknown, 303},
      {unknown + "principal/IWLink1", 303},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const int sessions = server->sessions().count();
    const std::string head = rawRequest(server->port(), "HEAD", c.path);
    EXPECT_EQ(server->sessions().count(), sessions);
    const std::string get = rawRequest(server->port(), "GET", c.path);
    EXPECT_EQ(statusOf(head), c.status) << head;
    EXPECT_EQ(comparableHeaders(head), comparableHeaders(get));
    EXPECT_TRUE(bodyOf(head).empty());
  }
  // GET / opened sessions; HEAD none, and the link's HEAD changed no page.
  EXPECT_EQ(server->sessions().count(), 2);
  EXPECT_TRUE(b.page().contains("<h1>Controle de Abastecimentos</h1>"));  // the GET of the link above
}

// HTTP/1.1 makes Host mandatory; HTTP/1.0 does not know it.
TEST_F(MiranteLimits, ARequestWithoutHostIsRefused) {
  start();
  struct Case {
    const char* request;
    int status;
  } cases[] = {
      {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", 400},
      {"HEAD / HTTP/1.1\r\nConnection: close\r\n\r\n", 400},
      {"GET /recursos/mirante.css HTTP/1.1\r\nConnection: close\r\n\r\n", 400},
      {"GET / HTTP/1.0\r\n\r\n", 303},
      {"GET / HTTP/1.1\r\nHost: posto\r\nConnection: close\r\n\r\n", 303},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    RawClient client(server->port());
    client.send(c.request);
    const std::string answer = client.receive();
    EXPECT_EQ(statusOf(answer), c.status) << answer;
    if (c.status == 400 && std::string(c.request).rfind("GET", 0) == 0) {
      EXPECT_NE(bodyOf(answer).find("falta o cabeçalho Host"), std::string::npos) << answer;
    }
  }
  EXPECT_EQ(server->sessions().count(), 2);  // the two served
}

TEST_F(MiranteLimits, ASecondAddressIsServedWhileOneIsAtItsLimits) {
  start([](ServerOptions& o) {
    o.maxSessionsPerAddress = 2;
    o.limits.maxConnectionsPerAddress = 3;
  });
  // Sessions: two for 127.0.0.1 that searched (so they keep their place),
  // then its page of refusal.
  EXPECT_NE(searchedSession(server->port()), "");
  EXPECT_NE(searchedSession(server->port()), "");
  const std::string refused = get("/");
  EXPECT_EQ(statusOf(refused), 503);
  EXPECT_NE(bodyOf(refused).find("deste endereço (2)"), std::string::npos) << refused;
  EXPECT_EQ(statusOf(get("/", "127.0.0.2")), 303);
  EXPECT_EQ(server->sessions().count(), 3);

  // Connections: three idle ones from 127.0.0.1, then a fourth is refused with a page.
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 3; ++i) idle.push_back(std::make_unique<RawClient>(server->port()));
  std::string beyond;  // once the server has counted them
  EXPECT_TRUE(waitFor([&] { return statusOf(beyond = get("/recursos/mirante.css")) == 503; }));
  EXPECT_NE(bodyOf(beyond).find("Conexões demais"), std::string::npos);
  EXPECT_EQ(statusOf(get("/recursos/mirante.css", "127.0.0.2")), 200);

  // Idle connections close by themselves, silently.
  for (auto& c : idle) EXPECT_TRUE(c->closedBy(30s));
  // As soon as the server has let them go.
  EXPECT_TRUE(waitFor([&] { return statusOf(get("/recursos/mirante.css")) == 200; }));
}

// A second server on a port in use is refused, saying so, and the first one
// goes on answering every request alone; once it stops, the port is free.
TEST_F(MiranteLimits, ASecondServerOnAPortInUseIsRefused) {
  start();
  const int port = server->port();
  Browser user(client());
  ASSERT_EQ(user.open(), 303);
  ServerOptions second;
  second.bindAddress = "127.0.0.1";
  second.port = port;
  second.clock = [this] { return steady.now(); };
  for (const char* address : {"127.0.0.1", "0.0.0.0"}) {
    SCOPED_TRACE(address);
    second.bindAddress = address;
    TIWServerController other(second);
    try {
      other.start();
      ADD_FAILURE() << "two servers on port " << port;
    } catch (const http::PortInUse& e) {
      EXPECT_NE(std::string(e.what()).find("a porta " + std::to_string(port) + " de " + address + " já está em uso"),
                std::string::npos)
          << e.what();
    }
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(statusOf(rawRequest(port, "GET", user.sessionUrl().toStdString())), 200);

  server.reset();
  second.bindAddress = "127.0.0.1";
  TIWServerController after(second);
  EXPECT_EQ(after.start(), port);
}

}  // namespace
}  // namespace vexo::mirante::testing
