// HTTP/1.1 as RFC 9112 frames it, over raw sockets: each request goes on a
// kept-alive connection with a second request behind it. A request the
// server may not frame or serve as sent is refused and the connection
// closed, so that nothing hidden behind it is answered; everything else is
// answered, and the request behind it too.
#include <gtest/gtest.h>

#include "mirante/tests/mirante_fixture.h"

namespace vexo::mirante::testing {
namespace {

using namespace std::chrono_literals;

// The first answer of a raw exchange, and what came after it.
std::pair<std::string, std::string> firstAnswer(const std::string& raw) {
  const std::size_t headersEnd = raw.find("\r\n\r\n");
  if (headersEnd == std::string::npos) return {raw, {}};
  const std::size_t end = headersEnd + 4 + std::size_t(std::atoi(headerOf(raw, "Content-Length").c_str()));
  return {raw.substr(0, end), end < raw.size() ? raw.substr(end) : std::string()};
}

class MiranteHttpRules : public MiranteTest {};

TEST_F(MiranteHttpRules, RequestsAreFramedAndAnsweredAsHttp11Says) {
  startServer();
  const std::string form = "/s/" + std::string(64, 'a') + "/abastecimentos";
  const std::string css = "/recursos/mirante.css";
  struct Case {
    const char* what;
    std::string request;
    int status;
    bool closes;          // the request behind it goes unanswered
    std::string allow;    // the Allow header of a 405
    bool ownPage = true;  // a refusal with the server's page, not the library's
  } cases[] = {
      // Served as before.
      {"a page", "GET " + css + " HTTP/1.1\r\nHost: posto\r\n\r\n", 200, false, {}},
      {"the start", "GET / HTTP/1.1\r\nHost: posto:1300\r\n\r\n", 303, false, {}},
      {"an IPv6 host", "GET " + css + " HTTP/1.1\r\nHost: [::1]:1300\r\n\r\n", 200, false, {}},
      {"blanks around Host's value", "GET " + css + " HTTP/1.1\r\nHost:  posto \t\r\n\r\n", 200, false, {}},
      {"one length twice",
       "POST " + form + " HTTP/1.1\r\nHost: posto\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\na=b",
       303,
       false,
       {}},
      {"a chunked body",
       "POST " + form + " HTTP/1.1\r\nHost: posto\r\nTransfer-Encoding: chunked\r\n\r\n3\r\na=b\r\n0\r\n\r\n",
       303,
       false,
       {}},
      {"HTTP/1.0 without Host", "GET " + css + " HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200, false, {}},
      // The absolute form, which a server must accept.
      {"absolute form", "GET http://posto" + css + " HTTP/1.1\r\nHost: posto\r\n\r\n", 200, false, {}},
      {"absolute form of the start", "GET http://posto HTTP/1.1\r\nHost: posto\r\n\r\n", 303, false, {}},
      // Ambiguous Host or framing: refused, and the connection closed.
      {"two Host fields", "GET " + css + " HTTP/1.1\r\nHost: posto\r\nHost: outro\r\n\r\n", 400, true, {}},
      {"a blank in Host", "GET " + css + " HTTP/1.1\r\nHost: posto outro\r\n\r\n", 400, true, {}},
      {"a slash in Host", "GET " + css + " HTTP/1.1\r\nHost: posto/outro\r\n\r\n", 400, true, {}},
      {"a blank before Host's colon", "GET " + css + " HTTP/1.1\r\nHost : posto\r\n\r\n", 400, true, {}},
      {"a blank before a field's colon",
       "GET " + css + " HTTP/1.1\r\nHost: posto\r\nAccept : */*\r\n\r\n",
       400,
       true,
       {}},
      {"two lengths",
       "POST " + form + " HTTP/1.1\r\nHost: posto\r\nContent-Length: 3\r\nContent-Length: 5\r\n\r\na=bcd",
       400,
       true,
       {}},
      {"a length that is no number",
       "POST " + form + " HTTP/1.1\r\nHost: posto\r\nContent-Length: 3x\r\n\r\na=b",
       400,
       true,
       {},
       false},
      {"chunked and a length",
       "POST " + form +
           " HTTP/1.1\r\nHost: posto\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n3\r\na=b\r\n0\r\n\r\n",
       400,
       true,
       {}},
      {"chunked twice",
       "POST " + form + " HTTP/1.1\r\nHost: posto\r\nTransfer-Encoding: chunked, chunked\r\n\r\n3\r\na=b\r\n0\r\n\r\n",
       400,
       true,
       {}},
      {"chunked in HTTP/1.0",
       "POST " + form + " HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n3\r\na=b\r\n0\r\n\r\n",
       400,
       true,
       {}},
      {"an unknown coding",
       "POST " + form + " HTTP/1.1\r\nHost: posto\r\nTransfer-Encoding: gzip\r\n\r\na=b",
       501,
       true,
       {}},
      {"an unknown coding before chunked",
       "POST " + form + " HTTP/1.1\r\nHost: posto\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\na=b\r\n0\r\n\r\n",
       501,
       true,
       {}},
      {"a target of 20 KB", "GET /" + std::string(20 * 1024, 'a') + " HTTP/1.1\r\nHost: posto\r\n\r\n", 414, true, {}},
      {"a target beyond the connection's memory",
       "GET /" + std::string(40 * 1024, 'a') + " HTTP/1.1\r\nHost: posto\r\n\r\n",
       414,
       true,
       {},
       false},
      {"an unknown method", "BREW / HTTP/1.1\r\nHost: posto\r\n\r\n", 501, true, {}},
      {"a method in small letters", "get / HTTP/1.1\r\nHost: posto\r\n\r\n", 501, true, {}},
      // Known methods that no page serves: 405 with what the address allows.
      {"PUT", "PUT / HTTP/1.1\r\nHost: posto\r\nContent-Length: 0\r\n\r\n", 405, false, "GET, HEAD"},
      {"DELETE", "DELETE / HTTP/1.1\r\nHost: posto\r\n\r\n", 405, false, "GET, HEAD"},
      {"OPTIONS", "OPTIONS " + css + " HTTP/1.1\r\nHost: posto\r\n\r\n", 405, false, "GET, HEAD"},
      {"PATCH", "PATCH / HTTP/1.1\r\nHost: posto\r\nContent-Length: 0\r\n\r\n", 405, false, "GET, HEAD"},
      {"TRACE", "TRACE / HTTP/1.1\r\nHost: posto\r\n\r\n", 405, false, "GET, HEAD"},
      {"POST /", "POST / HTTP/1.1\r\nHost: posto\r\nContent-Length: 0\r\n\r\n", 405, false, "GET, HEAD"},
      {"GET of a form", "GET " + form + " HTTP/1.1\r\nHost: posto\r\n\r\n", 405, false, "POST"},
      {"PUT of nothing there", "PUT /nada HTTP/1.1\r\nHost: posto\r\nContent-Length: 0\r\n\r\n", 404, false, {}},
  };
  const std::string behind = "GET " + css + " HTTP/1.1\r\nHost: posto\r\nConnection: close\r\n\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client(server->port());
    client.send(c.request + behind);
    const std::string raw = client.receive(10s);
    const auto [answer, after] = firstAnswer(raw);
    EXPECT_EQ(statusOf(answer), c.status) << headersOf(answer);
    EXPECT_EQ(headerOf(answer, "Allow"), c.allow);
    if (c.closes) {
      EXPECT_EQ(raw.find("HTTP/1.1 200"), std::string::npos) << "answered behind a refusal:\n" << raw;
    } else {
      EXPECT_EQ(statusOf(after), 200) << headersOf(after);
    }
    if (c.status >= 400 && c.ownPage) {
      EXPECT_NE(bodyOf(answer).find("id=\"mensagem\""), std::string::npos) << bodyOf(answer);
    }
  }
}

}  // namespace
}  // namespace vexo::mirante::testing
