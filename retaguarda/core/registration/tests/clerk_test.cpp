// A clerk's typed work against the station's network and the other clerks:
// the database lost and back under an edit (through a proxy that cuts the
// link and refuses new connections, as a server away does), and a row
// another station saved since the window read it.
#include <memory>

#include "retaguarda/core/back_office_datasets.h"
#include "retaguarda/core/registration/prod_combustivel_cad.h"
#include "retaguarda/core/registration/tests/station_fixture.h"
#include "shared/testing/tcp_proxy.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;
using data::DatasetState;

class ClerkTest : public StationTest {
 protected:
  TProdCombustivelCadFrm* window = nullptr;
  std::unique_ptr<vexo::testing::TcpProxy> proxy;

  void TearDown() override {
    StationTest::TearDown();
    dm.disconnectDatabase();  // while the proxy still passes the detach on
    proxy.reset();
  }
  // From here on the back office reaches the database through the server
  // and the proxy, over its link.
  void throughProxy() {
    dm.disconnectDatabase();
    proxy = std::make_unique<vexo::testing::TcpProxy>(3050);
    db::ConnectionParams params = *database.server();
    params.remote = true;
    params.serverName = proxy->hostAndPort();
    dm.connectDatabase(params);
    linkBackOfficeConnection(dm);
  }
  db::Value onServer(const QString& sql) {
    auto direct = db::Attachment::connect(*database.server());
    db::Transaction t(direct);
    return t.scalar(sql);
  }
  void openFuels() {
    window = open<TProdCombustivelCadFrm>("CombustivelMnu");
    ASSERT_TRUE(window);
  }
  void type(const QString& column, const QString& text) {
    QWidget* entry = window->control(column);
    entry->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(entry)) edit->selectAll();
    QTest::keyClicks(entry, text);
  }
  // The side buttons' keys, as the clerk presses them.
  void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier | Qt::AltModifier); }
};

TEST_F(ClerkTest, ALostConnectionIsToldAtSaveTheEditStaysAndTheSameSaveStoresItOnceTheServerIsBack) {
  VEXO_REQUIRE_SERVER();
  addProduct("GC", "GASOLINA COMUM", 1);
  throughProxy();
  openFuels();
  EXPECT_EQ(principal->statusText(2), "Status: Conectado");
  press(Qt::Key_A);  // ALTERAR
  ASSERT_EQ(window->mainDataset()->state(), DatasetState::Edit);
  type("PRC_VENDA", "6.49");

  proxy->refuse();
  proxy->cut();
  press(Qt::Key_S);  // SALVAR
  ASSERT_EQ(boxTexts().size(), 1);
  EXPECT_TRUE(boxTexts()[0].startsWith("A conexão com a Base de Dados foi perdida.")) << boxTexts()[0].toStdString();
  EXPECT_EQ(prompt.boxes[0].icon, ui::Icon::Error);
  EXPECT_TRUE(log().contains("Conexão com a Base de Dados perdida (DM1)"));
  EXPECT_EQ(principal->statusText(2), "Status: Desconectado");
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Edit);
  EXPECT_EQ(window->decimalEntry("PRC_VENDA")->value(), Decimal(649, 2)) << "what was typed stays";
  EXPECT_TRUE(principal->commandVisible(Command::Save));
  EXPECT_TRUE(principal->commandVisible(Command::Cancelar));

  proxy->allow();
  press(Qt::Key_S);
  EXPECT_EQ(boxTexts().size(), 1) << boxTexts().join("|").toStdString();
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Browse);
  EXPECT_EQ(onServer("select PRC_VENDA from PRODUTOS where REFERENCIA = 'GC'").toDecimal(), Decimal(649, 2));
  EXPECT_EQ(principal->statusText(2), "Status: Conectado");
  EXPECT_GE(proxy->accepted(), 2) << "a new connection";
  EXPECT_EQ(window->DBGrid1()->model()->rowCount(), 1);
}

TEST_F(ClerkTest, ClosingAWindowInEditAsksAlsoWithTheConnectionLostAndTheProgramGoesOn) {
  VEXO_REQUIRE_SERVER();
  addProduct("GC", "GASOLINA COMUM", 1);
  throughProxy();
  openFuels();
  press(Qt::Key_A);
  type("PRC_VENDA", "6.49");
  proxy->refuse();
  proxy->cut();

  prompt.answers = {ui::Answer::No};
  principal->FecharClick();
  QApplication::processEvents();
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_TRUE(prompt.boxes[0].question);
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("Deseja Sair Sem Salvar?"));
  ASSERT_TRUE(principal->childWindow("CombustivelMnu")) << "No keeps the window";
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Edit);
  EXPECT_EQ(window->decimalEntry("PRC_VENDA")->value(), Decimal(649, 2));

  prompt.answers = {ui::Answer::Yes};
  principal->FecharClick();
  QApplication::processEvents();
  EXPECT_FALSE(principal->childWindow("CombustivelMnu"));
  proxy->allow();
  openFuels();  // the program goes on over a new connection
  EXPECT_EQ(window->DBGrid1()->model()->rowCount(), 1);
  EXPECT_EQ(onServer("select PRC_VENDA from PRODUTOS where REFERENCIA = 'GC'").toDecimal(), Decimal(599, 2));
}

// The price another clerk stored after this window read the row: the save
// is refused with the other's price, the name typed here stays, the price
// entry (not typed here) shows the other's, and SALVAR again stores both.
TEST_F(ClerkTest, ASaveOverAnotherClerksChangeIsRefusedWithTheirValuesAndKeepsWhatWasTyped) {
  addProduct("GC", "GASOLINA COMUM", 1);
  exec("update PRODUTOS set PRC_VENDA = 24 where REFERENCIA = 'GC'");
  openFuels();
  click(Command::Alterar);
  type("NOME", "GASOLINA C");
  exec("update PRODUTOS set PRC_VENDA = 25, ULTATUAL = CURRENT_TIMESTAMP where REFERENCIA = 'GC'");

  click(Command::Save);
  ASSERT_EQ(boxTexts().size(), 1);
  EXPECT_TRUE(boxTexts()[0].startsWith("Outra estação gravou este registro em ")) << boxTexts()[0].toStdString();
  EXPECT_TRUE(boxTexts()[0].contains("PRC_VENDA: 25")) << boxTexts()[0].toStdString();
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Edit);
  EXPECT_EQ(window->textEntry("NOME")->text(), "GASOLINA C");
  EXPECT_EQ(window->decimalEntry("PRC_VENDA")->value(), Decimal(25, 0));
  EXPECT_EQ(stored("select NOME from PRODUTOS where REFERENCIA = 'GC'").toString(), "GASOLINA COMUM");

  click(Command::Save);
  EXPECT_EQ(boxTexts().size(), 1) << boxTexts().join("|").toStdString();
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Browse);
  EXPECT_EQ(stored("select NOME from PRODUTOS where REFERENCIA = 'GC'").toString(), "GASOLINA C");
  EXPECT_EQ(stored("select PRC_VENDA from PRODUTOS where REFERENCIA = 'GC'").toDecimal(), Decimal(25, 0));
}

}  // namespace
}  // namespace vexo::retaguarda::testing
