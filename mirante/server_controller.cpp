/*
 * Routes each HTTP request to the page of a browser session and answers with redirects, pages or
 * static resources. `serve` wraps `route`, turns any exception into a 500 page and adds the
 * security headers to every answer. `route` first finds which methods the path takes (404 or 405
 * otherwise), sends HEAD to `head` and GET or POST to `openSession`, `showPage` or `event`. A
 * click on a list page's search button leaves the request thread: `event` hands a `SearchJob` to
 * the search queue, which answers the request later through its `http::LaterAnswer`, so these
 * answers add their own headers. `start` prepares ready connections before the server listens, and
 * `stop` ends the searches before the connections they take from.
 */
#include "mirante/server_controller.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>

#include "mirante/fuelings_page.h"
#include "mirante/html.h"
#include "mirante/sales_page.h"
#include "mirante/list_page.h"
#include "mirante/main_page.h"
#include "mirante/web_prompt.h"

namespace vexo::mirante {
namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
// `sessionPath` counts on this prefix's size: the 64-character id starts right after it and a
// slash must follow the id.
constexpr std::string_view kSessionPrefix = "/s/";

// No inline script or style, no framing, no address in the Referer header
// (the session id is in every address), nothing kept in caches.
void addSecurityHeaders(http::Response& r) {
  // These go in front of the response's own headers, and all four are added to every response
  // passed here, whatever it already holds.
  r.headers.insert(r.headers.begin(),
                   {{"Content-Security-Policy",
                     "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; form-action 'self'; "
                     "frame-ancestors 'none'; base-uri 'none'"},
                    {"X-Content-Type-Options", "nosniff"},
                    {"X-Frame-Options", "DENY"},
                    {"Referrer-Policy", "no-referrer"}});
  // Only a response with no Cache-Control of its own gets no-store, so `resource`'s one-hour
  // max-age survives.
  const bool cached =
      std::any_of(r.headers.begin(), r.headers.end(), [](const auto& h) { return h.first == "Cache-Control"; });
  if (!cached) r.headers.emplace_back("Cache-Control", "no-store");
}

// For answers sent later by a search job, which never pass through `serve` and so would otherwise
// lack the headers.
http::Response withSecurityHeaders(http::Response r) {
  addSecurityHeaders(r);
  return r;
}

// 303 makes the browser follow with a GET of the session's page, so a reload repeats that GET and
// not the POST that caused it.
http::Response redirect(const QString& to) {
  http::Response r;
  r.status = 303;
  r.headers.emplace_back("Location", to.toStdString());
  return r;
}

// A short page of one message, with a link back (by default to the start).
http::Response plainPage(int status, const QString& text, const QString& back = QStringLiteral("/"),
                         const QString& backText = QStringLiteral("Mirante")) {
  // The message is escaped before it goes into the page; the link's target and text are handed to
  // `html::link` as they are.
  http::Response r;
  r.status = status;
  r.contentType = kHtml;
  r.body = html::document(
      {kMainTitle, {}},
      html::banner(kSystemName) + QStringLiteral("<main><p id=\"mensagem\">%1</p><p>%2</p></main>\n")
                                      .arg(html::escape(text), html::link(QStringLiteral("voltar"), back, backText)));
  return r;
}

http::Response searchBusyPage(const TUserSession& session) {
  // 429 with a link back to the session's own page rather than to the start.
  return plainPage(429,
                   QStringLiteral("Uma pesquisa desta sessão ainda está em andamento. Aguarde o resultado e tente "
                                  "novamente."),
                   session.url(), QStringLiteral("voltar"));
}

http::Response searchTimeoutPage(const QString& back, std::chrono::milliseconds limit) {
  // The limit is rounded up to whole seconds: 10000 ms shows 10, 1500 ms shows 2, 1 ms shows 1.
  return plainPage(503,
                   QStringLiteral("A pesquisa passou do tempo limite de %1 s e foi interrompida. Tente um período "
                                  "menor.")
                       .arg((limit.count() + 999) / 1000),
                   back, QStringLiteral("voltar"));
}

// Why the user's session ended, and what the new one shows.
QString endedText(const EndedSession& ended) {
  // Any reason other than GaveWay is worded as inactivity; an empty resume page means nothing is
  // carried over to the new session.
  const QString why = ended.reason == EndedSession::Reason::GaveWay
                          ? QStringLiteral("Sua sessão ficou inativa e foi encerrada para dar lugar a outro usuário.")
                          : QStringLiteral("Sua sessão foi encerrada por inatividade.");
  return why + (ended.resume.page.empty() ? QStringLiteral(" Uma nova sessão foi aberta.")
                                          : QStringLiteral(" Uma nova sessão foi aberta com o mesmo período."));
}

// The answer when the ceilings leave no room, after a word on the user's
// ended session when there was one, with the time until a place may free.
http::Response noRoomPage(bool addressFull, int ceiling, std::chrono::seconds retry, const EndedSession* ended) {
  QString text = addressFull ? QStringLiteral(
                                   "O número máximo de sessões simultâneas deste endereço (%1) foi "
                                   "atingido. Tente novamente em alguns minutos.")
                                   .arg(ceiling)
                             : QStringLiteral(
                                   "O número máximo de sessões simultâneas (%1) foi atingido. "
                                   "Tente novamente em alguns minutos.")
                                   .arg(ceiling);
  // The reason the session ended goes before the ceiling message, with a trailing space to join
  // them.
  if (ended)
    text = (ended->reason == EndedSession::Reason::GaveWay
                ? QStringLiteral("Sua sessão ficou inativa e foi encerrada para dar lugar a outro usuário. ")
                : QStringLiteral("Sua sessão foi encerrada por inatividade. ")) +
           text;
  http::Response r = plainPage(503, text);
  // Retry-After carries the whole seconds from `untilRoom`, at least 1.
  r.headers.emplace_back("Retry-After", std::to_string(retry.count()));
  return r;
}

// A session's page as it shows now, with the alerts given.
http::Response pageOf(TUserSession& session, const QStringList& alerts) {
  // The caller chooses the alerts: `showPage` takes them from the session, while `head` only reads
  // them, so a HEAD leaves them for the next GET.
  WebForm& form = session.activeForm();
  const QString body = form.render(session);
  http::Response r;
  r.contentType = kHtml;
  r.body = html::document({form.title(), alerts}, body);
  return r;
}

// A search under way: its session leased, the page it searches for, and
// its answer, which goes once, by its end or by the time limit.
struct SearchJob {
  // Keeps the session's hold count above zero while the search waits and runs, so the reaper and
  // give-way pass over it; released when the job is destroyed.
  std::unique_ptr<SessionLease> lease;
  // The page the search was started from, compared in `answerWith` to what the session shows by
  // then.
  std::shared_ptr<WebForm> page;
  TListPage::Search search;
  std::shared_ptr<http::LaterAnswer> answer;
  std::chrono::milliseconds limit;
  std::string address;
  std::function<void(const std::string&)> beforeSearch;
  // Whichever of `answerWith` and `expire` sets this first is the one that sends the answer; the
  // other sends nothing.
  std::atomic<bool> over{false};

