#pragma once
// A running web monitor for tests: a fresh station database on the local
// server, the configuration file in a scratch program directory, and the
// server on 127.0.0.1 at a free port, with a clock the test moves for the
// session time-out (so no reaper thread runs).
#include <gtest/gtest.h>
#include <httplib.h>

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "shared/testing/wait_for.h"

#include "db/testing/fresh_database.h"
#include "mirante/sample/sample_station.h"
#include "mirante/server_controller.h"
#include "shared/testing/recording_prompt.h"

namespace vexo::mirante::testing {

using vexo::testing::waitFor;

// A steady clock the test sets.
struct TestClock {
  std::atomic<std::chrono::steady_clock::rep> ticks{0};
  std::chrono::steady_clock::time_point now() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks.load()));
  }
  void advance(std::chrono::milliseconds by) { ticks += std::chrono::steady_clock::duration(by).count(); }
};

// Today for the pages (the date fields start with it).
inline const QDate kToday(2024, 3, 15);

class MiranteTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The configuration beside the program: the fixture's login to the
  // fresh database, changed by `edit` before the server starts.
  void writeConfig(const QMap<QString, QString>& ibdb, const QMap<QString, QString>& mirante = {});
  // `adjust` changes the options before the server starts (limits).
  void startServer(int maxSessions = 10, const std::function<void(ServerOptions&)>& adjust = {});

  // Rows of the test, committed.
  void addFuelings(const std::vector<sample::Fueling>& fuelings);
  void addSale(const QDateTime& at, const std::vector<sample::SaleItem>& items);
  void addAttendant(int code, const QString& name);

  // The web monitor's connections to the database, as the server counts them.
  int serverConnections();
  // Transactions open on the web monitor's connections.
  int serverTransactions();

  QString baseUrl() const;
  std::unique_ptr<httplib::Client> client() const;

  std::optional<vexo::testing::ScratchProgramDir> programDir;
  std::optional<db::testing::FreshDatabase> database;
  db::ConnectionParams login;
  db::Attachment station;  // the test's own connection
  TestClock steady;
  std::optional<vexo::testing::ManualClock> wallClock;
  std::unique_ptr<TIWServerController> server;
};

// One browser: its session's address and the page it last saw.
class Browser {
 public:
  explicit Browser(std::unique_ptr<httplib::Client> client);

  // GET / : a new session. Returns the HTTP status of the answer.
  int open();
  // GET the session's page; returns its body.
  QString page();
  // A link of a page (GET), then the page.
  QString click(const QString& page, const QString& control);
  // A button of a page's form with its fields (POST), then the page.
  QString submit(const QString& page, const QString& button, const QMap<QString, QString>& fields = {});
  // "Procurar" on a list page with the two dates (and the fuelings' grouping).
  QString search(const QString& page, const QString& initial, const QString& final, int grouping = -1);

  const QString& sessionUrl() const { return sessionUrl_; }
  int lastStatus() const { return lastStatus_; }
  const QString& lastBody() const { return lastBody_; }

 private:
  QString follow(const httplib::Result& result);
  std::unique_ptr<httplib::Client> client_;
  QString sessionUrl_;
  int lastStatus_ = 0;
  QString lastBody_;
};

// One TCP connection to the server from a chosen loopback address (any of
// 127.0.0.x works without set-up).
class RawClient {
 public:
  explicit RawClient(int port, const char* from = "127.0.0.1");
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  // False once the server closed the connection.
  bool send(const std::string& bytes);
  // What arrives until the server closes the connection, or `quiet` passes
  // without a byte.
  std::string receive(std::chrono::milliseconds quiet = std::chrono::seconds(10));
  // Whether the server has closed it (without waiting longer than `within`).
  bool closedBy(std::chrono::milliseconds within);
  // Whether something from the server (an answer, or the end) has arrived
  // within `within`; reads nothing.
  bool answered(std::chrono::milliseconds within);

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// One whole request on a connection of its own ("Connection: close" is
// added); returns the raw answer.
std::string rawRequest(int port, const std::string& method, const std::string& path, const char* from = "127.0.0.1",
                       const std::string& extraHeaders = {}, const std::string& body = {});
// A session of a client address that searched once (so it keeps its
// place): "/", the fuelings page, a search of 10/03/2024. Returns the
// session's address ("/s/<id>/"), empty when a step failed.
std::string searchedSession(int port, const char* from = "127.0.0.1");
int statusOf(const std::string& response);
std::string bodyOf(const std::string& response);
std::string headersOf(const std::string& response);
std::string headerOf(const std::string& response, const std::string& name);

// Reading pages.
QStringList alertsOf(const QString& page);
// The text inside the element with this id (tags removed, entities decoded).
std::optional<QString> textOf(const QString& page, const QString& id);
// The cell texts of a table's body rows.
std::vector<QStringList> tableRows(const QString& page, const QString& id);
QString unescape(QString text);

}  // namespace vexo::mirante::testing
