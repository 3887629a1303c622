/*
 * Simulates drivers on a thread of its own. On each tick it draws Poisson arrivals from
 * customersPerMinute and the real elapsed time, and sends each arrival to a random free pump and
 * nozzle with a random wanted volume. It then moves every present customer on according to its
 * pump's state. mutex_ guards customers_ and the observer; stopMutex_ guards only the stop flag.
 */
#include "sim/concentrator/customers.h"

#include <algorithm>
#include <cstdio>

namespace vexo::sim {
namespace {

// 1234 ml gives "1.234 L".
std::string litres(std::int64_t ml) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld L", static_cast<long long>(ml / 1000),
                static_cast<long long>(ml % 1000));
  return text;
}

// 71482 cents gives "R$ 714,82".
std::string money(std::int64_t cents) {
  char text[32];
  std::snprintf(text, sizeof text, "R$ %lld,%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return text;
}

}  // namespace

CustomerTraffic::CustomerTraffic(Forecourt& forecourt, TrafficSettings settings)
    : forecourt_(forecourt), settings_(settings), random_(settings.seed) {}

CustomerTraffic::~CustomerTraffic() { stop(); }

void CustomerTraffic::start() {
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] {
    auto last = std::chrono::steady_clock::now();
    std::unique_lock lock(stopMutex_);
    // Returns true only once stopping_ is set; each timeout runs one step with the time actually
    // elapsed. stopMutex_ is held during step, so stop waits for the current step to finish.
    while (!stopSignal_.wait_for(lock, settings_.tick, [this] { return stopping_; })) {
      auto now = std::chrono::steady_clock::now();
      step(std::chrono::duration_cast<std::chrono::milliseconds>(now - last));
      last = now;
    }
  });
}

void CustomerTraffic::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  thread_.join();
}

void CustomerTraffic::setObserver(std::function<void(const std::string&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

int CustomerTraffic::customersPresent() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(customers_.size());
}

void CustomerTraffic::step(std::chrono::milliseconds elapsed) {
  std::lock_guard lock(mutex_);
  // 2 customers per minute over a 500 ms tick gives 2 × 500 / 60000 ≈ 0.0167 expected arrivals.
  // The positive check is needed because a Poisson mean must be above zero.
  double expected = settings_.customersPerMinute * static_cast<double>(elapsed.count()) / 60000.0;
  if (expected > 0) {
    int arrivals = std::poisson_distribution<int>(expected)(random_);
    for (int i = 0; i < arrivals; ++i) arriveLocked();
  }
  customers_.erase(
      std::remove_if(customers_.begin(), customers_.end(), [&](Customer& c) { return !serve(c, elapsed); }),
      customers_.end());
}

bool CustomerTraffic::arrive() {
  std::lock_guard lock(mutex_);
  return arriveLocked();
}

bool CustomerTraffic::arriveLocked() {
  std::vector<int> free;
  for (int n = 1; n <= forecourt_.pumpCount(); ++n) {
    auto state = forecourt_.state(n);
    bool taken = std::any_of(customers_.begin(), customers_.end(), [n](const Customer& c) { return c.pump == n; });
    // A pump is free when no customer holds it and it is NotAuthorised or Authorised.
    if (!taken && (state == PumpState::NotAuthorised || state == PumpState::Authorised)) free.push_back(n);
  }
  if (free.empty()) {
    tell("a customer finds no free pump and drives on");
    return false;
  }
  int pump = free[std::uniform_int_distribution<std::size_t>(0, free.size() - 1)(random_)];
  int nozzles = static_cast<int>(forecourt_.pump(pump).nozzles.size());
  int nozzle = std::uniform_int_distribution<int>(1, nozzles)(random_);
  std::int64_t wanted =
      std::uniform_int_distribution<std::int64_t>(settings_.smallestFuelingMl, settings_.largestFuelingMl)(random_);
  // If the forecourt refuses the lift, no customer is added and nothing is told.
  if (!forecourt_.liftNozzle(pump, nozzle)) return false;
  customers_.push_back({pump, wanted});
  tell("pump " + std::to_string(pump) + ": a customer lifts nozzle " + std::to_string(nozzle) + " for " +
       litres(wanted));
  return true;
}

bool CustomerTraffic::serve(Customer& c, std::chrono::milliseconds elapsed) {
  const std::string at = "pump " + std::to_string(c.pump) + ": ";
  switch (forecourt_.state(c.pump)) {
    case PumpState::NozzleOut:
    case PumpState::Paused:
      c.waited += elapsed;
      // Waiting time accumulates only in NozzleOut and Paused; entering Fueling resets it.
      if (c.waited < settings_.patience) return true;
      forecourt_.hangUp(c.pump);
      tell(at + "the customer tires of waiting, hangs up and leaves");
      return false;
    case PumpState::Fueling: {
      c.waited = std::chrono::milliseconds(0);
      std::int64_t poured = forecourt_.pump(c.pump).sale.millilitres;
      // Integer division truncates: 500 ml/s over 250 ms pours 125 ml, but over 1 ms pours
      // nothing. The amount is capped at what the customer still wants.
      std::int64_t flow = settings_.flowMlPerSecond * elapsed.count() / 1000;
      forecourt_.dispense(c.pump, std::min(flow, c.wantedMl - poured));
      Pump p = forecourt_.pump(c.pump);
      // The preset has already ended the sale, so the customer leaves without hanging up.
      if (p.state == PumpState::EndOfSale) {
        tell(at + "the preset ends the fueling at " + litres(p.sale.millilitres) + ", " + money(p.sale.cents));
        return false;
      }
      if (p.sale.millilitres < c.wantedMl) return true;
      forecourt_.hangUp(c.pump);
      tell(at + "the customer hangs up after " + litres(p.sale.millilitres) + ", " + money(p.sale.cents));
      return false;
    }
    // In any other state the customer hangs up and leaves.
    default:
      forecourt_.hangUp(c.pump);
      tell(at + "the customer leaves");
      return false;
  }
}

// Runs with mutex_ held, so an observer that calls customersPresent or arrive would lock mutex_
// again.
void CustomerTraffic::tell(const std::string& line) {
  if (observer_) observer_(line);
}

}  // namespace vexo::sim
