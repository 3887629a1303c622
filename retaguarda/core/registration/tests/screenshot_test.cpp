// Pictures of the windows in edit state, checked and kept for a person to
// look at: each window opens whole inside the main window's work area and is
// drawn there.
#include <QMdiSubWindow>

#include "retaguarda/core/registration/produto_cad.h"
#include "retaguarda/core/registration/tests/station_fixture.h"
#include "shared/testing/screenshot.h"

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

TEST_F(ScreenshotTest, ProductWindowShowingAProduct) {
  exec("insert into GRUPOP (NOME) values ('LUBRIFICANTES')");
  exec("insert into SUBGRUPOP (CODGRUPOP, NOME) select CODGRUPOP, 'MOTOR 4T' from GRUPOP");
  exec("insert into CADASTRO (NOME, TIPO) values ('DISTRIBUIDORA CENTRO-OESTE LTDA', 'F')");
  const qint64 oil = addProduct("7891234567890", "OLEO LUBRIFICANTE 20W50 1L", db::Value(), 0);
  exec("update PRODUTOS set COD_GRUPOP = (select CODGRUPOP from GRUPOP), COD_SUBGRUPOP = (select CODSUBGRUPOP "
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
