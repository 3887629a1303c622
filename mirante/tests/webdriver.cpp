/*
 * Starts a chromedriver process on a free loopback port, opens one headless Chromium session
 * through it, and turns each public call into one WebDriver HTTP request. The constructor must
 * succeed before any other call: it fills the client, session id and process ids that every
 * request and the destructor rely on. All requests go through command, which throws
 * std::runtime_error on no answer or any non-200 status. The destructor deletes the session, stops
 * both processes and removes the temporary folder that holds the profile and the log.
 */
#include "mirante/tests/webdriver.h"

#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "shared/testing/wait_for.h"

// Passed to posix_spawn so chromedriver inherits this process's environment.
extern char** environ;

namespace vexo::mirante::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* const kBrowser = "/usr/bin/chromium";
const char* const kDriver = "/usr/bin/chromedriver";
// The key under which WebDriver answers carry an element's reference, read in find.
const char* const kElement = "element-6066-11e4-a52e-4f735466cecf";

// Binds to port 0 so the kernel picks an unused port, then reads it back with getsockname; the
// socket is closed before chromedriver binds that port.
int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(s);
    throw std::runtime_error("no free port for chromedriver");
  }
  ::close(s);
  return ntohs(address.sin_port);
}

// Signal 0 only probes whether the process exists and may be signalled.
bool alive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

// A child is reaped with waitpid, so it leaves no zombie; any other process is only probed with
// alive.
void stopProcess(pid_t pid, bool child) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  // 50 polls of 100 ms allow about 5 seconds after SIGTERM before SIGKILL.
  for (int i = 0; i < 50; ++i) {
    if (child ? ::waitpid(pid, nullptr, WNOHANG) == pid : !alive(pid)) return;
    std::this_thread::sleep_for(100ms);
  }
  ::kill(pid, SIGKILL);
  if (child) ::waitpid(pid, nullptr, 0);
}

QJsonArray browserArguments(const fs::path& profile) {
  return QJsonArray{"--headless",
                    "--no-sandbox",
                    "--disable-gpu",
                    "--disable-quic",
                    "--no-first-run",
                    "--disable-background-networking",
                    "--disable-component-update",
                    "--disable-sync",
                    QString::fromStdString("--user-data-dir=" + profile.string())};
}

}  // namespace

std::optional<QString> WebDriver::unavailable() {
  for (const char* program : {kBrowser, kDriver})
    if (::access(program, X_OK) != 0) return QStringLiteral("%1 is not installed (scripts/install-deps)").arg(program);
  return std::nullopt;
}

