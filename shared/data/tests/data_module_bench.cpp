// Benchmark of the data module (label bench): how long a window over a
// large table takes to show its first screen, and what saving one row costs
// against its bare update and commit, with other windows open: over the
// embedded engine (the layer's own work alone) and over the local server as
// the programs reach it (with the round trips of each side). It prints its
// figures; the machines are shared, so it asserts only what is not a matter
// of time (how many rows the first screen read).
//
// Under callgrind the timed parts of the save's comparison are counted in
// instructions, each part in a dump of its own (not noisy, unlike the times):
//   valgrind --tool=callgrind --collect-atstart=no build-release/tests/data_bench
//   --gtest_filter='*SavingOneRowAgainst*' callgrind_annotate callgrind.out.<pid>.<n> | head -20   (one file per part)
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <cstdio>

#include "db/testing/fresh_database.h"
#include "shared/data/data_module.h"
#include "shared/data/testing/test_datasets.h"
#include "shared/data/dataset_model.h"
#include "shared/program.h"
#include "shared/testing/recording_prompt.h"
#include "shared/testing/tcp_proxy.h"
#include "shared/testing/test_program.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

using namespace vexo;
using namespace vexo::data;

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double elapsedMs(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// A timed part as callgrind counts it: what runs between start() and stop()
// of the rounds after the first ones (which prepare statements and read
// pages, and so do not count, as the median of the times leaves them out);
// dump() ends the part. No-ops outside callgrind.
struct CountedPart {
  static constexpr int kFirstCounted = 5;
  bool counting = false;
  void start(int round) {
    counting = round >= kFirstCounted;
    if (counting) CALLGRIND_TOGGLE_COLLECT;
  }
  void stop() {
    if (counting) CALLGRIND_TOGGLE_COLLECT;
    counting = false;
  }
  void dump(const char* name) { CALLGRIND_DUMP_STATS_AT(name); }
};

// Customers and products written on the server in one statement each.
void fill(const db::ConnectionParams& params, int customers, int products) {
  auto attachment = db::Attachment::connect(params);
  db::Transaction t(attachment);
  t.executeDdl(
      QStringLiteral("execute block as declare i integer = 1; begin "
                     "while (i <= %1) do begin "
                     "insert into CADASTRO (NOME, CIDADE, UF, TIPO) values ('CLIENTE ' || :i, 'GOIANIA', 'GO', 'C'); "
                     "i = i + 1; end end")
          .arg(customers));
  t.executeDdl(QStringLiteral("execute block as declare i integer = 1; begin "
                              "while (i <= %1) do begin "
                              "insert into PRODUTOS (REFERENCIA, NOME, TIPO_PRODUTO, EST_ATUAL, PRC_VENDA, EST_MIN, "
                              "ENABLE_NUMSERIE, APR_UND) values ('R' || :i, 'PRODUTO ' || :i, 0, 10, 1.5, 0, 0, 'Un'); "
                              "i = i + 1; end end")
                   .arg(products));
  t.commit();
  attachment.close();
}

class DataModuleBench : public ::testing::Test {
 protected:
  vexo::testing::ScratchProgramDir dir;
  vexo::testing::RecordingPrompt prompt;
  void SetUp() override { setCurrentProgram(vexo::testing::testProgram()); }
};

// Opens the customer window's dataset under a grid and waits for the grid to be painted.
double firstScreen(TDM1& dm, int* fetched) {
  Dataset* customers = dm.dataset("DstCadastro");
  QElapsedTimer timer;
  timer.start();
  dm.OpenIBArray({customers});
  DatasetModel model(customers, {{"CODCLI", "Código", ""}, {"NOME", "Nome", ""}, {"CIDADE", "Cidade", ""}});
  QTableView view;
  view.resize(800, 600);
  view.setModel(&model);
  view.show();
  QApplication::processEvents();
  const double ms = elapsedMs(timer);
  *fetched = customers->fetchedRowCount();
  dm.CloseIBArray({customers});
  return ms;
}

TEST_F(DataModuleBench, FirstScreenDoesNotGrowWithTheTable) {
  std::map<int, double> times;
  for (int size : {1000, 100000}) {
    db::testing::FreshDatabase database;
    fill(database.embedded(), size, 0);
    TDM1 dm{vexo::testing::testDataModule()};
    dm.connectDatabase(database.embedded());
    std::vector<double> runs;
    int fetched = 0;
    for (int i = 0; i < 7; ++i) runs.push_back(firstScreen(dm, &fetched));
    times[size] = median(runs);
    EXPECT_LE(fetched, Dataset::kFetchBatch) << "the first screen reads one batch of rows";
    std::printf("[bench] first screen of the customer grid over %6d rows: %7.2f ms (median of 7), %d rows read\n", size,
                times[size], fetched);
    dm.disconnectDatabase();
  }
  std::printf("[bench] first screen, 100000 rows against 1000 rows: %.2f times\n", times[100000] / times[1000]);
}

// The bare update of one customer, its commit and the next start, as a
// program that goes on after its full commit does.
void bareRound(db::Transaction& bare, int round) {
  bare.execute("update CADASTRO set OBS = :OBS where CODCLI = 5", {{"OBS", "bare " + QString::number(round)}});
  bare.commit();
  bare.start();
}

// Saving one customer through the data module: what a window's Alterar and
// Salvar run.
bool saveRound(TDM1& dm, Dataset* customers, int round) {
  return dm.EditCancel(customers) && (customers->setField("OBS", "janela " + QString::number(round)), true) &&
         dm.NewSave(customers);
}

// The other windows: the stock products (20000 rows), the pumps, tanks and
// attendants with their lists.
DatasetList otherWindows(const TDM1& dm) {
  return {dm.dataset("DstProduto"),   dm.dataset("DstBomba"),           dm.dataset("DstTanque"),
          dm.dataset("DstFrentista"), dm.dataset("DstProdCombustivel"), dm.dataset("DstGrupoP"),
          dm.dataset("DstClasse"),    dm.dataset("DstTipoFrm")};
}

// Times the bare update and the saves with and without the other windows
// open, over the database that Params reach; Way names it in the figures.
void compareSaveWithBareUpdate(const db::ConnectionParams& params, const char* way,
                               const vexo::testing::RecordingPrompt& prompt) {
  TDM1 dm{vexo::testing::testDataModule()};
  dm.connectDatabase(params);
  auto other = db::Attachment::connect(params);
  db::Transaction bare(other);
  constexpr int kRounds = 25;

  CountedPart counted;
  std::vector<double> bareRuns;
  for (int i = 0; i < kRounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    counted.start(i);
    bareRound(bare, i);
    counted.stop();
    bareRuns.push_back(elapsedMs(timer));
  }
  counted.dump((std::string(way) + ": bare update, commit and start").c_str());
  const double bareMs = median(bareRuns);
  std::printf("[bench] %s: bare update, commit and next start of one customer: %.2f ms (median of %d)\n", way, bareMs,
              kRounds);

  Dataset* customers = dm.dataset("DstCadastro");
  const DatasetList others = otherWindows(dm);
  for (bool withOthers : {true, false}) {
    if (withOthers) dm.OpenIBArray(others);
    else dm.CloseIBArray(others);
    dm.OpenIBArray({customers});
    ASSERT_TRUE(customers->locate("CODCLI", 50));
    std::vector<double> saves, catchUps;
    for (int i = 0; i < kRounds; ++i) {
      QElapsedTimer timer;
      timer.start();
      counted.start(i);
      const bool saved = saveRound(dm, customers, i);
      counted.stop();
      ASSERT_TRUE(saved) << prompt.texts().join("|").toStdString();
      saves.push_back(elapsedMs(timer));
      timer.restart();
      QApplication::processEvents();  // the other windows catch up
      catchUps.push_back(elapsedMs(timer));
    }
    counted.dump(
        (std::string(way) + (withOthers ? ": save, 8 other windows open" : ": save, no other window")).c_str());
    const double saveMs = median(saves);
    std::printf(
        "[bench] %s: saving one customer through the data module, %s: %.2f ms = %.2f times the bare update "
        "and commit; the windows catch up after it in %.2f ms\n",
        way, withOthers ? "8 other windows open" : "no other window", saveMs, saveMs / bareMs, median(catchUps));
  }
  // The datasets' long reading transaction holds back no garbage collection.
  bare.commit();
  bare.start();
  auto gap = bare.selectOne(
      "select MON$NEXT_TRANSACTION - MON$OLDEST_ACTIVE, MON$NEXT_TRANSACTION - MON$OLDEST_SNAPSHOT from MON$DATABASE");
  std::printf("[bench] transactions since the oldest active one: %lld, since the oldest snapshot: %lld\n",
              qlonglong((*gap)[0].toInt64()), qlonglong((*gap)[1].toInt64()));
  bare.rollback();
  other.close();
  dm.disconnectDatabase();
}

// The embedded engine: the layer's own work, with no network between.
TEST_F(DataModuleBench, SavingOneRowAgainstItsBareUpdateAndCommit) {
  db::testing::FreshDatabase database;
  fill(database.embedded(), 100000, 20000);
  compareSaveWithBareUpdate(database.embedded(), "embedded engine", prompt);
}

// The local server, as the programs reach it, and the round trips each side makes.
TEST_F(DataModuleBench, SavingOneRowThroughTheLocalServer) {
  VEXO_REQUIRE_SERVER();
  db::testing::FreshDatabase database;
  fill(database.embedded(), 100000, 20000);
  const db::ConnectionParams server = *database.server();
  compareSaveWithBareUpdate(server, "local server", prompt);

  // The same rounds through a proxy that counts the requests each sends.
  vexo::testing::TcpProxy proxy(3050);
  db::ConnectionParams proxied = server;
  proxied.remote = true;
  proxied.serverName = proxy.hostAndPort();
  TDM1 dm{vexo::testing::testDataModule()};
  dm.connectDatabase(proxied);
  auto other = db::Attachment::connect(proxied);
  db::Transaction bare(other);
  Dataset* customers = dm.dataset("DstCadastro");
  dm.OpenIBArray(otherWindows(dm));
  dm.OpenIBArray({customers});
  ASSERT_TRUE(customers->locate("CODCLI", 50));
  constexpr int kCounted = 10;
  int bareTrips = 0, saveTrips = 0, catchUpTrips = 0;
  for (int i = 0; i <= kCounted; ++i) {  // the first round prepares the statements
    const int start = proxy.requests();
    bareRound(bare, i);
    const int bareDone = proxy.requests();
    ASSERT_TRUE(saveRound(dm, customers, i)) << prompt.texts().join("|").toStdString();
    const int saved = proxy.requests();
    QApplication::processEvents();
    if (i == 0) continue;
    bareTrips += bareDone - start;
    saveTrips += saved - bareDone;
    catchUpTrips += proxy.requests() - saved;
  }
  std::printf(
      "[bench] local server: round trips of the bare update, commit and start: %.1f; of the save with 8 "
      "other windows open: %.1f; of the windows' catch-up after it: %.1f\n",
      double(bareTrips) / kCounted, double(saveTrips) / kCounted, double(catchUpTrips) / kCounted);
  bare.rollback();
  other.close();
  dm.disconnectDatabase();
}

}  // namespace
