#include "mirante/server_controller.h"

#include <algorithm>
#include <stdexcept>

#include "mirante/html.h"
#include "mirante/main_page.h"
#include "mirante/web_prompt.h"

namespace vexo::mirante {
namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr std::string_view kSessionPrefix = "/s/";

// No inline script or style, no framing, no address in the Referer header
// (the session id is in every address), nothing kept in caches.
void addSecurityHeaders(http::Response& r) {
  r.headers.insert(r.headers.begin(),
                   {{"Content-Security-Policy",
                     "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; form-action 'self'; "
                     "frame-ancestors 'none'; base-uri 'none'"},
                    {"X-Content-Type-Options", "nosniff"},
                    {"X-Frame-Options", "DENY"},
                    {"Referrer-Policy", "no-referrer"}});
  const bool cached = std::any_of(r.headers.begin(), r.headers.end(), [](const auto& h) { return h.first == "Cache-Control"; });
  if (!cached) r.headers.emplace_back("Cache-Control", "no-store");
}

http::Response redirect(const QString& to) {
  http::Response r;
  r.status = 303;
  r.headers.emplace_back("Location", to.toStdString());
  return r;
}

http::Response plainPage(int status, const QString& text) {
  http::Response r;
  r.status = status;
  r.contentType = kHtml;
  r.body = html::document({kMainTitle, {}},
                          html::banner(kSystemName) +
                              QStringLiteral("<main><p id=\"mensagem\">%1</p><p><a href=\"/\">Mirante</a></p></main>\n")
                                  .arg(html::escape(text)));
  return r;
}

// The pages of the HTTP layer's own refusals.
http::Response refusalPage(int status) {
  QString text;
  switch (status) {
    case 408: text = QStringLiteral("O pedido demorou demais para chegar e foi encerrado."); break;
    case 413: text = QStringLiteral("O pedido é grande demais."); break;
    case 431: text = QStringLiteral("O pedido tem cabeçalhos demais ou grandes demais."); break;
    case 503: text = QStringLiteral("Conexões demais com o servidor. Tente novamente em alguns instantes."); break;
    default: text = QStringLiteral("Pedido recusado."); break;
  }
  http::Response r = plainPage(status, text);
  if (status == 503) r.headers.emplace_back("Retry-After", "10");
  addSecurityHeaders(r);
  return r;
}

bool isName(std::string_view text) {
  return !text.empty() && text.size() <= 40 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

FormFields formFields(const http::Request& request) {
  FormFields fields;
  for (const auto& [name, value] : request.fields) fields.emplace(name, QString::fromUtf8(value.c_str()));
  return fields;
}

std::string field(const http::Request& request, const char* name) {
  auto found = request.fields.find(name);
  return found == request.fields.end() ? std::string() : found->second;
}

const html::Resource* resourceAt(std::string_view path) {
  for (const html::Resource& r : html::resources())
    if (path == r.path) return &r;
  return nullptr;
}

http::Response resource(const html::Resource& r) {
  http::Response response;
  response.contentType = r.contentType;
  response.body = std::string(r.body);
  response.headers.emplace_back("Cache-Control", "max-age=3600");
  return response;
}

}  // namespace

TIWServerController::TIWServerController(ServerOptions options)
    : options_(std::move(options)),
      sessions_(options_.maxSessions, options_.sessionTimeout, options_.clock, options_.maxSessionsPerAddress),
      server_([this](const http::Request& r) { return serve(r); }, refusalPage, [&] {
        http::Limits limits = options_.limits;
        limits.threads = options_.threads;
        return limits;
      }()) {
  installWebPrompt();
  if (!options_.clock) sessions_.startReaper(options_.reapInterval);
}

TIWServerController::~TIWServerController() { stop(); }

http::Response TIWServerController::serve(const http::Request& request) {
  http::Response response;
  try {
    response = route(request);
  } catch (const std::exception& e) {
    consoleLog(QStringLiteral("falha ao atender um pedido: ") + QString::fromUtf8(e.what()));
    response = plainPage(500, QStringLiteral("Erro interno do servidor."));
  } catch (...) {
    consoleLog(QStringLiteral("falha ao atender um pedido: erro desconhecido"));
    response = plainPage(500, QStringLiteral("Erro interno do servidor."));
  }
  addSecurityHeaders(response);
  return response;
}

http::Response TIWServerController::route(const http::Request& request) {
  const std::string_view path = request.path;
  const bool get = request.method == "GET", post = request.method == "POST", head = request.method == "HEAD";
  if (const html::Resource* r = resourceAt(path); r && (get || head)) return resource(*r);
  // HEAD: the headers of a page; no session is opened, held or changed.
  if (head) {
    http::Response r;
    r.contentType = kHtml;
    return r;
  }
  if (path == "/" && get) return openSession(request.clientAddress);
  if (path.substr(0, kSessionPrefix.size()) == kSessionPrefix && path.size() > kSessionPrefix.size() + 64 &&
      isSessionId(path.substr(kSessionPrefix.size(), 64)) && path[kSessionPrefix.size() + 64] == '/') {
    const std::string id(path.substr(kSessionPrefix.size(), 64));
    const std::string_view rest = path.substr(kSessionPrefix.size() + 65);
    const std::size_t slash = rest.find('/');
    if (rest.empty() && get) return showPage(id);
    if (slash == std::string_view::npos && isName(rest) && post)
      return event(id, std::string(rest), field(request, "evento"), formFields(request));
    if (slash != std::string_view::npos && isName(rest.substr(0, slash)) && isName(rest.substr(slash + 1)) && get)
      return event(id, std::string(rest.substr(0, slash)), std::string(rest.substr(slash + 1)), {});
  }
  return plainPage(404, QStringLiteral("Página não encontrada."));
}

http::Response TIWServerController::openSession(const std::string& address) {
  bool addressFull = false;
  std::unique_ptr<SessionHold> hold = sessions_.create(address, &addressFull);
  if (!hold) {
    const int ceiling = addressFull ? sessions_.maxPerAddress() : sessions_.maxSessions();
    consoleLog(addressFull ? QStringLiteral("sessão recusada: o endereço %1 atingiu o limite de %2 sessões")
                                 .arg(QString::fromStdString(address))
                                 .arg(ceiling)
                           : QStringLiteral("sessão recusada: o limite de %1 sessões foi atingido").arg(ceiling));
    http::Response r = plainPage(
        503, addressFull ? QStringLiteral("O número máximo de sessões simultâneas deste endereço (%1) foi atingido. "
                                          "Tente novamente em alguns minutos.")
                               .arg(ceiling)
                         : QStringLiteral("O número máximo de sessões simultâneas (%1) foi atingido. "
                                          "Tente novamente em alguns minutos.")
                               .arg(ceiling));
    r.headers.emplace_back("Retry-After", "60");
    return r;
  }
  hold->session().start();
  return redirect(hold->session().url());
}

http::Response TIWServerController::showPage(const std::string& id) {
  std::unique_ptr<SessionHold> hold = sessions_.hold(id);
  if (!hold) return redirect(QStringLiteral("/"));
  TUserSession& session = hold->session();
  WebForm& form = session.activeForm();
  const QString body = form.render(session);
  http::Response r;
  r.contentType = kHtml;
  r.body = html::document({form.title(), session.takeAlerts()}, body);
  return r;
}

http::Response TIWServerController::event(const std::string& id, const std::string& page, const std::string& control,
                                          const FormFields& fields) {
  std::unique_ptr<SessionHold> hold = sessions_.hold(id);
  if (!hold) return redirect(QStringLiteral("/"));
  TUserSession& session = hold->session();
  WebForm& form = session.activeForm();
  if (form.name() == page) form.click(control, fields, session);
  return redirect(session.url());
}

int TIWServerController::start() {
  port_ = server_.start(options_.bindAddress, options_.port);
  return port_;
}

void TIWServerController::stop() { server_.stop(); }

}  // namespace vexo::mirante
