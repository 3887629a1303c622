/*
 * Keeps the open sessions in a map under one mutex, keyed by 64-hex random ids, with per-address
 * counts, a hold count of the requests and searches using each session, and its last use. `create`
 * enforces the total and per-address ceilings and, at a ceiling, ends the most yielding idle
 * session to make room; `reapExpired`, run by the reaper thread, ends sessions that have been idle
 * past their timeout. Ended sessions are remembered briefly by id so a user's next click can carry
 * on in a new session. Removed sessions are collected into a local vector and destroyed only after
 * the mutex is released.
 */
#include "mirante/session_registry.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "mirante/settings.h"

namespace vexo::mirante {

std::string newSessionId() {
  // 32 random bytes from `getrandom`; short reads are topped up and EINTR is retried; any other
  // failure throws.
  std::array<unsigned char, 32> bytes;
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random bytes for a session id");
    }
    filled += std::size_t(got);
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string id;
  id.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // High nibble first: byte 0xa7 gives "a7", so the 32 bytes become the 64 lowercase characters
    // that `isSessionId` accepts.
    id += digits[b >> 4];
    id += digits[b & 15];
  }
  return id;
}

bool isSessionId(std::string_view text) {
  // Lowercase only: an id with "A" is rejected, even though it would be the same number.
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

SessionLease::SessionLease(SessionRegistry& registry, std::shared_ptr<TUserSession> session)
    : registry_(registry), session_(std::move(session)) {}

// Decrements the hold count and stamps the last use, so idle time is counted from the end of the
// last request or search.
SessionLease::~SessionLease() { registry_.release(session_->id()); }

SessionHold::SessionHold(SessionRegistry& registry, std::shared_ptr<TUserSession> session)
    : lease_(registry, std::move(session)), serving_(lease_.session()) {}

SessionRegistry::SessionRegistry(int maxSessions, std::chrono::milliseconds timeout, Clock clock, int maxPerAddress,
                                 std::chrono::milliseconds freshTimeout, std::chrono::milliseconds idleGiveWay,
                                 std::chrono::milliseconds freshGiveWay)
    : maxSessions_(maxSessions),
      maxPerAddress_(maxPerAddress > 0 ? std::min(maxPerAddress, maxSessions) : maxSessions),
      timeout_(timeout),
      freshTimeout_(std::min(freshTimeout, timeout)),
      idleGiveWay_(std::min(idleGiveWay, timeout)),
      freshGiveWay_(std::min(freshGiveWay, freshTimeout_)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

SessionRegistry::~SessionRegistry() {
  // The reaper is joined first so it cannot run during teardown; the sessions are swapped out
  // under the lock and destroyed when `ending` goes after it.
  stopReaper();
  std::unordered_map<std::string, Entry> ending;
  {
    std::lock_guard lock(mutex_);
    ending.swap(sessions_);
  }
}

std::chrono::milliseconds SessionRegistry::timeoutOf(const Entry& entry) const {
  // A session that never searched times out sooner than one that has.
  return entry.session->hasSearched() ? timeout_ : freshTimeout_;
}

// The sessions ended lately that their users may still click in: a few
// ceilings' worth, the oldest forgotten first.
constexpr std::size_t kEndedPerSession = 4;

void SessionRegistry::erase(Sessions::const_iterator at, EndedSession::Reason reason,
                            std::vector<std::shared_ptr<TUserSession>>& ending) {
  // The address's count is dropped when it reaches zero, so `perAddress_` only lists addresses
  // with sessions open.
  if (--perAddress_[at->second.address] <= 0) perAddress_.erase(at->second.address);
  // No request holds the session: what it shows stays as it is.
  remember(at->first, {reason, at->second.session->resume()});
  ending.push_back(at->second.session);
  sessions_.erase(at);
}

void SessionRegistry::remember(const std::string& id, EndedSession ended) {
  // Only a new id is appended to the order, so re-ending an id does not list it twice. The cap is
  // four per session place: 25 sessions keep 100 ended ids, dropping the oldest first.
  if (ended_.insert_or_assign(id, std::move(ended)).second) endedOrder_.push_back(id);
  while (endedOrder_.size() > kEndedPerSession * std::size_t(maxSessions_)) {
    ended_.erase(endedOrder_.front());
    endedOrder_.pop_front();
  }
}

std::chrono::milliseconds SessionRegistry::giveWayAfter(const Entry& entry) const {
  return entry.session->hasSearched() ? idleGiveWay_ : freshGiveWay_;
}

SessionRegistry::Sessions::const_iterator SessionRegistry::yielding(const std::string* address) const {
  const auto now = clock_();
  auto chosen = sessions_.end();
  // A session that never searched goes before one that has; among equals, the one used least
  // recently goes first. Example: A searched and idle 20 min, B fresh and idle 3 min, both
  // eligible: B is chosen.
  auto better = [&](const Entry& e) {
    if (chosen == sessions_.end()) return true;
    const Entry& c = chosen->second;
    if (e.session->hasSearched() != c.session->hasSearched()) return !e.session->hasSearched();
    return e.lastUse < c.lastUse;
  };
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
    const Entry& e = it->second;
    // Sessions held by a request or search are never chosen, nor sessions of another address when
    // an address is given.
    if (e.holds > 0 || (address && e.address != *address)) continue;
    if (now - e.lastUse < giveWayAfter(e)) continue;
    if (better(e)) chosen = it;
  }
  return chosen;
}

bool SessionRegistry::giveWay(const std::string* address, std::vector<std::shared_ptr<TUserSession>>& ending) {
  const auto yielded = yielding(address);
  if (yielded == sessions_.end()) return false;
  erase(yielded, EndedSession::Reason::GaveWay, ending);
  return true;
}

bool SessionRegistry::roomFor(const std::string& address, bool* addressFull) const {
  // Full means at the total ceiling with no session able to give way. The address's own ceiling is
  // checked only when the total has room, so `addressFull` is set only when the address alone
  // refuses.
  const bool full = int(sessions_.size()) >= maxSessions_ && yielding(nullptr) == sessions_.end();
  const auto counted = perAddress_.find(address);
  const bool fromAddress = !full && counted != perAddress_.end() && counted->second >= maxPerAddress_ &&
                           yielding(&address) == sessions_.end();
  if (addressFull) *addressFull = fromAddress;
  return !full && !fromAddress;
}

bool SessionRegistry::admits(const std::string& address, bool* addressFull) const {
  std::lock_guard lock(mutex_);
  return roomFor(address, addressFull);
}

std::chrono::seconds SessionRegistry::untilRoom(const std::string& address, bool addressFull) const {
  std::lock_guard lock(mutex_);
  const auto now = clock_();
  // Starts from the full timeout and takes the smallest remaining give-way wait; with
  // `addressFull`, only that address's sessions count.
  std::chrono::milliseconds soonest = timeout_;
  for (const auto& [id, e] : sessions_) {
    if (addressFull && e.address != address) continue;
    // A session serving a request is idle from its end on, at the soonest now.
    const auto idle = e.holds > 0 ? std::chrono::milliseconds(0)
                                  : std::chrono::duration_cast<std::chrono::milliseconds>(now - e.lastUse);
    soonest = std::min(soonest, giveWayAfter(e) - idle);
  }
  // Rounded up to seconds, at least 1: 19.5 s remaining gives 20, and an already-past wait gives
  // 1.
  return std::chrono::seconds(std::max<long long>(1, (soonest.count() + 999) / 1000));
}

std::unique_ptr<SessionHold> SessionRegistry::create(const std::string& address, bool* addressFull) {
  std::shared_ptr<TUserSession> session;
  std::vector<std::shared_ptr<TUserSession>> ending;  // closed after the lock
  int open = 0;
  {
    std::lock_guard lock(mutex_);
    // Both ceilings may give way in turn: at the total ceiling one session of any address ends,
    // and if the address is still at its own ceiling, one of its sessions ends too.
    if (!roomFor(address, addressFull)) return nullptr;
    if (int(sessions_.size()) >= maxSessions_) giveWay(nullptr, ending);
    const auto counted = perAddress_.find(address);
    if (counted != perAddress_.end() && counted->second >= maxPerAddress_) giveWay(&address, ending);
    std::string id;
    // A repeated id is drawn again, so a new session never takes over an open one.
    do id = newSessionId();
    while (sessions_.count(id));
    session = std::make_shared<TUserSession>(id);
    // The entry starts with one hold, the one the returned `SessionHold` releases; its last use is
    // now.
    sessions_.emplace(id, Entry{session, clock_(), 1, address});
    ++perAddress_[address];
    open = int(sessions_.size());
  }
  // Logged after the lock is released; the sessions that gave way are destroyed when `ending` goes
  // out of scope.
  if (!ending.empty())
    consoleLog(QStringLiteral("%1 sessão(ões) ociosa(s) deu(deram) lugar a uma nova").arg(ending.size()));
  consoleLog(QStringLiteral("sessão iniciada (%1 aberta(s))").arg(open));
  return std::make_unique<SessionHold>(*this, std::move(session));
}

std::unique_ptr<SessionHold> SessionRegistry::hold(std::string_view id) {
  std::shared_ptr<TUserSession> session;
  {
    std::lock_guard lock(mutex_);
    auto found = sessions_.find(std::string(id));
    if (found == sessions_.end()) return nullptr;
    // Counted under the lock, so neither the reaper nor give-way can end the session before the
    // returned hold releases it.
    ++found->second.holds;
    session = found->second.session;
  }
  return std::make_unique<SessionHold>(*this, std::move(session));
}

std::unique_ptr<SessionLease> SessionRegistry::lease(const SessionHold& hold) {
  {
    std::lock_guard lock(mutex_);
    // `at()` would throw for a missing id; the caller's hold keeps the entry present.
    ++sessions_.at(hold.shared()->id()).holds;  // the hold keeps it there
  }
  return std::make_unique<SessionLease>(*this, hold.shared());
}

bool SessionRegistry::exists(std::string_view id) const {
  std::lock_guard lock(mutex_);
  return sessions_.count(std::string(id)) > 0;
}

bool SessionRegistry::idle(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const auto found = sessions_.find(std::string(id));
  return found != sessions_.end() && found->second.holds == 0;
}

std::shared_ptr<TUserSession> SessionRegistry::peek(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const auto found = sessions_.find(std::string(id));
  return found == sessions_.end() ? nullptr : found->second.session;
}

std::optional<EndedSession> SessionRegistry::ended(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const auto found = ended_.find(std::string(id));
  if (found == ended_.end()) return std::nullopt;
  // A copy, so the caller can use it after `forgetEnded` erases the entry.
  return found->second;
}

void SessionRegistry::forgetEnded(std::string_view id) {
  std::lock_guard lock(mutex_);
  if (ended_.erase(std::string(id)))
    endedOrder_.erase(std::find(endedOrder_.begin(), endedOrder_.end(), std::string(id)));
}

void SessionRegistry::release(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(id);
  // A session that is no longer in the map, as after the destructor's swap, is left alone.
  if (found == sessions_.end()) return;
  --found->second.holds;
  found->second.lastUse = clock_();
}

int SessionRegistry::reapExpired() {
  std::vector<std::shared_ptr<TUserSession>> ending;
  int open = 0;
  {
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      // The next iterator is taken before `erase`, which invalidates `it`.
      const auto next = std::next(it);
      if (it->second.holds == 0 && now - it->second.lastUse >= timeoutOf(it->second))
        erase(it, EndedSession::Reason::TimedOut, ending);
      it = next;
    }
    open = int(sessions_.size());
  }
  if (!ending.empty())
    consoleLog(
        QStringLiteral("%1 sessão(ões) encerrada(s) por inatividade (%2 aberta(s))").arg(ending.size()).arg(open));
  return int(ending.size());  // their connections close as `ending` goes
}

void SessionRegistry::startReaper(std::chrono::milliseconds interval) {
  // Any running reaper is joined first; `stopping_` is reset so the new thread's wait does not end
  // at once.
  stopReaper();
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  reaper_ = std::thread([this, interval] {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, interval, [this] { return stopping_; })) {
      // The lock is dropped around `reapExpired`, which takes the same mutex; `std::mutex` is not
      // recursive.
      lock.unlock();
      reapExpired();
      lock.lock();
    }
  });
}

void SessionRegistry::stopReaper() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock before notifying, so the reaper's wait predicate sees it and the thread
    // returns.
    stopping_ = true;
  }
  wake_.notify_all();
  if (reaper_.joinable()) reaper_.join();
}

int SessionRegistry::count() const {
  std::lock_guard lock(mutex_);
  return int(sessions_.size());
}

}  // namespace vexo::mirante
