#pragma once
// A test of the island's main window over a fresh station database.
#include <QApplication>
#include <QTest>
#include <memory>

#include "ilha/app/principal_frm.h"
#include "ilha/sale/testing/island_database_fixture.h"

namespace vexo::ilha::testing {

class IslandFixture : public IslandDatabaseFixture {
 public:
  void setModel(int model) { config().writeInteger("ECF", "TipoECF", model); }

  // The main window, shown as the start-up shows it.
  std::unique_ptr<TPrincipalFrm> showMainWindow(DispatcherFactory factory = makePrinterDispatcher) {
    auto window = std::make_unique<TPrincipalFrm>(dm, std::move(factory));
    window->setEnabled(true);
    window->show();
    return window;
  }
};

}  // namespace vexo::ilha::testing
