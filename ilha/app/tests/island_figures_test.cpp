// The island's sales against kills and races, with the island's own program
// in processes of its own (ilha-sale-run) on one database of the local
// server and the emulated Bematech FI II printer:
//   - killed with kill -9 at random moments of its closings, then started
//     again: every coupon the printer closed has exactly one order and every
//     order one coupon; no fueling sold twice;
//   - two islands on one fueling at once: one sale, the other refused before
//     anything is printed;
//   - its database connection cut through a proxy of ours right after each
//     coupon (the connection reset; half the times the server also held
//     away for a while): every order booked once when the database answers,
//     on a new connection, without a second coupon.
// The counts are small here; the full figures run with
//   VEXO_ISLAND_KILLS=100 VEXO_ISLAND_RACES=25 VEXO_ISLAND_CUTS=10 build/tests/ilha_figures_tests
// and VEXO_ISLAND_SEED repeats a run (the seed is printed).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <random>

#include "db/testing/fresh_database.h"
#include "shared/db/db.h"
#include "shared/testing/program_run.h"
#include "shared/testing/tcp_proxy.h"

using namespace vexo;

namespace {

int setting(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariable(name).toInt(&ok);
  return ok && value > 0 ? value : fallback;
}

// The coupons the printer closed, by the litres of their one item, from its
// journal (bobina.txt); cancelled ones are left out.
QStringList closedCoupons(const QString& journalPath) {
  QFile file(journalPath);
  QStringList closed;
  if (!file.open(QIODevice::ReadOnly)) return closed;
  static const QRegularExpression itemLine(R"(^    (\d+,\d{4}) x )");
  QString litres;
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
    const QString text = line.trimmed();
    if (text == "CUPOM FISCAL") litres.clear();
    if (auto m = itemLine.match(line); m.hasMatch())
      litres = m.captured(1).chopped(1);  // the pump's 3 decimals (the 4th brings the product to its amount)
    if (text.startsWith("TROCO R$") && !litres.isEmpty()) closed << litres, litres.clear();
    if (text == "CUPOM FISCAL CANCELADO") litres.clear();
  }
  return closed;
}

class IslandFigures : public ::testing::Test {
 protected:
  void SetUp() override {
    VEXO_REQUIRE_SERVER();
    station = db::Attachment::connect(*fresh.server());
    sql("insert into FRENTISTA (COD_FRENTISTA, ID_FRENTISTA, NOME) values (1, 1, 'Ana')");
    sql("insert into BOMBA (COD_BOMBA, ID_BOMBA) values (1, 1)");
    sql("insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) values (900, 0, 1)");
  }
  void TearDown() override { station.close(); }

  void sql(const QString& statement) {
    db::Transaction t(station);
    t.execute(statement);
    t.commit();
  }
  db::Value scalar(const QString& query) {
    db::Transaction t(station);
    db::Value v = t.scalar(query);
    t.commit();
    return v;
  }
  // Waiting fuelings of pump 1, each with litres of its own (10,001, 10,002, ...)
  // and the amount the pump charges for them (litres x 5,790 rounded to the cent).
  void fuelings(int count) {
    for (int i = 0; i < count; ++i, ++made) {
      const int millilitres = 10000 + made + 1;
      const int cents = (millilitres * 5790 + 5000) / 10000;
      sql(QString("insert into BICOENC_TEMP (COD_BICOENC_TEMP, ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, "
                  "PRODUTOS_DESC, NIVEL_PRECO, LITROS, PRECO, DINHEIRO) values (0, 1, 1, 1, 7, 'Gasolina Comum', 1, "
                  "%1.%2, 5.79, %3.%4)")
              .arg(millilitres / 1000)
              .arg(millilitres % 1000, 3, 10, QChar('0'))
              .arg(cents / 100)
              .arg(cents % 100, 2, 10, QChar('0')));
    }
  }
  QStringList soldLitres() {
    db::Transaction t(station);
    QStringList out;
    for (const db::Row& r : t.select("select QUANTIDADE from PEDIDOS_ITENS order by QUANTIDADE"))
      out << QString::fromStdString(r[0].toDecimal().rescaled(3).toString()).replace('.', ',');
    t.commit();
    return out;
  }
  // Every coupon closed has one order and every order one coupon.
  void expectOneOrderPerCoupon(const QString& programDir) {
    QStringList coupons = closedCoupons(programDir + "/ECF/bobina.txt");
    QStringList sold = soldLitres();
    coupons.sort();
    sold.sort();
    EXPECT_EQ(coupons, sold);
    EXPECT_EQ(QSet<QString>(sold.begin(), sold.end()).size(), sold.size()) << "a fueling sold twice";
    EXPECT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 0) << "every reservation settled";
  }
  static bool waitForLine(vexo::testing::ProgramRun& run, QString& out, const QString& line, int limitMs) {
    QDeadlineTimer deadline(limitMs);
    while (!out.contains(line) && !deadline.hasExpired()) {
      if (run.process().state() == QProcess::NotRunning) return out.contains(line);
      run.process().waitForReadyRead(50);
      out += QString::fromUtf8(run.process().readAllStandardOutput());
    }
    return out.contains(line);
  }

  db::testing::FreshDatabase fresh;
  db::Attachment station;
  int made = 0;
};

