#pragma once
// A Sweda driver on a fresh emulated printer with its port open, and its
// calls into the library observed.
#include "ilha/printer/sweda_ifs7000_driver.h"
#include "ilha/printer/tests/driver_bench.h"
#include "platform/ecf/sersweda.h"

namespace vexo::ilha::testing {

struct SwedaBench : DriverBench {
  LinkedSwedaLibrary library{
      [this](const QString& function, const QString& argument) { calls << function + "(" + visible(argument) + ")"; }};
  SwedaIfs7000Driver driver{1, library};
  ecf::FaultControl faults = ecf::sweda::printer().faults();

  SwedaBench() {
    driver.Inicializa_Sweda_IFS7000();
    driver.AbrePorta_Sweda_IFS7000();
  }

  ecf::FiscalMemory memory() const { return ecf::sweda::printer().memory().value(); }
};

inline QString sent(const QString& command) { return "EnviaComando(<ESC>." + command + ")"; }

}  // namespace vexo::ilha::testing
