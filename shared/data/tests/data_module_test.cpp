// The record life cycle against a real station database.
#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QPushButton>

#include "shared/data/testing/data_module_fixture.h"
#include "shared/data/data_module.h"
#include "shared/db/error.h"
#include "shared/log/audit_log.h"
#include <QFileInfo>
#include "shared/testing/recording_prompt.h"
#include "shared/testing/tcp_proxy.h"

using namespace vexo;
using namespace vexo::data;

namespace {

// The main window as the data module sees it: which buttons show, what the
// status bar says, and a child window with the usual operations.
class FakeHost : public CommandHost {
 public:
  // Each FakeHost field keeps the last value the data module set, for the tests to read.
  QObject* child = nullptr;
  // A command that was never set reads false through operator[].
  std::map<Command, bool> visible;
  bool separator = false;
  QString status[3];
  QObject* activeChild() const override { return child; }
  void setCommandVisible(Command c, bool v) override { visible[c] = v; }
  void setSeparatorVisible(bool v) override { separator = v; }
  void setStatusText(int panel, const QString& text) override { status[panel] = text; }
  void setPaintingFrozen(bool) override {}
};

// The child offers only New, Save, EditCancel and Del as slots; the buttons test expects Gerar and
// Imprimir hidden because it lacks them.
class RegistrationChild : public QObject {
  Q_OBJECT
 public slots:
  void New() {}
  void Save() {}
  void EditCancel() {}
  void Del() {}
};

class DataModuleTest : public vexo::testing::DataModuleFixture {
 protected:
  FakeHost host;

  // The fixture connects the database first; the host is attached afterwards, before any dataset
  // opens.
  void SetUp() override {
    DataModuleFixture::SetUp();
    dm.setCommandHost(&host);
  }

  Dataset* pumps() { return dm.dataset("DstBomba"); }
  // Fills every column a fuel insert needs (EST_ATUAL and PRC_VENDA are mandatory), with the
  // amounts at Decimal(4990, 3), that is 4.990.
  static void fillFuel(Dataset* fuels, const QString& name, const QString& reference) {
    fuels->setField("NOME", name);
    fuels->setField("REFERENCIA", reference);
    fuels->setField("TIPO_PRODUTO", 1);
    fuels->setField("APR_UND", "LT");
    fuels->setField("ENABLE_NUMSERIE", 0);
    for (const char* amount : {"EST_ATUAL", "EST_MIN", "PRC_VENDA"}) fuels->setField(amount, Decimal(4990, 3));
  }
  Dataset* nozzles() { return dm.dataset("DstBico"); }