unsigned seedOfTheRun() { return unsigned(setting("VEXO_ISLAND_SEED", int(std::random_device{}() & 0x7fffffff))); }

TEST_F(IslandFigures, KilledAtRandomMomentsOfItsClosingsItNeitherLosesNorDoublesASale) {
  const int kills = setting("VEXO_ISLAND_KILLS", 4);
  const unsigned seed = seedOfTheRun();
  std::printf("kills: %d, seed: %u\n", kills, seed);
  std::mt19937 random(seed);
  fuelings(kills + 4);
  vexo::testing::ProgramRun island(ISLAND_SALE_RUN, *fresh.server());
  QString said;  // everything the runs wrote
  for (int k = 0; k < kills; ++k) {
    island.start({"ns"});
    QString out;
    // A kill between the emulated printer's lock file's creation and its
    // content leaves a lock that is taken for stale only after 30 s.
    ASSERT_TRUE(waitForLine(island, out, "pronto", 90000)) << out.toStdString();
    // Somewhere in its next closing or two: a closing lasts about a second.
    const int after = std::uniform_int_distribution<int>(0, 1500)(random);
    waitForLine(island, out, "never", after);
    island.process().kill();  // SIGKILL
    island.process().waitForFinished();
    said += out + QString::fromUtf8(island.process().readAllStandardOutput());
  }
  island.start({"ns"});
  QString out;
  ASSERT_TRUE(waitForLine(island, out, "fim", 300000)) << out.toStdString();
  island.process().waitForFinished();
  said += out;
  // What the restarts settled: kills between a coupon and its booking, and
  // kills with a coupon open.
  static const QRegularExpression settled(R"((\d+) venda\(s\) com Cupom Fiscal impresso gravada|(\d+) Cupom\(ns\) )");
  int booked = 0, cancelled = 0;
  for (auto it = settled.globalMatch(said); it.hasNext();) {
    auto m = it.next();
    booked += m.captured(1).toInt(), cancelled += m.captured(2).toInt();
  }
  std::printf(
      "orders: %d, coupons closed: %lld, printed and booked after the restart: %d, open coupons cancelled: %d\n",
      scalar("select count(*) from PEDIDOS where MODELO_NF = '2D'").toInt(),
      qlonglong(closedCoupons(island.environment().value("VEXO_PROGRAM_DIR") + "/ECF/bobina.txt").size()), booked,
      cancelled);
  EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 0) << "every fueling sold in the end";
  EXPECT_EQ(scalar("select count(*) from PEDIDOS where MODELO_NF = '2D'").toInt(), kills + 4);
  expectOneOrderPerCoupon(island.environment().value("VEXO_PROGRAM_DIR"));
}

