// Benchmark of the data module (label bench): how long a window over a
// large table takes to show its first screen, and what saving one row costs
// against its bare update and commit, with other windows open. It prints
// its figures; the machines are shared, so it asserts only what is not a
// matter of time (how many rows the first screen read).
//
// Under callgrind the timed parts of the save's comparison are counted in
// instructions, each part in a dump of its own (not noisy, unlike the times):
//   valgrind --tool=callgrind --collect-atstart=no build-release/tests/data_bench --gtest_filter='*SavingOneRow*'
//   callgrind_annotate callgrind.out.<pid>.<n> | head -20   (one file per part)
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <cstdio>

#include "db/testing/fresh_database.h"
#include "shared/data/data_module.h"
#include "shared/data/dataset_model.h"
#include "shared/program.h"
#include "shared/testing/recording_prompt.h"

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
  t.executeDdl(QStringLiteral("execute block as declare i integer = 1; begin "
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
  void SetUp() override { setCurrentProgram(Program::Retaguarda); }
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
    TDM1 dm{TDM1::Build::Retaguarda};
    dm.connectDatabase(database.embedded());
    std::vector<double> runs;
    int fetched = 0;
    for (int i = 0; i < 7; ++i) runs.push_back(firstScreen(dm, &fetched));
    times[size] = median(runs);
    EXPECT_LE(fetched, Dataset::kFetchBatch) << "the first screen reads one batch of rows";
    std::printf("[bench] first screen of the customer grid over %6d rows: %7.2f ms (median of 7), %d rows read\n",
                size, times[size], fetched);
    dm.disconnectDatabase();
  }
  std::printf("[bench] first screen, 100000 rows against 1000 rows: %.2f times\n", times[100000] / times[1000]);
}

TEST_F(DataModuleBench, SavingOneRowAgainstItsBareUpdateAndCommit) {
  db::testing::FreshDatabase database;
  fill(database.embedded(), 100000, 20000);
  TDM1 dm{TDM1::Build::Retaguarda};
  dm.connectDatabase(database.embedded());
  auto other = db::Attachment::connect(database.embedded());
  db::Transaction bare(other);
  constexpr int kRounds = 25;

  CountedPart counted;
  std::vector<double> bareRuns;
  for (int i = 0; i < kRounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    counted.start(i);
    bare.execute("update CADASTRO set OBS = :OBS where CODCLI = 5", {{"OBS", "bare " + QString::number(i)}});
    bare.commit();
    bare.start();  // as the data module goes on after its full commit
    counted.stop();
    bareRuns.push_back(elapsedMs(timer));
  }
  counted.dump("bare update, commit and start");
  const double bareMs = median(bareRuns);
  std::printf("[bench] bare update, commit and next start of one customer: %.2f ms (median of %d)\n", bareMs,
              kRounds);

  Dataset* customers = dm.dataset("DstCadastro");
  // The other windows: the stock products (20000 rows), the pumps, tanks
  // and attendants with their lists.
  const DatasetList others = {dm.dataset("DstProduto"), dm.dataset("DstBomba"), dm.dataset("DstTanque"),
                              dm.dataset("DstFrentista"), dm.dataset("DstProdCombustivel"), dm.dataset("DstGrupoP"),
                              dm.dataset("DstClasse"), dm.dataset("DstTipoFrm")};
  for (bool withOthers : {true, false}) {
    if (withOthers)
      dm.OpenIBArray(others);
    else
      dm.CloseIBArray(others);
    dm.OpenIBArray({customers});
    ASSERT_TRUE(customers->locate("CODCLI", 50));
    std::vector<double> saves, catchUps;
    for (int i = 0; i < kRounds; ++i) {
      QElapsedTimer timer;
      timer.start();
      counted.start(i);
      ASSERT_TRUE(dm.EditCancel(customers));
      customers->setField("OBS", "janela " + QString::number(i));
      const bool saved = dm.NewSave(customers);
      counted.stop();
      ASSERT_TRUE(saved) << prompt.texts().join("|").toStdString();
      saves.push_back(elapsedMs(timer));
      timer.restart();
      QApplication::processEvents();  // the other windows catch up
      catchUps.push_back(elapsedMs(timer));
    }
    counted.dump(withOthers ? "save, 8 other windows open" : "save, no other window");
    const double saveMs = median(saves);
    std::printf("[bench] saving one customer through the data module, %s: %.2f ms = %.2f times the bare update "
                "and commit; the windows catch up after it in %.2f ms\n",
                withOthers ? "8 other windows open" : "no other window", saveMs, saveMs / bareMs, median(catchUps));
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

}  // namespace