WebDriver::WebDriver() {
  static std::atomic<int> counter{0};
  // The pid keeps folders of concurrent test processes apart, and the counter keeps several
  // drivers in one process apart.
  folder_ =
      fs::temp_directory_path() / ("vexo-browser-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  // Clears anything left in the folder by an earlier process that had the same pid.
  fs::remove_all(folder_);
  fs::create_directories(folder_ / "profile");

  const int port = freePort();
  const std::string portArg = "--port=" + std::to_string(port);
  const std::string logArg = "--log-path=" + (folder_ / "chromedriver.log").string();
  std::vector<char*> argv{const_cast<char*>(kDriver), const_cast<char*>(portArg.c_str()),
                          const_cast<char*>(logArg.c_str()), nullptr};
  if (::posix_spawn(&driver_, kDriver, nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start chromedriver");

  client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
  client_->set_read_timeout(60, 0);
  // Polls /status for up to 20 seconds, because chromedriver answers only some time after the
  // spawn.
  const bool answers = vexo::testing::waitFor(
      [&] {
        auto status = client_->Get("/status");
        return status && status->status == 200;
      },
      20s);
  if (!answers) throw std::runtime_error("chromedriver did not answer");

  const QJsonObject options{{"binary", kBrowser}, {"args", browserArguments(folder_ / "profile")}};
  const QJsonObject capabilities{
      {"alwaysMatch",
       QJsonObject{{"browserName", "chrome"}, {"unhandledPromptBehavior", "ignore"}, {"goog:chromeOptions", options}}}};
  const QJsonObject created = command("POST", "/session", {{"capabilities", capabilities}});
  session_ = created["sessionId"].toString();
  // Defaults to -1 when the capabilities carry no process id, so alive and stopProcess then do
  // nothing.
  browser_ = pid_t(created["capabilities"].toObject()["goog:processID"].toInt(-1));
  if (session_.isEmpty()) throw std::runtime_error("chromedriver opened no session: " + log().toStdString());
  // The 5000 ms implicit wait is what lets find wait for elements that appear late.
  sessionCommand("POST", "/timeouts", {{"implicit", 5000}, {"pageLoad", 30000}});
}

WebDriver::~WebDriver() {
  if (!session_.isEmpty()) {
    try {
      // Errors are swallowed so the processes are still stopped and the folder still removed.
      command("DELETE", "/session/" + session_);
    } catch (const std::exception&) {
    }
  }
  stopProcess(driver_, true);
  // The browser is not our child, so it is stopped by probing instead of waitpid.
  if (alive(browser_)) stopProcess(browser_, false);  // left over by a failed quit
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

QJsonObject WebDriver::command(const char* method, const QString& path, const QJsonObject& body) {
  const std::string target = path.toStdString();
  const std::string payload = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
  // Any method other than GET and DELETE is sent as a POST with the JSON body; an empty body goes
  // out as {}.
  httplib::Result result = std::string(method) == "GET" ? client_->Get(target.c_str())
                           : std::string(method) == "DELETE"
                               ? client_->Delete(target.c_str())
                               : client_->Post(target.c_str(), payload, "application/json");
  if (!result) throw std::runtime_error("no answer from chromedriver to " + target);
  // A body that is not a JSON object gives an empty object, so the error fields then read as empty
  // strings.
  const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
  const QJsonValue value = answer["value"];
  if (result->status != 200) {
    const QJsonObject error = value.toObject();
    throw std::runtime_error(target + ": " + error["error"].toString().toStdString() + " - " +
                             error["message"].toString().left(300).toStdString());
  }
  // Session creation returns the value's fields directly; all other answers are wrapped under
  // "value", which is why callers index ["value"].
  if (path == u"/session") return value.toObject();
  return QJsonObject{{"value", value}};
}

QJsonObject WebDriver::sessionCommand(const char* method, const QString& path, const QJsonObject& body) {
  return command(method, "/session/" + session_ + path, body);
}

void WebDriver::navigate(const QString& url) { sessionCommand("POST", "/url", {{"url", url}}); }

QString WebDriver::url() { return sessionCommand("GET", "/url")["value"].toString(); }

void WebDriver::screenshot(const std::filesystem::path& file) {
  // The screenshot arrives as base64 text, which is plain ASCII, so Latin-1 conversion loses
  // nothing.
  const QByteArray png = QByteArray::fromBase64(sessionCommand("GET", "/screenshot")["value"].toString().toLatin1());
  QFile out(QString::fromStdString(file.string()));
  if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size())
    throw std::runtime_error("cannot write " + file.string());
}

QString WebDriver::title() { return sessionCommand("GET", "/title")["value"].toString(); }

QString WebDriver::find(const QString& css) {
  const QJsonObject found = sessionCommand("POST", "/element", {{"using", "css selector"}, {"value", css}});
  // A selector with no match before the implicit wait ends yields a non-200 answer, so command
  // throws.
  return found["value"].toObject()[kElement].toString();
}

void WebDriver::click(const QString& element) { sessionCommand("POST", "/element/" + element + "/click"); }

void WebDriver::clear(const QString& element) { sessionCommand("POST", "/element/" + element + "/clear"); }

void WebDriver::type(const QString& element, const QString& text) {
  sessionCommand("POST", "/element/" + element + "/value", {{"text", text}});
}

QString WebDriver::text(const QString& element) {
  return sessionCommand("GET", "/element/" + element + "/text")["value"].toString();
}

std::optional<QString> WebDriver::waitForAlert() {
  std::optional<QString> text;
  vexo::testing::waitFor(
      [&] {
        try {
          // While no alert is open the request fails and command throws, so the lambda keeps
          // retrying for up to 10 seconds and text stays empty if none opens.
          text = sessionCommand("GET", "/alert/text")["value"].toString();
          return true;
        } catch (const std::runtime_error&) {
          return false;  // no alert yet
        }
      },
      10s);
  return text;
}

void WebDriver::acceptAlert() { sessionCommand("POST", "/alert/accept"); }

QString WebDriver::log() const {
  QFile file(QString::fromStdString((folder_ / "chromedriver.log").string()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Only the last 4000 bytes are kept, so failure messages stay short; a missing log gives an
  // empty string.
  return QString::fromUtf8(file.readAll().right(4000));
}

}  // namespace vexo::mirante::testing
