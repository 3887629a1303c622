#pragma once
// What the back office hands its data module: the datasets of its
// registrations, fiscal documents and inventories.
#include "shared/data/data_module.h"

namespace vexo::retaguarda {

data::DataModuleSetup backOfficeDataModule();

}  // namespace vexo::retaguarda
