// The island's start-up and main window offscreen, over a fresh station
// database and the emulated FI II printer.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>

#include "ilha/app/cash_session.h"
#include "ilha/app/island_program.h"
#include "ilha/app/start_of_day.h"
#include "ilha/app/tests/island_fixture.h"
#include "ilha/island_profile.h"
#include "ilha/sale/venda_frm.h"
#include "shared/widgets/config_frm.h"
#include "shared/app/single_instance.h"
#include "shared/log/audit_log.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/modal_watch.h"
#include "shared/testing/program_run.h"
#include "shared/testing/tcp_proxy.h"
#include "shared/ui/qt_prompt.h"

using namespace vexo;
using namespace vexo::ilha;
using ui::Answer;
using vexo::ilha::testing::IslandFixture;

namespace {

// A driver that notes each operation with the status text it was sent under.
class WatchedDriver final : public PrinterDriver {
 public:
  // Set only after the window exists, so `initialize`, which runs while the window is built, is
  // recorded bare, and every later call carries the window's first status panel text.
  TPrincipalFrm* window = nullptr;
  QStringList calls;
  bool initialize() override { return note("initialize"); }
  bool readingX() override { return note("readingX"); }
  bool reductionZ() override { return note("reductionZ"); }
  bool cancelLastCoupon() override { return note("cancelLastCoupon"); }
  bool status() override { return note("status"); }
  bool transactionStatus() override { return note("transactionStatus"); }
  bool daylightSaving() override { return note("daylightSaving"); }

 private:
  // Records the operation name, plus " | " and status panel 0 as it reads at that moment. It
  // always returns true, so every operation counts as a success and the window's own reaction to
  // success is what the test observes.
  bool note(const QString& call) {
    calls << call + (window ? " | " + window->statusText(0) : QString());
    return true;
  }
};

// Finds the menu bar entry named "ImpressoraMnu" and lists its visible entries in menu order, with
// separators written as "-". Hidden entries are skipped, so the list shows only what the
// configured model offers.
QStringList visiblePrinterItems(TPrincipalFrm& window) {
  QStringList shown;
  for (QAction* bar : window.menuBar()->actions())
    if (bar->objectName() == "ImpressoraMnu" && bar->menu())
      for (QAction* a : bar->menu()->actions())
        if (a->isVisible()) shown << (a->isSeparator() ? "-" : a->text());
  return shown;
}

using IslandMainWindow = IslandFixture;

// The cash state is read from the CAIXAOPCL rows of point of sale 0, and the test expects the last
// session to decide it.
TEST_F(IslandMainWindow, CashStateOfThePointOfSale) {
  struct Case {
    const char* name;
    QStringList sql;
    QString state;
  } cases[] = {
      {"the open session of the initial content", {}, "Caixa Aberto."},
      {"the last session closed while an earlier one is open",
       {"insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) values (5, 0, 0)"},
       "Caixa Fechado."},
      {"a later open session again",
       {"insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) values (6, 0, 1)"},
       "Caixa Aberto."},
      {"another point of sale's session does not count",
       {"insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) values (7, 3, 0)"},
       "Caixa Aberto."},
      {"no session at all", {"delete from CAIXAOPCL"}, "Caixa Fechado."},
  };
  // The cases run in order on one database, each adding to the rows left by the cases before it.
  // For example, session 5 (state 0) closes the cash over the open initial session, and session 6
  // (state 1) opens it again. Session 7 belongs to point of sale 3 and leaves the result "Caixa
  // Aberto.".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& sql : c.sql) dm.IBTransaction1().execute(sql);
    EXPECT_EQ(cashStateText(dm.IBTransaction1(), 0), c.state);
  }
  // The window shows it when it is shown, with the version.
  auto window = showMainWindow();
  EXPECT_EQ(window->statusText(1), "Caixa Fechado.");
  EXPECT_EQ(window->statusText(2), "Versão Fiscal");
  EXPECT_TRUE(window->menuAction("Abertura")->isVisible());
  EXPECT_FALSE(window->menuAction("Sangria")->isVisible());

  // With the database link gone, the window cannot read the cash state and shows the error text in
  // place of a state.
  dm.disconnectDatabase();
  auto offline = showMainWindow();
  EXPECT_EQ(offline->statusText(1), "Erro ao ler Status do Caixa...");

