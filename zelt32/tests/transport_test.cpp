// The connection: the first attempt, reconnection, time limits, replies in
// pieces, the end of the connection and its log lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <cstdio>

#include "shared/testing/tcp_proxy.h"
#include "sim/concentrator/concentrator_sim.h"
#include "zelt32/client.h"
#include "zelt32/tests/support.h"

namespace vexo::zelt {
namespace {

using namespace testing;
using ::testing::Contains;
using ::testing::HasSubstr;
using vexo::sim::Fault;

// A server that sends without end to every client it takes, until it goes.
class EndlessSender {
 public:
  // Exercises the library's Client class directly, without loading the shared library, against a
  // concentrator simulator whose faults (delays, split replies, silence, dropped connections,
  // refusals) are injected for a command letter. Each test builds a Client from quickSettings,
  // whose short limits keep waits brief, and checks result codes, the states string and the exact
  // lines of the log file in the fixture's scratch folder. EndlessSender and a TCP proxy supply
  // servers the simulator cannot be: one that never stops sending, and one whose close reaches the
  // client mid-frame. The last tests drive Log alone, for rollover, line cutting and the date
  // stamp.
  EndlessSender() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves port 0, so binding on loopback lets the system pick a free port,
    // which getsockname then reads back.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(listener_, 4);
    socklen_t size = sizeof at;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
    // The thread starts last, once listener_ and port_ are set, since serve() uses the listener.
    thread_ = std::thread([this] { serve(); });
  }
  // serve()'s polls check stop_ at least every 20 ms, so join returns promptly; the listener is
  // closed only after the thread that polls it has ended.
  ~EndlessSender() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::uint16_t port() const { return port_; }
  std::uint64_t sent() const { return sent_; }

 private:
  // Accepts one client at a time and writes 64 KB bursts as fast as that client drains them, never
  // reading what it receives.
  void serve() {
    const std::string burst(64 * 1024, 'x');
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      // A 20 ms poll, rather than a blocking accept, lets the loop see stop_.
      if (::poll(&waiting, 1, 20) <= 0) continue;
      int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      while (!stop_) {
        pollfd out{client, POLLOUT, 0};
        if (::poll(&out, 1, 20) <= 0) continue;
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the test process; MSG_DONTWAIT keeps a full send buffer from blocking
        // past stop_.
        ssize_t n = ::send(client, burst.data(), burst.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN) break;  // the client went: take the next one
        if (n > 0) sent_ += std::uint64_t(n);
      }
      ::close(client);
    }
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  // Read from the test thread while serve() adds to it, hence atomic.
  std::atomic<std::uint64_t> sent_{0};
  std::thread thread_;
};

class TransportTest : public ::testing::Test {
 protected:
  std::filesystem::path logFile() const { return dir_.path() / "zelt32dll.txt"; }
  std::vector<std::string> log() const { return logMessages(logFile()); }
  Settings settings(std::uint16_t port) const { return quickSettings(port, logFile()); }
  // Pump 0 asks for all pumps; the optional string receives what the call wrote, or "" if it wrote
  // nothing.
  int statesOf(Client& client, std::string* text = nullptr) {
    char states[100] = "";
    int result = client.lerEstado(0, states);
    if (text) *text = states;
    return result;
  }

