// The server over real sockets: how it cuts the byte stream into commands,
// its faults, and its connections.
#include "sim/concentrator/concentrator_sim.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "zelt32/wire.h"

namespace vexo::sim {
namespace {

using namespace std::chrono_literals;
namespace wire = vexo::zelt::wire;
// One-byte strings, so expected replies can be built by concatenation.
const std::string ACK(1, wire::kAck), NAK(1, wire::kNak), STX(1, wire::kStx), ETX(1, wire::kEtx);

// A plain TCP client of the simulator.
class Peer {
 public:
  explicit Peer(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    // Read right after connect, so error() gives why a refused connection failed, e.g.
    // ECONNREFUSED.
    error_ = errno;
  }
  ~Peer() { ::close(fd_); }
  bool connected() const { return connected_; }
  int error() const { return error_; }
  // MSG_NOSIGNAL makes a send to a socket the server closed fail with an error instead of raising
  // SIGPIPE in the test process.
  void send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // What arrives within `wait` (the first read waits that long, later ones briefly).
  std::string receive(std::chrono::milliseconds wait = 500ms) {
    std::string got;
    pollfd in{fd_, POLLIN, 0};
    // The first poll waits `wait`; after bytes arrive each later poll waits only 30 ms, so one
    // reply sent in several pieces is gathered, while a piece sent 150 ms later is left for the
    // next call.
    while (::poll(&in, 1, got.empty() ? static_cast<int>(wait.count()) : 30) > 0) {
      char buffer[256];
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // A zero-byte recv means the server closed the connection; closed_ records it for the drop
      // and replacement checks.
      if (n <= 0) {
        closed_ = true;
        break;
      }
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  bool closed() const { return closed_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  int error_ = 0;
};

class ServerTest : public ::testing::Test {
 protected:
  // Each test gets a fresh simulator listening on the port that start returns.
  ServerTest() : port_(sim_.start()) {}
  ConcentratorSim sim_;
  std::uint16_t port_;
};

TEST_F(ServerTest, CutsTheStreamIntoCommands) {
  Peer peer(port_);
  peer.send("B00A01");  // two commands in one burst
  EXPECT_EQ(peer.receive(), STX + "B001111" + ETX + STX + "A0101" + std::string(22, '0') + ETX);
  peer.send("S01");  // a bare "Snn" after a short wait for "LN"
  EXPECT_EQ(peer.receive(), ACK);
  peer.send("S0221");
  EXPECT_EQ(peer.receive(), ACK);
  peer.send("X01");  // incomplete, then nothing more
  EXPECT_EQ(peer.receive(), NAK);
  peer.send("hello");
  EXPECT_EQ(peer.receive(), NAK);
  // Every command is recorded in order as it was cut, the incomplete "X01" and the unparsable
  // "hello" included.
  EXPECT_EQ(sim_.commands(), (std::vector<std::string>{"B00", "A01", "S01", "S0221", "X01", "hello"}));
  // "S0221" sets pump 2 to price level 2.
  EXPECT_EQ(sim_.forecourt().pump(2).priceLevel, 2);
}

TEST_F(ServerTest, FaultsSpoilTheNextMatchingReplies) {
  Peer peer(port_);
  struct Case {
    Fault fault;
    std::string command;
    std::string reply;
  } cases[] = {
      {Fault::nak(), "S01", NAK},
      {Fault::resize(-2), "B00", STX + "B0011" + ETX},
      {Fault::resize(+1), "B00", STX + "B0011110" + ETX},
      {Fault::noStx(), "B00", "B001111" + ETX},
      {Fault::noFraming(), "B00", "B001111"},
      {Fault::strayByte(), "B00", STX + "B001111" + ETX + "#"},
      {Fault::ackOnly(), "B00", ACK},
      {Fault::reply("x"), "B00", "x"},
      {Fault::nak().on('A'), "B00", STX + "B001111" + ETX},    // not for this letter
      {Fault::nak().on("B01"), "B00", STX + "B001111" + ETX},  // not for this pump
      {Fault::nak().on("B00"), "B00", NAK},
  };
  // A fault restricted by letter or pump leaves a reply it does not match intact; clearFaults at
  // the end discards any fault still queued.
  for (const auto& c : cases) {
    sim_.inject(c.fault);
    peer.send(c.command);
    EXPECT_EQ(peer.receive(), c.reply) << c.command;
  }
  // The first case NAKs "S01", so pump 1 was never authorised.
  EXPECT_EQ(sim_.forecourt().state(1), PumpState::NotAuthorised) << "a NAKed command is not carried out";
  sim_.clearFaults();
}

TEST_F(ServerTest, RepliesLateInPiecesOrNever) {
  Peer peer(port_);
  sim_.inject(Fault::silence());
  peer.send("S01");
  // A silenced reply sends nothing, and the command is not carried out.
  EXPECT_EQ(peer.receive(200ms), "");
  EXPECT_EQ(sim_.forecourt().state(1), PumpState::NotAuthorised);

  sim_.inject(Fault::delay(150));
  peer.send("B00");
  // With a 150 ms delay nothing comes in the first 50 ms, and the whole reply arrives within the
  // next 500 ms.
  EXPECT_EQ(peer.receive(50ms), "");
  EXPECT_EQ(peer.receive(), STX + "B001111" + ETX);

  sim_.inject(Fault::split(150));
  peer.send("B00");
  // The reply is split after the command's text; the rest comes 150 ms later, beyond Peer's 30 ms
  // follow-up wait.
  EXPECT_EQ(peer.receive(), STX + "B00");
  EXPECT_EQ(peer.receive(), "1111" + ETX);

  sim_.inject(Fault::drop());
  peer.send("B00");
  EXPECT_EQ(peer.receive(), "");
  // A drop closes the connection without a reply.
  EXPECT_TRUE(peer.closed());
}

TEST_F(ServerTest, Connections) {
  Peer first(port_);
  ASSERT_TRUE(sim_.waitForConnections(1, 1s));
  // The simulator serves one client at a time; the new connection closes the first.
  Peer second(port_);  // replaces the first
  ASSERT_TRUE(sim_.waitForConnections(2, 1s));
  first.receive(200ms);
  EXPECT_TRUE(first.closed());
  // Unsolicited bytes go to the current client.
  sim_.sendUnsolicited("!");
  EXPECT_EQ(second.receive(), "!");

  sim_.refuseConnections(true);
  Peer refused(port_);
  // While refusing, connect fails at once with ECONNREFUSED.
  EXPECT_FALSE(refused.connected());
  EXPECT_EQ(refused.error(), ECONNREFUSED);
  sim_.refuseConnections(false);
  Peer third(port_);
  EXPECT_TRUE(third.connected());
  // The count is cumulative over the test: the first, the second, then the third connection.
  ASSERT_TRUE(sim_.waitForConnections(3, 1s));
  // Closing from the server side is seen by the client as end of stream, and the simulator reports
  // no client.
  sim_.dropConnection();
  third.receive(200ms);
  EXPECT_TRUE(third.closed());
  EXPECT_FALSE(sim_.clientConnected());
}

}  // namespace
}  // namespace vexo::sim