  // Runs on a search thread. The test hook runs first, with the client address of the request that
  // started the search.
  void run() {
    TUserSession& session = lease->session();
    if (beforeSearch) beforeSearch(address);
    // The data module is this search's alone (one search per session) until
    // its snapshot ends, which the answer does not wait for: the session's
    // next search waits for it instead, if it comes that soon.
    TDataModule1& dm = session.dataModule();
    const auto reserved = dm.reserve();
    answerWith(TListPage::run(search, dm));
    // Closed only after `answerWith` has sent the answer, so the browser does not wait for the
    // close.
    dm.close();
  }

  void answerWith(const TListPage::Outcome& outcome) {
    TUserSession& session = lease->session();
    // The search flag is cleared before the `over` check, so it is cleared even when the time-out
    // page has already gone. With `expire(false)` covering jobs that never start, `endSearch` is
    // called once per search either way.
    TUserSession::Serving serving(session);
    session.endSearch();
    if (over.exchange(true)) return;  // the time-out page went instead
    // The results are applied only if the session still shows the page the search came from; a
    // user who moved on in the meantime keeps the page they went to.
    if (outcome.shows && session.activePage() == page) outcome.shows();
    if (!outcome.alert.isEmpty()) session.alert(outcome.alert);
    // The headers are added here because this answer does not pass through `serve`.
    answer->send(withSecurityHeaders(redirect(session.url())));
  }