TEST_F(IslandFigures, TwoIslandsOnOneFuelingSellItOnceTheOtherRefusedBeforePrinting) {
  const int races = setting("VEXO_ISLAND_RACES", 3);
  QTemporaryDir shared;
  vexo::testing::ProgramRun first(ISLAND_SALE_RUN, *fresh.server()), second(ISLAND_SALE_RUN, *fresh.server());
  // Each island's printer has a serial number of its own.
  QDir().mkpath(second.folder() + "/ECF");
  Config(second.folder() + "/ECF/falhas.ini").writeString("Impressora", "NumeroSerie", "EMU00000000000000002");
  int single = 0, refusedBeforePrinting = 0;
  for (int r = 0; r < races; ++r) {
    const QString barrier = shared.filePath(QString("juntos-%1").arg(r));
    fuelings(1);
    QString said[2];
    vexo::testing::ProgramRun* islands[2] = {&first, &second};
    for (auto* island : islands) {
      island->environment().insert("VEXO_SALE_RUN_BARRIER", barrier);
      island->start({"ns", "1"});
    }
    for (int i = 0; i < 2; ++i)
      ASSERT_TRUE(waitForLine(*islands[i], said[i], "tomado", 30000)) << said[i].toStdString();
    QFile(barrier).open(QIODevice::WriteOnly);  // both close their orders now
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(waitForLine(*islands[i], said[i], "fim", 60000)) << said[i].toStdString();
      islands[i]->process().waitForFinished();
    }
    static const QRegularExpression soldLine("^vendido ", QRegularExpression::MultilineOption);
    const int sold = said[0].count(soldLine) + said[1].count(soldLine);
    const bool refused = said[0].contains("outra ilha") || said[1].contains("outra ilha") ||
                         said[0].contains("já foi vendido") || said[1].contains("já foi vendido");
    single += sold == 1;
    refusedBeforePrinting += refused;
    EXPECT_EQ(sold, 1) << said[0].toStdString() << said[1].toStdString();
    EXPECT_TRUE(refused) << said[0].toStdString() << said[1].toStdString();
  }
  std::printf("races: %d, single sales: %d, the other island refused before printing: %d\n", races, single,
              refusedBeforePrinting);
  // One coupon per race, each on the island that sold.
  const int coupons = closedCoupons(first.environment().value("VEXO_PROGRAM_DIR") + "/ECF/bobina.txt").size() +
                      closedCoupons(second.environment().value("VEXO_PROGRAM_DIR") + "/ECF/bobina.txt").size();
  EXPECT_EQ(coupons, races);
  EXPECT_EQ(scalar("select count(*) from PEDIDOS where MODELO_NF = '2D'").toInt(), races);
  EXPECT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 0);
}

}  // namespace

