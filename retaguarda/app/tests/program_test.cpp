// The Retaguarda program itself on the local database server: SIGTERM or
// SIGINT ends it, once connected, by itself with exit code 0, its
// connection closed.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

#include "db/testing/fresh_database.h"
#include "shared/db/db.h"
#include "shared/testing/program_run.h"
#include "shared/testing/wait_for.h"

namespace vexo::retaguarda {
namespace {

using vexo::testing::waitFor;

// Whether the process holds a connection to the database.
bool attached(const db::Attachment& db, qint64 pid) {
  db::Transaction tr(db);
  const int n = tr.scalar("select count(*) from MON$ATTACHMENTS where MON$REMOTE_PID = :pid", {{"pid", pid}}).toInt();
  tr.commit();
  return n > 0;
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

// A login the server refuses: the start-up's log keeps the server's own
// reason under its "Verifique sua configuração" (the program then waits on
// its question, and is ended here).
TEST(RetaguardaProgram, ARefusedLoginLeavesTheServersReasonInTheLog) {
  VEXO_REQUIRE_SERVER();
  db::testing::FreshDatabase fresh;
  db::ConnectionParams refused = *fresh.server();
  refused.password = "nao-e-a-senha";
  vexo::testing::ProgramRun run(RETAGUARDA_PROGRAM, refused);
  run.start();
  QString log;
  const bool logged = waitFor([&] {
    for (const QString& name : QDir(run.folder()).entryList({"QuorvelLog*.log"}, QDir::Files)) {
      QFile file(QDir(run.folder()).filePath(name));
      if (file.open(QIODevice::ReadOnly)) log = QString::fromUtf8(file.readAll());
    }
    return log.contains("Causa:: ");
  });
  ASSERT_TRUE(logged) << log.toStdString();
  EXPECT_TRUE(
      log.contains("Msg  :: Erro ao tentar acessar Base de Dados. Verifique sua configuração.\n"
                   "                  - Causa:: cannot open the database "))
      << log.toStdString();
  EXPECT_TRUE(log.contains("Your user name and password are not defined")) << log.toStdString();
  EXPECT_FALSE(log.contains("nao-e-a-senha"));
}

}  // namespace
}  // namespace vexo::retaguarda
