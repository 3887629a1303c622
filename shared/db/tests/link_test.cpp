// The database link over a proxy in front of the real server: a link that
// holds the data without a reset is found within its limit, a cut one is
// made again, one outage is told once, and no dead connection is detached
// over its dead link.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QStringList>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "db/testing/fresh_database.h"
#include "shared/db/database_link.h"
#include "shared/db/db.h"
#include "shared/testing/tcp_proxy.h"
#include "shared/testing/wait_for.h"

// The client library writes its complaints (an unsuccessful detach) into
// the server's log, which every program on the machine writes, other tests
// too, and no entry tells whose it is. This process's entries come here
// first (the program's gds__log stands before the library's own): they are
// kept for the tests, and go on to the log unless held back.
namespace {

struct ClientLog {
  std::mutex mutex;
  QStringList entries;
  bool heldBack = false;
};

// Never destroyed: the library may still write while the program ends.
ClientLog& clientLog() {
  static ClientLog* const log = new ClientLog;
  return *log;
}

QStringList clientLogSince(qsizetype from) {
  std::lock_guard lock(clientLog().mutex);
  return clientLog().entries.mid(from);
}

qsizetype clientLogSize() {
  std::lock_guard lock(clientLog().mutex);
  return clientLog().entries.size();
}

// Keeps this process's entries out of the server's log while it lives.
struct HeldBackFromTheServersLog {
  HeldBackFromTheServersLog() { setHeldBack(true); }
  ~HeldBackFromTheServersLog() { setHeldBack(false); }
  static void setHeldBack(bool held) {
    std::lock_guard lock(clientLog().mutex);
    clientLog().heldBack = held;
  }
};

}  // namespace

extern "C" void gds__log(const char* text, ...) {
  char entry[4096];
  va_list arguments;
  va_start(arguments, text);
  std::vsnprintf(entry, sizeof entry, text, arguments);
  va_end(arguments);
  ClientLog& log = clientLog();
  std::lock_guard lock(log.mutex);
  log.entries << QString::fromUtf8(entry);
  if (log.heldBack) return;
  using Log = void (*)(const char*, ...);
  static const auto serversLog = reinterpret_cast<Log>(::dlsym(RTLD_NEXT, "gds__log"));
  if (serversLog) serversLog("%s", entry);
}

namespace vexo::db {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class Link : public ::testing::Test {
 protected:
  static constexpr auto kSilence = 2s;

  void SetUp() override {
    VEXO_REQUIRE_SERVER();
    params = *fresh.server();
    params.remote = true;
    params.serverName = proxy.hostAndPort();
    params.connectTimeoutSeconds = 2;
    direct = Attachment::connect(*fresh.server());
    Transaction tr(direct);
    tr.executeDdl("create table LINK_TEST (N integer)");
    tr.commit();
  }
  void TearDown() override { direct.close(); }

  LinkOptions options() const { return {kSilence, 500ms}; }
  DatabaseLink::Connect connect() const {
    return [p = params] { return Attachment::connect(p); };
  }

  // One row more, committed through the link.
  static void addRow(const Attachment& database) {
    Transaction tr(database);
    tr.execute("insert into LINK_TEST values (1)");
    tr.commit();
  }
  int rows() {
    Transaction tr(direct);
    return tr.scalar("select count(*) from LINK_TEST").toInt();
  }

  // The run's LinkDown; fails the test when it ran through.
  static std::optional<LinkDown> downOf(DatabaseLink& link) {
    try {
      link.run([](const Attachment& database, bool) { addRow(database); });
    } catch (const LinkDown& down) {
      return down;
    }
    ADD_FAILURE() << "the run went through";
    return std::nullopt;
  }

