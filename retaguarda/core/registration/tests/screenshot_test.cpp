// Pictures of the windows in edit state, checked and kept for a person to
// look at: each window opens whole inside the main window's work area and is
// drawn there.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTemporaryDir>
#include <map>

#include "retaguarda/core/registration/produto_cad.h"
#include "retaguarda/core/registration/tests/station_fixture.h"
#include "platform/testing/screenshot.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;

class ScreenshotTest : public StationTest {};

TEST_F(ScreenshotTest, WindowsInEditState) {
  const qint64 gasoline = addProduct("GC", "GASOLINA COMUM", 1);
  addProduct("DS", "DIESEL S10", 2);
  const qint64 pump = addPump(1);
  addNozzle(pump, 1, gasoline);
  addTank(1, gasoline, Decimal(15000000, 3), Decimal(8250500, 3));
  exec("insert into FRENTISTA (ID_FRENTISTA, NOME, COMISSAO) values (0, 'JOÃO DA SILVA', 1.5)");
  principal->resize(1280, 900);
  for (const char* item : {"BombaMnu", "BicoMnu", "FrentistaMnu", "CombustivelMnu", "TanqueMnu"}) {
    RegistrationWindow* window = open(item);
    ASSERT_TRUE(window) << item;
    click(Command::Alterar);
    QApplication::processEvents();
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_TRUE(frame) << item;
    vexo::testing::checkScreenshot(frame, window->objectName());
    click(Command::Cancelar);
    frame->close();  // each window opens alone, as a user opens one at a time
    QApplication::processEvents();
  }
}

// The entries of a window by name, with their place and size in it.
std::map<QString, QRect> entryGeometries(QWidget* window) {
  std::map<QString, QRect> out;
  for (QWidget* w : window->findChildren<QWidget*>())
    if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) && w->isVisible() && !w->objectName().isEmpty())
      out[w->objectName()] = QRect(w->mapTo(window, QPoint(0, 0)), w->size());
  return out;
}

// Opened a second time, the product window is laid out as the first time:
// maximised over the whole area, every entry whole, where it was. The
// second time another window stands maximised (it came up so over the
// product window), as a clerk's session leaves it.
TEST_F(ScreenshotTest, TheProductWindowOpenedAgainIsLaidOutAsTheFirstTime) {
  principal->resize(1280, 900);
  std::map<QString, QRect> first;
  for (int time = 1; time <= 2; ++time) {
    SCOPED_TRACE(time);
    auto* window = open<TProdutoCadFrm>("ProdutosMnu");
    ASSERT_TRUE(window);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();  // maximised once placed
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->size(), frame->mdiArea()->viewport()->size());
    const auto entries = entryGeometries(window);
    ASSERT_FALSE(entries.empty());
    for (const auto& [name, rect] : entries) {
      auto* entry = window->findChild<QWidget*>(name);
      EXPECT_GE(rect.height(), entry->minimumSizeHint().height()) << name.toStdString() << " is clipped";
    }
    if (time == 1) first = entries;
    else EXPECT_EQ(entries, first);
    vexo::testing::checkScreenshot(principal.get(), QString("TProdutoCadFrm-%1").arg(time));
    if (time == 1) {
      RegistrationWindow* pumps = open("BombaMnu");
      ASSERT_TRUE(pumps);
      auto* pumpFrame = qobject_cast<QMdiSubWindow*>(pumps->parentWidget());
      EXPECT_TRUE(pumpFrame->isMaximized()) << "over a maximised window";
      EXPECT_EQ(pumpFrame->size(), pumpFrame->mdiArea()->viewport()->size()) << "and as large as the area";
    }
    frame->close();
    QApplication::processEvents();
  }
}

TEST_F(ScreenshotTest, ProductWindowShowingAProduct) {
  exec("insert into GRUPOP (NOME) values ('LUBRIFICANTES')");
  exec("insert into SUBGRUPOP (CODGRUPOP, NOME) select CODGRUPOP, 'MOTOR 4T' from GRUPOP");
  exec("insert into CADASTRO (NOME, TIPO) values ('DISTRIBUIDORA CENTRO-OESTE LTDA', 'F')");
  const qint64 oil = addProduct("7891234567890", "OLEO LUBRIFICANTE 20W50 1L", db::Value(), 0);
  exec(
      "update PRODUTOS set COD_GRUPOP = (select CODGRUPOP from GRUPOP), COD_SUBGRUPOP = (select CODSUBGRUPOP "
      "from SUBGRUPOP), COD_CLI_FORNECEDOR = (select CODCLI from CADASTRO where TIPO = 'F'), COD_ECF = 1, "
      "ULT_COMPRA = '2026-11-03', APR_QUANT = 1, APR_EMBALAGEM = 'FRASCO', APR_UND = 'Un', PRM_QUANT = 12, "
      "PRM_PRC = 27.9, EST_MIN = 24, EST_IDEAL = 60, EST_ATUAL = 37, PRC_CUSTO = 19.35, VALOR_LUCRO = 65, "
      "PRC_VENDA = 31.9, OBS = 'Linha automotiva' where COD_PRODUTOS = :P",
      {{"P", oil}});
  principal->resize(1280, 900);
  ASSERT_TRUE(TProdutoCadFrm::openOnReference(*principal, "7891234567890"));
  QApplication::processEvents();
  QWidget* window = principal->childWindow("ProdutosMnu");
  ASSERT_TRUE(window);
  vexo::testing::checkScreenshot(principal.get(), window->objectName());
}

}  // namespace
}  // namespace vexo::retaguarda::testing