  ScratchDir dir_;
  vexo::sim::ConcentratorSim sim_;
};

// Each fresh Client's first command must succeed, so it has to wait for the first connection
// attempt instead of failing while the connection is still being made; ten rounds give ten logged
// successes.
TEST_F(TransportTest, FirstCommandWaitsForTheFirstAttempt) {
  auto port = sim_.start();
  for (int round = 0; round < 10; ++round) {
    Client client(settings(port));
    EXPECT_EQ(statesOf(client), 0) << "round " << round;
  }
  EXPECT_EQ(countOf(log(), "KeepSocketAlive - Connection successful"), 10);
}

// Without a server every command returns 2 while the client keeps retrying on its own; the
// refusal, 10061 (the number SocketErrors gives ECONNREFUSED), is logged once for the whole
// series, not once per attempt.
TEST_F(TransportTest, NoServerGivesTwoAndOneLogLinePerSeries) {
  Client client(settings(unusedPort()));
  EXPECT_EQ(statesOf(client), 2) << "once the first attempt failed";
  const int attempts = client.connectionAttempts();
  // Three more attempts show that retries go on in the background between commands.
  ASSERT_TRUE(waitFor([&] { return client.connectionAttempts() >= attempts + 3; })) << "several more attempts";
  EXPECT_EQ(statesOf(client), 2);
  auto lines = log();
  EXPECT_EQ(countOf(lines, "ResolveHostName - Orvan address is [127.0.0.1]"), 1);
  EXPECT_EQ(countOf(lines, "KeepSocketAlive - Error [10061] connecting to socket server."), 1);
}

TEST_F(TransportTest, ServerClosingIsSeenAndTheConnectionMadeAgain) {
  auto port = sim_.start();
  Client client(settings(port));
  ASSERT_EQ(statesOf(client), 0);
  // Refusing first keeps the client from reconnecting at once, so the failed attempts can be
  // counted before the server comes back.
  sim_.refuseConnections(true);
  sim_.dropConnection();
  ASSERT_TRUE(waitFor([&] { return !client.connected(); }));
  const int attempts = client.connectionAttempts();
  ASSERT_TRUE(waitFor([&] { return client.connectionAttempts() >= attempts + 3; })) << "failed attempts meanwhile";
  EXPECT_EQ(statesOf(client), 2) << "no connection";
  sim_.refuseConnections(false);
  ASSERT_TRUE(waitFor([&] { return client.connected(); }));
  std::string states;
  EXPECT_EQ(statesOf(client, &states), 0);
  EXPECT_EQ(states, "1111");
  auto lines = log();
  EXPECT_EQ(countOf(lines, "KeepSocketAlive - Connection lost."), 1);
  EXPECT_EQ(countOf(lines, "KeepSocketAlive - Error [10061] connecting to socket server."), 1)
      << "one line for the series of refusals after the loss";
  EXPECT_EQ(countOf(lines, "KeepSocketAlive - Connection successful"), 2);
}

// A reply later than replyLimit gives 10035, the number SocketErrors gives EAGAIN, and the
// connection is remade; the late bytes must never be taken as the answer to a later command.
TEST_F(TransportTest, SilentServerTimesOutAndItsLateReplyIsNeverTaken) {
  auto port = sim_.start();
  Client client(settings(port));
  customerFuels(sim_.forecourt(), 1, 1, 1000);
  int cents = 0;
  sim_.inject(Fault::delay(600).on('A'));  // later than the 300 ms limit
  // The result is the error number itself, not 0, 1 or 2.
  EXPECT_EQ(client.lerRTM(1, &cents), 10035);
  ASSERT_TRUE(waitFor([&] { return client.connected(); }));
  std::string states;
  EXPECT_EQ(statesOf(client, &states), 0);
  EXPECT_EQ(states, "2111") << "the reply to this command, not the late sale";
  // Asking again after the late reply was due shows that it was not left behind to answer this
  // second states command.
  ASSERT_TRUE(sim_.waitForDelivery(10s)) << "the late reply is due, and gone";
  EXPECT_EQ(statesOf(client, &states), 0);
  EXPECT_EQ(states, "2111");
  sim_.inject(Fault::silence());
  // No reply at all also ends in 10035, which gives the second receiving-error line counted below.
  EXPECT_EQ(client.autorizarBomba(2), 10035);
  auto lines = log();
  EXPECT_EQ(countOf(lines, "SendSocketMessage - Error [10035] receiving data."), 2);
  EXPECT_GE(countOf(lines, "KeepSocketAlive - Connection lost"), 1) << "the thread drops what the command marked";
  EXPECT_THAT(lines, Not(Contains(HasSubstr("stale"))));
}

// The 150 ms pieces are longer than the 50 ms quietGap, so a gap mid-reply must not end it; the
// states' framing and the sale reply's known length end each reply instead.
TEST_F(TransportTest, RepliesInPiecesAreJoined) {
  auto port = sim_.start();
  Client client(settings(port));
  customerFuels(sim_.forecourt(), 1, 2, 1500);
  std::string states;
  int product = 0, level = 0, ml = 0, cents = 0, price = 0;
  // Gaps longer than the quiet gap: the framing or the length tells the end.
  sim_.inject(Fault::split(150).on('B'));
  EXPECT_EQ(statesOf(client, &states), 0);
  EXPECT_EQ(states, "2111");
  sim_.inject(Fault::split(150).on('A'));
  EXPECT_EQ(client.lerVenda(1, &product, &level, &ml, &cents, &price), 0);
  EXPECT_EQ(product, 2);
  EXPECT_EQ(ml, 1500);
  // Fits 1500 × 3990 / 10000 = 598.5, which is read back as 599 cents.
  EXPECT_EQ(cents, 599);
}

// The first piece comes at once and the rest only after 2000 ms, past the 1500 ms limit, so the
// call returns 10035 and writes nothing. The next states, delayed 1000 ms by the second fault,
// must come from the fresh reply, not from the leftover piece.
TEST_F(TransportTest, AReplyStillInPiecesAtTheLimitIsNoReplyAndItsRestNeverAnswersTheNextCommand) {
  auto s = settings(sim_.start());
  s.replyLimit = 1500ms;
  Client client(s);
  customerFuels(sim_.forecourt(), 1, 1, 1000);
  // Half of the states now, their rest after the limit; the next states
  // come later than that rest would.
  sim_.inject(Fault::split(2000).on('B'));
  sim_.inject(Fault::delay(1000).on('B'));
  std::string states = "untouched";
  EXPECT_EQ(statesOf(client, &states), 10035) << "half a frame is no reply";
  EXPECT_EQ(states, "") << "nothing written";
  ASSERT_TRUE(waitFor([&] { return client.connected(); }));
  EXPECT_EQ(statesOf(client, &states), 0);
  EXPECT_EQ(states, "2111") << "the reply to this command, not the rest of the last one";
  EXPECT_EQ(countOf(log(), "SendSocketMessage - Error [10035] receiving data."), 1);
}

TEST_F(TransportTest, AServerGoneMidFrameGivesNoStatesAndTheNextCommandAfterItsReturnDoes) {
  // The proxy lets the simulator's drop reach the client as a close in the middle of a frame.
  vexo::testing::TcpProxy proxy(sim_.start());
  auto s = settings(std::uint16_t(proxy.port()));
  s.replyLimit = 5000ms;  // the server's close, not the limit, ends the reply
  Client client(s);
  customerFuels(sim_.forecourt(), 1, 1, 1000);
  ASSERT_EQ(statesOf(client), 0);
  const int attempts = client.connectionAttempts();
  sim_.inject(
      Fault::reply("\x02"
                   "B0021"));
  // The observer drops the connection as soon as the simulator has answered, so the client holds
  // STX plus B0021 with no ETX when the socket closes.
  sim_.setObserver([&](const std::string&, const std::string&) { sim_.dropConnection(); });
  std::string states = "untouched";
  EXPECT_EQ(statesOf(client, &states), 2) << "a frame without its end is malformed";
  EXPECT_EQ(states, "") << "nothing written";
  // With the observer removed, the reconnected session answers normally.
  sim_.setObserver({});
  // Both conditions must hold: a new attempt was made, and it connected.
  ASSERT_TRUE(waitFor([&] { return client.connectionAttempts() > attempts && client.connected(); }));
  EXPECT_EQ(statesOf(client, &states), 0);
  EXPECT_EQ(states, "2111");
}

// Both shutdown calls return 0 and leave the client unable to send: later commands return 2,
// nothing reaches the simulator, and each call names itself in its log line.
TEST_F(TransportTest, ShutdownEndsTheConnectionForGood) {
  auto port = sim_.start();
  // Member-function pointers let one loop cover both exports, each with a fresh Client.
  std::pair<const char*, int (Client::*)()> shutdowns[] = {{"ZeltShutdownDll", &Client::shutdownDll},
                                                           {"ZeltDescarregarDll", &Client::descarregarDll}};
  for (auto [name, shutdown] : shutdowns) {
    Client client(settings(port));
    ASSERT_EQ(statesOf(client), 0);
    sim_.clearCommands();
    EXPECT_EQ((client.*shutdown)(), 0);
    EXPECT_EQ(statesOf(client), 2);
    EXPECT_EQ(client.autorizarBomba(1), 2);
    EXPECT_TRUE(sim_.commands().empty()) << name;
    EXPECT_THAT(log(), Contains(std::string(name) + " - Fechamento de conexões solicitado."));
  }
}

// unload() on a connected client logs the detach, then the thread's exit event, then its exit, and
// that exit line is the last one written.
TEST_F(TransportTest, UnloadWhileConnected) {
  auto port = sim_.start();
  {
    Client client(settings(port));
    ASSERT_EQ(statesOf(client), 0);
    client.unload();
  }
  auto lines = log();
  // A line that is missing gives lines.size(), so the detach line is asserted present first.
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  ASSERT_THAT(lines, Contains("Dll Detach message received."));
  EXPECT_LT(at("Dll Detach message received."), at("KeepSocketAlive - Event detected due to Dll Exit"));
  EXPECT_LT(at("KeepSocketAlive - Event detected due to Dll Exit"), at("KeepSocketAlive - Exit requested."));
  EXPECT_EQ(lines.back(), "KeepSocketAlive - Exit requested.");
}

TEST_F(TransportTest, HostNames) {
  auto port = sim_.start();
  struct Case {
    std::string host;
    int result;
    const char* addressLine;  // null: no address is logged
  } cases[] = {
      {".", 0, "ResolveHostName - Orvan address is [127.0.0.1]"},
      {".whatever", 0, "ResolveHostName - Orvan address is [127.0.0.1]"},
      {"localhost", 0, "ResolveHostName - Orvan address is [127.0.0.1]"},
      {"no-such-host.invalid", 2, nullptr},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty log, so the lines it checks are its own.
    std::filesystem::remove(logFile());
    auto s = settings(port);
    s.host = c.host;
    Client client(s);
    std::string states;
    EXPECT_EQ(statesOf(client, &states), c.result) << c.host;
    auto lines = log();
    if (c.addressLine) {
      EXPECT_THAT(lines, Contains(c.addressLine)) << c.host;
    } else {
      EXPECT_THAT(lines, Not(Contains(HasSubstr("Orvan address")))) << c.host;
      EXPECT_THAT(lines, Contains("KeepSocketAlive - Error [10049] connecting to socket server.")) << c.host;
    }
  }
}

// A concentrator that never stops sending holds no call past its limit, and
// its bytes fill neither the memory nor the log: the clearing of stale
// bytes stops at its bound and drops the connection.
TEST_F(TransportTest, AServerThatNeverStopsSendingHoldsNoCallPastItsLimit) {
  EndlessSender server;
  Settings limited = settings(server.port());
  limited.replyLimit = 1500ms;
  // 16 KB log files, two kept, so the test also checks that the flood of unasked bytes never
  // reaches the log at full size.
  limited.logByteLimit = 16 * 1024;
  limited.logFilesKept = 2;
  Client client(limited);
  milliseconds longest{0};
  for (int call = 0; call < 20; ++call) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(statesOf(client), 0) << "bytes nobody asked for are no states";
    // Only the slowest call matters for the bound checked below.
    longest = std::max(longest, std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start));
  }
  std::printf("endless sender: %llu bytes sent, longest call %lld ms (limit %lld ms)\n",
              static_cast<unsigned long long>(server.sent()), static_cast<long long>(longest.count()),
              static_cast<long long>(limited.replyLimit.count()));
  // Far below the many seconds an unbounded clearing takes, on any machine.
  EXPECT_LT(longest, limited.replyLimit + 5s);
  // The clearing of unasked bytes reaches its bound, drops the connection and logs this line.
  EXPECT_THAT(log(), Contains("SendSocketMessage - Server keeps sending unasked: connection dropped."));
  std::error_code none;
  for (const auto& file : {logFile(), std::filesystem::path(logFile().string() + ".1")}) {
    if (!std::filesystem::exists(file)) continue;
    // Each file stays near its byte limit and each line near kMaxLineLength plus the stamp, so the
    // endless bytes were never logged whole.
    EXPECT_LT(std::filesystem::file_size(file, none), limited.logByteLimit + 4 * Log::kMaxLineLength) << file;
    for (const auto& line : rawLogLines(file)) EXPECT_LE(line.size(), Log::kMaxLineLength + 40) << file;
  }
}

