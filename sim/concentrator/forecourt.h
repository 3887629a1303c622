#pragma once
// The forecourt as the concentrator sees it: pumps with their nozzles, fuels
// with two price levels, and every command of the concentrator protocol.
// The server (concentrator_sim.h) feeds it commands; tests and the automatic
// customers (customers.h) play the customer: lift a nozzle, fuel, hang up.
//
// A pump's life (its state character as the library reports it):
//   '6' Fechada      --L-->  '1'
//   '1' Não Autoriz. --lift--> '5'   --S/P--> '9'   --U--> '6'
//   '5' Bico Fora    --S/P--> '2'    --hang up--> '1'
//   '9' Autorizada   --lift--> '2'   --E--> '1'     --U--> '6'
//   '2' Abastecendo  --E--> '8'      --hang up, or the preset reached--> '3'
//   '8' Pausa        --G--> '2'      --hang up--> '3'
//   '3' Fim de Venda --R--> '1'
//   '0' Fora do Ar   (setOffline): B shows it; every other command gets NAK.
// A command the pump's state does not allow gets NAK. E to a pump that is not
// authorised, L to an open pump and T are harmless and get ACK; E00 acts on
// every pump. S with level and nozzle, T and P set the pump's price level.
// P sets a limit in cents or in hundredths of a litre (0: none). A reads the
// fueling in progress or the last sale, C the closing totals of the pump's
// first nozzle with the product, Q a tag page; X maps a fuel to a nozzle and
// X00 prices a fuel. A hang-up without fuel leaves no sale ('1'). The sale's
// amount is round(millilitres x price / 10000) cents; it is added to the
// nozzle's closing totals when the fueling ends.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::sim {

enum class PumpState : char {
  Offline = '0',
  NotAuthorised = '1',
  Fueling = '2',
  EndOfSale = '3',
  NozzleOut = '5',
  Closed = '6',
  Paused = '8',
  Authorised = '9',
};

struct Fuel {
  int product = 0;  // the fuel's number at the concentrator, 1..64
  std::string name;
  int price[2] = {0, 0};  // thousandths per litre at price levels 1 and 2
};

struct Nozzle {
  int product = 0;
  std::int64_t volumeTotal = 0;  // closing total, millilitres (thousandths of a litre)
  std::int64_t moneyTotal = 0;   // closing total, cents
};

struct ForecourtSetup {
  std::vector<Fuel> fuels;
  std::vector<std::vector<Nozzle>> pumps;  // pump n at place n-1, its nozzles 1..4
};

// Four pumps of two nozzles over three fuels.
ForecourtSetup demoForecourt();

struct Sale {
  int nozzle = 0;
  int product = 0;
  int priceLevel = 1;
  std::int64_t millilitres = 0;
  std::int64_t cents = 0;
  int price = 0;
};

struct Preset {
  enum class Kind { None, Money, Volume };
  Kind kind = Kind::None;
  std::int64_t limit = 0;  // cents, or millilitres
};

struct Pump {
  PumpState state = PumpState::NotAuthorised;
  int priceLevel = 1;
  int liftedNozzle = 0;  // 0 when every nozzle hangs
  Preset preset;
  Sale sale;  // the fueling in progress, or the last one
  std::vector<Nozzle> nozzles;
  std::array<std::string, 9> tagPages;
};

// How many bytes the command at the start of `pending` takes: 0 while the
// bytes so far cannot tell (a bare "Snn" may still grow to "SnnLN"), more
// than pending.size() while it is incomplete, pending.size() for bytes that
// begin no command.
std::size_t commandLength(std::string_view pending);

class Forecourt {
 public:
  explicit Forecourt(ForecourtSetup setup = demoForecourt());

  // One command as the concentrator receives it; returns the reply bytes
  // (ACK, NAK or STX content ETX).
  std::string handle(std::string_view command);

  // The customer's hand; false (or 0) when the pump's state does not allow it.
  bool liftNozzle(int pump, int nozzle);
  // Dispenses up to `millilitres` into the fueling in progress and returns
  // what went in; reaching the preset ends the fueling ('3').
  std::int64_t dispense(int pump, std::int64_t millilitres);
  bool hangUp(int pump);
  // Hangs up and reports the fueling as a sale also when nothing was
  // poured, as some concentrators do: a sale of 0 mL at "Fim de Venda".
  bool hangUpReportingEmptySale(int pump);
  void setOffline(int pump, bool offline);

  // Set-up beyond the configuration.
  void setTotals(int pump, int nozzle, std::int64_t volumeTotal, std::int64_t moneyTotal);
  void setTagPage(int pump, int page, const std::string& text);

  int pumpCount() const;
  // A copy of one pump (1..pumpCount()); throws std::out_of_range otherwise.
  Pump pump(int number) const;
  PumpState state(int number) const { return pump(number).state; }
  std::string states() const;  // one character per pump
  int price(int product, int priceLevel) const;
  std::vector<Fuel> fuels() const;

 private:
  std::string act(std::string_view command);
  std::string authorise(Pump& p, std::string_view command);
  void deauthorise(Pump& p);
  std::string preset(Pump& p, std::string_view command);
  std::string program(std::string_view command);
  std::string saleReply(int number, const Pump& p) const;
  std::string totalsReply(const Pump& p, std::string_view command) const;
  std::string stateText() const;
  void startFueling(Pump& p, int nozzle);
  void finishFueling(Pump& p);
  Pump* find(int number);
  Fuel& fuel(int product);
  const Fuel* findFuel(int product) const;

  mutable std::mutex mutex_;
  std::vector<Fuel> fuels_;
  std::vector<Pump> pumps_;
  std::vector<PumpState> beforeOffline_;
};

}  // namespace vexo::sim