namespace {

TEST_F(IslandFigures, ItsConnectionCutAfterTheCouponEachOrderIsBookedOnceWhenTheDatabaseAnswers) {
  const int cuts = setting("VEXO_ISLAND_CUTS", 2);
  const unsigned seed = seedOfTheRun();
  std::printf("cuts: %d, seed: %u\n", cuts, seed);
  std::mt19937 random(seed);
  fuelings(cuts);
  vexo::testing::TcpProxy proxy(3050);
  db::ConnectionParams throughProxy = *fresh.server();
  throughProxy.remote = true;
  throughProxy.serverName = proxy.hostAndPort();
  QTemporaryDir barriers;
  vexo::testing::ProgramRun island(ISLAND_SALE_RUN, throughProxy);
  island.environment().insert("VEXO_SALE_RUN_AFTER_COUPON", barriers.filePath("impresso"));
  island.start({"ns", QString::number(cuts)});
  QString out;
  int heldAway = 0;
  for (int k = 1; k <= cuts; ++k) {
    ASSERT_TRUE(waitForLine(island, out, QString("impresso %1\n").arg(k), 60000)) << out.toStdString();
    // The coupon is closed and its booking not begun.
    const bool outage = std::bernoulli_distribution(0.5)(random);
    if (outage) proxy.stall();  // new connections are held too: the server is away
    proxy.cut();
    QFile(barriers.filePath(QString("impresso-%1").arg(k))).open(QIODevice::WriteOnly);
    if (outage) {
      ++heldAway;
      waitForLine(island, out, "never", std::uniform_int_distribution<int>(500, 8000)(random));
      proxy.resume();
    }
  }
  ASSERT_TRUE(waitForLine(island, out, QString("fim %1").arg(cuts), 300000)) << out.toStdString();
  island.process().waitForFinished();

  static const QRegularExpression sold("^vendido ", QRegularExpression::MultilineOption);
  static const QRegularExpression box("^caixa (.*)$", QRegularExpression::MultilineOption);
  QStringList boxes;
  for (auto it = box.globalMatch(out); it.hasNext();) boxes << it.next().captured(1);
  const int waited = int(out.count("\npendente "));
  std::printf(
      "cuts: %d (%d with the server held away), orders: %d, coupons closed: %lld, booked at once on a new "
      "connection: %d, booked when the database answered again: %d, boxes: %lld, connections: %d\n",
      cuts, heldAway, scalar("select count(*) from PEDIDOS where MODELO_NF = '2D'").toInt(),
      qlonglong(closedCoupons(island.environment().value("VEXO_PROGRAM_DIR") + "/ECF/bobina.txt").size()),
      cuts - waited, waited, qlonglong(boxes.size()), proxy.accepted());
  EXPECT_EQ(int(out.count(sold)), cuts) << out.toStdString();
  EXPECT_EQ(scalar("select count(*) from PEDIDOS where MODELO_NF = '2D'").toInt(), cuts);
  EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 0) << "every fueling sold";
  expectOneOrderPerCoupon(island.environment().value("VEXO_PROGRAM_DIR"));
  // Per order waiting for the database: one box that says so, one that it was booked.
  EXPECT_LE(boxes.size(), 2 * waited) << out.toStdString();
  for (const QString& text : boxes) {
    EXPECT_FALSE(text.contains("Error") || text.contains("connection"))
        << "the engine's text in a box: " << text.toStdString();
  }
}

}  // namespace

// A sale whose coupon printed and whose island was killed before its
// booking, settled by the next start only against the printer it was
// printed on: with a spare in its place, its memory wiped, or another
// model in the settings, the sale stays held and the start says which and
// what to do; with its printer back, it is booked once, without a second
// coupon.
namespace {

class HeldSales : public IslandFigures {
 protected:
  // Sells the next fueling and kills the island once its coupon closed,
  // before the booking.
  void killedAfterItsCoupon(vexo::testing::ProgramRun& island, const QString& barrier) {
    island.environment().insert("VEXO_SALE_RUN_AFTER_COUPON", barrier);
    island.start({"ns", "1"});
    QString out;
    ASSERT_TRUE(waitForLine(island, out, "impresso 1\n", 60000)) << out.toStdString();
    island.process().kill();  // SIGKILL
    island.process().waitForFinished();
    island.environment().remove("VEXO_SALE_RUN_AFTER_COUPON");
  }
  // A start that sells nothing: what its settlement said.
  QString startAndEnd(vexo::testing::ProgramRun& island) {
    island.start({"ns", "0"});
    QString out;
    EXPECT_TRUE(waitForLine(island, out, "fim 0", 60000)) << out.toStdString();
    island.process().waitForFinished();
    return out;
  }
  int orders() { return scalar("select count(*) from PEDIDOS where MODELO_NF = '2D'").toInt(); }
};

TEST_F(HeldSales, PrintedOnAPrinterReplacedWipedOrOfAnotherModelItWaitsForItsOwnPrinter) {
  struct Case {
    const char* name;
    const char* told;  // in the start's box
  };
  const Case cases[] = {
      {"a spare printer in its place", "Reconecte o ECF EMU00000000000000001"},
      {"its printer's memory wiped", "a sua memória foi apagada ou trocada"},
      {"another model in the settings", "Configure de novo o ECF Bematech MP20 FI II"},
  };
  vexo::testing::ProgramRun island(ISLAND_SALE_RUN, *fresh.server());
  const QString printer = island.folder() + "/ECF", kept = island.folder() + "/ECF-guardado";
  const QString settings = island.folder() + "/VexoPostoConfig.ini";
  QTemporaryDir barriers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fuelings(1);
    const int before = orders();
    killedAfterItsCoupon(island, barriers.filePath(c.name));
    ASSERT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 1);
    const int closed = int(closedCoupons(printer + "/bobina.txt").size());