  testing::FreshDatabase fresh;
  vexo::testing::TcpProxy proxy{3050};
  ConnectionParams params;
  Attachment direct;
};

TEST_F(Link, ASilentLinkIsFoundWithinItsLimitToldOnceAndLeftForANewConnection) {
  DatabaseLink link(connect(), options());
  link.run([](const Attachment& database, bool again) {
    EXPECT_FALSE(again);
    addRow(database);
  });
  proxy.stall();

  const auto began = Clock::now();
  std::optional<LinkDown> down = downOf(link);
  const auto took = Clock::now() - began;
  ASSERT_TRUE(down);
  EXPECT_TRUE(down->newOutage());
  EXPECT_TRUE(down->interrupted());
  EXPECT_TRUE(down->isConnectionLost());
  EXPECT_GE(took, kSilence);
  // Within its limit, with room for a loaded machine; the figure is told.
  EXPECT_LT(took, 10 * kSilence);
  std::printf("silent link found after %lld ms (limit %lld ms)\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(kSilence).count()));
  EXPECT_TRUE(link.down());

  // Still silent: the new connection's attempt fails, and is not told again.
  down = downOf(link);
  ASSERT_TRUE(down);
  EXPECT_FALSE(down->newOutage());
  EXPECT_FALSE(down->interrupted());

  // The server answers again: a run goes through once the next attempt is
  // due; until then runs are refused without a new box.
  proxy.resume();
  const int before = proxy.accepted();
  int toldAgain = 0;
  EXPECT_TRUE(vexo::testing::waitFor([&] {
    try {
      link.run([](const Attachment& database, bool again) {
        EXPECT_FALSE(again);
        addRow(database);
      });
      return true;
    } catch (const LinkDown& refused) {
      if (refused.newOutage()) ++toldAgain;
      return false;
    }
  }));
  EXPECT_EQ(toldAgain, 0);
  EXPECT_FALSE(link.down());
  EXPECT_GT(proxy.accepted(), before) << "a new connection";
  EXPECT_GE(rows(), 2);
  EXPECT_LE(rows(), 3) << "the cut run's commit may have gone through, once";

  // A second outage is told again.
  proxy.stall();
  down = downOf(link);
  ASSERT_TRUE(down);
  EXPECT_TRUE(down->newOutage());
  proxy.resume();
}

TEST_F(Link, ACutConnectionIsMadeAgainAtOnceAndTheWorkRunsOnceMore) {
  DatabaseLink link(connect(), options());
  link.run([](const Attachment& database, bool) { addRow(database); });
  proxy.cut();
  std::vector<bool> attempts;
  link.run([&](const Attachment& database, bool again) {
    attempts.push_back(again);
    addRow(database);
  });
  EXPECT_EQ(attempts, (std::vector<bool>{false, true}));
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(proxy.accepted(), 2);
}

TEST_F(Link, OtherErrorsPassThroughAndKeepTheConnection) {
  DatabaseLink link(connect(), options());
  EXPECT_THROW(link.run([](const Attachment& database, bool) {
    Transaction tr(database);
    tr.execute("insert into NO_SUCH_TABLE values (1)");
  }),
               DbError);
  link.run([](const Attachment& database, bool) { addRow(database); });
  EXPECT_EQ(proxy.accepted(), 1);
}

TEST_F(Link, AServerOutOfReachIsToldOnceAndTriedAtMostEveryRetryInterval) {
  params.serverName = "127.0.0.1/1";  // nothing listens there
  DatabaseLink link(connect(), {kSilence, 60s});
  std::optional<LinkDown> first = downOf(link);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->newOutage());
  const auto began = Clock::now();
  std::optional<LinkDown> second = downOf(link);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->newOutage());
  EXPECT_LT(Clock::now() - began, 1s) << "no attempt before the interval passed";
}

TEST_F(Link, TenDroppedConnectionsLeaveNoUnsuccessfulDetachInTheServersLog) {
  const qsizetype logBefore = clientLogSize();
  DatabaseLink link(connect(), {kSilence, 0ms});
  link.run([](const Attachment& database, bool) { addRow(database); });
  for (int i = 0; i < 10; ++i) {
    if (i % 2) {
      proxy.stall();
      EXPECT_TRUE(downOf(link)) << i;
      proxy.resume();
      link.run([](const Attachment& database, bool) { addRow(database); });
    } else {
      // Cut inside an open transaction: the dead one is not rolled back over the link either.
      Transaction open(link.database());
      open.execute("insert into LINK_TEST values (2)");
      proxy.cut();
      link.run([](const Attachment& database, bool) { addRow(database); });
    }
  }
  EXPECT_EQ(proxy.accepted(), 11);
  const QStringList added = clientLogSince(logBefore);
  EXPECT_FALSE(added.join('\n').contains("Unsuccessful detach")) << added.join('\n').toStdString();

  // Such an entry does come here: a plain detach over a cut connection (a
  // proxy of its own, the link's connection stays).
  HeldBackFromTheServersLog heldBack;
  vexo::testing::TcpProxy cutting{3050};
  ConnectionParams throughCutting = params;
  throughCutting.serverName = cutting.hostAndPort();
  Attachment detached = Attachment::connect(throughCutting);
  cutting.cut();
  detached.close();
  EXPECT_TRUE(clientLogSince(logBefore).join('\n').contains("Unsuccessful detach"));
}

}  // namespace
}  // namespace vexo::db
