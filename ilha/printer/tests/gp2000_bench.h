#pragma once
// A GP-2000 driver whose port COM1 is an emulated printer on a
// pseudo-terminal, with the boxes and audit-log lines of Fi2Bench.
#include <fstream>

#include "ilha/printer/general_gp2000_driver.h"
#include "ilha/printer/tests/fi2_bench.h"
#include "sim/gp2000/gp2000_sim.h"

namespace vexo::ilha::testing {

struct Gp2000Bench {
  Fi2Bench base;
  sim::Gp2000Sim printer{base.dir.text() + "/GP2000"};

  Gp2000Bench() {
    std::string path = printer.start();
    ::setenv("VEXO_WINDOWS_DIR", base.dir.path().c_str(), 1);
    std::ofstream(base.dir.path() / "Fiscom32.ini") << "[Portas]\nCOM1=" << path << "\nCOM2=/dev/no-such-port\n";
  }
  ~Gp2000Bench() { ::unsetenv("VEXO_WINDOWS_DIR"); }

  ecf::EmulatedPrinter memory() { return ecf::EmulatedPrinter(printer.printerDirectory(), "BEMATECH"); }

  // A coupon sold and closed on the printer by another library.
  void sellCoupon() {
    auto p = memory();
    p.openCoupon("");
    p.sellItem({"1", "Gasolina", "T01", {10000}, {5799}, false, {}});
    p.closeCoupon({false, false, {}, "Dinheiro", {579}, ""});
  }
};

}  // namespace vexo::ilha::testing
