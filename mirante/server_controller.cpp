#include "mirante/server_controller.h"

#include <httplib.h>

#include <stdexcept>

#include "mirante/html.h"
#include "mirante/main_page.h"
#include "mirante/web_prompt.h"

namespace vexo::mirante {
namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
const std::string kSession = "/s/([0-9a-f]{64})/";
const std::string kName = "([A-Za-z0-9_]{1,40})";

// No inline script or style, no framing, no address in the Referer header
// (the session id is in every address), nothing kept in caches.
httplib::Headers securityHeaders() {
  return {{"Content-Security-Policy",
           "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; form-action 'self'; "
           "frame-ancestors 'none'; base-uri 'none'"},
          {"X-Content-Type-Options", "nosniff"},
          {"X-Frame-Options", "DENY"},
          {"Referrer-Policy", "no-referrer"},
          {"Cache-Control", "no-store"}};
}

void redirect(httplib::Response& res, const QString& to) {
  res.status = 303;
  res.set_header("Location", to.toStdString());
}

void plainPage(httplib::Response& res, int status, const QString& text) {
  res.status = status;
  res.set_content(html::document({kMainTitle, {}},
                                 html::banner(kSystemName) +
                                     QStringLiteral("<main><p id=\"mensagem\">%1</p><p><a href=\"/\">Mirante</a></p></main>\n")
                                         .arg(html::escape(text))),
                  kHtml);
}

FormFields formFields(const httplib::Request& req) {
  FormFields fields;
  for (const auto& [name, value] : req.params) fields.emplace(name, QString::fromUtf8(value.c_str()));
  return fields;
}

}  // namespace

TIWServerController::TIWServerController(ServerOptions options)
    : options_(std::move(options)),
      sessions_(options_.maxSessions, options_.sessionTimeout, options_.clock),
      server_(std::make_unique<httplib::Server>()) {
  installWebPrompt();
  const int threads = options_.threads;
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
  server_->set_default_headers(securityHeaders());
  server_->set_payload_max_length(64 * 1024);
  routes();
  if (!options_.clock) sessions_.startReaper(options_.reapInterval);
}

TIWServerController::~TIWServerController() { stop(); }

void TIWServerController::routes() {
  httplib::Server& s = *server_;
  s.Get("/", [this](const httplib::Request&, httplib::Response& res) { openSession(res); });
  s.Get(kSession, [this](const httplib::Request& req, httplib::Response& res) { showPage(req.matches[1], res); });
  s.Get(kSession + kName + "/" + kName, [this](const httplib::Request& req, httplib::Response& res) {
    event(req.matches[1], req.matches[2], req.matches[3], {}, res);
  });
  s.Post(kSession + kName, [this](const httplib::Request& req, httplib::Response& res) {
    event(req.matches[1], req.matches[2], req.get_param_value("evento"), formFields(req), res);
  });
  for (const html::Resource& r : html::resources()) {
    s.Get(r.path, [&r](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(r.body), r.contentType);
      res.set_header("Cache-Control", "max-age=3600");
    });
  }
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
    QString detail = QStringLiteral("erro desconhecido");
    try {
      if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
      detail = QString::fromUtf8(e.what());
    } catch (...) {
    }
    consoleLog(QStringLiteral("falha ao atender um pedido: ") + detail);
    plainPage(res, 500, QStringLiteral("Erro interno do servidor."));
  });
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status == 404 && res.body.empty()) plainPage(res, 404, QStringLiteral("Página não encontrada."));
  });
}

void TIWServerController::openSession(httplib::Response& res) {
  std::unique_ptr<SessionHold> hold = sessions_.create();
  if (!hold) {
    consoleLog(QStringLiteral("sessão recusada: o limite de %1 sessões foi atingido").arg(sessions_.maxSessions()));
    res.set_header("Retry-After", "60");
    plainPage(res, 503,
              QStringLiteral("O número máximo de sessões simultâneas (%1) foi atingido. "
                             "Tente novamente em alguns minutos.")
                  .arg(sessions_.maxSessions()));
    return;
  }
  hold->session().start();
  redirect(res, hold->session().url());
}

void TIWServerController::showPage(const std::string& id, httplib::Response& res) {
  std::unique_ptr<SessionHold> hold = sessions_.hold(id);
  if (!hold) return redirect(res, QStringLiteral("/"));
  TUserSession& session = hold->session();
  WebForm& form = session.activeForm();
  const QString body = form.render(session);
  res.set_content(html::document({form.title(), session.takeAlerts()}, body), kHtml);
}

void TIWServerController::event(const std::string& id, const std::string& page, const std::string& control,
                                const FormFields& fields, httplib::Response& res) {
  std::unique_ptr<SessionHold> hold = sessions_.hold(id);
  if (!hold) return redirect(res, QStringLiteral("/"));
  TUserSession& session = hold->session();
  WebForm& form = session.activeForm();
  if (form.name() == page) form.click(control, fields, session);
  redirect(res, session.url());
}

int TIWServerController::bind() {
  if (options_.port == 0) port_ = server_->bind_to_any_port(options_.bindAddress);
  else port_ = server_->bind_to_port(options_.bindAddress, options_.port) ? options_.port : -1;
  if (port_ <= 0)
    throw std::runtime_error("cannot listen on " + options_.bindAddress + ":" + std::to_string(options_.port));
  return port_;
}

void TIWServerController::run() { server_->listen_after_bind(); }

int TIWServerController::start() {
  const int port = bind();
  thread_ = std::thread([this] { run(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return port;
}

void TIWServerController::stop() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace vexo::mirante
