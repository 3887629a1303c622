// Pictures of the windows in edit state, for a person to look at (kept when
// VEXO_SCREENSHOT_DIR names a folder): each window opens whole inside the
// main window's work area and is drawn there.
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTemporaryDir>

#include "retaguarda/core/registration/tests/station_fixture.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;

class ScreenshotTest : public StationTest {};

int colours(const QImage& picture) {
  QSet<QRgb> seen;
  for (int y = 0; y < picture.height(); y += 3)
    for (int x = 0; x < picture.width(); x += 3) seen.insert(picture.pixel(x, y));
  return int(seen.size());
}

TEST_F(ScreenshotTest, WindowsInEditState) {
  QTemporaryDir scratch;
  const QString folder = qEnvironmentVariable("VEXO_SCREENSHOT_DIR", scratch.path());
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
    EXPECT_TRUE(frame->mdiArea()->viewport()->rect().contains(frame->geometry()))
        << item << " is clipped";
    const QImage picture = frame->grab().toImage();
    EXPECT_EQ(picture.size(), frame->size()) << item;
    EXPECT_GT(colours(picture), 8) << item << " draws its controls";
    ASSERT_TRUE(picture.save(QDir(folder).filePath(window->objectName() + ".png")));
    click(Command::Cancelar);
    frame->close();  // each window opens alone, as a user opens one at a time
    QApplication::processEvents();
  }
}

}  // namespace
}  // namespace vexo::retaguarda::testing