    // The fault.
    if (c.name == cases[0].name) {
      ASSERT_TRUE(QDir().rename(printer, kept));
      QDir().mkpath(printer);
      Config(printer + "/falhas.ini").writeString("Impressora", "NumeroSerie", "EMU00000000000000002");
    } else if (c.name == cases[1].name) {
      ASSERT_TRUE(QFile::copy(printer + "/memoria-fiscal.json", kept + ".json"));
      ASSERT_TRUE(QFile::remove(printer + "/memoria-fiscal.json"));  // the same serial number, counters from zero
    } else {
      Config(settings).writeInteger("ECF", "TipoECF", 3);
    }
    for (int start = 0; start < 2; ++start) {  // every start tells it, and settles nothing
      const QString said = startAndEnd(island);
      EXPECT_TRUE(said.contains("Venda guardada nº")) << said.toStdString();
      EXPECT_TRUE(said.contains(c.told)) << said.toStdString();
      EXPECT_TRUE(said.contains("abastecimento(s)")) << said.toStdString();
      EXPECT_EQ(orders(), before);
      EXPECT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 1);
      EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 1) << "held, not offered again";
    }

    // Its own printer back: booked once, with the coupon it printed. A
    // memory lost once says nothing more of the sales reserved before: the
    // supervisor, who found the coupon on the paper roll, decides.
    if (c.name == cases[0].name) {
      ASSERT_TRUE(QDir(printer).removeRecursively());
      ASSERT_TRUE(QDir().rename(kept, printer));
    } else if (c.name == cases[1].name) {
      QFile::remove(printer + "/memoria-fiscal.json");
      ASSERT_TRUE(QFile::rename(kept + ".json", printer + "/memoria-fiscal.json"));
      const QString stillHeld = startAndEnd(island);
      EXPECT_TRUE(stillHeld.contains(c.told)) << "whatever its counter says now: " << stillHeld.toStdString();
      sql("update ILHA_RESERVA set DECISAO = 1");
    } else {
      Config(settings).writeInteger("ECF", "TipoECF", 1);
    }
    const QString said = startAndEnd(island);
    EXPECT_TRUE(said.contains("caixa 1 venda(s) com Cupom Fiscal impresso gravada(s) agora.")) << said.toStdString();
    EXPECT_EQ(orders(), before + 1);
    EXPECT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 0);
    EXPECT_EQ(closedCoupons(printer + "/bobina.txt").size(), closed) << "no second coupon";
  }
  expectOneOrderPerCoupon(island.folder());
}

TEST_F(HeldSales, KilledBeforeTellingWhatItsStartSettledTheNextStartTellsIt) {
  fuelings(1);
  vexo::testing::ProgramRun island(ISLAND_SALE_RUN, *fresh.server());
  QTemporaryDir barriers;
  killedAfterItsCoupon(island, barriers.filePath("impresso"));
  // Its settlement books the sale; the island is killed while the box is up.
  island.environment().insert("VEXO_SALE_RUN_HOLD_BOX", "gravada(s) agora");
  island.start({"ns", "0"});
  QString out;
  ASSERT_TRUE(waitForLine(island, out, "aberta", 60000)) << out.toStdString();
  EXPECT_EQ(orders(), 1);
  island.process().kill();
  island.process().waitForFinished();
  island.environment().remove("VEXO_SALE_RUN_HOLD_BOX");

  QString said = startAndEnd(island);
  EXPECT_TRUE(said.contains("caixa 1 venda(s) com Cupom Fiscal impresso gravada(s) agora.")) << said.toStdString();
  said = startAndEnd(island);
  EXPECT_FALSE(said.contains("gravada(s) agora")) << "told once: " << said.toStdString();
  EXPECT_EQ(orders(), 1);
  expectOneOrderPerCoupon(island.folder());
}

}  // namespace

