#pragma once
// What the forecourt monitor hands its data module: no datasets (it reads
// and records through statements of its own), a concurrency transaction for
// its writes, and no box when the connection is lost.
#include "shared/data/data_module.h"

namespace vexo::monitoria {

inline data::DataModuleSetup monitorDataModule() {
  return {.writing = db::TransactionOptions::concurrency(), .tellsLostConnection = false};
}

}  // namespace vexo::monitoria
