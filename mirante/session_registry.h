#pragma once
// The open browser sessions: each one's id, client address, last use and
// the requests it is serving. New sessions stop at a ceiling, and at a
// lower one per client address, so one careless client cannot take them
// all; a session without requests for the time-out ends, and with it its
// database connection. A session that never searched holds little of
// value: it ends after `freshTimeout` already, and at a ceiling the one of
// them idle longest gives way to the new session once idle for
// `freshGiveWay` (a grace for its user to type the first period), so a
// crowd of bare visits cannot lock the users out for longer. Failing one,
// the session idle longest gives way once idle for `idleGiveWay`; one
// serving a request or a search never does. An ended session is remembered a while (what its page
// showed, and why it ended), so its user's next click can be told and
// carried on in a new session.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "mirante/user_session.h"

namespace vexo::mirante {

// A new session id: 256 random bits from the kernel, as 64 hexadecimal
// digits. It is the session's only credential, carried in its addresses.
std::string newSessionId();
bool isSessionId(std::string_view text);

class SessionRegistry;

// What an ended session showed, and why it ended, for its user's next click.
struct EndedSession {
  enum class Reason { TimedOut, GaveWay };
  Reason reason = Reason::TimedOut;
  TUserSession::Resume resume;
};

// Keeps a session alive and not expiring (a request, a search under way).
// The session's last use is the end of the lease.
class SessionLease {
 public:
  SessionLease(SessionRegistry& registry, std::shared_ptr<TUserSession> session);
  ~SessionLease();
  SessionLease(const SessionLease&) = delete;
  SessionLease& operator=(const SessionLease&) = delete;
  TUserSession& session() { return *session_; }
  const std::shared_ptr<TUserSession>& shared() const { return session_; }

 private:
  SessionRegistry& registry_;
  std::shared_ptr<TUserSession> session_;
};

// One request's hold on its session: a lease that also waits for the
// session's earlier requests and makes it the thread's current session.
class SessionHold {
 public:
  SessionHold(SessionRegistry& registry, std::shared_ptr<TUserSession> session);
  SessionHold(const SessionHold&) = delete;
  SessionHold& operator=(const SessionHold&) = delete;
  TUserSession& session() { return lease_.session(); }
  const std::shared_ptr<TUserSession>& shared() const { return lease_.shared(); }

 private:
  SessionLease lease_;
  TUserSession::Serving serving_;  // unlocked first
};

class SessionRegistry {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `clock` defaults to the steady clock; tests pass their own.
  // `maxPerAddress` 0: the whole ceiling.
  SessionRegistry(int maxSessions, std::chrono::milliseconds timeout, Clock clock = {}, int maxPerAddress = 0,
                  std::chrono::milliseconds freshTimeout = std::chrono::minutes(1),
                  std::chrono::milliseconds idleGiveWay = std::chrono::minutes(1),
                  std::chrono::milliseconds freshGiveWay = std::chrono::seconds(30));
  ~SessionRegistry();
  SessionRegistry(const SessionRegistry&) = delete;
  SessionRegistry& operator=(const SessionRegistry&) = delete;

  // A new session of a client address, held for the request that opens it;
  // at a ceiling (the whole one or the address's) an idle session gives way
  // to it (of the same address for the address's ceiling). Nothing when
  // none can: then `addressFull` tells which ceiling it was.
  std::unique_ptr<SessionHold> create(const std::string& address = {}, bool* addressFull = nullptr);
  // Whether `create` would give the address a session now; ends nothing.
  bool admits(const std::string& address, bool* addressFull = nullptr) const;
  // When `create` refused: how long until a session may give way at the
  // ceiling it met, at the soonest (1 s at least).
  std::chrono::seconds untilRoom(const std::string& address, bool addressFull) const;
  // The session of an id, held for one request; nothing when the id is
  // unknown or its session ended.
  std::unique_ptr<SessionHold> hold(std::string_view id);
  // The same session leased for longer than the hold (a search).
  std::unique_ptr<SessionLease> lease(const SessionHold& hold);
  // Whether the id names an open session; touches nothing of it.
  bool exists(std::string_view id) const;
  // Whether the id names an open session that serves no request or search.
  bool idle(std::string_view id) const;
  // The open session of an id, neither held nor renewed (HEAD reads it).
  std::shared_ptr<TUserSession> peek(std::string_view id) const;
  // How a session that ended lately ended; nothing for an id never seen,
  // forgotten, or carried on already.
  std::optional<EndedSession> ended(std::string_view id) const;
  // Forgets an ended session once its user goes on in a new one.
  void forgetEnded(std::string_view id);

  // Ends the sessions that served no request for the time-out (the short
  // one for a session that never searched). Their connections close here,
  // unless a request still holds them (then when it ends).
  int reapExpired();
  // Reaps on a thread of its own, every `interval`, until destroyed.
  void startReaper(std::chrono::milliseconds interval);

  int count() const;
  int maxSessions() const { return maxSessions_; }
  int maxPerAddress() const { return maxPerAddress_; }
  std::chrono::milliseconds timeout() const { return timeout_; }

 private:
  friend class SessionLease;
  struct Entry {
    std::shared_ptr<TUserSession> session;
    std::chrono::steady_clock::time_point lastUse;
    int holds = 0;
    std::string address;
  };
  void release(const std::string& id);
  void stopReaper();
  using Sessions = std::unordered_map<std::string, Entry>;
  std::chrono::milliseconds timeoutOf(const Entry& entry) const;
  // How long the entry must have been idle to give way.
  std::chrono::milliseconds giveWayAfter(const Entry& entry) const;
  // Under the lock: the session of the address (any address when null) that
  // would give way to a new one: the never-searched one idle longest beyond
  // `freshGiveWay`, else the one idle longest beyond `idleGiveWay`; end()
  // when none.
  Sessions::const_iterator yielding(const std::string* address) const;
  // Whether the ceilings leave room for the address (after what would give way).
  bool roomFor(const std::string& address, bool* addressFull) const;
  // Under the lock: ends `yielding(address)` into `ending`; false when none.
  bool giveWay(const std::string* address, std::vector<std::shared_ptr<TUserSession>>& ending);
  void erase(Sessions::const_iterator at, EndedSession::Reason reason,
             std::vector<std::shared_ptr<TUserSession>>& ending);
  void remember(const std::string& id, EndedSession ended);

  const int maxSessions_;
  const int maxPerAddress_;
  const std::chrono::milliseconds timeout_;
  const std::chrono::milliseconds freshTimeout_;
  const std::chrono::milliseconds idleGiveWay_;
  const std::chrono::milliseconds freshGiveWay_;
  const Clock clock_;
  mutable std::mutex mutex_;
  Sessions sessions_;
  std::unordered_map<std::string, int> perAddress_;
  // The sessions ended lately, oldest first, at most a few ceilings' worth.
  std::unordered_map<std::string, EndedSession> ended_;
  std::deque<std::string> endedOrder_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread reaper_;
};

}  // namespace vexo::mirante
