#pragma once
// A Bematech FI II driver on a fresh emulated printer, with the calls it
// makes into the library, its boxes and its audit-log lines observed.
#include "ilha/printer/bematech_fi2_driver.h"
#include "ilha/printer/tests/driver_bench.h"
#include "platform/ecf/bemafi32.h"

namespace vexo::ilha::testing {

struct Fi2Bench : DriverBench {
  LinkedBematechFi2Library library{[this](const QString& function) { calls << function; }};
  BematechFi2Driver driver{library};
  ecf::FaultControl faults = ecf::bemafi::printer().faults();

  Fi2Bench() { driver.Inicializa_Bematech_Fi2(); }

  ecf::FiscalMemory memory() const { return ecf::bemafi::printer().memory().value(); }

  // A coupon sold and closed straight through the library (no driver).
  static void sellCouponDirectly() {
    Bematech_FI_AbreCupom("");
    Bematech_FI_VendeItem("1", "Gasolina", "T01", "f", "0010000", 3, "5,799", "$", "0");
    Bematech_FI_FechaCupom("Dinheiro", "D", "$", "0000", "0579", "");
  }
};

}  // namespace vexo::ilha::testing