// "Cancela Último Cupom" undoes the sale of the coupon, whichever path
// booked it: its first try, a retry on a new connection after the link was
// reset right after the coupon, the booking once the server answers again
// after an outage (its connections stalled, or refused), and the
// settlement of the next start after a kill. The
// same fueling is sold each time: each undo puts it back to wait.
namespace {

TEST_F(HeldSales, TheLastCouponCancelledUndoesItsSaleWhicheverPathBookedIt) {
  enum class Fault { None, Reset, Outage, Refused, Kill };
  struct Case {
    const char* name;
    Fault fault;
  };
  const Case cases[] = {
      {"booked at the first try", Fault::None},
      {"booked on a new connection after a reset", Fault::Reset},
      {"booked once the server answered again", Fault::Outage},
      {"booked once the server took connections again", Fault::Refused},
      {"booked by the next start's settlement", Fault::Kill},
  };
  fuelings(1);
  vexo::testing::TcpProxy proxy(3050);
  db::ConnectionParams throughProxy = *fresh.server();
  throughProxy.remote = true;
  throughProxy.serverName = proxy.hostAndPort();
  vexo::testing::ProgramRun island(ISLAND_SALE_RUN, throughProxy);
  QTemporaryDir barriers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString barrier = barriers.filePath(c.name);
    QString out;
    if (c.fault == Fault::Kill) {
      killedAfterItsCoupon(island, barrier);
      island.environment().insert("VEXO_SALE_RUN_CANCEL", "1");
      island.start({"ns", "0"});
    } else {
      island.environment().insert("VEXO_SALE_RUN_CANCEL", "1");
      island.environment().insert("VEXO_SALE_RUN_AFTER_COUPON", barrier);
      island.start({"ns", "1"});
      ASSERT_TRUE(waitForLine(island, out, "impresso 1\n", 60000)) << out.toStdString();
      if (c.fault == Fault::Outage) proxy.stall();
      if (c.fault == Fault::Refused) proxy.refuse();
      if (c.fault != Fault::None) proxy.cut();
      QFile(barrier + "-1").open(QIODevice::WriteOnly);
      if (c.fault == Fault::Outage || c.fault == Fault::Refused) {
        ASSERT_TRUE(waitForLine(island, out, "\npendente ", 120000)) << out.toStdString();
        proxy.resume();
        proxy.allow();
      }
    }
    ASSERT_TRUE(waitForLine(island, out, "fim ", 180000)) << out.toStdString();
    island.process().waitForFinished();
    island.environment().remove("VEXO_SALE_RUN_CANCEL");
    island.environment().remove("VEXO_SALE_RUN_AFTER_COUPON");
    EXPECT_TRUE(out.contains("Último Cupom Fiscal Cancelado com sucesso!")) << out.toStdString();
    EXPECT_TRUE(out.contains("A venda do cupom cancelado")) << out.toStdString();
    EXPECT_EQ(orders(), 0) << out.toStdString();
    EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 1) << "the fueling waits again";
    EXPECT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from ILHA_CUPOM").toInt(), 0);
    EXPECT_EQ(scalar("select TOT_VENDAS from CAIXAOPCL where CODCAIXAOPCL = 900").toDecimal(), Decimal())
        << "the sale left the cash session";
  }
}

}  // namespace