  void expire(bool ran) {
    TUserSession& session = lease->session();
    // A job that expires before it runs never runs, so its search flag must be cleared here. A
    // running job clears it in `answerWith` when it finishes.
    if (!ran) {
      TUserSession::Serving serving(session);
      session.endSearch();
    }
    if (!over.exchange(true)) answer->send(withSecurityHeaders(searchTimeoutPage(session.url(), limit)));
  }

  // Called from another thread than `run`; it only cancels the data module's work, and `run` still
  // sends the answer through `answerWith`.
  void cancel() { lease->session().dataModule().cancel(); }
};

// The pages of the HTTP layer's own refusals.
http::Response refusalPage(http::Refusal why) {
  using http::Refusal;
  QString text;
  switch (why) {
    case Refusal::NoHost:
      text = QStringLiteral("Pedido inválido: falta o cabeçalho Host.");
      break;
    case Refusal::Malformed:
      text = QStringLiteral("Pedido inválido: o cabeçalho Host ou o tamanho do corpo é ambíguo ou malformado.");
      break;
    case Refusal::TooSlow:
      text = QStringLiteral("O pedido demorou demais para chegar e foi encerrado.");
      break;
    case Refusal::BodyTooLarge:
      text = QStringLiteral("O pedido é grande demais.");
      break;
    case Refusal::TargetTooLong:
      text = QStringLiteral("O endereço pedido é longo demais.");
      break;
    case Refusal::HeadersTooLarge:
      text = QStringLiteral("O pedido tem cabeçalhos demais ou grandes demais.");
      break;
    case Refusal::UnknownMethod:
      text = QStringLiteral("O servidor não conhece o método do pedido.");
      break;
    case Refusal::UnknownCoding:
      text = QStringLiteral("O servidor não aceita a codificação de transferência do pedido.");
      break;
    case Refusal::Unavailable:
      text = QStringLiteral("Conexões demais com o servidor. Tente novamente em alguns instantes.");
      break;
  }
  // The status comes from the HTTP layer. The headers are added here because these pages go back
  // to the HTTP layer directly, not through `serve`.
  http::Response r = plainPage(http::statusOf(why), text);
  if (why == Refusal::Unavailable) r.headers.emplace_back("Retry-After", "10");
  addSecurityHeaders(r);
  return r;
}

bool isName(std::string_view text) {
  // 1 to 40 ASCII letters, digits or underscores: "IWButton1" passes; "", "a-b" and a 41-character
  // name fail.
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
  // A missing field gives an empty string, which matches no control of a form.
  return found == request.fields.end() ? std::string() : found->second;
}

const html::Resource* resourceAt(std::string_view path) {
  // Exact match against the embedded resources, searched in order; null for any other path.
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

// `options_` is built first and the other members read it, which relies on it being declared
// before them. The fifth registry argument gives fresh sessions a one-minute timeout, and the HTTP
// layer's thread count is replaced by `options_.threads`.
TIWServerController::TIWServerController(ServerOptions options)
    : options_(std::move(options)),
      sessions_(options_.maxSessions, options_.sessionTimeout, options_.clock, options_.maxSessionsPerAddress,
                std::chrono::minutes(1), options_.idleGiveWay, options_.freshGiveWay),
      server_([this](const http::Request& r) { return serve(r); }, refusalPage,
              [&] {
                http::Limits limits = options_.limits;
                limits.threads = options_.threads;
                return limits;
              }()),
      searches_(options_.searches) {
  installWebPrompt();
  // With a test clock there is no reaper thread; the test calls `reapExpired` itself.
  if (!options_.clock) sessions_.startReaper(options_.reapInterval);
}

TIWServerController::~TIWServerController() { stop(); }

// The request thread's entry point: a failure in any handler becomes a plain 500 page and is
// logged, so no exception reaches the HTTP layer.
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

namespace {

// Where a request goes: /s/<id>/<rest>, or nowhere in a session.
struct SessionPath {
  std::string id;
  std::string_view rest;
};

std::optional<SessionPath> sessionPath(std::string_view path) {
  // The length check makes sure the index `kSessionPrefix.size() + 64` exists before it is read.
  // "/s/<id>" without a trailing slash has length 67 and is rejected; "/s/<id>/" gives an empty
  // rest.
  if (path.substr(0, kSessionPrefix.size()) != kSessionPrefix || path.size() <= kSessionPrefix.size() + 64) return {};
  const std::string_view id = path.substr(kSessionPrefix.size(), 64);
  if (!isSessionId(id) || path[kSessionPrefix.size() + 64] != '/') return {};
  return SessionPath{std::string(id), path.substr(kSessionPrefix.size() + 65)};
}

// A page's link "<page>/<control>" (for GET) or its form "<page>" (POST).
std::optional<std::pair<std::string, std::string>> linkOf(std::string_view rest) {
  const std::size_t slash = rest.find('/');
  // Splits at the first slash: "Lista/IWButton1" gives ("Lista", "IWButton1"), while "Lista/a/b"
  // fails because "a/b" is not a name.
  if (slash == std::string_view::npos || !isName(rest.substr(0, slash)) || !isName(rest.substr(slash + 1))) return {};
  return std::pair{std::string(rest.substr(0, slash)), std::string(rest.substr(slash + 1))};
}

// The methods a path answers, as its Allow header lists them; empty for a
// path that is not there.
std::string_view methodsAt(std::string_view path) {
  constexpr std::string_view read = "GET, HEAD";
  // The start page and resources take GET and HEAD; a session's root or a link takes the same; a
  // bare page name takes POST only.
  if (path == "/" || resourceAt(path)) return read;
  if (const auto at = sessionPath(path)) {
    if (at->rest.empty() || linkOf(at->rest)) return read;
    if (isName(at->rest)) return "POST";
  }
  return {};
}

bool allows(std::string_view methods, std::string_view method) {
  // The method must be a whole item of the list. In "GET, HEAD", "HEAD" is found at 5 after a
  // space and ends at the end of the list, so it passes; "ET" is found after 'G' and "HEA" is
  // followed by 'D', so both fail.
  for (std::size_t at = methods.find(method); at != std::string_view::npos; at = methods.find(method, at + 1)) {
    const std::size_t end = at + method.size();
    if ((at == 0 || methods[at - 1] == ' ') && (end == methods.size() || methods[end] == ',')) return true;
  }
  return false;
}

http::Response notAllowed(std::string_view methods) {
  http::Response r = plainPage(405, QStringLiteral("Este endereço não atende a este método."));
  r.headers.emplace_back("Allow", std::string(methods));
  return r;
}

}  // namespace

http::Response TIWServerController::route(const http::Request& request) {
  const std::string_view path = request.path;
  const std::string_view methods = methodsAt(path);
  // An empty list means no such address, whatever the method.
  if (methods.empty()) return plainPage(404, QStringLiteral("Página não encontrada."));
  if (!allows(methods, request.method)) return notAllowed(methods);
  const bool get = request.method == "GET", post = request.method == "POST";
  // HEAD is answered before the GET branches below, so it never reaches `openSession`, `showPage`
  // or `event`.
  if (request.method == "HEAD") return head(request);
  if (const html::Resource* r = resourceAt(path); r && get) return resource(*r);
  if (path == "/" && get) return openSession(request.clientAddress);
  if (const auto at = sessionPath(path)) {
    if (at->rest.empty() && get) return showPage(request, at->id);
    if (isName(at->rest) && post)
      return event(request, at->id, std::string(at->rest), field(request, "evento"), formFields(request));
    if (const auto link = linkOf(at->rest); link && get) return event(request, at->id, link->first, link->second, {});
  }
  return plainPage(404, QStringLiteral("Página não encontrada."));
}

// What GET would answer, without opening, holding, renewing or ending a
// session: the same status, headers and (left out by the HTTP layer) body.
http::Response TIWServerController::head(const http::Request& request) {
  const std::string_view path = request.path;
  if (const html::Resource* r = resourceAt(path)) return resource(*r);
  if (path == "/") return wouldOpen(request.clientAddress);
  if (const auto at = sessionPath(path); at && (at->rest.empty() || linkOf(at->rest))) {
    if (const std::shared_ptr<TUserSession> session = sessions_.peek(at->id)) {
      // A link's GET would answer with a redirect to the session's page, so HEAD answers the same
      // without running the click.
      if (!at->rest.empty()) return redirect(session->url());
      TUserSession::Serving serving(*session);
      return pageOf(*session, session->alerts());
    }
    if (std::optional<EndedSession> ended = sessions_.ended(at->id)) {
      const CarriedOn from{at->id, std::move(*ended), {}};
      // Checks room exactly as `openSession` would, with the ended session's reason, but creates
      // nothing and does not forget the ended id.
      return wouldOpen(request.clientAddress, &from);
    }
    return redirect(QStringLiteral("/"));
  }
  return plainPage(404, QStringLiteral("Página não encontrada."));
}

http::Response TIWServerController::wouldOpen(const std::string& address, const CarriedOn* from) const {
  bool addressFull = false;
  // `admits` only checks; unlike `create`, it does not end any session to make room.
  if (!sessions_.admits(address, &addressFull))
    return noRoomPage(addressFull, addressFull ? sessions_.maxPerAddress() : sessions_.maxSessions(),
                      sessions_.untilRoom(address, addressFull), from ? &from->ended : nullptr);
  // The id is freshly generated and not registered. A GET of it finds no session and no ended
  // entry, so `showPage` sends the browser back to "/".
  return redirect(QStringLiteral("/s/") + QString::fromStdString(newSessionId()) + u'/');
}

http::Response TIWServerController::openSession(const std::string& address, const CarriedOn* from) {
  bool addressFull = false;
  // `create` may end an idle session to make room. Null means no room, and `addressFull` then says
  // which ceiling refused.
  std::unique_ptr<SessionHold> hold = sessions_.create(address, &addressFull);
  if (!hold) {
    const int ceiling = addressFull ? sessions_.maxPerAddress() : sessions_.maxSessions();
    consoleLog(addressFull ? QStringLiteral("sessão recusada: o endereço %1 atingiu o limite de %2 sessões")
                                 .arg(QString::fromStdString(address))
                                 .arg(ceiling)
                           : QStringLiteral("sessão recusada: o limite de %1 sessões foi atingido").arg(ceiling));
    return noRoomPage(addressFull, ceiling, sessions_.untilRoom(address, addressFull), from ? &from->ended : nullptr);
  }
  TUserSession& session = hold->session();
  session.start();
  // `ready_` exists only when `start` built it. The lambda keeps a raw pointer, which depends on
  // `stop` resetting `ready_` only after the searches have ended.
  if (ready_)
    session.dataModule().takeReadyFrom(
        [ready = ready_.get()](const db::ConnectionParams& params) { return ready->take(params); });
  if (from) {
    session.carryOn(from->ended.resume, from->typed);
    session.alert(endedText(from->ended));
    // Once carried over, the old id is forgotten, so a later click under it goes to "/" instead of
    // opening yet another session.
    sessions_.forgetEnded(from->id);
  }
  return redirect(session.url());
}

http::Response TIWServerController::withoutSession(const http::Request& request, const std::string& id,
                                                   const FormFields& typed) {
  std::optional<EndedSession> ended = sessions_.ended(id);
  // An id the registry never knew, or one it has already forgotten, goes back to the start.
  if (!ended) return redirect(QStringLiteral("/"));
  const CarriedOn from{id, std::move(*ended), typed};
  return openSession(request.clientAddress, &from);
}

http::Response TIWServerController::showPage(const http::Request& request, const std::string& id) {
  std::unique_ptr<SessionHold> hold = sessions_.hold(id);
  if (!hold) return withoutSession(request, id, {});
  TUserSession& session = hold->session();
  // The alerts are taken here, so they show on this GET and not again on a reload.
  return pageOf(session, session.takeAlerts());
}

http::Response TIWServerController::event(const http::Request& request, const std::string& id, const std::string& page,
                                          const std::string& control, const FormFields& fields) {
  std::unique_ptr<SessionHold> hold = sessions_.hold(id);
  if (!hold) return withoutSession(request, id, fields);
  TUserSession& session = hold->session();
  WebForm& form = session.activeForm();
  // A click sent from a page the session no longer shows is ignored; the browser is sent to the
  // current page.
  if (form.name() != page) return redirect(session.url());
  if (auto* list = dynamic_cast<TListPage*>(&form); list && control == "IWButton1") {
    // A session runs one search at a time; a second click while the first is under way gets the
    // 429 page.
    if (session.searching()) return searchBusyPage(session);
    std::optional<TListPage::Search> search = list->IWButton1Click(fields, session);
    // No search to run, and no search state set: the click ends as an ordinary redirect.
    if (!search) return redirect(session.url());
    session.beginSearch();
    auto job = std::make_shared<SearchJob>();
    // Taken while the request's hold is still there, which keeps the entry in the registry for
    // `lease`'s `at()`. The hold count therefore never drops to zero between this request's end
    // and the job's.
    job->lease = sessions_.lease(*hold);
    job->page = session.activePage();
    job->search = std::move(*search);
    job->answer = request.answerLater();
    job->limit = searches_.limits().timeLimit;
    job->beforeSearch = options_.beforeSearch;
    job->address = request.clientAddress;
    if (searches_.submit({request.clientAddress, [job] { job->run(); }, [job] { job->cancel(); },
                          [job](bool ran) { job->expire(ran); }}))
      return {};          // answered by the job
    // `submit` refused the job, so nothing else will clear the search flag or answer the request.
    session.endSearch();  // the server is stopping
    job->answer->send(refusalPage(http::Refusal::Unavailable));
    return {};
  }
  form.click(control, fields, session);
  return redirect(session.url());
}

int TIWServerController::start() {
  // Before the first request, which may take one.
  if (options_.database && options_.readyConnections > 0)
    ready_ = std::make_unique<ReadyConnections>(
        options_.database,
        std::vector<QString>{TAbastecimentosListFrm::QryPorProduto, TAbastecimentosListFrm::QryPorFrentista,
                             TAbastecimentosListFrm::QryPorBomba, TVendasListFrm::QryPorProduto},
        options_.readyConnections, [this] { return sessions_.maxSessions() - sessions_.count(); });
  try {
    port_ = server_.start(options_.bindAddress, options_.port);
  } catch (...) {
    // If the port cannot be bound, the ready connections are dropped before the exception goes on.
    ready_.reset();
    throw;
  }
  if (options_.summaries) merger_ = std::make_unique<SummaryMerger>(options_.summaries, options_.mergeInterval);
  return port_;
}

void TIWServerController::stop() {
  // The searches stop first (waiting ones expire, running ones are awaited), then the server; the
  // ready connections go last because searches take from them.
  merger_.reset();
  searches_.stop();
  server_.stop();
  ready_.reset();
}

}  // namespace vexo::mirante