  // The first NewSave begins the insert and the second stores it. An ASSERT failure returns only
  // from this helper, so callers keep running.
  void addPump(int number) {
    ASSERT_TRUE(dm.NewSave(pumps()));
    pumps()->setField("ID_BOMBA", number);
    ASSERT_TRUE(dm.NewSave(pumps())) << prompt.texts().join("|").toStdString();
  }
  // Reads the audit log by its file name inside the scratch program directory.
  QString log() const { return dir.read(QFileInfo(auditLogPath(currentProgram())).fileName()); }
  // Another program runs Sql (no parameters) and commits.
  void byAnotherProgram(const QString& sql) {
    // A separate attachment acts as another program, whose commit the data module's transaction
    // has not seen.
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    t.executeDdl(sql);
    t.commit();
  }
  db::Value stored(const QString& sql) {
    // A fresh attachment sees only committed data; its transaction ends uncommitted when it leaves
    // scope.
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    return t.scalar(sql);
  }
};

TEST_F(DataModuleTest, KeyPreviewThenTheStoredKey) {
  dm.OpenIBArray({pumps()});
  addPump(1);
  addPump(2);
  ASSERT_TRUE(dm.NewSave(pumps()));
  // Two pumps were stored with keys 1 and 2, so the preview is 3.
  EXPECT_EQ(pumps()->field("COD_BOMBA").toInt64(), 3) << "the generator's value + 1";
  dm.EditCancel(pumps());

  // A detail row shows its master's key in its second field.
  nozzles()->setMaster(pumps(), "COD_BOMBA");
  dm.OpenIBArray({pumps(), nozzles()});
  pumps()->locate("ID_BOMBA", 2);
  ASSERT_TRUE(dm.NewSave(nozzles()));
  EXPECT_EQ(nozzles()->field("COD_BOMBA").toInt64(), pumps()->field("COD_BOMBA").toInt64());
  EXPECT_GT(nozzles()->field("COD_BICO").toInt64(), 0);
}

TEST_F(DataModuleTest, TwoStationsInsertingAtOnceEachShowTheirOwnStoredKey) {
  TDM1 other{vexo::testing::testDataModule()};
  other.connectDatabase(database.embedded());
  Dataset* otherPumps = other.dataset("DstBomba");
  dm.OpenIBArray({pumps()});
  other.OpenIBArray({otherPumps});
  ASSERT_TRUE(dm.NewSave(pumps()));
  ASSERT_TRUE(other.NewSave(otherPumps));
  // Each preview reads the generator without taking a value, so both stations show the same key.
  EXPECT_EQ(pumps()->keyValue(), otherPumps->keyValue()) << "both previews show the same key";
  pumps()->setField("ID_BOMBA", 1);
  otherPumps->setField("ID_BOMBA", 2);
  // The other station saves first and takes the previewed key, so dm's save must store under
  // another key.
  ASSERT_TRUE(other.NewSave(otherPumps));
  ASSERT_TRUE(dm.NewSave(pumps()));
  EXPECT_NE(pumps()->keyValue(), otherPumps->keyValue());
  // Each station finds its own row by the key it now shows.
  EXPECT_EQ(stored("select ID_BOMBA from BOMBA where COD_BOMBA = " + pumps()->keyValue().toString()).toInt(), 1);
  EXPECT_EQ(stored("select ID_BOMBA from BOMBA where COD_BOMBA = " + otherPumps->keyValue().toString()).toInt(), 2);
}

TEST_F(DataModuleTest, SaveCommitsRetainingWhileAnotherDatasetIsEdited) {
  Dataset* tanks = dm.dataset("DstTanque");
  dm.OpenIBArray({pumps()});
  addPump(1);
  dm.OpenIBArray({tanks});
  // The tank insert left open is what must survive the pump's commit.
  ASSERT_TRUE(dm.NewSave(tanks));  // another window begins a new tank
  tanks->setField("ID_TANQUE", 7);

  ASSERT_TRUE(dm.EditCancel(pumps()));
  pumps()->setField("OBS", "revisada");
  ASSERT_TRUE(dm.NewSave(pumps()));
  EXPECT_EQ(tanks->state(), DatasetState::Insert) << "the other window keeps its edit";
  EXPECT_EQ(tanks->field("ID_TANQUE").toInt(), 7);
  // stored() reads from another attachment, so the pump's change was committed even though the
  // tank edit is still open.
  EXPECT_EQ(stored("select OBS from BOMBA").toString(), "revisada") << "committed (retaining) for other programs";
}

TEST_F(DataModuleTest, FullCommitReopensEveryDatasetOnItsRowOrTheFirst) {
  dm.OpenIBArray({pumps()});
  for (int n : {1, 2, 3}) addPump(n);
  Dataset* attendants = dm.dataset("DstFrentista");
  dm.OpenIBArray({attendants});
  for (const char* name : {"Ana", "Bruno"}) {
    ASSERT_TRUE(dm.NewSave(attendants)) << prompt.texts().join("|").toStdString();
    attendants->setField("NOME", name);
    attendants->setField("ID_FRENTISTA", attendants->fetchedRowCount());
    ASSERT_TRUE(dm.NewSave(attendants)) << prompt.texts().join("|").toStdString();
  }
  pumps()->locate("ID_BOMBA", 2);
  attendants->locate("NOME", "Bruno");
  std::int64_t brunoKey = attendants->keyValue().toInt64();
  // Another program deletes the pump on show: after the next full commit the
  // pump window falls back to its first row.
  {
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    // The pump on show disappears from under the data module.
    t.execute("delete from BOMBA where ID_BOMBA = 2");
    t.commit();
  }
  ASSERT_TRUE(dm.EditCancel(attendants));
  attendants->setField("OBS", "turno da noite");
  ASSERT_TRUE(dm.NewSave(attendants));
  // The full commit only marks the datasets stale; they are reopened on the next event-loop pass.
  EXPECT_TRUE(dm.hasStaleDatasets()) << "the other windows catch up on the next pass of the event loop";
  QCoreApplication::processEvents();
  EXPECT_EQ(attendants->keyValue().toInt64(), brunoKey);
  // Two pumps are left after the delete, and the pump window falls to row 0 because its row is
  // gone.
  EXPECT_EQ(pumps()->fetchedRowCount(), 2) << "read again after the full commit";
  EXPECT_EQ(pumps()->currentRow(), 0);
  // Reopening after the commit does not count as another window opening the dataset, so tag stays
  // 1.
  EXPECT_EQ(pumps()->tag, 1);
  EXPECT_TRUE(log().contains("Att  :: Inserção de Registro (Procedure DM1.NewSave - DstFrentista)"));
}

TEST_F(DataModuleTest, RowsAreFetchedAsNeededAndTheCursorOutlivesAFullCommit) {
  // 250 attendants give more rows than one fetch batch reads.
  byAnotherProgram(
      "execute block as declare i integer = 1; begin while (i <= 250) do begin "
      "insert into FRENTISTA (ID_FRENTISTA, NOME) values (:i, 'FRENTISTA ' || :i); i = i + 1; end end");
  Dataset* attendants = dm.dataset("DstFrentista");
  // The ordering fixes each row's index, so ID 180 sits at index 179 and ID 250 at index 249.
  attendants->setSelectSql("select * from FRENTISTA order by ID_FRENTISTA");
  dm.OpenIBArray({attendants, pumps()});
  EXPECT_EQ(attendants->fetchedRowCount(), Dataset::kFetchBatch) << "one batch on opening";
  EXPECT_TRUE(attendants->canFetchMore());
  ASSERT_TRUE(attendants->locate("ID_FRENTISTA", 180)) << "locate reads on";
  // locate stops after the batch that holds its row, here the second one.
  EXPECT_EQ(attendants->fetchedRowCount(), 2 * Dataset::kFetchBatch);

  addPump(1);  // a full commit
  QCoreApplication::processEvents();
  EXPECT_TRUE(attendants->isActive());
  EXPECT_EQ(attendants->field("ID_FRENTISTA").toInt(), 180) << "still on its row";
  attendants->fetchAll();
  // After the commit, fetchAll reads the remaining rows from the same cursor, up to all 250.
  EXPECT_EQ(attendants->fetchedRowCount(), 250) << "the cursor read on after the commit";
  EXPECT_FALSE(attendants->canFetchMore());
  EXPECT_EQ(attendants->fieldAt(249, "NOME").toString(), "FRENTISTA 250");
}

// A long list shows its saved row as the write returned it; what the
// window's own work wrote after it in the same unit shows once the windows
// catch up.
TEST_F(DataModuleTest, TheSavedRowOfALongListShowsWhatWasCommitted) {
  // 150 customers, more than one batch, make this a long list.
  byAnotherProgram(
      "execute block as declare i integer = 1; begin while (i <= 150) do begin "
      "insert into CADASTRO (NOME, TIPO) values ('CLIENTE ' || :i, 'C'); i = i + 1; end end");
  Dataset* customers = dm.dataset("DstCadastro");
  dm.OpenIBArray({customers});
  ASSERT_TRUE(customers->canFetchMore());
  // The key of row 20 is taken before the move, for the hook's update to aim at.
  const QString key = QString::number(customers->fieldAt(20, "CODCLI").toInt64());
  customers->moveTo(20);
  // One save has no hook; the other's hook changes CIDADE of the same row inside the save's unit.
  const std::vector<std::pair<const char*, WriteHook>> saves = {
      {"sem trabalho da janela", {}},
      {"com trabalho da janela",
       [&](db::Transaction& t) { t.execute("update CADASTRO set CIDADE = 'ANAPOLIS' where CODCLI = " + key); }},
  };
  for (const auto& [name, hook] : saves) {
    ASSERT_TRUE(dm.EditCancel(customers));
    customers->setField("OBS", name);
    ASSERT_TRUE(dm.NewSave(customers, hook)) << prompt.texts().join("|").toStdString();
    EXPECT_EQ(customers->field("OBS").toString(), name);
    QCoreApplication::processEvents();
    // OBS stays as written both before and after the catch-up.
    EXPECT_EQ(customers->field("OBS").toString(), name);
  }
  // The hook's CIDADE shows only after the catch-up rereads the row.
  EXPECT_EQ(customers->field("CIDADE").toString(), "ANAPOLIS") << "the window's work shows after the catch-up";
}

TEST_F(DataModuleTest, OverItsLinkACutConnectionIsMadeAgainAndTheOpenDatasetsMoveToTheNewOne) {
  VEXO_REQUIRE_SERVER();
  Dataset* attendants = dm.dataset("DstFrentista");
  attendants->setSelectSql("select * from FRENTISTA order by ID_FRENTISTA");
  dm.OpenIBArray({attendants});
  for (const char* name : {"Ana", "Bruno"}) {
    ASSERT_TRUE(dm.NewSave(attendants));
    attendants->setField("NOME", name);
    attendants->setField("ID_FRENTISTA", attendants->fetchedRowCount());
    ASSERT_TRUE(dm.NewSave(attendants)) << prompt.texts().join("|").toStdString();
  }
  dm.disconnectDatabase();  // the file goes from the embedded engine to the server, through a proxy
  vexo::testing::TcpProxy proxy(3050);
  // Detach is declared after the proxy, so it is destroyed first and the disconnect still passes
  // through the proxy.
  struct Detach {  // while the proxy still passes the detach on
    TDM1& dm;
    ~Detach() { dm.disconnectDatabase(); }
  } detach{dm};
  db::ConnectionParams params = *database.server();
  params.remote = true;
  params.serverName = proxy.hostAndPort();
  dm.connectDatabase(params);
  dm.linkConnection({std::chrono::seconds(3), std::chrono::milliseconds(200)}, 1);
  dm.OpenIBArray({attendants});
  ASSERT_TRUE(attendants->locate("NOME", "Bruno"));

  // The cut drops the open connection; runLinked must reach the database through a new one.
  proxy.cut();
  int count = 0;
  dm.runLinked([&](const db::Attachment&, bool) {
    count = dm.IBTransaction1().scalar("select count(*) from FRENTISTA").toInt();
  });
  EXPECT_EQ(count, 2);
  // Two accepted connections: the first one and the reconnect.
  EXPECT_EQ(proxy.accepted(), 2) << "a new connection";
  EXPECT_TRUE(attendants->isActive());
  EXPECT_EQ(attendants->field("NOME").toString(), "Bruno") << "read again, on its row";
  // A save goes through the new connection.
  ASSERT_TRUE(dm.NewSave(attendants));
  attendants->setField("NOME", "Carla");
  attendants->setField("ID_FRENTISTA", 3);
  ASSERT_TRUE(dm.NewSave(attendants)) << prompt.texts().join("|").toStdString();
  auto direct = db::Attachment::connect(*database.server());
  db::Transaction t(direct);
  EXPECT_EQ(t.scalar("select count(*) from FRENTISTA").toInt(), 3);
  // The reconnect and the later save raise no message box.
  EXPECT_TRUE(prompt.boxes.empty()) << prompt.texts().join("|").toStdString();
}

// The data module's end after the connection was cut under it (the
// program closed after an outage): a line in the log, no exception out of
// the destructor, with or without a link.
TEST_F(DataModuleTest, EndingAfterTheConnectionWasCutLogsAndEndsCleanly) {
  VEXO_REQUIRE_SERVER();
  dm.disconnectDatabase();
  vexo::testing::TcpProxy proxy(3050);
  db::ConnectionParams params = *database.server();
  params.remote = true;
  params.serverName = proxy.hostAndPort();
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "over a link" : "without a link");
    {
      TDM1 module(vexo::testing::testDataModule());
      module.connectDatabase(params);
      if (linked) module.linkConnection({std::chrono::seconds(3), std::chrono::milliseconds(0)}, 1);
      Dataset* attendants = module.dataset("DstFrentista");
      module.OpenIBArray({attendants});
      ASSERT_TRUE(module.NewSave(attendants));  // an insert under way
      attendants->setField("NOME", "Ana");
      // refuse stops new connections before the cut, so neither pass can reconnect.
      proxy.refuse();
      proxy.cut();
      // IBConectado reports the cut rather than the connection it last had.
      EXPECT_FALSE(module.IBConectado());  // the cut is found
    }
    // Without a link the rollback fails at the end (one line); a link lets
    // the lost connection go at once (no second one).
    EXPECT_EQ(log().count("Falha ao encerrar a conexão com a Base de Dados (DM1)"), 1) << log().toStdString();
    // Connections are allowed again for the next pass.
    proxy.allow();
  }
}

