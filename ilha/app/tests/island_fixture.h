#pragma once
// A test of the island's windows: a scratch program directory with the
// island's configuration file and emulated printer, a fresh station
// database behind the island's data module, and scripted message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "db/testing/fresh_database.h"
#include "ilha/app/principal_frm.h"
#include "shared/data/data_module.h"
#include "shared/testing/recording_prompt.h"

namespace vexo::ilha::testing {

class IslandFixture : public ::testing::Test {
 public:
  vexo::testing::ScratchProgramDir dir;
  vexo::testing::RecordingPrompt prompt;
  db::testing::FreshDatabase database;
  data::TDM1 dm{data::TDM1::Build::Ilha};

  void SetUp() override {
    setCurrentProgram(Program::Ilha);
    CreateIniFile(Program::Ilha);  // as the start-up leaves it
    dm.connectDatabase(database.embedded());
  }

  Config config() const { return Config(dir.text() + "/VexoPostoConfig.ini"); }
  QString ini() const { return dir.read("VexoPostoConfig.ini"); }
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
