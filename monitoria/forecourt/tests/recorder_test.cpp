// Recording finished fuelings in a real station database: both rows with
// exact decimals, the stock and every tank of the fuel, nothing left by a
// failure, a sale read again recorded once, a new sale always, and other
// programs changing or holding the fuel's rows meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <atomic>

#include "db/testing/fresh_database.h"
#include "monitoria/forecourt/bicoenc_recorder.h"
#include "monitoria/forecourt/monitor_profile.h"
#include "monitoria/forecourt/recording_queue.h"
#include "shared/testing/wait_for.h"
#include "monitoria/forecourt/station.h"
#include "monitoria/forecourt/tests/station_rows.h"
#include "monitoria/forecourt/monitor_data_module.h"
#include "shared/data/data_module.h"
#include "shared/db/db.h"
#include "shared/program.h"
#include "shared/testing/recording_prompt.h"

namespace vexo::monitoria {
namespace {

using db::Attachment;
using db::Transaction;
using testing::dec;

const QDateTime kNoon(QDate(2024, 5, 10), QTime(12, 30, 15, 250));

class Recording : public ::testing::Test {
 protected:
  Recording() {
    Transaction tr(db);
    testing::StationRows rows(tr);
    gasolina = rows.product(1, "Gasolina Comum", "5.790", "1000");
    etanol = rows.product(2, "Etanol", "3.990", "800");
    tank1 = rows.tank(1, gasolina, "10000");
    tank2 = rows.tank(2, gasolina, "5000");
    tank3 = rows.tank(3, etanol, "8000");
    tr.commit();
  }
  ~Recording() override { db.close(); }

  // A typical sale: 20.5 L at 2.459 for 50.41 on nozzle 2 of pump 1.
  Fueling fueling(int nozzle = 2) const {
    Fueling f;
    f.pump = 1;
    f.nozzle = nozzle;
    f.attendant = 7;
    f.product = 1;
    f.productCode = gasolina;
    f.productName = "Gasolina Comum";
    f.unit = "LT";
    f.tank = 2;
    f.volumeTotal = 123456789;
    f.moneyTotal = 25000000;
    f.millilitres = 20500;
    f.cents = 5041;
    f.price = 2459;
    return f;
  }
  Decimal scalar(const QString& sql, const db::Params& params = {}) {
    Transaction tr(db);
    Decimal v = tr.scalar(sql, params).toDecimal();
    tr.commit();
    return v;
  }
  int count(const char* table) { return int(scalar(QString("select count(*) from ") + table).units()); }
  Decimal stock(int product) {
    return scalar("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = :p", {{"p", product}});
  }
  Decimal tank(int code) { return scalar("select LITROS_ATUAL from TANQUE where COD_TANQUE = :t", {{"t", code}}); }
  void execute(const QString& sql) {
    Transaction tr(db);
    tr.execute(sql);
    tr.commit();
  }
  void ddl(const QString& sql) {
    Transaction tr(db);
    tr.executeDdl(sql);
    tr.commit();
  }

