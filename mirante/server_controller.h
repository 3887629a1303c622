#pragma once
// TIWServerController: the web monitor's HTTP server. It serves the
// application's pages to browsers over the HTTP layer (http_server.h), one
// session per browser, tracked by the session id in the address:
//
//   GET  /                            a new session; its main page
//   GET  /s/<id>/                     the page the session shows
//   GET  /s/<id>/<page>/<link>        a link of that page
//   POST /s/<id>/<page>               a button of that page (field "evento")
//   GET  /recursos/...                style, script and picture
//
// Another method on one of these addresses gets 405 with the methods it
// takes (Allow); any method on another address, 404.
// Events of a page the session no longer shows are ignored; an unknown
// session goes back to "/", and one that ended lately goes on in a new
// session, showing the same page and period, with a word on why it ended. Every event answers with a redirect to
// the session's page, so a reload never repeats it. A "Procurar" runs its
// search on the search queue (search_queue.h), one at a time per session
// (a second one meanwhile gets a short page), and the redirect follows
// its end. HEAD answers what GET would, without its effects: it opens no
// session and changes none.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "mirante/http_server.h"
#include "mirante/ready_connections.h"
#include "mirante/search_queue.h"
#include "mirante/session_registry.h"
#include "mirante/settings.h"
#include "mirante/summary_merger.h"
#include "mirante/web_form.h"

namespace vexo::mirante {

struct ServerOptions {
  std::string bindAddress = "0.0.0.0";
  int port = 1300;  // 0: any free port
  int maxSessions = kDefaultMaxSessions;
  int maxSessionsPerAddress = kDefaultMaxSessionsPerAddress;
  std::chrono::milliseconds sessionTimeout = std::chrono::minutes(10);
  // At a ceiling, how long a session that searched must have been idle to
  // give way to a new user.
  std::chrono::milliseconds idleGiveWay = std::chrono::seconds(kDefaultIdleGiveWaySeconds);
  // At a ceiling, how long a session that never searched must have been
  // idle to give way: the grace for its user to type the first period.
  std::chrono::milliseconds freshGiveWay = std::chrono::seconds(kDefaultFreshGiveWaySeconds);
  std::chrono::milliseconds reapInterval = std::chrono::seconds(15);
  // Request threads; connections wait for them as events, so a few do.
  int threads = 8;
  http::Limits limits;           // its thread count is `threads`
  SessionRegistry::Clock clock;  // tests: a clock of their own, no reaper thread
  SearchLimits searches;
  // Tests: runs on the search thread as each search starts, with its client address.
  std::function<void(const std::string& address)> beforeSearch;
  // The database whose daily summaries the server folds every
  // `mergeInterval` (summary_merger.h); none: no merging.
  SummaryMerger::Database summaries;
  std::chrono::milliseconds mergeInterval = std::chrono::seconds(30);
  // The database the sessions connect to, of which the server keeps
  // `readyConnections` connections opened ahead for the sessions' first
  // searches (ready_connections.h); none: each session connects itself.
  ReadyConnections::Database database;
  int readyConnections = kDefaultReadyConnections;
};

class TIWServerController {
 public:
  explicit TIWServerController(ServerOptions options);
  ~TIWServerController();
  TIWServerController(const TIWServerController&) = delete;
  TIWServerController& operator=(const TIWServerController&) = delete;

  // Listens on the address and port and serves on the HTTP layer's
  // threads; returns the port. Throws std::runtime_error when they cannot
  // be bound.
  int start();
  void stop();

  int port() const { return port_; }
  SessionRegistry& sessions() { return sessions_; }

 private:
  http::Response serve(const http::Request& request);
  http::Response route(const http::Request& request);
  http::Response head(const http::Request& request);
  // A session that ended, and the fields its user's click sent.
  struct CarriedOn {
    std::string id;
    EndedSession ended;
    FormFields typed;
  };
  http::Response openSession(const std::string& address, const CarriedOn* from = nullptr);
  // What GET would answer for a new session (HEAD), opening none.
  http::Response wouldOpen(const std::string& address, const CarriedOn* from = nullptr) const;
  // A click in a session that is no longer open.
  http::Response withoutSession(const http::Request& request, const std::string& id, const FormFields& typed);
  http::Response showPage(const http::Request& request, const std::string& id);
  http::Response event(const http::Request& request, const std::string& id, const std::string& page,
                       const std::string& control, const FormFields& fields);

  ServerOptions options_;
  SessionRegistry sessions_;
  http::Server server_;   // goes before the sessions
  SearchQueue searches_;  // goes before the sessions its searches lease
  std::unique_ptr<SummaryMerger> merger_;
  std::unique_ptr<ReadyConnections> ready_;  // goes after the searches that take from it
  int port_ = 0;
};

}  // namespace vexo::mirante
