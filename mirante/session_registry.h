#pragma once
// The open browser sessions: each one's id, client address, last use and
// the requests it is serving. New sessions stop at a ceiling, and at a
// lower one per client address, so one careless client cannot take them
// all; a session without requests for the time-out ends, and with it its
// database connection.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "mirante/user_session.h"

namespace vexo::mirante {

// A new session id: 256 random bits from the kernel, as 64 hexadecimal
// digits. It is the session's only credential, carried in its addresses.
std::string newSessionId();
bool isSessionId(std::string_view text);

class SessionRegistry;

// One request's hold on its session: it keeps the session alive and not
// expiring, waits for the session's earlier requests, and makes it the
// thread's current session. The session's last use is the end of the hold.
class SessionHold {
 public:
  SessionHold(SessionRegistry& registry, std::shared_ptr<TUserSession> session);
  SessionHold(const SessionHold&) = delete;
  SessionHold& operator=(const SessionHold&) = delete;
  TUserSession& session() { return *session_; }

 private:
  struct Release {
    SessionRegistry& registry;
    std::string id;
    ~Release();
  };
  std::shared_ptr<TUserSession> session_;  // destroyed last: after the release
  Release release_;
  TUserSession::Serving serving_;  // unlocked first
};

class SessionRegistry {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `clock` defaults to the steady clock; tests pass their own.
  // `maxPerAddress` 0: the whole ceiling.
  SessionRegistry(int maxSessions, std::chrono::milliseconds timeout, Clock clock = {}, int maxPerAddress = 0);
  ~SessionRegistry();
  SessionRegistry(const SessionRegistry&) = delete;
  SessionRegistry& operator=(const SessionRegistry&) = delete;

  // A new session of a client address, held for the request that opens it;
  // nothing when the ceiling, or the address's, is reached (then
  // `addressFull` tells which).
  std::unique_ptr<SessionHold> create(const std::string& address = {}, bool* addressFull = nullptr);
  // The session of an id, held for one request; nothing when the id is
  // unknown or its session ended.
  std::unique_ptr<SessionHold> hold(std::string_view id);

  // Ends the sessions that served no request for the time-out. Their
  // connections close here, unless a request still holds them (then when
  // it ends).
  int reapExpired();
  // Reaps on a thread of its own, every `interval`, until destroyed.
  void startReaper(std::chrono::milliseconds interval);

  int count() const;
  int maxSessions() const { return maxSessions_; }
  int maxPerAddress() const { return maxPerAddress_; }
  std::chrono::milliseconds timeout() const { return timeout_; }

 private:
  friend class SessionHold;
  struct Entry {
    std::shared_ptr<TUserSession> session;
    std::chrono::steady_clock::time_point lastUse;
    int holds = 0;
    std::string address;
  };
  void release(const std::string& id);
  void stopReaper();

  const int maxSessions_;
  const int maxPerAddress_;
  const std::chrono::milliseconds timeout_;
  const Clock clock_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> sessions_;
  std::unordered_map<std::string, int> perAddress_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread reaper_;
};

}  // namespace vexo::mirante
