// Every window and dialog of the back office's menus on the smaller
// desktops a station has (1024 x 768 and 1280 x 800): the main window
// maximised there, each child window opened as the clerk opens it and each
// dialog of the menus fit the screen with every control, label, column
// title and caption whole; their pictures are left in build/screenshots/
// (screens-*-1024x768.png, screens-*-1280x800.png).
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>

#include "retaguarda/core/main_menu.h"
#include "retaguarda/core/registration/registration_windows.h"
#include "retaguarda/core/registration/tests/station_fixture.h"
#include "retaguarda/fiscal/fiscal_windows.h"
#include "platform/testing/modal_watch.h"
#include "platform/testing/screenshot.h"

namespace vexo::fiscal::testing {
namespace {

using retaguarda::MenuItem;
using vexo::testing::checkScreenshotOn;
using vexo::testing::kBackOfficeScreens;
using vexo::testing::showOnScreen;

class BackOfficeScreens : public retaguarda::testing::StationTest {
 public:
  void registerWindows() override {
    retaguarda::registerRegistrationWindows();
    registerFiscalWindows();
  }
  static QString pictureName(const QString& item, const QSize& screen) {
    return QString("screens-%1-%2x%3").arg(item).arg(screen.width()).arg(screen.height());
  }
  // The menu's items that open a window of the given kind in this program.
  QStringList itemsOpening(MenuItem::Opens opens) const {
    QStringList out;
    for (const MenuItem& item : retaguarda::menuItems())
      if (item.opens == opens && principal->menuAction(item.name)) out << item.name;
    return out;
  }
};

TEST_F(BackOfficeScreens, EveryChildWindowFitsScreenshot) {
  // The rows the pump, nozzle and tank windows need before they open.
  const qint64 gasoline = addProduct("GC", "GASOLINA COMUM", 1);
  const qint64 pump = addPump(1);
  addNozzle(pump, 1, gasoline);
  addTank(1, gasoline, Decimal(15000000, 3), Decimal(8250500, 3));
  exec("insert into GRUPOP (NOME) values ('LUBRIFICANTES')");
  exec("insert into INVENTARIO (DATAHORA, OBS) values ('2026-11-30', 'FECHAMENTO DE NOVEMBRO')");
  exec("insert into FRENTISTA (ID_FRENTISTA, NOME, COMISSAO) values (0, 'JOÃO DA SILVA', 1.5)");
  const QStringList items = itemsOpening(MenuItem::Opens::Child);
  ASSERT_GE(items.size(), 20) << items.join(", ").toStdString();
  for (const QSize& screen : kBackOfficeScreens) {
    showOnScreen(principal.get(), screen, true);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();  // the workspace takes its new size
    for (const QString& item : items) {
      SCOPED_TRACE(pictureName(item, screen).toStdString());
      QWidget* opened = nullptr;
      principal->AddAChild(item, &opened);
      QPointer<QWidget> window(opened);
      for (int i = 0; i < 20; ++i) QApplication::processEvents();  // placed, maximised where it is
      EXPECT_TRUE(window) << "closed itself: " << boxTexts().join(" | ").toStdString();
      if (!window) continue;
      auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
      ASSERT_TRUE(frame);
      checkScreenshotOn(principal.get(), screen, pictureName(item, screen));
      // Each page of its tabs, as the clerk turns to it.
      for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(window)) continue;
        for (int page = 1; page < tabs->count(); ++page) {
          tabs->setCurrentIndex(page);
          QApplication::processEvents();
          checkScreenshotOn(principal.get(), screen,
                            pictureName(item + "-" + tabs->objectName() + "-" + QString::number(page), screen));
        }
        tabs->setCurrentIndex(0);
      }
      frame->close();  // each window opens alone, as a clerk opens one at a time
      QApplication::processEvents();
    }
  }
}

// The dialogs the menus open (settings, note settings, the tax file, the
// calculator, the about box), each judged while it is up, then closed.
TEST_F(BackOfficeScreens, EveryDialogOfTheMenusFitsScreenshot) {
  QStringList items = itemsOpening(MenuItem::Opens::Modal);
  for (const char* own : {"ConfigMnu", "CalculadoraMnu", "SobreoSoftware1"}) items << own;
  for (const QSize& screen : kBackOfficeScreens) {
    showOnScreen(principal.get(), screen, true);
    QApplication::processEvents();
    for (const QString& item : items) {
      SCOPED_TRACE(pictureName(item, screen).toStdString());
      bool judged = false;
      vexo::testing::ModalWatch watch([&](QWidget* modal) {
        if (judged) return;
        judged = true;
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        checkScreenshotOn(modal, screen, pictureName(item, screen));
        modal->close();
      });
      principal->clickMenuItem(item);
      watch.stop();
      EXPECT_TRUE(judged) << item.toStdString() << " opened no dialog";
    }
  }
}

}  // namespace
}  // namespace vexo::fiscal::testing
