/*
 * Models the forecourt behind the concentrator protocol. Commands arrive through handle, which
 * takes the lock and passes them to act; act checks the pump number and dispatches on the letter
 * to helpers that change a Pump and build the reply. The customer-side calls (liftNozzle,
 * dispense, hangUp and the set-up calls) take the same mutex, so a command and a customer action
 * never interleave. A fueling runs startFueling (opens a Sale at the current price), then dispense
 * (grows it), then finishFueling (adds it to the nozzle's totals and leaves the pump at end of
 * sale). The private helpers never lock and expect the caller to hold mutex_.
 */
#include "sim/concentrator/forecourt.h"

#include <algorithm>
#include <stdexcept>

#include "zelt32/wire.h"

namespace vexo::sim {
namespace wire = vexo::zelt::wire;
namespace {

const std::string kAck(1, wire::kAck);
const std::string kNak(1, wire::kNak);

// Empty text counts as not digits, so a missing field is refused rather than read as 0.
bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Callers pass only text already checked by allDigits or digitIn, so each character adds 0..9; the
// widest field read here is five digits, well within int.
int toInt(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// A number in `width` digits with leading zeros; a counter that overflows
// its field rolls over, as a totaliser does.
std::string digits(std::int64_t value, int width) {
  // modulo is 10^width, e.g. 100 for width 2. The double remainder keeps negatives in range: -3 %
  // 100 is -3, plus 100 is 97, % 100 is 97. digits(1234567, 4) gives "4567" and digits(5, 4) gives
  // "0005".
  std::int64_t modulo = 1;
  for (int i = 0; i < width; ++i) modulo *= 10;
  std::string text = std::to_string(((value % modulo) + modulo) % modulo);
  return std::string(static_cast<std::size_t>(width) - text.size(), '0') + text;
}

std::string frame(const std::string& content) { return wire::kStx + content + wire::kEtx; }

bool digitIn(char c, int low, int high) { return c >= '0' + low && c <= '0' + high; }

}  // namespace

// Each inner list is a pump's nozzles as {product, volume total in millilitres, money total in
// cents}; the fuel prices are thousandths per litre at levels 1 and 2.
ForecourtSetup demoForecourt() {
  ForecourtSetup setup;
  setup.fuels = {{1, "Gasolina Comum", {5790, 5690}}, {2, "Etanol", {3990, 3890}}, {3, "Diesel S10", {5990, 5890}}};
  setup.pumps = {{{1, 1234567, 714820}, {2, 845000, 337155}},
                 {{1, 2500000, 1447500}, {2, 120000, 47880}},
                 {{1, 990000, 573210}, {3, 3000000, 1797000}},
                 {{3, 4100000, 2455900}}};
  return setup;
}

std::size_t commandLength(std::string_view pending) {
  // With nothing pending, ask for one byte so the letter can be seen.
  if (pending.empty()) return 1;
  switch (pending.front()) {
    case 'B':
    case 'E':
    case 'G':
    case 'L':
    case 'U':
    case 'R':
    case 'A':
      return 3;
    case 'T':
    case 'Q':
      return 4;
    case 'C':
      return 5;
    case 'X':
      return 11;
    case 'S':
      // A lone "Sn" needs 3 bytes; exactly "Snn" returns 0 because it may be complete or may grow
      // to "SnnLN". With a fourth byte, a digit means the 5-byte form, and anything else means a
      // new command has begun, so "S01B00" frames as 3.
      if (pending.size() < 4) return pending.size() < 3 ? 3 : 0;
      return digitIn(pending[3], 0, 9) ? 5 : 3;
    case 'P':
      // The fourth byte picks the form: '0' is the 13-byte money preset and '1' the 14-byte volume
      // preset. Any other byte makes all pending bytes be consumed as garbage, so "P019" gives 4.
      if (pending.size() < 4) return 4;
      if (pending[3] == '0') return 13;
      if (pending[3] == '1') return 14;
      return pending.size();
    default:
      // An unknown first letter consumes everything pending so the stream can resynchronise.
      return pending.size();
  }
}

Forecourt::Forecourt(ForecourtSetup setup) : fuels_(std::move(setup.fuels)) {
  for (auto& nozzles : setup.pumps) {
    Pump p;
    p.nozzles = std::move(nozzles);
    // Each pump starts NotAuthorised (Pump's default) with nine tag pages of sixteen '0'.
    p.tagPages.fill(std::string(16, '0'));
    pumps_.push_back(std::move(p));
  }
  // One remembered state per pump, indexed by pump number - 1, for setOffline to restore.
  beforeOffline_.assign(pumps_.size(), PumpState::NotAuthorised);
}

std::string Forecourt::handle(std::string_view command) {
  // The whole command runs under the lock, because act and its helpers do not lock themselves.
  std::lock_guard lock(mutex_);
  return act(command);
}

std::string Forecourt::act(std::string_view command) {
  // Every command is a letter plus a two-digit pump number; "00" addresses the concentrator
  // itself.
  if (command.size() < 3 || !allDigits(command.substr(1, 2))) return kNak;
  const char letter = command[0];
  const int number = toInt(command.substr(1, 2));
  const bool bare = command.size() == 3;

  // At pump 00 only X (price programming), bare B (all states, one character per pump) and bare E
  // are accepted. E skips offline pumps, so their remembered state is not disturbed.
  if (number == 0) {
    if (letter == 'X') return program(command);
    if (letter == 'B' && bare) return frame(std::string(command) + stateText());
    if (letter == 'E' && bare) {
      for (auto& p : pumps_)
        if (p.state != PumpState::Offline) deauthorise(p);
      return kAck;
    }
    return kNak;
  }
  Pump* p = find(number);
  if (!p) return kNak;
  // An offline pump answers only a bare B, with state '0'; everything else gets NAK.
  if (p->state == PumpState::Offline) return letter == 'B' && bare ? frame(std::string(command) + '0') : kNak;

  switch (letter) {
    case 'B':
      // The state character is appended to the echoed command, e.g. "B01" gives STX "B012" ETX
      // while fueling.
      return bare ? frame(std::string(command) + static_cast<char>(p->state)) : kNak;
    case 'A':
      return bare ? saleReply(number, *p) : kNak;
    case 'C':
      return command.size() == 5 ? totalsReply(*p, command) : kNak;
    case 'Q':
      if (command.size() != 4 || !digitIn(command[3], 1, 9)) return kNak;
      // Page digit 1..9 maps to index 0..8 of tagPages.
      return frame(std::string(command) + p->tagPages[static_cast<std::size_t>(command[3] - '1')]);
    case 'S':
      return authorise(*p, command);
    case 'P':
      return preset(*p, command);
    case 'E':
      if (!bare) return kNak;
      deauthorise(*p);
      return kAck;
    case 'G':
      if (!bare || p->state != PumpState::Paused) return kNak;
      p->state = PumpState::Fueling;
      return kAck;
    case 'L':
      if (!bare) return kNak;
      // L on a pump that is not closed still gets ACK without any change.
      if (p->state == PumpState::Closed) p->state = PumpState::NotAuthorised;
      return kAck;
    case 'U':
      // U closes only a pump with no nozzle lifted and no fueling, and it drops any preset.
      if (!bare ||
          (p->state != PumpState::NotAuthorised && p->state != PumpState::Authorised && p->state != PumpState::Closed))
        return kNak;
      p->state = PumpState::Closed;
      p->preset = {};
      return kAck;
    case 'T':
      if (command.size() != 4 || !digitIn(command[3], 1, 2)) return kNak;
      // This level is read by the next startFueling; a sale already open keeps its price.
      p->priceLevel = command[3] - '0';
      return kAck;
    case 'R':
      if (!bare || p->state != PumpState::EndOfSale) return kNak;
      p->state = PumpState::NotAuthorised;
      return kAck;
    case 'X': {
      if (command.size() != 11) return kNak;
      // "XnncN000000": product character c, nozzle N within the pump's nozzle count, then six
      // zeros; the nozzle's product changes for later fuelings only.
      int product = wire::productFromCharacter(command[3]);
      if (product < wire::kFirstProduct || product > wire::kLastProduct ||
          !digitIn(command[4], 1, static_cast<int>(p->nozzles.size())) || command.substr(5) != "000000")
        return kNak;
      p->nozzles[static_cast<std::size_t>(command[4] - '1')].product = product;
      return kAck;
    }
    default:
      return kNak;
  }
}

std::string Forecourt::authorise(Pump& p, std::string_view command) {
  // Accepts "Snn" or "SnnLN", with level L 1..2 and nozzle N within the pump's nozzles.
  if (command.size() == 5) {
    if (!digitIn(command[3], 1, 2) || !digitIn(command[4], 1, static_cast<int>(p.nozzles.size()))) return kNak;
  } else if (command.size() != 3) {
    return kNak;
  }
  switch (p.state) {
    case PumpState::NotAuthorised:
      p.state = PumpState::Authorised;
      break;
    // Authorising while a nozzle is already lifted starts the fueling at once on that nozzle.
    case PumpState::NozzleOut:
      startFueling(p, p.liftedNozzle);
      break;
    case PumpState::Authorised:
      break;
    default:
      return kNak;
  }
  if (command.size() == 5) p.priceLevel = command[3] - '0';
  return kAck;
}

// An authorised pump is no longer; a fueling pauses.
void Forecourt::deauthorise(Pump& p) {
  // States other than Authorised and Fueling are left as they are, so E on a lifted nozzle gets
  // ACK and changes nothing.
  if (p.state == PumpState::Authorised) {
    p.state = PumpState::NotAuthorised;
    p.preset = {};
  } else if (p.state == PumpState::Fueling) {
    p.state = PumpState::Paused;
  }
}

// "Pnn0L000VVVVV" (money, cents) or "Pnn1L00VVVVV0N" (volume, hundredths of
// a litre, nozzle N). A value of 0 sets no limit.
std::string Forecourt::preset(Pump& p, std::string_view command) {
  // Both forms are matched by full length before command[4] is read, so the level check below
  // never reads past the end.
  const bool money =
      command.size() == 13 && command[3] == '0' && command.substr(5, 3) == "000" && allDigits(command.substr(8, 5));
  const bool volume = command.size() == 14 && command[3] == '1' && command.substr(5, 2) == "00" &&
                      allDigits(command.substr(7, 5)) && command[12] == '0' &&
                      digitIn(command[13], 1, static_cast<int>(p.nozzles.size()));
  if ((!money && !volume) || !digitIn(command[4], 1, 2)) return kNak;
  if (p.state != PumpState::NotAuthorised && p.state != PumpState::NozzleOut && p.state != PumpState::Authorised)
    return kNak;
  p.priceLevel = command[4] - '0';
  std::int64_t value = toInt(money ? command.substr(8, 5) : command.substr(7, 5));
  if (value == 0) p.preset = {};
  else p.preset = {money ? Preset::Kind::Money : Preset::Kind::Volume, money ? value : value * 10};
  // A preset also authorises; with a nozzle already lifted it starts fueling immediately.
  if (p.state == PumpState::NotAuthorised) p.state = PumpState::Authorised;
  else if (p.state == PumpState::NozzleOut) startFueling(p, p.liftedNozzle);
  return kAck;
}

// "X00cL00PPPP": the price of product c at level L.
std::string Forecourt::program(std::string_view command) {
  int product = command.size() == 11 ? wire::productFromCharacter(command[3]) : 0;
  if (product < wire::kFirstProduct || product > wire::kLastProduct || !digitIn(command[4], 1, 2) ||
      command.substr(5, 2) != "00" || !allDigits(command.substr(7, 4)))
    return kNak;
  // fuel() creates an unknown product on demand, named "Combustivel N" with zero prices. Level '1'
  // writes price[0].
  fuel(product).price[command[4] - '1'] = toInt(command.substr(7, 4));
  return kAck;
}

// "Ann" c L, 8 digits of millilitres, 8 of cents, the nozzle, 4 of price, '0'.
std::string Forecourt::saleReply(int number, const Pump& p) const {
  const Sale& s = p.sale;
  std::string content = "A";
  content += digits(number, 2);
  content += wire::productCharacter(s.product);
  // Fields are fixed width through digits, so a value too wide rolls over instead of lengthening
  // the reply. The test's sale of 100 mL and 50 cents reads "A0111" "00000100" "00000050" "1"
  // "5000" "0".
  for (const auto& part : {digits(s.priceLevel, 1), digits(s.millilitres, 8), digits(s.cents, 8), digits(s.nozzle, 1),
                           digits(s.price, 4), std::string("0")})
    content += part;
  return frame(content);
}

// "Cnn" c L, 10 digits of the volume total, 10 of the money total, the
// nozzle, 4 of price: the first nozzle of the pump with product c.
std::string Forecourt::totalsReply(const Pump& p, std::string_view command) const {
  // The product and level come from the command; the unit price is looked up at that level, not at
  // the pump's own level.
  int product = wire::productFromCharacter(command[3]);
  if (!digitIn(command[4], 1, 2)) return kNak;
  auto nozzle = std::find_if(p.nozzles.begin(), p.nozzles.end(), [&](const Nozzle& n) { return n.product == product; });
  if (nozzle == p.nozzles.end()) return kNak;
  const Fuel* f = findFuel(product);
  // A product with no Fuel entry reports a price of 0 rather than NAK.
  int unitPrice = f ? f->price[command[4] - '1'] : 0;
  // The nozzle number is the matching nozzle's position + 1.
  return frame(std::string(command) + digits(nozzle->volumeTotal, 10) + digits(nozzle->moneyTotal, 10) +
               digits(nozzle - p.nozzles.begin() + 1, 1) + digits(unitPrice, 4));
}

bool Forecourt::liftNozzle(int pump, int nozzle) {
  std::lock_guard lock(mutex_);
  Pump* p = find(pump);
  if (!p || nozzle < 1 || nozzle > static_cast<int>(p->nozzles.size())) return false;
  // Without authorisation the lifted nozzle is remembered, and S or P later starts the fueling on
  // it.
  if (p->state == PumpState::NotAuthorised) {
    p->state = PumpState::NozzleOut;
    p->liftedNozzle = nozzle;
    return true;
  }
  if (p->state == PumpState::Authorised) {
    startFueling(*p, nozzle);
    return true;
  }
  return false;
}

std::int64_t Forecourt::dispense(int pump, std::int64_t millilitres) {
  std::lock_guard lock(mutex_);
  Pump* p = find(pump);
  if (!p || p->state != PumpState::Fueling || millilitres <= 0) return 0;
  Sale& s = p->sale;
  // A money preset is turned into millilitres at the sale's price in thousandths per litre: 1000
  // cents at 2900 gives 10,000,000 / 2900 = 3448 mL. With a price of 0 a money preset sets no
  // limit.
  std::int64_t limit = -1;  // millilitres the preset allows in all
  if (p->preset.kind == Preset::Kind::Volume) limit = p->preset.limit;
  if (p->preset.kind == Preset::Kind::Money && s.price > 0) limit = p->preset.limit * 10000 / s.price;
  // Pours only what the limit still allows; 0 once it has been reached.
  std::int64_t poured = limit < 0 ? millilitres : std::clamp<std::int64_t>(limit - s.millilitres, 0, millilitres);
  s.millilitres += poured;
  // Cents are recomputed from the running total and rounded half up: 20500 mL at 5000 gives
  // (102,500,000 + 5000) / 10000 = 10250. For 3448 mL at 2900 it gives 1000.
  s.cents = (s.millilitres * s.price + 5000) / 10000;
  if (limit >= 0 && s.millilitres >= limit) finishFueling(*p);
  return poured;
}

bool Forecourt::hangUp(int pump) {
  std::lock_guard lock(mutex_);
  Pump* p = find(pump);
  if (!p) return false;
  switch (p->state) {
    case PumpState::NozzleOut:
      p->state = PumpState::NotAuthorised;
      p->liftedNozzle = 0;
      return true;
    case PumpState::Fueling:
    case PumpState::Paused:
      // Only a sale that poured something reaches end of sale and the totals; an empty one returns
      // the pump to idle and drops the preset.
      if (p->sale.millilitres > 0) {
        finishFueling(*p);
      } else {
        p->state = PumpState::NotAuthorised;
        p->liftedNozzle = 0;
        p->preset = {};
      }
      return true;
    default:
      return false;
  }
}

bool Forecourt::hangUpReportingEmptySale(int pump) {
  std::lock_guard lock(mutex_);
  Pump* p = find(pump);
  if (!p || (p->state != PumpState::Fueling && p->state != PumpState::Paused)) return false;
  // Finishes even at 0 mL, adding zero to the totals and leaving the pump at end of sale.
  finishFueling(*p);
  return true;
}

void Forecourt::setOffline(int pump, bool offline) {
  std::lock_guard lock(mutex_);
  Pump* p = find(pump);
  if (!p) return;
  // Indexing by pump - 1 holds because find succeeded.
  auto& before = beforeOffline_[static_cast<std::size_t>(pump - 1)];
  // Only a change of status is acted on, so a repeated setOffline(true) cannot overwrite the
  // remembered state with Offline.
  if (offline && p->state != PumpState::Offline) {
    before = p->state;
    p->state = PumpState::Offline;
  } else if (!offline && p->state == PumpState::Offline) {
    p->state = before;
  }
}

void Forecourt::setTotals(int pump, int nozzle, std::int64_t volumeTotal, std::int64_t moneyTotal) {
  std::lock_guard lock(mutex_);
  Pump* p = find(pump);
  // Set-up mistakes throw here rather than return false, unlike the customer calls.
  if (!p || nozzle < 1 || nozzle > static_cast<int>(p->nozzles.size())) throw std::out_of_range("no such nozzle");
  p->nozzles[static_cast<std::size_t>(nozzle - 1)].volumeTotal = volumeTotal;
  p->nozzles[static_cast<std::size_t>(nozzle - 1)].moneyTotal = moneyTotal;
}

void Forecourt::setTagPage(int pump, int page, const std::string& text) {
  std::lock_guard lock(mutex_);
  Pump* p = find(pump);
  if (!p || page < 1 || page > 9) throw std::out_of_range("no such tag page");
  // Pads with '0' or cuts to exactly 16 characters: "TAG-42" becomes "TAG-420000000000".
  p->tagPages[static_cast<std::size_t>(page - 1)] = (text + std::string(16, '0')).substr(0, 16);
}

void Forecourt::startFueling(Pump& p, int nozzle) {
  int product = p.nozzles[static_cast<std::size_t>(nozzle - 1)].product;
  const Fuel* f = findFuel(product);
  p.state = PumpState::Fueling;
  p.liftedNozzle = nozzle;
  // The sale takes the product and price at this moment; an unknown fuel fuels at price 0, so its
  // cents stay 0. priceLevel is always 1 or 2, because T, S and P only set those.
  p.sale = {nozzle, product, p.priceLevel, 0, 0, f ? f->price[p.priceLevel - 1] : 0};
}

void Forecourt::finishFueling(Pump& p) {
  Nozzle& n = p.nozzles[static_cast<std::size_t>(p.sale.nozzle - 1)];
  n.volumeTotal += p.sale.millilitres;
  n.moneyTotal += p.sale.cents;
  // The sale stays in p.sale so A can still read it until the next fueling overwrites it.
  p.state = PumpState::EndOfSale;
  p.liftedNozzle = 0;
  p.preset = {};
}

int Forecourt::pumpCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(pumps_.size());
}

Pump Forecourt::pump(int number) const {
  std::lock_guard lock(mutex_);
  if (number < 1 || number > static_cast<int>(pumps_.size())) throw std::out_of_range("no such pump");
  // Returns a copy so the caller reads it outside the lock.
  return pumps_[static_cast<std::size_t>(number - 1)];
}

std::string Forecourt::states() const {
  std::lock_guard lock(mutex_);
  return stateText();
}

// Does not lock; handle (B00) and states() call it with mutex_ held.
std::string Forecourt::stateText() const {
  std::string text;
  for (const auto& p : pumps_) text += static_cast<char>(p.state);
  return text;
}

int Forecourt::price(int product, int priceLevel) const {
  std::lock_guard lock(mutex_);
  const Fuel* f = findFuel(product);
  return f && (priceLevel == 1 || priceLevel == 2) ? f->price[priceLevel - 1] : 0;
}

std::vector<Fuel> Forecourt::fuels() const {
  std::lock_guard lock(mutex_);
  return fuels_;
}

Pump* Forecourt::find(int number) {
  if (number < 1 || number > static_cast<int>(pumps_.size())) return nullptr;
  return &pumps_[static_cast<std::size_t>(number - 1)];
}

// The returned reference is into fuels_, so it stays valid only until the next push_back; program
// uses it at once.
Fuel& Forecourt::fuel(int product) {
  for (auto& f : fuels_)
    if (f.product == product) return f;
  fuels_.push_back({product, "Combustivel " + std::to_string(product), {0, 0}});
  return fuels_.back();
}

const Fuel* Forecourt::findFuel(int product) const {
  for (const auto& f : fuels_)
    if (f.product == product) return &f;
  return nullptr;
}

}  // namespace vexo::sim
