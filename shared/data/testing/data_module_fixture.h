#pragma once
// A test on a fresh station database behind a data module with the datasets
// a program hands it, running as that program (by default the datasets and
// the profile of the shared code's tests), with a scratch program directory
// (configuration file, audit log) and scripted message boxes.
#include <gtest/gtest.h>

#include "db/testing/fresh_database.h"
#include "shared/data/data_module.h"
#include "shared/data/testing/test_datasets.h"
#include "shared/testing/recording_prompt.h"
#include "shared/testing/test_program.h"

namespace vexo::testing {

class DataModuleFixture : public ::testing::Test {
 public:
  ScratchProgramDir dir;
  RecordingPrompt prompt;
  db::testing::FreshDatabase database;
  data::TDM1 dm;

  // Program: the one the test runs as, handed over as the program does at start-up.
  explicit DataModuleFixture(data::DataModuleSetup setup = testDataModule(),
                             const ProgramProfile& program = testProgram())
      : dm(std::move(setup)), program_(program) {}

  void SetUp() override {
    setCurrentProgram(program_);
    dm.connectDatabase(database.embedded());
  }

 private:
  const ProgramProfile& program_;
};

}  // namespace vexo::testing