// Two clerks on one row: the second save of a row read before the first
// was stored is refused with the other's values, keeps what was typed and,
// saved again, writes it over them, column by column.
TEST_F(DataModuleTest, ASaveOfARowAnotherStationChangedSinceItWasReadIsRefused) {
  // Two modules on one database act as two stations.
  TDM1 other(vexo::testing::testDataModule());
  other.connectDatabase(database.embedded());
  Dataset* mine = dm.dataset("DstProdCombustivel");
  Dataset* theirs = other.dataset("DstProdCombustivel");
  dm.OpenIBArray({mine});
  ASSERT_TRUE(dm.NewSave(mine));
  fillFuel(mine, "GASOLINA COMUM", "GC");
  // The price of 24 replaces fillFuel's amount, and this is what the other station reads.
  mine->setField("PRC_VENDA", Decimal(24, 0));
  ASSERT_TRUE(dm.NewSave(mine)) << prompt.texts().join("|").toStdString();
  other.OpenIBArray({theirs});
  ASSERT_TRUE(theirs->locate("REFERENCIA", "GC"));

  ASSERT_TRUE(dm.EditCancel(mine));
  mine->setField("PRC_VENDA", Decimal(25, 0));
  // dm stores 25, so the other station's copy, read at 24, is now stale.
  ASSERT_TRUE(dm.NewSave(mine)) << prompt.texts().join("|").toStdString();

  // The other clerk read the row at 24 and changes its name.
  ASSERT_TRUE(other.EditCancel(theirs));
  theirs->setField("NOME", "GASOLINA ADITIVADA");
  prompt.boxes.clear();
  // The refusal shows one box listing the other station's changed columns with their values;
  // nothing is written.
  EXPECT_FALSE(other.NewSave(theirs));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("Outra estação gravou este registro em "))
      << prompt.boxes[0].text.toStdString();
  EXPECT_TRUE(prompt.boxes[0].text.contains("PRC_VENDA: 25")) << prompt.boxes[0].text.toStdString();
  EXPECT_EQ(theirs->state(), DatasetState::Edit);
  EXPECT_EQ(theirs->field("NOME").toString(), "GASOLINA ADITIVADA") << "what was typed stays";
  // The refused row is refreshed for the columns not typed (PRC_VENDA 25) but keeps the typed
  // NOME.
  EXPECT_EQ(theirs->field("PRC_VENDA").toDecimal(), Decimal(25, 0)) << "what was not typed is the other's";
  EXPECT_EQ(stored("select NOME from PRODUTOS where REFERENCIA = 'GC'").toString(), "GASOLINA COMUM");
  EXPECT_TRUE(log().contains("Registro alterado por outra estação depois de lido (DM1)"));
  // Saved again, the row now matches what is stored, and NOME goes in over the other station's
  // row.
  EXPECT_TRUE(other.NewSave(theirs)) << prompt.texts().join("|").toStdString();
  EXPECT_EQ(stored("select NOME from PRODUTOS where REFERENCIA = 'GC'").toString(), "GASOLINA ADITIVADA");
  EXPECT_EQ(stored("select PRC_VENDA from PRODUTOS where REFERENCIA = 'GC'").toDecimal(), Decimal(25, 0));

  // Now the first clerk's row is the old one: its own typed price wins
  // once it has seen the other's name.
  ASSERT_TRUE(dm.EditCancel(mine));
  // dm's row still holds the old NOME, so this price change is refused once, with the other's NOME
  // shown, and then saved.
  mine->setField("PRC_VENDA", Decimal(26, 0));
  prompt.boxes.clear();
  EXPECT_FALSE(dm.NewSave(mine));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].text.contains("NOME: GASOLINA ADITIVADA")) << prompt.boxes[0].text.toStdString();
  EXPECT_EQ(mine->field("PRC_VENDA").toDecimal(), Decimal(26, 0));
  EXPECT_TRUE(dm.NewSave(mine)) << prompt.texts().join("|").toStdString();
  EXPECT_EQ(stored("select PRC_VENDA from PRODUTOS where REFERENCIA = 'GC'").toDecimal(), Decimal(26, 0));
  // Column by column: dm's price 26 wins, and the other station's NOME stays.
  EXPECT_EQ(stored("select NOME from PRODUTOS where REFERENCIA = 'GC'").toString(), "GASOLINA ADITIVADA");
}