  // A read the database refuses (a login without rights) says so too, and
  // leaves the database's reason in the log.
  db::ConnectionParams stranger = database.embedded();
  stranger.user = "SEM_ACESSO";
  db::Attachment attachment = db::Attachment::connect(stranger);
  {
    // The transaction is scoped so it ends before its attachment is closed.
    db::Transaction refused(attachment);
    EXPECT_EQ(cashStateText(refused, 0), "Erro ao ler Status do Caixa...");
  }
  attachment.close();
  // The log file name comes from the program profile's audit log path; the file is read from the
  // fixture's directory.
  const QString log = dir.read(QFileInfo(auditLogPath(ilha::program())).fileName());
  EXPECT_TRUE(log.contains("Erro :: Falha ao ler o Status do Caixa\n                  - Msg  :: no permission"))
      << log.toStdString();
}

TEST_F(IslandMainWindow, PrinterMenuOffersTheModelsItems) {
  // The reading, reduction and cancel items are shown for every model; the cases differ only in
  // the items around them.
  const QString all = "Leitura &X|Redução &Z|C&ancela Último Cupom";
  struct Case {
    int model;
    QString items;
  } cases[] = {
      {0, all},
      {1, "Início do Dia|-|" + all + "|-|Status do &ECF|Programa &Horário de Verão"},
      {2, all + "|Programa &Horário de Verão"},
      {3, all + "|Programa &Horário de Verão"},
      {4, all + "|-|Status do &ECF|Status de &Transação do ECF|Programa &Horário de Verão"},
      {9, all + "|-|Status do &ECF|Status de &Transação do ECF|Programa &Horário de Verão"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    // The model is written before each window is built, because the window reads its settings when
    // it is constructed; that is why every case builds a new window.
    setModel(c.model);
    auto window = showMainWindow();
    EXPECT_EQ(window->settings().printer.model, c.model);
    EXPECT_EQ(visiblePrinterItems(*window).join("|"), c.items);
  }
}

TEST_F(IslandMainWindow, EachPrinterCommandSaysWhatWasSent) {
  setModel(kGeneralGp2000);
  auto driver = std::make_shared<WatchedDriver>();
  // The factory builds the usual dispatcher and then installs the watched driver for the GP-2000,
  // so operations reach it instead of a printer.
  auto window = showMainWindow([driver](const PrinterSettings& settings) {
    auto dispatcher = makePrinterDispatcher(settings);
    dispatcher->setDriver({kGeneralGp2000}, driver);
    return dispatcher;
  });
  driver->window = window.get();
  window->setStatusText(0, "antes");
  for (const char* item : {"LeituraX1", "ReduoZ1", "StatusdoECF1", "StatusdeTransaodoECF1", "ProgramaHorriodeVero1"})
    window->menuAction(item)->trigger();
  // The answers are used in order: the first cancel is declined at its confirmation, and the
  // second is confirmed but still refused by the model.
  prompt.answers = {Answer::No, Answer::Yes};
  window->menuAction("CancelaltimoCupom1")->trigger();
  window->menuAction("CancelaltimoCupom1")->trigger();
  // The GP-2000 prints no coupon for a sale: its reading, reduction and
  // cancel are refused with a box, and nothing is sent.
  EXPECT_EQ(driver->calls, QStringList({"initialize", "status | Enviado: Status do ECF. Aguarde...",
                                        "transactionStatus | Enviado: Status de Transação. Aguarde...",
                                        "daylightSaving | Enviado: Horário de Verão. Aguarde..."}));
  // Boxes expected in order: reading and reduction refused outright, then two confirmations, then
  // the refused cancel after the confirmed one.
  auto refused = [](const QString& item) { return documentNotMade(kGeneralGp2000, item); };
  EXPECT_EQ(
      prompt.texts(),
      QStringList({refused("Leitura X"), refused("Redução Z"), "Tem certeza que deseja cancelar o último cupom fiscal?",
                   "Tem certeza que deseja cancelar o último cupom fiscal?", refused("Cancela Último Cupom")}));
  // Each sent command restores the status text it replaced.
  EXPECT_EQ(window->statusText(0), "antes");
}

TEST_F(IslandMainWindow, StartOfDayWritesAndReadsBackTheReport) {
  auto window = showMainWindow();
  // The start of day writes its report file into the fixture's directory, which is why the file
  // must be absent beforehand.
  const QString report = dir.text() + "/retorno.txt";
  ASSERT_FALSE(QFile::exists(report));
  StartOfDayReading reading = IniciodeDia(window->dispatcher().bematechFi2(), kBematechFi2);
  EXPECT_TRUE(QFile::exists(report));
  EXPECT_TRUE(reading.master.startsWith("60M")) << reading.master.toStdString();
  // The master record read back starts with "60M" and is 126 characters long.
  EXPECT_EQ(reading.master.size(), 126);
  EXPECT_EQ(reading.analyticCount, 0) << "no reduction yet: no totals";
  EXPECT_TRUE(reading.dayOpened);
  EXPECT_TRUE(prompt.boxes.empty()) << prompt.texts().join("; ").toStdString();
  // The emulated printer keeps its paper roll as a text file under ECF.
  EXPECT_TRUE(dir.read("ECF/bobina.txt").contains("ABERTURA DO DIA"));
}

TEST_F(IslandMainWindow, VendasOpensTheSaleWindow) {
  auto window = showMainWindow();
  EXPECT_EQ(window->vendasButton()->text(), "Vendas - F1");
  EXPECT_EQ(window->menuAction("ModuloVendasMnu")->shortcut(), QKeySequence(Qt::Key_F1));
  QString caption, logo;
  // The watch sees each modal widget; closing the sale window lets the blocking click below
  // return.
  vexo::testing::ModalWatch watch([&](QWidget* modal) {
    if (auto* sale = qobject_cast<TVendaFrm*>(modal)) {
      caption = sale->windowTitle();
      logo = sale->Label14->text();
      sale->close();
    }
  });
  // The sale window is modal, so `click` returns only after the watch has closed it.
  window->vendasButton()->click();
  watch.stop();
  EXPECT_EQ(caption, "Quorvel Software :: Frente de Caixa");
  EXPECT_EQ(logo, window->LogoLabel());
}

// The sale screen covers the screen as the cashier sees it: with its frame
// (the window manager's title bar) inside, so its bottom status bar with the
// keys of each step stays in sight.
TEST_F(IslandMainWindow, TheSaleWindowFillsTheScreenWithItsFrameInside) {
  auto window = showMainWindow();
  QRect frame, available, statusBar;
  vexo::testing::ModalWatch watch([&](QWidget* modal) {
    if (auto* sale = qobject_cast<TVendaFrm*>(modal)) {
      available = sale->screen()->availableGeometry();
      // The platform applies the maximised state in its own time.
      static_cast<void>(QTest::qWaitFor([&] { return available.contains(sale->frameGeometry()); }, 5000));
      frame = sale->frameGeometry();
      // The first status panel's parent is taken as the status bar itself.
      QWidget* bar = sale->StatusPanels[0]->parentWidget();
      // Maps the bar into global coordinates so it can be compared with the screen's available
      // area.
      statusBar = QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
      sale->close();
    }
  });
  window->vendasButton()->click();
  watch.stop();
  ASSERT_FALSE(available.isEmpty());
  EXPECT_TRUE(available.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                         << frame.height() << " on " << available.width() << "x" << available.height();
  // The frame must exceed nine tenths of the available area; for 1920x1040 available that is more
  // than 1,797,120 pixels.
  EXPECT_GT(frame.width() * frame.height(), available.width() * available.height() * 9 / 10) << "about the screen";
  ASSERT_FALSE(statusBar.isEmpty());
  EXPECT_TRUE(available.contains(statusBar));
}

TEST_F(IslandMainWindow, ExitIsAsked) {
  auto window = showMainWindow();
  // Answering No refuses the close and leaves the window visible.
  prompt.answers = {Answer::No};
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(prompt.boxes.back().text.startsWith("Sair do Sistema?"));
  prompt.answers = {Answer::Yes};
  EXPECT_TRUE(window->close());
}

TEST_F(IslandMainWindow, Screenshot) {
  auto window = showMainWindow();
  // A fixed size keeps the screenshot comparable between runs.
  window->resize(1024, 700);
  vexo::testing::checkScreenshot(window.get(), "ilha-principal");
}

// The start-up of the program itself.
class IslandStartup : public IslandFixture {
 protected:
  // The process id makes the name unique to this run, so simultaneous test processes do not hold
  // each other's lock.
  QString instanceName() const { return "IlhaTeste-" + QString::number(QCoreApplication::applicationPid()); }
};

TEST_F(IslandStartup, SecondCopyIsRefused) {
  // The test itself holds the instance lock, so the program's start finds another copy and creates
  // no window.
  app::SingleInstance first(instanceName());
  ASSERT_TRUE(first.acquire());
  IslandProgram second({"Ilha", "ns"}, makePrinterDispatcher, instanceName());
  EXPECT_EQ(second.start(), app::Startup::Outcome::SecondCopy);
  EXPECT_EQ(second.mainWindow(), nullptr);
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes.front().text, "Quorvel Software\nO Aplicativo VexoPosto já está sendo executado.\nVerifique!");
}

TEST_F(IslandStartup, ConnectionFailureOffersTheIslandsSettingsWindow) {
  // A path inside a directory that does not exist makes the database connection fail at start.
  config().writeString("IBDB", "IbDBPath", dir.text() + "/nao-existe/VexoPosto.IB");
  // Answering Yes accepts the offer of the settings window.
  prompt.answers = {Answer::Yes};
  // The flag starts true, so the check below also fails if the settings window never appeared.
  bool printerTab = true;
  bool island = false;
  vexo::testing::ModalWatch watch([&](QWidget* modal) {
    if (auto* settings = qobject_cast<widgets::TConfigFrm*>(modal)) {
      // The policy is compared by address, since the island's policy is a single static object.
      island = &settings->policy() == &ilha::settingsPolicy();
      printerTab = settings->Tabs->isTabVisible(0);
      settings->SairBtn->click();
    }
  });
  IslandProgram program({"Ilha", "ns"}, makePrinterDispatcher, instanceName());
  EXPECT_EQ(program.start(), app::Startup::Outcome::ConnectionFailed);
  watch.stop();
  EXPECT_TRUE(island);
  EXPECT_FALSE(printerTab) << "no printer tab before the main window exists";
  EXPECT_EQ(program.mainWindow(), nullptr);
  const QString log = dir.read(QFileInfo(auditLogPath(ilha::program())).fileName());
  EXPECT_TRUE(log.contains("Erro :: Problemas ao tentar acessar")) << log.toStdString();
}

// The database server away at the start (a proxy that refuses every
// connection): the failure's box, a real one, tries again while it is
// shown, stays while the server is away and goes once it is back; the
// island then starts instead of ending.
TEST_F(IslandStartup, ServerBackWhileItsBoxIsShownTheIslandStarts) {
  VEXO_REQUIRE_SERVER();
  dm.disconnectDatabase();  // the island's own connection alone on the file
  // A proxy that refuses every connection stands in front of the database server; the settings
  // file then points the island at it.
  vexo::testing::TcpProxy proxy(3050);
  proxy.refuse();
  db::ConnectionParams throughProxy = *database.server();
  throughProxy.remote = true;
  throughProxy.serverName = proxy.hostAndPort();
  vexo::testing::writeDatabaseSettings(dir.text() + "/VexoPostoConfig.ini", throughProxy);

  // A real prompt is installed, so the failure shows a genuine modal message box that the watch
  // can observe.
  ui::QtPrompt boxes;
  ui::setPrompt(&boxes);
  QStringList shown;
  int refusedBeforeTheBox = 0;
  vexo::testing::ModalWatch watch([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return;
    // Each distinct box text is counted once, and the proxy's refusal count is noted when that
    // text first appears.
    if (shown.isEmpty() || shown.back() != box->text()) {
      shown << box->text();
      refusedBeforeTheBox = proxy.refused();
    }
    if (proxy.refused() > refusedBeforeTheBox) proxy.allow();  // refused once more under the box: back now
  });
  IslandProgram program({"Ilha", "ns"}, makePrinterDispatcher, instanceName());
  const auto outcome = program.start();
  watch.stop();
  // The fixture's scripted prompt is restored for the rest of the test.
  ui::setPrompt(&prompt);
  EXPECT_EQ(outcome, app::Startup::Outcome::Started);
  // Exactly one distinct box is expected: the same box stays shown while the server is away.
  ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
  EXPECT_TRUE(shown[0].startsWith("Erro ao tentar acessar Base de Dados.")) << shown[0].toStdString();
  // No modal box remains once the connection succeeds.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  const QString log = dir.read(QFileInfo(auditLogPath(ilha::program())).fileName());
  EXPECT_TRUE(log.contains("Base de Dados disponível novamente :: Conectado")) << log.toStdString();
  ASSERT_NE(program.mainWindow(), nullptr);
  EXPECT_TRUE(program.mainWindow()->isVisible());
}

}  // namespace
