#pragma once
// What the back office hands its data module: the datasets of its
// registrations, fiscal documents and inventories.
#include "shared/data/data_module.h"

namespace vexo::retaguarda {

data::DataModuleSetup backOfficeDataModule();

// Once connected: a connection lost while a clerk works is made again by
// the next command that meets it (the edit under way stays on screen).
void linkBackOfficeConnection(data::TDM1& dm);

}  // namespace vexo::retaguarda
