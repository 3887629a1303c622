/*
 * Implements the fixture and helpers the web monitor tests drive the server with. SetUp builds the
 * program context, a scratch program directory, a fresh database, the test's own attachment and a
 * wall clock, then writes the configuration; TearDown releases them in reverse order. Browser
 * walks the server through httplib and follows each 303 while tracking the session's address,
 * whereas RawClient and rawRequest speak HTTP over bare sockets so tests can send malformed or
 * partial requests. The response parsers split a raw answer at its first blank line, and the page
 * readers pull text out of the HTML with regular expressions.
 */
#include "mirante/tests/mirante_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QRegularExpression>
#include <thread>

#include "mirante/mirante_profile.h"
#include "platform/os/ini_profile.h"
#include "shared/program.h"

namespace vexo::mirante::testing {

// The order matters: the login comes from the fresh database, and writeConfig needs both the
// program directory and that login.
void MiranteTest::SetUp() {
  VEXO_REQUIRE_SERVER();
  setCurrentProgram(mirante::program());
  programDir.emplace();
  database.emplace();
  login = *database->server();
  station = db::Attachment::connect(login);
  wallClock.emplace(QDateTime(kToday, QTime(10, 0)));
  writeConfig({});
}

// The server goes first so its database connections end before the database they use is dropped;
// the test's own attachment is closed for the same reason.
void MiranteTest::TearDown() {
  server.reset();
  station.close();
  wallClock.reset();
  database.reset();
  programDir.reset();
}

// The file is removed first so keys from an earlier call do not linger; entries in `ibdb` override
// the defaults, so {"ConexaoRemota", "1"} replaces "0".
void MiranteTest::writeConfig(const QMap<QString, QString>& ibdb, const QMap<QString, QString>& mirante) {
  const std::filesystem::path file = programDir->path() / "VexoPostoConfig.ini";
  std::filesystem::remove(file);
  os::IniProfile ini(file);
  QMap<QString, QString> values{
      {"IbDBPath", login.databasePath}, {"ConexaoRemota", "0"}, {"UserName", login.user}, {"Password", login.password}};
  for (auto it = ibdb.begin(); it != ibdb.end(); ++it) values[it.key()] = it.value();
  for (auto it = values.begin(); it != values.end(); ++it)
    ini.writeString("IBDB", it.key().toStdString(), it.value().toStdString());
  for (auto it = mirante.begin(); it != mirante.end(); ++it)
    ini.writeString("MIRANTE", it.key().toStdString(), it.value().toStdString());
}

// Port 0 lets the system pick a free port, which server->port() then reports; the clock is the
// test's, so session time-outs move only when the test advances it, and `adjust` runs last to
// override any default here.
void MiranteTest::startServer(int maxSessions, const std::function<void(ServerOptions&)>& adjust) {
  ServerOptions options;
  options.bindAddress = "127.0.0.1";
  options.port = 0;
  options.maxSessions = maxSessions;
  options.threads = 8;
  options.clock = [this] { return steady.now(); };
  if (adjust) adjust(options);
  server = std::make_unique<TIWServerController>(options);
  server->start();
}

// All rows go in one transaction, committed only after every row was written.
void MiranteTest::addFuelings(const std::vector<sample::Fueling>& fuelings) {
  db::Transaction t(station);
  sample::Writer writer(t);
  for (const auto& f : fuelings) writer.fueling(f);
  t.commit();
}

void MiranteTest::addSale(const QDateTime& at, const std::vector<sample::SaleItem>& items) {
  db::Transaction t(station);
  sample::Writer(t).sale(at, items);
  t.commit();
}

void MiranteTest::addAttendant(int code, const QString& name) {
  db::Transaction t(station);
  sample::Writer(t).attendant(code, name);
  t.commit();
}

namespace {
// The web monitor's connections are every user connection but the test's own.
const char* const kWebMonitorConnections =
    "select MON$ATTACHMENT_ID from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and "
    "MON$SYSTEM_FLAG = 0";
}  // namespace

// Counts every user attachment except the test's own.
int MiranteTest::serverConnections() {
  db::Transaction t(station);
  return t.scalar(QStringLiteral("select count(*) from (%1)").arg(kWebMonitorConnections)).toInt();
}

int MiranteTest::serverTransactions() {
  db::Transaction t(station);
  const QString sql = "select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID in (%1)";
  return t.scalar(sql.arg(kWebMonitorConnections)).toInt();
}

QString MiranteTest::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server->port()); }