TEST_F(DataModuleTest, AnUpdateWritesOnlyWhatTheEditChanged) {
  Dataset* fuels = dm.dataset("DstProdCombustivel");
  dm.OpenIBArray({fuels});
  ASSERT_TRUE(dm.NewSave(fuels)) << prompt.texts().join("|").toStdString();
  fillFuel(fuels, "GASOLINA COMUM", "1");
  fuels->setField("EST_ATUAL", Decimal(5000000, 3));
  ASSERT_TRUE(dm.NewSave(fuels)) << prompt.texts().join("|").toStdString();
  // The monitor records a fueling meanwhile.
  {
    auto monitor = db::Attachment::connect(database.embedded());
    db::Transaction t(monitor);
    // Meanwhile another attachment lowers the stock: 5000.000 - 40.125 = 4959.875.
    t.execute("update PRODUTOS set EST_ATUAL = EST_ATUAL - 40.125 where REFERENCIA = '1'");
    t.commit();
  }
  ASSERT_TRUE(dm.EditCancel(fuels));
  fuels->setField("NOME", "GASOLINA C");
  ASSERT_TRUE(dm.NewSave(fuels)) << prompt.texts().join("|").toStdString();
  // Only NOME was edited, so the update leaves EST_ATUAL at the monitor's 4959.875.
  EXPECT_EQ(stored("select EST_ATUAL from PRODUTOS where REFERENCIA = '1'").toDecimal(), Decimal(4959875, 3));
  EXPECT_EQ(stored("select NOME from PRODUTOS where REFERENCIA = '1'").toString(), "GASOLINA C");
  EXPECT_EQ(fuels->field("EST_ATUAL").toDecimal(), Decimal(4959875, 3)) << "the row shows what the server stored";

  // Another program deletes the row meanwhile: the save writes nothing,
  // says so, and the row keeps what was typed.
  {
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    t.execute("delete from PRODUTOS where REFERENCIA = '1'");
    t.commit();
  }
  ASSERT_TRUE(dm.EditCancel(fuels));
  fuels->setField("NOME", "GASOLINA D");
  prompt.boxes.clear();
  // An update that finds its row deleted is refused with an error box, and the dataset stays in
  // Edit with what was typed.
  EXPECT_FALSE(dm.NewSave(fuels));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Atenção :: Erro");
  EXPECT_EQ(fuels->state(), DatasetState::Edit);
  EXPECT_EQ(fuels->field("NOME").toString(), "GASOLINA D");
  EXPECT_EQ(fuels->field("REFERENCIA").toString(), "1");
  EXPECT_EQ(stored("select count(*) from PRODUTOS where REFERENCIA = '1'").toInt(), 0);
}

