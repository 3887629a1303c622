#pragma once
// A test on a fresh station database behind a data module with the datasets
// a program hands it (by default those of the shared code's tests), with a
// scratch program directory (configuration file, audit log) and scripted
// message boxes.
#include <gtest/gtest.h>

#include "db/testing/fresh_database.h"
#include "shared/data/data_module.h"
#include "shared/data/testing/test_datasets.h"
#include "shared/testing/recording_prompt.h"

namespace vexo::testing {

class DataModuleFixture : public ::testing::Test {
 public:
  ScratchProgramDir dir;
  RecordingPrompt prompt;
  db::testing::FreshDatabase database;
  data::TDM1 dm;

  explicit DataModuleFixture(data::DataModuleSetup setup = testDataModule()) : dm(std::move(setup)) {}

  void SetUp() override { dm.connectDatabase(database.embedded()); }
};

}  // namespace vexo::testing
