// The pump model: commands in every state, the fueling with presets, the
// replies byte for byte, the configuration file and the customers.
#include "sim/concentrator/forecourt.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "sim/concentrator/config.h"
#include "sim/concentrator/customers.h"
#include "zelt32/wire.h"

namespace vexo::sim {
namespace {

namespace wire = vexo::zelt::wire;
// Single control bytes, used to build the expected replies.
const std::string ACK(1, wire::kAck), NAK(1, wire::kNak), STX(1, wire::kStx), ETX(1, wire::kEtx);

// One pump of two nozzles (fuels 1 and 2) and a second idle pump.
ForecourtSetup twoPumps() {
  // Fuel 1 costs 5000/4900 and fuel 2 3000/2900. Pump 1 has nozzle 1 (fuel 1, totals 1000 mL and
  // 500 cents) and nozzle 2 (fuel 2, zero totals); pump 2 has one nozzle of fuel 1.
  return {{{1, "Gasolina", {5000, 4900}}, {2, "Etanol", {3000, 2900}}}, {{{1, 1000, 500}, {2, 0, 0}}, {{1}}}};
}

// Brings pump 1 into a state the way a customer and a monitor would.
void reach(Forecourt& f, PumpState state) {
  // Starts from a fresh pump 1. Fueling pours 100 mL so that end of sale carries a real sale; the
  // final assertion stops the test if the path fails.
  switch (state) {
    case PumpState::NotAuthorised:
      break;
    case PumpState::NozzleOut:
      f.liftNozzle(1, 1);
      break;
    case PumpState::Authorised:
      f.handle("S01");
      break;
    case PumpState::Fueling:
      f.handle("S01");
      f.liftNozzle(1, 1);
      f.dispense(1, 100);
      break;
    case PumpState::Paused:
      reach(f, PumpState::Fueling);
      f.handle("E01");
      break;
    case PumpState::EndOfSale:
      reach(f, PumpState::Fueling);
      f.hangUp(1);
      break;
    case PumpState::Closed:
      f.handle("U01");
      break;
    case PumpState::Offline:
      f.setOffline(1, true);
      break;
  }
  ASSERT_EQ(f.state(1), state);
}

// "S01" gives 0 (undecided), "S01B00" gives 3 since 'B' is no digit, "P019" and the unknown "?xyz"
// give everything pending.
TEST(CommandLength, FramingOfTheByteStream) {
  std::pair<std::string, std::size_t> cases[] = {
      {"B00", 3},   {"A0", 3},     {"C01", 5},  {"Q011", 4},
      {"T01", 4},   {"X0", 11},    {"S01", 0},  // may still become "S01LN"
      {"S0112", 5}, {"S01B00", 3}, {"P0", 4},   {"P010", 13},
      {"P011", 14}, {"P019", 4},   {"?xyz", 4},
  };
  for (auto& [pending, length] : cases) EXPECT_EQ(commandLength(pending), length) << pending;
}

TEST(Forecourt, CommandsInEveryState) {
  using S = PumpState;
  struct Case {
    S from;
    std::string command;
    std::string reply;
    S to;
  } cases[] = {
      {S::NotAuthorised, "S01", ACK, S::Authorised},
      {S::NozzleOut, "S01", ACK, S::Fueling},
      {S::Authorised, "S01", ACK, S::Authorised},
      {S::Fueling, "S01", NAK, S::Fueling},
      {S::NotAuthorised, "S0121", ACK, S::Authorised},
      {S::NotAuthorised, "S0131", NAK, S::NotAuthorised},
      {S::NotAuthorised, "S0113", NAK, S::NotAuthorised},
      {S::Authorised, "E01", ACK, S::NotAuthorised},
      {S::Fueling, "E01", ACK, S::Paused},
      {S::NozzleOut, "E01", ACK, S::NozzleOut},
      {S::Paused, "G01", ACK, S::Fueling},
      {S::NotAuthorised, "G01", NAK, S::NotAuthorised},
      {S::Closed, "L01", ACK, S::NotAuthorised},
      {S::NotAuthorised, "L01", ACK, S::NotAuthorised},
      {S::NotAuthorised, "U01", ACK, S::Closed},
      {S::Fueling, "U01", NAK, S::Fueling},
      {S::Closed, "S01", NAK, S::Closed},
      {S::EndOfSale, "R01", ACK, S::NotAuthorised},
      {S::NotAuthorised, "R01", NAK, S::NotAuthorised},
      {S::NotAuthorised, "P010100001000", ACK, S::Authorised},
      {S::NozzleOut, "P0111000010001", ACK, S::Fueling},
      {S::Fueling, "P010100001000", NAK, S::Fueling},
      {S::NotAuthorised, "P010100001", NAK, S::NotAuthorised},
      {S::Offline, "S01", NAK, S::Offline},
      {S::Offline, "A01", NAK, S::Offline},
      {S::NotAuthorised, "S03", NAK, S::NotAuthorised},  // no such pump
      {S::NotAuthorised, "S0x", NAK, S::NotAuthorised},
      {S::NotAuthorised, "Z01", NAK, S::NotAuthorised},
  };
  // A fresh forecourt per case keeps one case's state from leaking into the next.
  for (const auto& c : cases) {
    Forecourt f(twoPumps());
    reach(f, c.from);
    EXPECT_EQ(f.handle(c.command), c.reply) << c.command << " in '" << static_cast<char>(c.from) << "'";
    EXPECT_EQ(f.state(1), c.to) << c.command << " in '" << static_cast<char>(c.from) << "'";
  }
}

// After reach, pump 1's sale is 100 mL at 5000, i.e. (500,000 + 5000) / 10000 = 50 cents, and
// nozzle 1's totals become 1100 mL and 550 cents.
TEST(Forecourt, RepliesByteForByte) {
  Forecourt f(twoPumps());
  f.setTagPage(2, 9, "TAG-42");
  reach(f, PumpState::EndOfSale);
  // Pump 2 moves to level 2, but C reads the level from the command, so it does not affect C0122.
  f.handle("T022");
  EXPECT_EQ(f.handle("B00"), STX + "B0031" + ETX);
  EXPECT_EQ(f.handle("B02"), STX + "B021" + ETX);
  EXPECT_EQ(f.handle("A01"), STX +
                                 "A0111"
                                 "00000100"
                                 "00000050"
                                 "1"
                                 "5000"
                                 "0" +
                                 ETX);
  EXPECT_EQ(f.handle("C0111"), STX +
                                   "C0111"
                                   "0000001100"
                                   "0000000550"
                                   "1"
                                   "5000" +
                                   ETX);
  // Fuel 2 is on nozzle 2, so the reply names nozzle 2 and the level 2 price of 2900.
  EXPECT_EQ(f.handle("C0122"), STX +
                                   "C0122"
                                   "0000000000"
                                   "0000000000"
                                   "2"
                                   "2900" +
                                   ETX);
  EXPECT_EQ(f.handle("C0131"), NAK) << "no nozzle of pump 1 has fuel 3";
  EXPECT_EQ(f.handle("Q029"), STX + "Q029TAG-420000000000" + ETX);
  f.setOffline(2, true);
  // The offline pump shows '0', and E00 still gets ACK while passing over it.
  EXPECT_EQ(f.handle("B00"), STX + "B0030" + ETX);
  EXPECT_EQ(f.handle("E00"), ACK);
}

TEST(Forecourt, FuelingsWithAndWithoutPresets) {
  Forecourt f(twoPumps());
  // Free fueling: 20.5 L at 5.000, paused on the way.
  f.handle("S01");
  f.liftNozzle(1, 1);
  // 20000 mL plus the 500 mL after G01 makes 20500 mL, which at 5000 is 10250 cents.
  EXPECT_EQ(f.dispense(1, 20000), 20000);
  f.handle("E01");
  EXPECT_EQ(f.dispense(1, 500), 0) << "a paused pump pours nothing";
  f.handle("G01");
  f.dispense(1, 500);
  EXPECT_EQ(f.pump(1).sale.cents, 10250);
  f.hangUp(1);
  EXPECT_EQ(f.pump(1).nozzles[0].volumeTotal, 1000 + 20500);
  EXPECT_EQ(f.pump(1).nozzles[0].moneyTotal, 500 + 10250);
  f.handle("R01");

  // A volume preset of 10 L ends the sale by itself.
  EXPECT_EQ(f.handle("P0111000100001"), ACK);
  f.liftNozzle(1, 2);
  EXPECT_EQ(f.dispense(1, 50000), 10000);
  EXPECT_EQ(f.state(1), PumpState::EndOfSale);
  EXPECT_EQ(f.pump(1).sale.cents, 3000);
  f.handle("R01");

  // A money preset of R$ 10,00 at level 2 (2.900): the pump stops below the amount.
  f.handle("P010200001000");
  f.liftNozzle(1, 2);
  f.dispense(1, 50000);
  // 1000 cents at 2900 allows 10,000,000 / 2900 = 3448 mL, which rounds back to exactly 1000
  // cents.
  EXPECT_EQ(f.pump(1).sale.millilitres, 3448);
  EXPECT_EQ(f.pump(1).sale.cents, 1000);
  EXPECT_EQ(f.pump(1).sale.priceLevel, 2);

  // Lifting and hanging up without fuel leaves no sale.
  f.handle("R01");
  f.liftNozzle(1, 1);
  // S01 with the nozzle lifted opens a fueling of 0 mL, so hanging up returns the pump to '1' with
  // no sale.
  f.handle("S01");
  f.hangUp(1);
  EXPECT_EQ(f.state(1), PumpState::NotAuthorised);
}

TEST(Forecourt, ProductMapAndPrices) {
  Forecourt f(twoPumps());
  EXPECT_EQ(f.handle("X0120000000"), NAK) << "nozzle 0";
  // Product character 'A' at nozzle 2 is stored as product 17, as the next assertion shows.
  EXPECT_EQ(f.handle("X01A2000000"), ACK);
  EXPECT_EQ(f.pump(1).nozzles[1].product, 17);
  // Pricing product 17, not yet a fuel, creates it with 1234 at level 1.
  EXPECT_EQ(f.handle("X00A1001234"), ACK);
  EXPECT_EQ(f.price(17, 1), 1234);
  EXPECT_EQ(f.handle("X0011002459"), ACK);
  EXPECT_EQ(f.price(1, 1), 2459);
  EXPECT_EQ(f.handle("X01A5000000"), NAK) << "pump 1 has no nozzle 5";
  EXPECT_EQ(f.handle("X00A3001234"), NAK) << "price levels are 1 and 2";
  f.handle("S01");
  f.liftNozzle(1, 2);
  f.dispense(1, 1000);
  // The sale takes the nozzle's new product and its price when the fueling starts.
  EXPECT_EQ(f.pump(1).sale.product, 17);
  EXPECT_EQ(f.pump(1).sale.price, 1234);
}

class ConfigFile : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& text) {
    std::ofstream(file_) << text;
    return file_;
  }
  ~ConfigFile() override { std::filesystem::remove(file_); }
  // The process id keeps parallel test runs from sharing a file; the destructor removes it.
  std::filesystem::path file_ =
      std::filesystem::temp_directory_path() / ("sim-config-" + std::to_string(::getpid()) + ".ini");
};