TEST_F(DataModuleTest, AFailedSaveChangesNothingAndKeepsTheInput) {
  Dataset* fuels = dm.dataset("DstProdCombustivel");
  Dataset* tanks = dm.dataset("DstTanque");
  dm.OpenIBArray({fuels, tanks});
  ASSERT_TRUE(dm.NewSave(tanks));
  tanks->setField("ID_TANQUE", 3);
  ASSERT_TRUE(dm.NewSave(fuels)) << prompt.texts().join("|").toStdString();
  // The missing mandatory amounts make the insert fail at the server.
  fuels->setField("NOME", "ETANOL");  // EST_ATUAL and PRC_VENDA are mandatory: the insert fails
  int hookRuns = 0;
  EXPECT_FALSE(dm.NewSave(fuels, [&](db::Transaction&) { ++hookRuns; }));
  // The hook never ran, because the insert failed before it.
  EXPECT_EQ(hookRuns, 0);
  EXPECT_EQ(fuels->state(), DatasetState::Insert);
  EXPECT_EQ(fuels->field("NOME").toString(), "ETANOL");
  EXPECT_EQ(tanks->state(), DatasetState::Insert) << "another window's edit survives";
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes.back().title, "Atenção :: Erro");
  EXPECT_EQ(stored("select count(*) from PRODUTOS where NOME = 'ETANOL'").toInt(), 0);

  fillFuel(fuels, "ETANOL", "2");
  EXPECT_TRUE(dm.NewSave(fuels, [&](db::Transaction& t) {
    ++hookRuns;
    // The hook's update matches no row, which does not fail the save.
    t.execute("update TANQUE set OBS = 'x' where COD_TANQUE = -99");
  })) << prompt.texts().join("|").toStdString();
  EXPECT_EQ(hookRuns, 1);
  EXPECT_EQ(stored("select count(*) from PRODUTOS where NOME = 'ETANOL'").toInt(), 1);
}

