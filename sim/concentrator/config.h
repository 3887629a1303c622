#pragma once
// The simulator program's configuration file, an INI file:
//
//   [concentrator]
//   address = 127.0.0.1        ; where to listen (default 127.0.0.1)
//   port = 6000                ; default 6000
//   customers_per_minute = 2   ; 0: nobody comes by themselves
//   flow_ml_per_second = 500
//   patience_seconds = 60      ; how long a customer waits to be authorised
//
//   [fuel 1]                   ; the fuel's number at the concentrator, 1..64
//   name = Gasolina Comum
//   price1 = 5790              ; thousandths per litre, price levels 1 and 2
//   price2 = 5690
//
//   [pump 1]                   ; pumps 1, 2, ... without gaps
//   nozzles = 1, 2             ; the fuel of each nozzle (1 to 4 nozzles)
//   volume_totals = 1234567, 0 ; optional closing totals per nozzle, millilitres
//   money_totals = 714820, 0   ; and cents
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "sim/concentrator/customers.h"
#include "sim/concentrator/forecourt.h"

namespace vexo::sim {

struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SimConfig {
  std::string address = "127.0.0.1";
  std::uint16_t port = 6000;
  ForecourtSetup forecourt = demoForecourt();
  TrafficSettings traffic;
};

// Reads the file; throws ConfigError naming the section and key at fault.
SimConfig loadSimConfig(const std::filesystem::path& file);

}  // namespace vexo::sim