std::unique_ptr<httplib::Client> MiranteTest::client() const {
  auto c = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  c->set_read_timeout(30, 0);
  return c;
}

Browser::Browser(std::unique_ptr<httplib::Client> client) : client_(std::move(client)) {}

// Each 303 triggers a new GET through this same method, so lastStatus_ and lastBody_ end up
// describing the final page; a failed request leaves -1 and an empty body.
QString Browser::follow(const httplib::Result& result) {
  if (!result) {
    lastStatus_ = -1;
    lastBody_.clear();
    return {};
  }
  lastStatus_ = result->status;
  if (result->status == 303) {
    // A browser's next clicks come from the page it was sent to, in a new
    // session when that page is one.
    const std::string to = result->get_header_value("Location");
    // 68 is "/s/" (3) plus a 64-character id plus "/" (1); only a Location of that shape replaces
    // sessionUrl_, so a redirect back to "/" keeps the old address.
    if (to.size() == 68 && to.rfind("/s/", 0) == 0 && to.back() == '/') sessionUrl_ = QString::fromStdString(to);
    return follow(client_->Get(to.c_str()));
  }
  lastBody_ = QString::fromStdString(result->body);
  return lastBody_;
}

// Records the first answer's Location whatever its shape and returns that first status, e.g. 303,
// even though lastStatus_ then holds the followed page's status.
int Browser::open() {
  auto result = client_->Get("/");
  if (result && result->status == 303) sessionUrl_ = QString::fromStdString(result->get_header_value("Location"));
  follow(result);
  return result ? result->status : -1;
}

QString Browser::page() { return follow(client_->Get(sessionUrl_.toStdString().c_str())); }

// The URL is the session's address, the page and the control, e.g. "/s/<id>/principal/IWLink1".
QString Browser::click(const QString& page, const QString& control) {
  return follow(client_->Get((sessionUrl_ + page + u'/' + control).toStdString().c_str()));
}

// The button's name travels as the "evento" field beside the form's fields.
QString Browser::submit(const QString& page, const QString& button, const QMap<QString, QString>& fields) {
  httplib::Params params{{"evento", button.toStdString()}};
  for (auto it = fields.begin(); it != fields.end(); ++it)
    params.emplace(it.key().toStdString(), it.value().toStdString());
  return follow(client_->Post((sessionUrl_ + page).toStdString().c_str(), params));
}

// A negative grouping leaves the radio field out of the form.
QString Browser::search(const QString& page, const QString& initial, const QString& final, int grouping) {
  QMap<QString, QString> fields{{"IWEdit1", initial}, {"IWEdit2", final}};
  if (grouping >= 0) fields["IWRadioGroup1"] = QString::number(grouping);
  return submit(page, "IWButton1", fields);
}

// Binding the source before connecting makes the server see the chosen 127.0.0.x address; the
// source port stays 0, so the system assigns one.
RawClient::RawClient(int port, const char* from) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  ::inet_pton(AF_INET, from, &source.sin_addr);
  ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(port));
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
}

RawClient::~RawClient() { ::close(fd_); }

// Loops because one send may write only part of the bytes; MSG_NOSIGNAL turns a closed peer into a
// failed send instead of a SIGPIPE.
bool RawClient::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += std::size_t(n);
  }
  return true;
}

// Each poll waits up to `quiet`, so an answer on a kept-open connection returns only after that
// much silence; a closed connection ends the loop at once through recv returning 0.
std::string RawClient::receive(std::chrono::milliseconds quiet) {
  std::string got;
  char buffer[65536];
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, int(quiet.count())) <= 0) break;
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, std::size_t(n));
  }
  return got;
}

// A readable socket holds either data or the end; peeking one byte tells them apart without
// consuming anything, so pending data counts as not closed.
bool RawClient::closedBy(std::chrono::milliseconds within) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, int(within.count())) <= 0) return false;
  char c;
  return ::recv(fd_, &c, 1, MSG_PEEK) <= 0;
}

// Nothing is read, so the answer stays for a later receive.
bool RawClient::answered(std::chrono::milliseconds within) {
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, int(within.count())) > 0;
}