TEST_F(DataModuleTest, DeleteQuestionsAndRefusals) {
  dm.OpenIBArray({pumps()});
  // An empty table refuses the delete with a box and a log line.
  EXPECT_FALSE(dm.Del(pumps()));
  EXPECT_EQ(prompt.boxes.back().text, "Impossível excluir registro: Não há registros a excluir...");
  EXPECT_TRUE(
      log().contains("Erro :: Falha na Exclusão de Registro, Nenhum registro a alterar (Procedure DM1.Del - DstBomba)\n"
                     "                  - Msg  :: Não há registros a excluir!\n"));
  addPump(1);
  // The queued answers reply to the confirmation: No keeps the pump, and Yes deletes it.
  prompt.answers = {ui::Answer::No};
  EXPECT_FALSE(dm.Del(pumps()));
  EXPECT_EQ(stored("select count(*) from BOMBA").toInt(), 1);
  prompt.answers = {ui::Answer::Yes};
  EXPECT_TRUE(dm.Del(pumps()));
  EXPECT_EQ(stored("select count(*) from BOMBA").toInt(), 0);
  EXPECT_TRUE(log().contains(" - Exclusão de Registro (Procedure DM1.Del - DstBomba)\n"));
}

TEST_F(DataModuleTest, ClosingWithAnUnsavedEdit) {
  dm.OpenIBArray({pumps()});
  addPump(1);
  ASSERT_TRUE(dm.EditCancel(pumps()));
  prompt.answers = {ui::Answer::No};
  // Answering No keeps the window open and the edit alive.
  EXPECT_EQ(dm.CanCloseFrm(pumps()), CloseAction::None);
  EXPECT_EQ(pumps()->state(), DatasetState::Edit);
  prompt.answers = {ui::Answer::Yes};
  // Answering Yes lets the window be freed, and its dataset is closed.
  EXPECT_EQ(dm.CanCloseFrm(pumps()), CloseAction::Free);
  EXPECT_FALSE(pumps()->isActive());
}

TEST_F(DataModuleTest, ADatasetSharedByTwoWindowsIsClosedByTheFirstToClose) {
  Dataset* fuels = dm.dataset("DstProdCombustivel");
  dm.OpenIBArray({pumps(), fuels});  // the first window
  // Opening an active dataset again does not raise its tag, so one close is enough to close it.
  dm.OpenIBArray({fuels});           // the second: already open, not counted again
  EXPECT_EQ(fuels->tag, 1);
  dm.CloseIBArray({fuels});
  EXPECT_FALSE(fuels->isActive());
  // The pumps stay open, as the only dataset left.
  EXPECT_EQ(dm.OpenedIBArray(), DatasetList{pumps()});
}

TEST_F(DataModuleTest, ButtonsAndStatusFollowTheDatasetState) {
  RegistrationChild child;
  host.child = &child;
  dm.OpenIBArray({pumps()});
  // The state change is handed over explicitly here, so the host's buttons and status reflect the
  // empty, browsing pumps.
  dm.DefSenderDtsStateChange(pumps());
  EXPECT_EQ(host.status[0], "Nenhum Registro");
  EXPECT_TRUE(host.visible[Command::New]);
  EXPECT_FALSE(host.visible[Command::Del]);
  EXPECT_FALSE(host.visible[Command::Gerar]) << "flag set only with rows, and the child has no Gerar";
  addPump(1);
  EXPECT_EQ(host.status[1], "Consultando Registros...");
  EXPECT_TRUE(host.visible[Command::Del]);
  EXPECT_FALSE(host.visible[Command::Imprimir]) << "the child does not publish Imprimir";
  dm.EditCancel(pumps());
  EXPECT_EQ(host.status[0], "Alterando Registro...");
  EXPECT_TRUE(host.visible[Command::Save]);
  EXPECT_TRUE(host.visible[Command::Cancelar]);
  EXPECT_FALSE(host.visible[Command::New]);

  host.child = nullptr;
  // With no active child, the flags are ignored except refresh and the separator.
  dm.HandleBtn({.New = true, .Save = true, .Atualizar = true, .Linha = true});
  EXPECT_FALSE(host.visible[Command::New]) << "no active child: only refresh and separator";
  EXPECT_TRUE(host.visible[Command::Atualizar]);
  EXPECT_TRUE(host.separator);
}