  db::testing::FreshDatabase fresh;
  Attachment db = Attachment::connect(fresh.embedded());
  vexo::testing::ManualClock clock{kNoon};
  int gasolina = 0, etanol = 0, tank1 = 0, tank2 = 0, tank3 = 0;
};

TEST_F(Recording, BothRowsHoldTheSaleExactlyAndStockAndEveryTankOfTheFuelGoDown) {
  Fueling big = fueling(3);
  big.volumeTotal = 3000000123LL;  // 3,000,000.123 litres: beyond 32 bits
  big.moneyTotal = 2500000000LL;   // 25,000,000.00
  big.tank.reset();
  big.attendant = 0;
  big.productName = QString::fromUtf8("Gasolina Aditivada Premium Pódio Extra");  // 38 characters
  big.unit = "LITROSX";
  struct Case {
    Fueling fueling;
    const char *encLitros, *encDinheiro, *desc, *unit;
    std::optional<int> tank;
  } cases[] = {
      {fueling(), "123456.789", "250000.00", "Gasolina Comum", "LT", 2},
      {big, "3000000.123", "25000000.00", "Gasolina Aditivada Premium Pód", "LITROS", std::nullopt},
  };
  BicoencRecorder recorder(db);
  for (const Case& c : cases) recorder.record({c.fueling}, false);

  for (const char* table : {"BICOENC", "BICOENC_TEMP"}) {
    Transaction tr(db);
    auto rows = tr.select(QString("select * from ") + table + " order by ID_BICO");
    tr.commit();
    ASSERT_EQ(rows.size(), 2u) << table;
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(std::string(table) + " row " + std::to_string(i));
      const db::Row& r = rows[i];
      const Case& c = cases[i];
      EXPECT_EQ(r["ID_BICO"].toInt(), c.fueling.nozzle);
      EXPECT_EQ(r["ID_BOMBA"].toInt(), 1);
      EXPECT_EQ(r["COD_FRENTISTA"].toInt(), c.fueling.attendant);
      EXPECT_EQ(r["ID_PRODUTOS"].toInt(), 1);
      EXPECT_EQ(r["ENC_LITROS"].toDecimal(), dec(c.encLitros));
      EXPECT_EQ(r["ENC_DINHEIRO"].toDecimal(), dec(c.encDinheiro));
      EXPECT_EQ(r["PRODUTOS_DESC"].toString(), QString::fromUtf8(c.desc));
      EXPECT_EQ(r["NIVEL_PRECO"].toInt(), 1);
      EXPECT_EQ(r["LITROS"].toDecimal(), dec("20.500"));
      EXPECT_EQ(r["DINHEIRO"].toDecimal(), dec("50.41"));
      EXPECT_EQ(r["PRECO"].toDecimal(), dec("2.459"));
      EXPECT_EQ(r["DATAHORA"].toDateTime(), kNoon);
      EXPECT_EQ(r["ID_TANQUE"].isNull(), !c.tank);
      if (c.tank) {
        EXPECT_EQ(r["ID_TANQUE"].toInt(), *c.tank);
      }
      EXPECT_EQ(r["UNIDADE"].toString(), c.unit);
    }
  }
  EXPECT_EQ(stock(gasolina), dec("959")) << "each recording lowers the stock by its litres";
  EXPECT_EQ(tank(tank1), dec("9959")) << "every tank of the fuel, not only the nozzle's";
  EXPECT_EQ(tank(tank2), dec("4959"));
  EXPECT_EQ(tank(tank3), dec("8000"));
  EXPECT_EQ(stock(etanol), dec("800"));
}

TEST_F(Recording, AFailureLeavesNothingAndTheSaleIsRecordedOnceHoweverOftenItComes) {
  // The second nozzle's BICOENC_TEMP row fails, after the first nozzle is
  // written in full.
  ddl("alter table BICOENC_TEMP add constraint CK_TEST_NOZZLE check (ID_BICO <> 4)");
  std::vector<Fueling> sale{fueling(1), fueling(4)};
  BicoencRecorder recorder(db);
  EXPECT_THROW(recorder.record(sale, false), db::DbError);
  EXPECT_EQ(count("BICOENC"), 0);
  EXPECT_EQ(count("BICOENC_TEMP"), 0);
  EXPECT_EQ(stock(gasolina), dec("1000"));
  EXPECT_EQ(tank(tank1), dec("10000"));

  ddl("alter table BICOENC_TEMP drop constraint CK_TEST_NOZZLE");
  recorder.record(sale, true);
  EXPECT_EQ(count("BICOENC"), 2);
  EXPECT_EQ(count("BICOENC_TEMP"), 2);
  EXPECT_EQ(stock(gasolina), dec("959")) << "one lowering per matching nozzle";

  recorder.record(sale, true);          // read again: its confirmation had failed
  execute("delete from BICOENC_TEMP");  // the island sold them meanwhile
  BicoencRecorder afterRestart(db);
  afterRestart.record(sale, true);
  EXPECT_EQ(count("BICOENC"), 2);
  EXPECT_EQ(count("BICOENC_TEMP"), 0);
  EXPECT_EQ(stock(gasolina), dec("959"));
}

// A sale that may have been recorded is taken as recorded only when its
// nozzle's last record holds all it carries; the totals alone say nothing
// (some concentrators report them late). A 0 mL sale keeps the totals and
// cannot be told from the one before: it is always recorded, a doubled
// 0 mL row rather than a lost sale.
TEST_F(Recording, ASaleReadAgainIsKnownByEverythingItCarries) {
  BicoencRecorder recorder(db);
  const Fueling first = fueling(1);
  recorder.record({first}, false);
  struct Case {
    const char* name;
    std::function<void(Fueling&)> change;
    bool knownWhenReadAgain = true;
  } cases[] = {
      {"0 mL, totals unchanged", [](Fueling& f) { f.millilitres = 0, f.cents = 0; }, false},
      {"5 L, totals reported late", [](Fueling& f) { f.millilitres = 5000, f.cents = 1230; }},
      {"another amount", [](Fueling& f) { f.cents += 1; }},
      {"another price", [](Fueling& f) { f.price += 1; }},
      {"another fuel", [](Fueling& f) { f.product = 2; }},
      {"another volume total", [](Fueling& f) { f.volumeTotal += 1; }},
      {"another money total", [](Fueling& f) { f.moneyTotal += 1; }},
  };
  int rows = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fueling again = first;
    c.change(again);
    recorder.record({first}, false);  // the same sale, read as a new one
    recorder.record({again}, true);
    rows += 2;
    EXPECT_EQ(count("BICOENC"), rows);
    recorder.record({again}, true);
    if (!c.knownWhenReadAgain) ++rows;
    EXPECT_EQ(count("BICOENC"), rows) << "the nozzle's last record";
  }
  Fueling otherNozzle = first;
  otherNozzle.nozzle = 2;
  recorder.record({otherNozzle}, true);
  EXPECT_EQ(count("BICOENC"), rows + 1) << "another nozzle's records say nothing of this one";
  EXPECT_EQ(count("BICOENC_TEMP"), rows + 1);
}

