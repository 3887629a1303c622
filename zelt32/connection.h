#pragma once
// The one TCP connection to the concentrator server. A thread of its own
// makes it, watches it and makes it again when it is lost; commands borrow it
// one at a time on their caller's thread.
//
// Only the connection thread closes the socket. A command that meets a socket
// error marks the connection broken (and shuts the socket down); the thread
// then closes it and connects again. Connecting is bounded in time, and
// stop() wakes every wait and joins the thread.
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "zelt32/log.h"
#include "zelt32/settings.h"

namespace vexo::zelt {

class Connection {
 public:
  // Starts the connection thread.
  Connection(const Settings& settings, Log& log);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  struct Reply {
    int result = 0;     // 0, 2 (no connection) or a Windows socket error number
    std::string bytes;  // the reply, frame included; empty when none came
  };

  // Sends one command and reads its whole reply (see replyEnd), at most
  // replySize - 1 bytes; `expectedContent` is the content length a read
  // command expects (0: not known). Bytes left over from an earlier reply
  // are discarded first, so they can never answer this command. A reply
  // still without its end at the time limit answers 10035 and drops the
  // connection, like no reply; one the server's close cuts short answers 2.
  // The first command waits for the outcome of the first connection attempt.
  Reply exchange(std::string_view command, std::size_t replySize, std::size_t expectedContent);

  // Ends the connection for good: every command answers 2 from then on.
  void requestExit();
  // requestExit() and waits for the thread to end.
  void stop();

  bool connected() const { return socket_ >= 0 && !broken_; }
  // Connection attempts that have ended so far, made or failed (what tests
  // wait on).
  int attemptsMade() const { return attempts_; }

 private:
  enum class WatchEnd { Exit, Lost };

  void keepSocketAlive();
  void resolveHostName();
  int connectSocket(int fd);
  WatchEnd watch(int fd, bool& logNextConnectError);
  void closeSocket();
  void finishFirstAttempt();
  void pause(milliseconds duration);

  using Clock = std::chrono::steady_clock;
  bool discardStale(int fd, Clock::time_point deadline);
  int sendAll(int fd, std::string_view data);
  Reply receiveReply(int fd, std::size_t replySize, std::size_t expectedContent, Clock::time_point deadline);
  void markBroken(int fd);

  const Settings settings_;
  Log& log_;
  sockaddr_in address_{};

  std::mutex commandMutex_;  // one command at a time; the thread takes it to close the socket
  std::atomic<int> socket_{-1};
  std::atomic<bool> broken_{false};
  std::atomic<bool> exit_{false};
  std::atomic<int> attempts_{0};
  std::string leftover_;  // bytes read past a reply; under commandMutex_

  std::mutex stateMutex_;
  std::condition_variable firstAttemptDone_;
  bool firstAttemptPending_ = true;

  int exitEvent_ = -1;  // readable for good once exit is requested
  int kickEvent_ = -1;  // wakes the thread when a command marks the socket broken
  std::thread thread_;
};

}  // namespace vexo::zelt
