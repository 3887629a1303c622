#pragma once
// A GP-2000 fiscal printer on a pseudo-terminal, for tests and the demo. It
// opens the pseudo-terminal, gives the path of its serial end (what the
// island opens as its printer port) and answers every frame that comes:
//
//   a frame with a bad checksum        NAK (0x15), nothing else
//   "2A", cancel the last coupon       ACK, status 1, status 2: 0x00 when the
//                                      open coupon (or else the last one)
//                                      was cancelled; 0x2F ("Comando já
//                                      executado ou proibido") when there is
//                                      nothing to cancel; 0x78 paper out,
//                                      0x79 fiscal memory unreadable
//   "60".."67", a reading              ACK, status 1, status 2 0x00, then a
//                                      data frame (see kReadings in the .cpp)
//   a command over 73 characters       ACK, status 1, status 2 0x22
//   any other command                  ACK, status 1, status 2 0x24
//
// Status byte 1 describes the printer after the command: 0x80 paper out,
// 0x40 paper low, 0x02 a coupon open. The printer's fiscal memory and
// printout are those of the emulated printer (platform/ecf) in the given
// directory, so a coupon sold through another library there can be
// cancelled here, and the cancellation shows in its printout. The
// directory's fault file counts too: a printer that is off stays silent.
//
// Link faults are queued with inject(); each spoils the next reply.
//
//   vexo::sim::Gp2000Sim printer(directory);
//   std::string port = printer.start();      // "/dev/pts/7"
//   printer.inject(LinkFault::missingStatusByte());
//   printer.waitForCommands(1, 2s);
//   printer.commands();                      // {"2A"}
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexo::sim {

struct LinkFault {
  enum class Kind {
    Silence,            // no answer at all
    MissingStatusByte,  // ACK and status byte 1 only
    BadDataChecksum,    // a data frame whose checksum is one off
    LateAck,            // the whole answer `delayMs` late
  };
  Kind kind = Kind::Silence;
  int delayMs = 0;

  static LinkFault silence() { return {Kind::Silence}; }
  static LinkFault missingStatusByte() { return {Kind::MissingStatusByte}; }
  static LinkFault badDataChecksum() { return {Kind::BadDataChecksum}; }
  static LinkFault lateAck(int ms = 3000) { return {Kind::LateAck, ms}; }
};

class Gp2000Sim {
 public:
  explicit Gp2000Sim(QString printerDirectory);
  ~Gp2000Sim();
  Gp2000Sim(const Gp2000Sim&) = delete;
  Gp2000Sim& operator=(const Gp2000Sim&) = delete;

  // Opens the pseudo-terminal and starts answering; the serial end's path.
  // Throws std::system_error when no pseudo-terminal can be had.
  std::string start();
  void stop();
  const std::string& portPath() const { return portPath_; }
  const QString& printerDirectory() const { return directory_; }

  void inject(LinkFault fault);
  // Every whole frame's command text, oldest first (bad checksums included).
  std::vector<std::string> commands() const;
  bool waitForCommands(std::size_t count, std::chrono::milliseconds limit) const;

  // Called on the printer's thread with each command and the bytes answered.
  void setObserver(std::function<void(const std::string& command, const std::string& answer)> observer);

 private:
  void serve();
  void takeInput();
  void answer(const std::string& command, bool checksumGood);
  std::string reply(const std::string& command, bool faultySum);
  bool pause(int ms);  // false when stopping

  QString directory_;
  std::string portPath_;
  int master_ = -1, slave_ = -1, wake_ = -1;
  std::string input_;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::deque<LinkFault> faults_;
  std::vector<std::string> commands_;
  std::function<void(const std::string&, const std::string&)> observer_;
};

}  // namespace vexo::sim