TEST_F(Recording, ARowAnotherProgramHoldsFailsTheRecordingAtOnce) {
  Attachment backOffice = Attachment::connect(fresh.embedded());
  Transaction office(backOffice);
  office.execute("update TANQUE set LITROS_ATUAL = LITROS_ATUAL + 1 where COD_TANQUE = :t", {{"t", tank2}});

  BicoencRecorder recorder(db);
  // A recording that waited for the row would wait here for good: the
  // holder lets go only below, on this same thread.
  try {
    recorder.record({fueling()}, false);
    ADD_FAILURE() << "recorded over a held row";
  } catch (const db::DbError& error) {
    EXPECT_TRUE(error.isLockConflict()) << error.message().toStdString();
  }
  EXPECT_EQ(count("BICOENC"), 0);

  office.commit();
  recorder.record({fueling()}, true);
  EXPECT_EQ(count("BICOENC"), 1) << "recorded on the next attempt";
  EXPECT_EQ(tank(tank2), dec("4980.5"));
  backOffice.close();
}

// The program's recorder, on its thread, with its connection cut under it
// (as a server restart does): it is made again at once and nobody is told;
// while that fails, the outage is told once and the sales wait; each is
// recorded once when the database is back.
TEST_F(Recording, ALostConnectionIsMadeAgainAndTheOutageToldOnce) {
  VEXO_REQUIRE_SERVER();
  db.close();
  const db::ConnectionParams server = *fresh.server();
  std::atomic<bool> serverDown = false;
  std::atomic<int> attempts = 0;
  RecordingQueue recorder(Attachment::connect(server),
                          [&] {
                            ++attempts;
                            if (serverDown)
                              throw db::DbError("Unable to complete network request to host \"127.0.0.1\"");
                            return Attachment::connect(server);
                          },
                          {std::chrono::seconds(10), std::chrono::milliseconds(200)});
  Attachment admin = Attachment::connect(server);
  auto cut = [&] {  // every connection of the recorder, from the server's side
    Transaction tr(admin);
    tr.execute("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    tr.commit();
  };
  auto fuelings = [&](int pump) {
    Transaction tr(admin);
    const int n = tr.scalar("select count(*) from BICOENC where ID_BOMBA = :p", {{"p", pump}}).toInt();
    tr.commit();
    return n;
  };
  auto sale = [&](int pump) {
    Fueling f = fueling();
    f.pump = pump;
    EXPECT_FALSE(recorder.record({f}, false)) << "recorded on the recorder's thread";
    return f;
  };
  auto recorded = [&](int pump) { return vexo::testing::waitFor([&] { return recorder.recorded(pump); }, 20000); };

  sale(1);
  ASSERT_TRUE(recorded(1));
  cut();
  sale(2);
  ASSERT_TRUE(recorded(2));
  EXPECT_EQ(attempts, 1) << "made again at once";
  EXPECT_EQ(fuelings(2), 1);
  EXPECT_TRUE(recorder.takeNotices().empty()) << "nobody told";

  cut();
  serverDown = true;
  sale(3);
  sale(4);
  std::vector<FuelingRecorder::Notice> notices;
  ASSERT_TRUE(vexo::testing::waitFor(
      [&] {
        for (auto& n : recorder.takeNotices()) notices.push_back(n);
        return attempts >= 4;
      },
      20000));
  ASSERT_EQ(notices.size(), 1u) << "the outage told once";
  EXPECT_EQ(notices[0].pump, 0);
  EXPECT_TRUE(notices[0].text.startsWith("Conexão com a Base de Dados perdida.")) << notices[0].text;
  EXPECT_FALSE(recorder.recorded(3));
  EXPECT_EQ(recorder.waiting(), 2u);

  serverDown = false;
  ASSERT_TRUE(recorded(3));
  ASSERT_TRUE(recorded(4));
  EXPECT_EQ(fuelings(3), 1) << "recorded once when it is back";
  EXPECT_EQ(fuelings(4), 1);
  EXPECT_TRUE(recorder.takeNotices().empty());
  admin.close();
}

// A row another program holds delays only its own pump's sale: the others
// are recorded meanwhile; its pump's notice comes once, and its sale is
// recorded as soon as the row is let go.
TEST_F(Recording, AHeldRowDelaysOnlyItsOwnPumpsSale) {
  const db::ConnectionParams params = fresh.embedded();
  RecordingQueue recorder(Attachment::connect(params), [params] { return Attachment::connect(params); });
  Attachment backOffice = Attachment::connect(params);
  Transaction office(backOffice);
  office.execute("update PRODUTOS set EST_ATUAL = EST_ATUAL where COD_PRODUTOS = :p", {{"p", etanol}});
  Fueling held = fueling();
  held.productCode = etanol;
  held.pump = 1;
  recorder.record({held}, false);
  Fueling free = fueling();
  free.pump = 2;
  recorder.record({free}, false);
  // Recorded while pump 1's row is still held: it did not wait behind it.
  ASSERT_TRUE(vexo::testing::waitFor([&] { return recorder.recorded(2); }, 20000));
  std::vector<FuelingRecorder::Notice> notices;
  ASSERT_TRUE(vexo::testing::waitFor(
      [&] {
        for (auto& n : recorder.takeNotices()) notices.push_back(n);
        return !notices.empty();
      },
      10000));
  EXPECT_EQ(notices[0].pump, 1);
  EXPECT_TRUE(notices[0].text.startsWith("Bomba 01: o abastecimento não pôde ser gravado, pois outro programa"));
  EXPECT_FALSE(recorder.recorded(1));
  office.commit();
  ASSERT_TRUE(vexo::testing::waitFor([&] { return recorder.recorded(1); }, 20000));
  EXPECT_TRUE(recorder.takeNotices().empty()) << "one notice for the pump and its failure";
  EXPECT_EQ(count("BICOENC"), 2);
  EXPECT_EQ(stock(etanol), dec("779.5"));
  backOffice.close();
}

TEST_F(Recording, SucceedsAfterAnotherProgramChangedTheFuelAndReadsWhatIsCommitted) {
  setCurrentProgram(monitoria::program());
  data::TDM1 dm(monitoria::monitorDataModule());
  dm.connectDatabase(fresh.embedded());  // the monitor's snapshot begins
  EXPECT_EQ(dm.IBTransaction1()
                .scalar("select PRC_VENDA from PRODUTOS where COD_PRODUTOS = :p", {{"p", gasolina}})
                .toDecimal(),
            dec("5.79"));

  // The back office changes the fuel's price and stock and a tank, and commits.
  Attachment backOffice = Attachment::connect(fresh.embedded());
  Transaction office(backOffice);
  office.execute("update PRODUTOS set PRC_VENDA = 6.19, EST_ATUAL = EST_ATUAL + 5000 where COD_PRODUTOS = :p",
                 {{"p", gasolina}});
  office.execute("update TANQUE set LITROS_ATUAL = LITROS_ATUAL + 5000 where COD_TANQUE = :t", {{"t", tank1}});
  office.commitRetaining();

  BicoencRecorder recorder(dm.IBDatabase1());
  recorder.record({fueling()}, false);
  EXPECT_EQ(stock(gasolina), dec("5979.5")) << "the other program's change is kept";
  EXPECT_EQ(tank(tank1), dec("14979.5"));

  // A change still under way fails the recording at once; once committed,
  // the next attempt builds on it.
  office.execute("update PRODUTOS set EST_ATUAL = EST_ATUAL + 100 where COD_PRODUTOS = :p", {{"p", gasolina}});
  Fueling next = fueling();
  next.volumeTotal += 20500;
  EXPECT_THROW(recorder.record({next}, false), db::DbError);
  office.commitRetaining();
  EXPECT_NO_THROW(recorder.record({next}, false));
  EXPECT_EQ(stock(gasolina), dec("6059"));

  // What the monitor reads later is the committed state, not its snapshot's.
  auto fuels = readFuels(dm.IBDatabase1());
  ASSERT_EQ(fuels.size(), 2u);
  EXPECT_EQ(fuels[0].price, dec("6.19"));
  EXPECT_EQ(dm.IBTransaction1()
                .scalar("select PRC_VENDA from PRODUTOS where COD_PRODUTOS = :p", {{"p", gasolina}})
                .toDecimal(),
            dec("5.79"))
      << "the data module's snapshot is never read for prices";
  office.commit();
  backOffice.close();
  dm.disconnectDatabase();
}

}  // namespace
}  // namespace vexo::monitoria
