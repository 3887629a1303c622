#pragma once
// A test of the island's windows: a scratch program directory with the
// island's configuration file and emulated printer, a fresh station
// database behind the island's data module, and scripted message boxes.
#include <gtest/gtest.h>

#include "db/testing/fresh_database.h"
#include "ilha/island_profile.h"
#include "ilha/sale/island_data_module.h"
#include "shared/config/config_file.h"
#include "shared/data/data_module.h"
#include "shared/testing/recording_prompt.h"

namespace vexo::ilha::testing {

class IslandDatabaseFixture : public ::testing::Test {
 public:
  vexo::testing::ScratchProgramDir dir;
  vexo::testing::RecordingPrompt prompt;
  db::testing::FreshDatabase database;
  data::TDM1 dm{islandDataModule()};

  void SetUp() override {
    setCurrentProgram(ilha::program());
    CreateIniFile(ilha::program());  // as the start-up leaves it
    dm.connectDatabase(database.embedded());
  }

  Config config() const { return Config(dir.text() + "/VexoPostoConfig.ini"); }
  QString ini() const { return dir.read("VexoPostoConfig.ini"); }
  void sql(const QString& statement) { dm.IBTransaction1().execute(statement); }
};

}  // namespace vexo::ilha::testing
