// The Retaguarda program itself on the local database server: SIGTERM or
// SIGINT ends it, once connected, by itself with exit code 0, its
// connection closed.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QTest>

#include "db/testing/fresh_database.h"
#include "shared/db/db.h"
#include "shared/testing/program_run.h"

namespace vexo::retaguarda {
namespace {

// Whether the process holds a connection to the database.
bool attached(const db::Attachment& db, qint64 pid) {
  db::Transaction tr(db);
  const int n = tr.scalar("select count(*) from MON$ATTACHMENTS where MON$REMOTE_PID = :pid", {{"pid", pid}}).toInt();
  tr.commit();
  return n > 0;
}

bool waitFor(const std::function<bool()>& condition) {
  QDeadlineTimer deadline(20000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(20);
  }
  return true;
}

TEST(RetaguardaProgram, EndsOnSigtermAndSigint) {
  VEXO_REQUIRE_SERVER();
  db::testing::FreshDatabase fresh;
  db::Attachment db = db::Attachment::connect(*fresh.server());
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    vexo::testing::ProgramRun run(RETAGUARDA_PROGRAM, *fresh.server());
    run.start();
    const qint64 pid = run.process().processId();
    ASSERT_TRUE(waitFor([&] { return attached(db, pid); })) << "connected";
    if (signal == SIGTERM) {
      EXPECT_TRUE(run.terminate());
    } else {
      ::kill(pid_t(pid), SIGINT);
      ASSERT_TRUE(run.process().waitForFinished(20000));
      EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(run.process().exitCode(), 0);
    }
    EXPECT_TRUE(waitFor([&] { return !attached(db, pid); }));
  }
  db.close();
}

}  // namespace
}  // namespace vexo::retaguarda
