#pragma once
// TIWServerController: the web monitor's HTTP server. It serves the
// application's pages to browsers on its thread pool, one session per
// browser, tracked by the session id in the address:
//
//   GET  /                            a new session; its main page
//   GET  /s/<id>/                     the page the session shows
//   GET  /s/<id>/<page>/<link>        a link of that page
//   POST /s/<id>/<page>               a button of that page (field "evento")
//   GET  /recursos/...                style, script and picture
//
// Events of a page the session no longer shows are ignored; an unknown or
// ended session goes back to "/". Every event answers with a redirect to
// the session's page, so a reload never repeats it.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "mirante/session_registry.h"
#include "mirante/settings.h"
#include "mirante/web_form.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace vexo::mirante {

struct ServerOptions {
  std::string bindAddress = "0.0.0.0";
  int port = 1300;  // 0: any free port
  int maxSessions = kDefaultMaxSessions;
  std::chrono::milliseconds sessionTimeout = std::chrono::minutes(10);
  std::chrono::milliseconds reapInterval = std::chrono::seconds(15);
  // Request threads; a browser's idle keep-alive connection holds one for a
  // few seconds, so there are more than cores.
  int threads = 32;
  SessionRegistry::Clock clock;  // tests: a clock of their own, no reaper thread
};

class TIWServerController {
 public:
  explicit TIWServerController(ServerOptions options);
  ~TIWServerController();
  TIWServerController(const TIWServerController&) = delete;
  TIWServerController& operator=(const TIWServerController&) = delete;

  // Binds the address and port; returns the port. Throws std::runtime_error
  // when they cannot be bound.
  int bind();
  // Serves until stop(); call after bind().
  void run();
  // Binds and serves on a thread of its own (tests, benchmark).
  int start();
  void stop();

  int port() const { return port_; }
  SessionRegistry& sessions() { return sessions_; }

 private:
  void routes();
  void openSession(httplib::Response& res);
  void showPage(const std::string& id, httplib::Response& res);
  void event(const std::string& id, const std::string& page, const std::string& control, const FormFields& fields,
             httplib::Response& res);

  ServerOptions options_;
  SessionRegistry sessions_;
  std::unique_ptr<httplib::Server> server_;  // goes before the sessions
  std::thread thread_;
  int port_ = 0;
};

}  // namespace vexo::mirante
