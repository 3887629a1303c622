// The Monitoria program itself, on the local database server and the
// concentrator simulator: SIGTERM ends it with a box open and a sale still
// unconfirmed, and the restarted program confirms that sale without a
// second record and records the one finished while it was away.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/fresh_database.h"
#include "monitoria/forecourt/tests/event_wait.h"
#include "monitoria/forecourt/tests/station_rows.h"
#include "shared/config/config_file.h"
#include "shared/config/secret.h"
#include "shared/db/db.h"
#include "sim/concentrator/concentrator_sim.h"

namespace vexo::monitoria {
namespace {

using sim::PumpState;
using testing::waitFor;

class MonitoriaProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    VEXO_REQUIRE_SERVER();
    params = *fresh.server();
    db = db::Attachment::connect(params);
    db::Transaction tr(db);
    testing::StationRows rows(tr);
    int gasolina = rows.product(1, "Gasolina Comum", "5.790", "1000");
    int tank = rows.tank(1, gasolina, "10000");
    for (int number : {1, 2}) rows.nozzle(rows.pump(number, rows.attendant("Ana"), 1, 1), 1, gasolina, tank);
    tr.commit();

    Config config(dir.filePath("VexoPostoConfig.ini"));
    config.writeString("IBDB", "IbDBPath", params.databasePath);
    config.writeBool("IBDB", "ConexaoRemota", false);
    config.writeString("IBDB", "UserName", params.user);
    config.writeString("IBDB", "Password", config::protectSecret(params.password));
    QDir(dir.path()).mkpath("run");
    QFile::setPermissions(dir.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    port = sim.start();
  }
  void TearDown() override {
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished();
    }
    db.close();
  }

  void start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEXO_PROGRAM_DIR", dir.path());
    env.insert("VEXO_WINDOWS_DIR", dir.filePath("windows"));
    env.insert("VEXO_C_ROOT", dir.filePath("c"));
    env.insert("VEXO_ZELT_PORT", QString::number(port));
    env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));  // its own single-copy lock
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(MONITORIA_PROGRAM, {"ns"});
    ASSERT_TRUE(program.waitForStarted());
  }
  // SIGTERM, and the program's own end: exit code 0.
  void terminate() {
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000)) << "still running after SIGTERM";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }
  int fuelings(int pump) {
    db::Transaction tr(db);
    int n = tr.scalar("select count(*) from BICOENC where ID_BOMBA = :p", {{"p", pump}}).toInt();
    tr.commit();
    return n;
  }
  bool received(const std::string& command) {
    auto all = sim.commands();
    return std::find(all.begin(), all.end(), command) != all.end();
  }
  // A customer at an authorised pump pours and hangs up.
  void customer(int pump) {
    ASSERT_TRUE(sim.forecourt().liftNozzle(pump, 1));
    ASSERT_TRUE(waitFor([&] { return sim.forecourt().state(pump) == PumpState::Fueling; }, 20000));
    sim.forecourt().dispense(pump, 20500);
    ASSERT_TRUE(sim.forecourt().hangUp(pump));
  }

  static sim::ForecourtSetup forecourt() {
    sim::ForecourtSetup s;
    s.fuels = {{1, "Gasolina Comum", {5790, 5690}}};
    s.pumps = {{{1, 1234567, 714820}}, {{1, 845000, 337155}}};
    return s;
  }

  db::testing::FreshDatabase fresh;
  db::ConnectionParams params;
  db::Attachment db;
  QTemporaryDir dir;
  sim::ConcentratorSim sim{forecourt()};
  int port = 0;
  QProcess program;
};

TEST_F(MonitoriaProgram, EndsOnSigtermAndConfirmsItsPendingSaleAfterARestart) {
  start();
  sim.inject(sim::Fault::nak().on('R'));  // pump 1's sale is recorded, its confirmation refused: a box
  customer(1);
  ASSERT_TRUE(waitFor([&] { return fuelings(1) == 1 && received("R01"); }, 20000));
  terminate();
  EXPECT_EQ(sim.forecourt().state(1), PumpState::EndOfSale) << "unconfirmed";

  // Pump 2's customer fuels while the monitor is away.
  sim.forecourt().handle("S02");
  customer(2);
  ASSERT_EQ(sim.forecourt().state(2), PumpState::EndOfSale);

  start();
  ASSERT_TRUE(waitFor([&] {
    return sim.forecourt().state(1) == PumpState::NotAuthorised && sim.forecourt().state(2) == PumpState::NotAuthorised;
  }, 20000));
  EXPECT_EQ(fuelings(1), 1) << "confirmed, not recorded again";
  EXPECT_EQ(fuelings(2), 1);
  terminate();
}

}  // namespace
}  // namespace vexo::monitoria
