#pragma once
// A test on a fresh station database behind the back office's data module,
// with a scratch program directory (configuration file, audit log) and
// scripted message boxes.
#include <gtest/gtest.h>

#include "db/testing/fresh_database.h"
#include "shared/data/data_module.h"
#include "shared/testing/recording_prompt.h"
#include "shared/testing/test_program.h"

namespace vexo::testing {

class DataModuleFixture : public ::testing::Test {
 public:
  ScratchProgramDir dir;
  RecordingPrompt prompt;
  db::testing::FreshDatabase database;
  data::TDM1 dm{data::TDM1::Build::Retaguarda};

  void SetUp() override {
    setCurrentProgram(testProgram());
    dm.connectDatabase(database.embedded());
  }
};

}  // namespace vexo::testing
