#pragma once
// A Bematech FI driver over the FI library it loads at run time, on a fresh
// emulated printer, with its calls into the library observed.
#include "ilha/printer/bematech_fi1_driver.h"
#include "ilha/printer/tests/driver_bench.h"
#include "platform/ecf/mp20fi32.h"

namespace vexo::ilha::testing {

struct Fi1Bench : DriverBench {
  explicit Fi1Bench(const QString& libraryPath = MP20FI32_LIBRARY)
      : library(libraryPath, [this](const QString& function, const QString& argument) {
          calls << function + "(" + visible(argument) + ")";
        }) {
    driver.Inicializa_Bematech_Fi1();
  }

  LoadedBematechFi1Library library;
  BematechFi1Driver driver{1, library};
  ecf::FaultControl faults = ecf::mp20::printer().faults();

  ecf::FiscalMemory memory() const { return ecf::mp20::printer().memory().value(); }
};

// The calls of one command sent on port COM1.
inline QStringList sentOnCom1(const QString& command) {
  return {"IniPortaStr(COM1)", "FormataTX(" + command + ")", "FechaPorta()"};
}

}  // namespace vexo::ilha::testing
