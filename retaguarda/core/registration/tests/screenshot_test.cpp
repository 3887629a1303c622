// Pictures of the windows in edit state, for a person to look at: written
// only when VEXO_SCREENSHOT_DIR names a folder.
#include <QDir>

#include "retaguarda/core/registration/tests/station_fixture.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;

class ScreenshotTest : public StationTest {};

TEST_F(ScreenshotTest, WindowsInEditState) {
  const QString folder = qEnvironmentVariable("VEXO_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "set VEXO_SCREENSHOT_DIR to write the pictures";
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
    ASSERT_TRUE(window->parentWidget()->grab().save(QDir(folder).filePath(window->objectName() + ".png")));
    click(Command::Cancelar);
  }
}

}  // namespace
}  // namespace vexo::retaguarda::testing