// Every row of the buttons' table, each reached by a real dataset.
TEST_F(DataModuleTest, ButtonFlagsTable) {
  // The bits follow the order of the flags strings below; "10000100011" sets New, Consulta,
  // Atualizar and Linha.
  auto bits = [](const ButtonFlags& f) {
    std::string s;
    for (bool b :
         {f.New, f.Save, f.Alterar, f.Cancelar, f.Del, f.Consulta, f.Gerar, f.Imprimir, f.Limpar, f.Atualizar, f.Linha})
      s += b ? '1' : '0';
    return s;
  };
  // A listing dataset that shares the pumps' transaction, so it sees the pump stored in an earlier
  // step.
  Dataset listing("L", "select COD_BOMBA, ID_BOMBA from BOMBA where COD_BOMBA > 0", {.listing = true});
  listing.setTransaction(pumps()->transaction());
  struct Step {
    const char* row;
    std::function<void()> reach;
    Dataset* dataset;
    const char* flags;
  } steps[] = {
      {"registration, inactive", [] {}, pumps(), "00000000000"},
      {"registration, browse without rows", [&] { dm.OpenIBArray({pumps()}); }, pumps(), "10000100011"},
      {"registration, insert", [&] { ASSERT_TRUE(dm.NewSave(pumps())); }, pumps(), "01010000001"},
      {"listing, inactive", [] {}, &listing, "00000010101"},
      {"listing, browse without rows", [&] { listing.open(); }, &listing, "00000010101"},
      {"registration, browse with rows",
       [&] {
         pumps()->setField("ID_BOMBA", 1);
         ASSERT_TRUE(dm.NewSave(pumps()));
       },
       pumps(), "10101111111"},
      {"registration, edit", [&] { pumps()->edit(); }, pumps(), "01010000001"},
      {"listing, browse with rows",
       [&] {
         // Cancelling the pump edit and refreshing the listing make the stored pump the listing's
         // one row.
         pumps()->cancel();
         listing.refresh();
       },
       &listing, "10101111101"},
      {"listing, edit", [&] { listing.edit(); }, &listing, "01010000001"},
  };
  for (const Step& step : steps) {
    step.reach();
    EXPECT_EQ(bits(TDM1::flagsFor(*step.dataset)), step.flags) << step.row;
  }
  EXPECT_EQ(listing.fetchedRowCount(), 1);
}

// The contact channels of a customer being inserted wait for it: its save
// writes them in its own unit with the key it was stored under (another
// station took the previewed one meanwhile), a failure undoes both, and a
// cancelled insert leaves none behind.
class HeldChannelsTest : public DataModuleTest {
 protected:
  Dataset* customers() { return dm.dataset("DstCadastro"); }
  Dataset* channels() { return dm.dataset("DstCadastroFrm"); }
  void SetUp() override {
    DataModuleTest::SetUp();
    // Channels follow the customer by CODCLI; the master is set before opening so that both open
    // linked.
    channels()->setMaster(customers(), "CODCLI");
    dm.OpenIBArray({customers(), channels()});
  }
  void typeChannel(int kind, const QString& value) {
    // A channel typed as a detail row and posted through the data module.
    channels()->append();
    channels()->setField("CODTIPOFRM", kind);
    channels()->setField("VALOR", value);
    ASSERT_TRUE(dm.PostDetail(channels())) << prompt.texts().join("|").toStdString();
  }
  void otherStation(const QString& sql) {
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    t.execute(sql);
    t.commit();
  }
};