TEST_F(TransportTest, TheLogRollsOverKeepingTheLastFiles) {
  // 4000-byte files with two old ones kept; 400 lines of about 50 characters force several
  // rollovers.
  Log log(logFile(), 4000, 2);
  for (int i = 0; i < 400; ++i) log.write("line %03d %s", i, std::string(40, '.').c_str());
  // A line three times the maximum is cut to kMaxLineLength characters, with ...(cortado)
  // appended.
  log.line(std::string(3 * Log::kMaxLineLength, 'y'));
  auto numbered = [&](int n) { return std::filesystem::path(logFile().string() + "." + std::to_string(n)); };
  EXPECT_TRUE(std::filesystem::exists(numbered(1)));
  EXPECT_TRUE(std::filesystem::exists(numbered(2)));
  EXPECT_FALSE(std::filesystem::exists(numbered(3))) << "only the last two are kept";
  // The newest lines are in the file, those before them in .1.
  auto newest = logMessages(logFile()), older = logMessages(numbered(1));
  ASSERT_FALSE(newest.empty());
  ASSERT_FALSE(older.empty());
  EXPECT_EQ(newest.back(), std::string(Log::kMaxLineLength, 'y') + "...(cortado)");
  EXPECT_THAT(older.back(), HasSubstr("line "));
  std::error_code none;
  EXPECT_LT(std::filesystem::file_size(logFile(), none), 4000u + 2 * Log::kMaxLineLength);
  EXPECT_LT(std::filesystem::file_size(numbered(1), none), 4000u + 2 * Log::kMaxLineLength);
}

TEST_F(TransportTest, LogFileLines) {
  auto port = sim_.start();
  {
    // The client is destroyed at the end of the block, so its exit lines are written before the
    // file is read.
    Client client(settings(port));
    ASSERT_EQ(statesOf(client), 0);
  }
  // Raw lines keep their CR, since getline splits only at LF; each line must end with one, after
  // the MM/DD/YY HH:MM:SS - stamp.
  auto lines = rawLogLines(logFile());
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines)
    EXPECT_THAT(line,
                ::testing::MatchesRegex("[0-1][0-9]/[0-3][0-9]/[0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] - .*\r"));
}

}  // namespace
}  // namespace vexo::zelt
