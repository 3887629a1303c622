#pragma once
// A Bematech FI II driver on a fresh emulated printer, with the calls it
// makes into the library, its boxes and its audit-log lines observed.
#include <gtest/gtest.h>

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

  // The coupon the other drivers' tests print too: two items, a discount of
  // 0,79, paid exactly, with customer lines.
  void printSampleCoupon() {
    ASSERT_TRUE(driver.Abre_Cupom_Bematech_Fi2(""));
    ASSERT_TRUE(driver.Vende_Item_Bematech_Fi2({"1", "Gasolina Comum", "T01", "f", "10,000", 3, "5,799", "$", "0"}));
    ASSERT_TRUE(driver.Vende_Item_Bematech_Fi2({"9", "Agua", "II", "f", "2,000", 3, "2,500", "$", "0"}));
    ASSERT_TRUE(driver.Fecha_Cupom_Bematech_Fi2(
        {"Dinheiro", "D", "$", "0079", "6220", "Maria", "Rua A, 10", "", "Centro", "Jose", "Volte sempre"}));
  }

  // A coupon sold and closed straight through the library (no driver).
  static void sellCouponDirectly() {
    Bematech_FI_AbreCupom("");
    Bematech_FI_VendeItem("1", "Gasolina", "T01", "f", "0010000", 3, "5,799", "$", "0");
    Bematech_FI_FechaCupom("Dinheiro", "D", "$", "0000", "0579", "");
  }
};

}  // namespace vexo::ilha::testing