// A printer that lost its memory under the same serial number: the sale
// whose coupon printed before is held for the supervisor, named at every
// start and before every closing, while the printer's counter climbs past
// the number that sale expected; its fueling is never offered nor sold
// again. On a new printer, a sale expecting the first coupon is held too:
// a counter at 0 is what a wiped memory says.
namespace {

TEST_F(HeldSales, AfterItsPrinterLostItsMemoryASaleIsHeldWhateverTheCounterSaysLater) {
  fuelings(5);
  vexo::testing::ProgramRun island(ISLAND_SALE_RUN, *fresh.server());
  const QString printer = island.folder() + "/ECF";
  QTemporaryDir barriers;
  island.start({"ns", "1"});
  QString out;
  ASSERT_TRUE(waitForLine(island, out, "fim 1", 60000)) << out.toStdString();
  island.process().waitForFinished();
  killedAfterItsCoupon(island, barriers.filePath("impresso"));   // expects COO 2, printed
  ASSERT_TRUE(QFile::remove(printer + "/memoria-fiscal.json"));  // the same serial number, counters from zero
  const QString held = "a sua memória foi apagada ou trocada";

  QString said = startAndEnd(island);
  EXPECT_TRUE(said.contains("Venda guardada nº") && said.contains(held)) << said.toStdString();
  // Three more sales: the counter goes 1, 2, 3, past the held sale's 2.
  island.start({"ns", "3"});
  out.clear();
  ASSERT_TRUE(waitForLine(island, out, "fim 3", 120000)) << out.toStdString();
  island.process().waitForFinished();
  EXPECT_EQ(int(out.count("\nvendido ")), 3) << out.toStdString();
  EXPECT_GE(int(out.count(held)), 3) << "named before each closing: " << out.toStdString();
  EXPECT_FALSE(out.contains("impresso liberada")) << out.toStdString();
  said = startAndEnd(island);
  EXPECT_TRUE(said.contains(held)) << said.toStdString();
  EXPECT_FALSE(said.contains("impresso liberada")) << said.toStdString();
  EXPECT_EQ(orders(), 4);
  EXPECT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 1);
  EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 1) << "the held fueling, never sold again";

  sql("update ILHA_RESERVA set DECISAO = 1");  // the supervisor found its coupon on the paper roll
  said = startAndEnd(island);
  EXPECT_TRUE(said.contains("1 venda(s) com Cupom Fiscal impresso gravada(s) agora.")) << said.toStdString();
  EXPECT_EQ(orders(), 5);
  EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 0);
}

TEST_F(HeldSales, ASaleExpectingThePrintersFirstCouponIsHeldWhenItsMemoryIsLost) {
  fuelings(1);
  vexo::testing::ProgramRun island(ISLAND_SALE_RUN, *fresh.server());
  const QString printer = island.folder() + "/ECF";
  QTemporaryDir barriers;
  killedAfterItsCoupon(island, barriers.filePath("impresso"));  // COO 1
  ASSERT_TRUE(QFile::remove(printer + "/memoria-fiscal.json"));
  for (int start = 0; start < 2; ++start) {
    const QString said = startAndEnd(island);
    EXPECT_TRUE(said.contains("Venda guardada nº") && said.contains("informou o COO 0, anterior ao 1"))
        << said.toStdString();
    EXPECT_FALSE(said.contains("impresso liberada")) << said.toStdString();
  }
  EXPECT_EQ(orders(), 0);
  EXPECT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 1);
  EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 1);
}

}  // namespace

// What a cashier meets on the models: a fueling the pump charged R$ 0,00
// for is refused where it is chosen, with why and what to do, and waits
// for the supervisor, never booked at zero (on the GP-2000, which prints
// no coupon, too); the GP-2000's "Cancela Último Cupom" is refused with a
// box before anything is sent, the database away or not.
namespace {

TEST_F(HeldSales, AFuelingOfNoValueIsRefusedWhereItIsChosenOnEveryModel) {
  vexo::testing::ProgramRun island(ISLAND_SALE_RUN, *fresh.server());
  const QString settings = island.folder() + "/VexoPostoConfig.ini";
  sql("insert into BICOENC_TEMP (COD_BICOENC_TEMP, ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, PRODUTOS_DESC, "
      "NIVEL_PRECO, LITROS, PRECO, DINHEIRO) values (0, 1, 1, 1, 2, 'Etanol', 1, 0.001, 3.99, 0)");
  for (int model : {1, 4}) {
    SCOPED_TRACE(model);
    Config(settings).writeInteger("ECF", "TipoECF", model);
    island.start({"ns"});
    QString out;
    ASSERT_TRUE(waitForLine(island, out, "fim ", 60000)) << out.toStdString();
    island.process().waitForFinished();
    EXPECT_TRUE(out.contains("fim 0")) << out.toStdString();
    EXPECT_TRUE(out.contains("vale R$ 0,00") && out.contains("chame o supervisor")) << out.toStdString();
    EXPECT_EQ(orders(), 0);
    EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 1) << "the fueling waits for the supervisor";
    EXPECT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 0);
  }
  EXPECT_TRUE(closedCoupons(island.folder() + "/ECF/bobina.txt").isEmpty());
}