// "Connection: close" makes the server close after answering, so receive returns at the close
// instead of after 60 s of silence; each line in extraHeaders must end with CRLF.
std::string rawRequest(int port, const std::string& method, const std::string& path, const char* from,
                       const std::string& extraHeaders, const std::string& body) {
  RawClient c(port, from);
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: posto\r\nConnection: close\r\n" + extraHeaders;
  // Content headers are added only when there is a body.
  if (!body.empty())
    request +=
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  c.send(request + "\r\n" + body);
  return c.receive(std::chrono::seconds(60));
}

// Each of the three steps must succeed, otherwise the result is empty.
std::string searchedSession(int port, const char* from) {
  const std::string session = headerOf(rawRequest(port, "GET", "/", from), "Location");
  if (session.empty() || statusOf(rawRequest(port, "GET", session + "principal/IWLink1", from)) != 303) return {};
  const std::string searched = rawRequest(port, "POST", session + "abastecimentos", from, {},
                                          "evento=IWButton1&IWEdit1=10%2F03%2F2024&IWEdit2=10%2F03%2F2024");
  return statusOf(searched) == 303 ? session : std::string();
}

// In "HTTP/1.1 303 See Other" the code starts at offset 9 and atoi stops at the following space,
// giving 303; anything not shaped like a status line gives 0.
int statusOf(const std::string& response) {
  return response.rfind("HTTP/1.", 0) == 0 && response.size() > 12 ? std::atoi(response.c_str() + 9) : 0;
}

// Everything after the first blank line; empty when there is none.
std::string bodyOf(const std::string& response) {
  const std::size_t end = response.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : response.substr(end + 4);
}

// With no blank line, find gives npos and the whole response is returned.
std::string headersOf(const std::string& response) { return response.substr(0, response.find("\r\n\r\n")); }

// Matching "\r\n" plus the name keeps the status line out and makes the name case-sensitive; for
// "Location" the value starts 12 characters after the match.
std::string headerOf(const std::string& response, const std::string& name) {
  const std::string headers = headersOf(response);
  const std::size_t at = headers.find("\r\n" + name + ": ");
  if (at == std::string::npos) return {};
  const std::size_t start = at + name.size() + 4;
  return headers.substr(start, headers.find("\r\n", start) - start);
}

// "&amp;" is replaced last so "&amp;lt;" becomes "&lt;" and not "<".
QString unescape(QString text) {
  text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&#39;", "'");
  return text.replace("&amp;", "&");
}

// Collects the data-msg of each hidden alert in page order, decoded.
QStringList alertsOf(const QString& page) {
  static const QRegularExpression alert(QStringLiteral("class=\"alerta\" hidden data-msg=\"([^\"]*)\""));
  QStringList found;
  for (const auto& m : alert.globalMatch(page)) found << unescape(m.captured(1));
  return found;
}

// The backreference \1 closes the same tag name that opened the element, and the lazy match ends
// at the first such closing tag; the id is escaped, so it is matched literally.
std::optional<QString> textOf(const QString& page, const QString& id) {
  const QRegularExpression element(
      QStringLiteral("<(\\w+)[^>]*\\bid=\"%1\"[^>]*>(.*?)</\\1>").arg(QRegularExpression::escape(id)),
      QRegularExpression::DotMatchesEverythingOption);
  auto m = element.match(page);
  if (!m.hasMatch()) return std::nullopt;
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
  return unescape(m.captured(2).remove(tags));
}

// Only rows inside the table's tbody are read; unlike textOf, tags inside a cell are kept, with
// only entities decoded, and a table that is not found gives no rows.
std::vector<QStringList> tableRows(const QString& page, const QString& id) {
  std::vector<QStringList> rows;
  const QRegularExpression table(QStringLiteral("<table id=\"%1\">.*?<tbody>(.*?)</tbody>").arg(id),
                                 QRegularExpression::DotMatchesEverythingOption);
  auto m = table.match(page);
  if (!m.hasMatch()) return rows;
  static const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"), QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"),
                                       QRegularExpression::DotMatchesEverythingOption);
  const QString body = m.captured(1);
  for (const auto& r : row.globalMatch(body)) {
    QStringList cells;
    const QString inner = r.captured(1);
    for (const auto& c : cell.globalMatch(inner)) cells << unescape(c.captured(1));
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace vexo::mirante::testing
