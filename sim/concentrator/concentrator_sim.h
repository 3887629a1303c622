#pragma once
// A concentrator server for tests and the demo: it listens on TCP, serves one
// connection at a time (a new one replaces the old), splits the byte stream
// into commands, answers each from its Forecourt, and can misbehave on
// request. Everything runs on a thread of its own; every public member may
// be called from any thread.
//
//   vexo::sim::ConcentratorSim sim;            // the demo forecourt
//   auto port = sim.start();                   // 127.0.0.1, a free port
//   sim.forecourt().liftNozzle(1, 1);
//   sim.inject(Fault::delay(300).on('B'));     // the next B reply comes late
//   sim.waitForCommands(1, 1s);
//   sim.commands();                            // {"B00", ...}
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/concentrator/forecourt.h"

namespace vexo::sim {

using std::chrono::milliseconds;

// A misbehaviour for the next matching replies.
struct Fault {
  enum class Kind {
    Nak,        // NAK instead of the reply; the command is not carried out
    Silence,    // no reply at all; the command is not carried out
    Drop,       // the connection is closed instead of replying; not carried out
    Delay,      // the reply comes `amount` ms late
    Split,      // half the reply now, the rest `amount` ms later
    Resize,     // a frame's content gains (amount > 0, '0's) or loses characters
    NoStx,      // a frame without its STX
    NoFraming,  // a frame's content alone, without STX and ETX
    StrayByte,  // the reply followed by one stray byte '#'
    AckOnly,    // ACK instead of a data frame
    Reply,      // `bytes` instead of the reply
  };
  Kind kind = Kind::Nak;
  int amount = 0;
  std::string bytes;
  std::string prefix;  // only commands beginning with this ("": any)
  int count = 1;       // how many replies it spoils

  static Fault nak() { return of(Kind::Nak); }
  static Fault silence() { return of(Kind::Silence); }
  static Fault drop() { return of(Kind::Drop); }
  static Fault delay(int ms) { return of(Kind::Delay, ms); }
  static Fault split(int ms) { return of(Kind::Split, ms); }
  static Fault resize(int characters) { return of(Kind::Resize, characters); }
  static Fault noStx() { return of(Kind::NoStx); }
  static Fault noFraming() { return of(Kind::NoFraming); }
  static Fault strayByte() { return of(Kind::StrayByte); }
  static Fault ackOnly() { return of(Kind::AckOnly); }
  static Fault reply(std::string bytes) { return of(Kind::Reply, 0, std::move(bytes)); }

  Fault on(char commandLetter) const { return on(std::string(1, commandLetter)); }
  // One pump's commands of a kind: on("A02").
  Fault on(std::string commandPrefix) const {
    Fault f = *this;
    f.prefix = std::move(commandPrefix);
    return f;
  }
  Fault times(int n) const {
    Fault f = *this;
    f.count = n;
    return f;
  }

 private:
  static Fault of(Kind kind, int amount = 0, std::string bytes = {}) {
    Fault f;
    f.kind = kind;
    f.amount = amount;
    f.bytes = std::move(bytes);
    return f;
  }
};

class ConcentratorSim {
 public:
  explicit ConcentratorSim(ForecourtSetup setup = demoForecourt());
  ~ConcentratorSim();
  ConcentratorSim(const ConcentratorSim&) = delete;
  ConcentratorSim& operator=(const ConcentratorSim&) = delete;

  // Listens on `address`:`port` (0: a free port) and starts serving.
  // Returns the port; throws std::system_error when it cannot listen.
  std::uint16_t start(std::uint16_t port = 0, const std::string& address = "127.0.0.1");
  void stop();
  std::uint16_t port() const { return port_; }

  Forecourt& forecourt() { return forecourt_; }

  // Every command received, oldest first, as its bytes came.
  std::vector<std::string> commands() const;
  void clearCommands();
  // Waits until `count` commands have come in since the last clear.
  bool waitForCommands(std::size_t count, milliseconds limit) const;

  int connectionsAccepted() const;
  bool waitForConnections(int count, milliseconds limit) const;
  bool clientConnected() const;

  // Faults queue up; each spoils the next `count` replies to matching commands.
  void inject(Fault fault);
  void clearFaults();
  // These act at once and return when done.
  void dropConnection();
  void refuseConnections(bool refuse);  // stop listening (connects are refused) or listen again
  void sendUnsolicited(const std::string& bytes);
  // Waits until every byte sent or due to be sent (late replies included)
  // has reached the client's end: nothing is left to send, and the client's
  // system has acknowledged all that was sent.
  bool waitForDelivery(milliseconds limit);

  // Called on the server thread for every command with the reply sent.
  void setObserver(std::function<void(const std::string& command, const std::string& reply)> observer);

 private:
  struct Timed {
    std::chrono::steady_clock::time_point at;
    std::string bytes;
    int connection;
  };

  void serve();
  void listen();
  void accept();
  void readClient();
  void processInput(bool force);
  void respond(const std::string& command);
  void send(const std::string& bytes, milliseconds delay = milliseconds(0));
  void sendDue();
  void closeClient();
  void runOnServer(std::function<void()> task);
  bool takeFault(const std::string& command, Fault& fault);

  Forecourt forecourt_;
  std::string address_;
  std::uint16_t port_ = 0;

  int wake_ = -1;
  int listener_ = -1;
  int client_ = -1;
  int connectionId_ = 0;
  std::string input_;
  std::chrono::steady_clock::time_point lastInput_;
  std::vector<Timed> timed_;  // server thread only
  bool stopping_ = false;     // under mutex_
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> commands_;
  std::deque<Fault> faults_;
  std::vector<std::function<void()>> tasks_;
  int accepted_ = 0;
  bool connected_ = false;
  std::function<void(const std::string&, const std::string&)> observer_;
};

}  // namespace vexo::sim