TEST_F(HeldSales, TheGp2000RefusesTheCancelBeforeSendingAnythingWithTheDatabaseAway) {
  vexo::testing::TcpProxy proxy(3050);
  db::ConnectionParams throughProxy = *fresh.server();
  throughProxy.remote = true;
  throughProxy.serverName = proxy.hostAndPort();
  vexo::testing::ProgramRun island(ISLAND_SALE_RUN, throughProxy);
  Config(island.folder() + "/VexoPostoConfig.ini").writeInteger("ECF", "TipoECF", 4);
  QTemporaryDir barriers;
  island.environment().insert("VEXO_SALE_RUN_CANCEL", barriers.filePath("cancelar"));
  island.start({"ns", "0"});
  QString out;
  ASSERT_TRUE(waitForLine(island, out, "cancelar", 60000)) << out.toStdString();
  proxy.stall();
  proxy.cut();
  QFile(barriers.filePath("cancelar")).open(QIODevice::WriteOnly);
  ASSERT_TRUE(waitForLine(island, out, "cancelado", 60000)) << out.toStdString();
  proxy.resume();
  ASSERT_TRUE(waitForLine(island, out, "fim ", 60000)) << out.toStdString();
  island.process().waitForFinished();
  EXPECT_TRUE(out.contains("caixa O ECF configurado (GP-2000) não imprime Cupom Fiscal")) << out.toStdString();
  EXPECT_TRUE(out.contains("Nada foi enviado ao ECF.")) << out.toStdString();
  EXPECT_FALSE(out.contains("Comando já executado ou proibido")) << out.toStdString();
  EXPECT_FALSE(out.contains("Sem conexão")) << "refused before the database is asked: " << out.toStdString();
}

}  // namespace

// A Sweda closing with the longest promotional message the settings hold:
// every order closes at the first try, its message cut to the printer's
// lines, instead of each retry being refused.
namespace {

TEST_F(HeldSales, OnTheSwedaEveryClosingFitsThePrintersLinesWithTheLongestMessage) {
  fuelings(2);
  vexo::testing::ProgramRun island(ISLAND_SALE_RUN, *fresh.server());
  Config settings(island.folder() + "/VexoPostoConfig.ini");
  settings.writeInteger("ECF", "TipoECF", 3);
  const QString words = "Abasteca aqui e ganhe pontos no programa de fidelidade do posto, valido ate o fim do mes";
  settings.writeString("ECF", "MsgP", (words + " ").repeated(4).trimmed());
  island.start({"ns", "2"});
  QString out;
  ASSERT_TRUE(waitForLine(island, out, "fim ", 120000)) << out.toStdString();
  island.process().waitForFinished();
  EXPECT_TRUE(out.contains("fim 2")) << out.toStdString();
  EXPECT_EQ(int(out.count("\nvendido ")), 2) << out.toStdString();
  EXPECT_FALSE(out.contains("caixa ")) << "no box: " << out.toStdString();
  EXPECT_EQ(orders(), 2);
  const QString roll = island.folder() + "/ECF/bobina.txt";
  EXPECT_EQ(closedCoupons(roll).size(), 2);
  QFile file(roll);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()).count("Vexo-Posto - Quorvel Software"), 2)
      << "the credit line closes each";
}

}  // namespace
