#pragma once
// Customers who come by themselves, so that a monitor sees real traffic: at
// a given rate a customer drives up to a free pump, lifts a nozzle, waits to
// be authorised, fuels at the pump's flow until the amount they want (or the
// preset) and hangs up. A customer not authorised within their patience
// hangs up and leaves. The steps can run on a thread of their own (start) or
// be driven by hand (step), as tests do.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sim/concentrator/forecourt.h"

namespace vexo::sim {

struct TrafficSettings {
  double customersPerMinute = 2.0;
  std::int64_t flowMlPerSecond = 500;
  std::chrono::milliseconds patience{60000};
  std::int64_t smallestFuelingMl = 5000;
  std::int64_t largestFuelingMl = 50000;
  std::chrono::milliseconds tick{100};  // of the thread started by start()
  unsigned seed = std::random_device{}();
};

class CustomerTraffic {
 public:
  CustomerTraffic(Forecourt& forecourt, TrafficSettings settings);
  ~CustomerTraffic();
  CustomerTraffic(const CustomerTraffic&) = delete;
  CustomerTraffic& operator=(const CustomerTraffic&) = delete;

  void start();
  void stop();

  // Lets `elapsed` pass for the customers: arrivals, fuel, hang-ups.
  void step(std::chrono::milliseconds elapsed);
  // A customer arrives now (at a random free pump); false when none is free.
  bool arrive();

  // Told every customer event as one line ("pump 2: ...").
  void setObserver(std::function<void(const std::string&)> observer);
  int customersPresent() const;

 private:
  struct Customer {
    int pump;
    std::int64_t wantedMl;
    std::chrono::milliseconds waited{0};
  };

  bool arriveLocked();
  bool serve(Customer& customer, std::chrono::milliseconds elapsed);  // false when they leave
  void tell(const std::string& line);

  Forecourt& forecourt_;
  TrafficSettings settings_;
  mutable std::mutex mutex_;
  std::mt19937 random_;
  std::vector<Customer> customers_;
  std::function<void(const std::string&)> observer_;
  std::thread thread_;
  std::mutex stopMutex_;
  std::condition_variable stopSignal_;
  bool stopping_ = false;
};

}  // namespace vexo::sim
