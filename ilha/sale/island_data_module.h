#pragma once
// What the island hands its data module: the few datasets of its settings
// window and of the printer's fiscal records, each with the key preview
// after an append.
#include "shared/data/data_module.h"

namespace vexo::ilha {

data::DataModuleSetup islandDataModule();

}  // namespace vexo::ilha
