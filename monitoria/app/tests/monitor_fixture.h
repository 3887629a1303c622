#pragma once
// What the window tests share: a station of N pumps held in memory, the
// concentrator simulator with the same forecourt behind the real Zelt32
// library, a prompt that records every box (and can let the forecourt move
// on before it answers a question), and a helper that acts on a modal
// window once it is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "monitoria/app/monitoria_frm.h"
#include "monitoria/forecourt/monitor_profile.h"
#include "monitoria/forecourt/testing/loaded_zelt32.h"
#include "shared/testing/wait_for.h"
#include "monitoria/forecourt/tests/scripted_zelt.h"
#include "monitoria/forecourt/zelt.h"
#include "shared/program.h"
#include "shared/testing/recording_prompt.h"
#include "sim/concentrator/concentrator_sim.h"

namespace vexo::monitoria::testing {

using vexo::testing::waitFor;

inline const std::vector<FuelSetup>& fuels() {
  static const std::vector<FuelSetup> all = {
      {101, 1, "Gasolina Comum", 0, *Decimal::parse("5.790"), "LT"},
      {102, 2, "Etanol", 0, *Decimal::parse("3.990"), "LT"},
      {103, 3, "Diesel S10", 0, *Decimal::parse("5.990"), "LT"},
  };
  return all;
}

// `pumps` pumps numbered from 1, each with nozzles of the given fuels
// (concentrator numbers 1..3), the attendant "Ana" and automatic
// authorisation as asked.
inline StationSetup stationOf(int pumps, std::vector<int> nozzleFuels = {1, 2}, bool autoAuthorise = true) {
  StationSetup s;
  s.fuels = fuels();
  for (int n = 1; n <= pumps; ++n) {
    s.pumps.push_back({n, int(nozzleFuels.size()), 7, "Ana", autoAuthorise});
    for (int j = 1; j <= int(nozzleFuels.size()); ++j) {
      const FuelSetup& fuel = s.fuels[std::size_t(nozzleFuels[std::size_t(j - 1)] - 1)];
      s.nozzles.push_back({n, j, fuel.product, fuel.productCode, j, fuel.name, fuel.unit});
    }
  }
  return s;
}

// The simulator's side of stationOf.
inline sim::ForecourtSetup forecourtOf(int pumps, std::vector<int> nozzleFuels = {1, 2}) {
  sim::ForecourtSetup f;
  f.fuels = {{1, "Gasolina Comum", {5790, 5690}}, {2, "Etanol", {3990, 3890}}, {3, "Diesel S10", {5990, 5890}}};
  for (int n = 1; n <= pumps; ++n) {
    std::vector<sim::Nozzle> nozzles;
    for (int fuel : nozzleFuels) nozzles.push_back({fuel, 1000000LL * n, 579000LL * n});
    f.pumps.push_back(nozzles);
  }
  return f;
}

// Records every box; a question may first let something happen (the
// forecourt moving on while the question is open).
class HookedPrompt final : public ui::Prompt {
 public:
  HookedPrompt() { ui::setPrompt(this); }
  ~HookedPrompt() override { ui::setPrompt(nullptr); }

  vexo::testing::RecordingPrompt recorded;
  std::function<void()> beforeNextAnswer;

  void message(const QString& title, const QString& text, ui::Icon icon) override {
    recorded.message(title, text, icon);
  }
  ui::Answer ask(const QString& title, const QString& text, ui::Buttons buttons, ui::Answer defaultAnswer,
                 ui::Icon icon) override {
    if (auto hook = std::exchange(beforeNextAnswer, {})) hook();
    return recorded.ask(title, text, buttons, defaultAnswer, icon);
  }
  std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return {}; }
  void setBusy(bool) override {}

  void answer(std::initializer_list<ui::Answer> answers) {
    recorded.answers.insert(recorded.answers.end(), answers.begin(), answers.end());
  }
  const std::vector<vexo::testing::RecordedBox>& boxes() const { return recorded.boxes; }
  QStringList texts() const { return recorded.texts(); }
  void clear() { recorded.boxes.clear(); }
};

// Runs `act` on the next modal window of type T as soon as it is open, then
// closes it if `act` left it open: call before the click that opens it.
template <typename T>
void onModal(std::function<void(T&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!window || !window->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(*window);
    if (window->isVisible()) window->reject();
  });
  timer->start();
}

// A main window over the simulator, the real library and a recorder in memory.
class SimulatedMonitor : public ::testing::Test {
 protected:
  explicit SimulatedMonitor(int pumps = 4, std::vector<int> nozzleFuels = {1, 2}, bool autoAuthorise = true)
      : sim(forecourtOf(pumps, nozzleFuels)), zelt(ZELT32_LIBRARY, sim.start()) {
    setCurrentProgram(monitoria::program());
    station = stationOf(pumps, nozzleFuels, autoAuthorise);
  }
  ~SimulatedMonitor() override { window.reset(); }

  void open() {
    window = std::make_unique<TMonitoriaFrm>(zelt.api(), sales, station,
                                             MonitorOptions{{}, [this] { return committedFuels; }});
    window->resize(1400, 900);
    window->show();
  }
  TBomba& pump(int n) { return *window->monitor()->pump(n); }
  bool sawCommand(const std::string& command) {
    auto all = sim.commands();
    return std::find(all.begin(), all.end(), command) != all.end();
  }
  // Waits until the monitor has shown the pump in the state.
  bool monitorShows(int n, char state) {
    return waitFor([&] { return pump(n).state() == state; });
  }
  // Waits until `passes` more passes of the poll have asked the simulator
  // for the states.
  bool passesGoBy(int passes) {
    auto requests = [&] {
      auto all = sim.commands();
      return std::count(all.begin(), all.end(), "B00");
    };
    const auto before = requests();
    return waitFor([&] { return requests() >= before + passes; });
  }

  HookedPrompt prompt;
  sim::ConcentratorSim sim;
  LoadedZelt32 zelt;
  RecordedSales sales;
  StationSetup station;
  std::vector<FuelSetup> committedFuels = fuels();
  std::unique_ptr<TMonitoriaFrm> window;
};

}  // namespace vexo::monitoria::testing