TEST_F(HeldChannelsTest, ANewCustomersChannelsAreStoredWithItsRealKeyInTheSameUnit) {
  ASSERT_TRUE(dm.NewSave(customers()));
  const qint64 previewed = customers()->keyValue().toInt64();
  customers()->setField("NOME", "POSTO NOVO");
  // The other station's customer takes the generator's next value, which is the key dm previewed.
  otherStation("insert into CADASTRO (NOME) values ('OUTRO POSTO')");  // takes the previewed key
  typeChannel(1, "(62) 3333-4444");
  // Kind 99 has no TIPOFRM row, so the customer's save that writes it must fail.
  typeChannel(99, "kind that does not exist");
  EXPECT_EQ(stored("select count(*) from CADASTROFRM").toInt64(), 0) << "nothing written before the owner";

  // The bad channel fails the whole unit: neither the customer nor any channel is stored.
  EXPECT_FALSE(dm.NewSave(customers())) << "the bad channel refuses the whole save";
  EXPECT_EQ(customers()->state(), DatasetState::Insert);
  EXPECT_EQ(stored("select count(*) from CADASTRO where NOME = 'POSTO NOVO'").toInt64(), 0);
  ASSERT_EQ(channels()->fetchedRowCount(), 2) << "the typed channels are still there";

  // Row 1 is the bad channel, which is changed to kind 3.
  channels()->moveTo(1);
  channels()->edit();
  channels()->setField("CODTIPOFRM", 3);
  channels()->setField("VALOR", "contato@posto.com.br");
  ASSERT_TRUE(dm.PostDetail(channels()));
  prompt.boxes.clear();
  ASSERT_TRUE(dm.NewSave(customers())) << prompt.texts().join("|").toStdString();
  const qint64 key = customers()->keyValue().toInt64();
  EXPECT_NE(key, previewed);
  EXPECT_EQ(stored("select CODCLI from CADASTRO where NOME = 'OUTRO POSTO'").toInt64(), previewed);
  EXPECT_EQ(stored("select count(*) from CADASTROFRM where CODCLI = " + QString::number(key)).toInt64(), 2);
  // Both channels went under the key actually stored, and none under the previewed one.
  EXPECT_EQ(stored("select count(*) from CADASTROFRM").toInt64(), 2) << "none under the previewed key";
  QCoreApplication::processEvents();  // the datasets catch up with the commit
  EXPECT_EQ(channels()->fetchedRowCount(), 2);
  EXPECT_EQ(channels()->field("CODCLI").toInt64(), key);
}

TEST_F(HeldChannelsTest, ACancelledNewCustomerLeavesNoChannel) {
  otherStation("insert into CADASTRO (NOME) values ('ANTIGO')");
  // An orphan channel waits under the key the next customer will preview.
  otherStation(
      "insert into CADASTROFRM (CODCLI, CODTIPOFRM, VALOR) "
      "select gen_id(GCODCLI, 0) + 1, 1, 'orphan' from RDB$DATABASE");
  // Atualizar rereads, so the other station's rows are visible.
  dm.Atualizar();
  ASSERT_TRUE(dm.NewSave(customers()));
  // The new customer's preview key matches the orphan, yet no stored channel shows.
  EXPECT_EQ(channels()->fetchedRowCount(), 0) << "a row being inserted shows no stored channel";
  typeChannel(1, "3333-4444");
  typeChannel(3, "a@b.com");
  channels()->first();
  // Deleting a held channel drops it from the detail only.
  ASSERT_TRUE(dm.DeleteDetail(channels()));
  EXPECT_EQ(channels()->fetchedRowCount(), 1);
  // Cancelling the insert discards the held channels.
  ASSERT_TRUE(dm.EditCancel(customers()));
  EXPECT_FALSE(channels()->hasPendingUpdates());
  EXPECT_EQ(stored("select count(*) from CADASTROFRM where VALOR <> 'orphan'").toInt64(), 0);
  ASSERT_TRUE(dm.NewSave(customers()));
  customers()->setField("NOME", "SEGUINTE");
  ASSERT_TRUE(dm.NewSave(customers()));
  const QString key = customers()->keyValue().toString();
  // Only the orphan remains under the new customer's key, and nothing typed before reached it.
  EXPECT_EQ(stored("select count(*) from CADASTROFRM where CODCLI = " + key + " and VALOR <> 'orphan'").toInt64(), 0)
      << "the next customer inherits nothing";
}

TEST_F(HeldChannelsTest, ChannelsOfAStoredCustomerAreCommittedAtOnce) {
  otherStation("insert into CADASTRO (NOME) values ('CLIENTE')");
  otherStation(
      "insert into CADASTROFRM (CODCLI, CODTIPOFRM, VALOR) select CODCLI, 1, '1111' from CADASTRO "
      "where NOME = 'CLIENTE'");
  dm.Atualizar();
  ASSERT_TRUE(customers()->locate("NOME", "CLIENTE"));
  ASSERT_EQ(channels()->fetchedRowCount(), 1);
  ASSERT_TRUE(dm.EditCancel(customers()));
  typeChannel(2, "9999-8888");
  // For a customer already stored, a posted channel is committed at once.
  EXPECT_EQ(stored("select count(*) from CADASTROFRM where VALOR = '9999-8888'").toInt64(), 1);
  channels()->first();
  ASSERT_EQ(channels()->field("VALOR").toString(), "1111");
  ASSERT_TRUE(dm.DeleteDetail(channels()));
  EXPECT_EQ(stored("select count(*) from CADASTROFRM where VALOR = '1111'").toInt64(), 0)
      << "the deletion is committed, whatever becomes of the customer's edit";
  ASSERT_TRUE(dm.EditCancel(customers()));
  // Cancelling the customer's edit leaves the channel committed while it was being edited.
  EXPECT_EQ(stored("select count(*) from CADASTROFRM").toInt64(), 1);
}

}  // namespace

#include "data_module_test.moc"