TEST_F(ConfigFile, PumpsFuelsAndTraffic) {
  auto config =
      loadSimConfig(write("[concentrator]\nport = 6100\ncustomers_per_minute = 5\n"
                          "[fuel 7]\nname = Diesel\nprice1 = 6100\n"
                          "[pump 1]\nnozzles = 7, 7\nvolume_totals = 10, 20\n"
                          "[pump 2]\nnozzles = 7\n"));
  EXPECT_EQ(config.port, 6100);
  EXPECT_EQ(config.traffic.customersPerMinute, 5.0);
  ASSERT_EQ(config.forecourt.pumps.size(), 2u);
  EXPECT_EQ(config.forecourt.pumps[0][1].volumeTotal, 20);
  ASSERT_EQ(config.forecourt.fuels.size(), 1u);
  EXPECT_EQ(config.forecourt.fuels[0].price[1], 6100) << "level 2 defaults to level 1";
}

// Each bad file must throw ConfigError whose message contains the expected text naming the
// mistake.
TEST_F(ConfigFile, MistakesAreNamed) {
  std::pair<std::string, std::string> cases[] = {
      {"[concentrator]\nport = x\n", "[concentrator] port"},
      {"[concentrator]\nport = 70000\n", "[concentrator] port vai de 1 a 65535"},
      {"[pump 1]\n", "[pump 1] precisa de nozzles"},
      {"[pump 1]\nnozzles = 1,1,1,1,1\n", "mais de 4 bicos"},
      {"[pump 1]\nnozzles = 65\n", "os combustíveis vão de 1 a 64"},
      {"[pump 1]\nnozzles = 1, 2\nmoney_totals = 5\n", "um valor por bico"},
  };
  for (auto& [text, message] : cases) {
    try {
      loadSimConfig(write(text));
      ADD_FAILURE() << text;
    } catch (const ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(loadSimConfig("/nonexistent/forecourt.ini"), ConfigError);
}

TEST(Customers, ComeFuelAndLeave) {
  using namespace std::chrono_literals;
  Forecourt f(twoPumps());
  TrafficSettings settings;
  // With no arrival rate only arrive() brings customers. Every fueling is 2500 mL, and seed 7
  // makes the choice of pump repeat from run to run.
  settings.customersPerMinute = 0;  // arrivals by hand
  settings.flowMlPerSecond = 1000;
  settings.smallestFuelingMl = settings.largestFuelingMl = 2500;
  settings.patience = 2s;
  settings.seed = 7;
  CustomerTraffic traffic(f, settings);
  std::vector<std::string> events;
  traffic.setObserver([&](const std::string& line) { events.push_back(line); });

  ASSERT_TRUE(traffic.arrive());
  ASSERT_TRUE(traffic.arrive());
  EXPECT_FALSE(traffic.arrive()) << "both pumps are taken";
  // Each customer who arrived has lifted a nozzle at an unauthorised pump, so both pumps show '5'.
  EXPECT_EQ(f.states(), "55");
  f.handle("S01");  // the monitor authorises pump 1 only
  // At 1000 mL/s pump 1 reaches 2500 mL during the third step. Pump 2 is never authorised, so its
  // customer passes the 2 s patience and hangs up.
  for (int i = 0; i < 4; ++i) traffic.step(1s);
  EXPECT_EQ(f.state(1), PumpState::EndOfSale) << "2.5 L at 1 L/s";
  EXPECT_EQ(f.pump(1).sale.millilitres, 2500);
  EXPECT_EQ(f.state(2), PumpState::NotAuthorised) << "the unserved customer gave up";
  EXPECT_EQ(traffic.customersPresent(), 0);
  EXPECT_EQ(events.size(), 5u);

  // 600 a minute is ten a second. Pump 1 stays at end of sale because nothing sends R01.
  settings.customersPerMinute = 600;  // about one a tenth of a second
  CustomerTraffic busy(f, settings);
  busy.step(1s);
  EXPECT_EQ(busy.customersPresent(), 1) << "only pump 2 is free";
}

}  // namespace
}  // namespace vexo::sim
