#pragma once
// Doubles for the unit tests of the poll: a concentrator that answers from a
// script and lists the calls it got, and a recorder that keeps the sales.
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "monitoria/forecourt/fueling.h"
#include "monitoria/forecourt/zelt_api.h"

namespace vexo::monitoria::testing {

class ScriptedZelt final : public ZeltApi {
 public:
  struct Sale {
    int product = 0, level = 1, millilitres = 0, cents = 0, price = 0;
  };
  struct Totals {
    std::string volume, money;  // the ten-digit texts
    int price = 0;
  };

  std::string states;                            // the reply to the state request
  std::map<int, Sale> sales;                     // by pump
  std::map<std::pair<int, int>, Totals> totals;  // by pump and product
  int runningAmount = 0;
  std::map<std::string, std::deque<int>> results;  // next results of an operation (0 when none left)
  std::vector<std::string> calls;                  // "LerVenda 1", ...

  // The calls since the last look, and forget them.
  std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }

  int autorizarBomba(int pump) override { return answer("AutorizarBomba", pump); }
  int desautorizarBomba(int pump) override { return answer("DesautorizarBomba", pump); }
  int continuarAbastecimento(int pump) override { return answer("ContinuarAbastecimento", pump); }
  int abrirBomba(int pump) override { return answer("AbrirBomba", pump); }
  int fecharBomba(int pump) override { return answer("FecharBomba", pump); }
  int confirmarLeituraVenda(int pump) override { return answer("ConfirmarLeituraVenda", pump); }
  int presetDinheiro(int pump, int level, int cents) override { return answer("PresetDinheiro", pump, {level, cents}); }
  int presetLitros(int pump, int level, int nozzle, int volume) override {
    return answer("PresetLitros", pump, {level, nozzle, volume});
  }
  int mapearProduto(int pump, int nozzle, int product) override {
    return answer("MapearProduto", pump, {nozzle, product});
  }
  int programarPreco(int product, int level, int price) override {
    return answer("ProgramarPreco", product, {level, price});
  }
  int lerEstado(int pump, char* out) override {
    int r = answer("LerEstado", pump);
    if (r == 0) std::strcpy(out, states.c_str());
    return r;
  }
  int lerVenda(int pump, int* product, int* level, int* millilitres, int* cents, int* price) override {
    int r = answer("LerVenda", pump);
    if (r != 0) return r;
    const Sale& s = sales.at(pump);
    *product = s.product, *level = s.level, *millilitres = s.millilitres, *cents = s.cents, *price = s.price;
    return 0;
  }
  int lerRTM(int pump, int* cents) override {
    int r = answer("LerRTM", pump);
    if (r == 0) *cents = runningAmount;
    return r;
  }
  int lerTotais(int pump, int product, int level, char* volume, char* money, int* price) override {
    int r = answer("LerTotais", pump, {product, level});
    if (r != 0) return r;
    const Totals& t = totals.at({pump, product});
    std::strcpy(volume, t.volume.c_str());
    std::strcpy(money, t.money.c_str());
    *price = t.price;
    return 0;
  }

 private:
  int answer(const std::string& operation, int first, std::vector<int> more = {}) {
    std::string call = operation + " " + std::to_string(first);
    for (int v : more) call.append(" ").append(std::to_string(v));
    calls.push_back(call);
    auto& queue = results[operation];
    if (queue.empty()) return 0;
    int r = queue.front();
    queue.pop_front();
    return r;
  }
};

class RecordedSales final : public FuelingRecorder {
 public:
  std::vector<std::vector<Fueling>> sales;
  std::vector<bool> mayBeRecorded;            // as each recording of `sales` was told
  int failures = 0;                           // how many of the next recordings fail
  std::function<bool(const Fueling&)> fails;  // the recordings of these fuelings fail

  // Records at once, or throws as a recorder that cannot take the sale.
  bool record(const std::vector<Fueling>& sale, bool again) override {
    if (failures > 0) {
      --failures;
      throw std::runtime_error("lock conflict on no wait transaction");
    }
    for (const Fueling& f : sale)
      if (fails && fails(f)) throw std::runtime_error("bad row of tank " + std::to_string(f.tank.value_or(0)));
    sales.push_back(sale);
    mayBeRecorded.push_back(again);
    return true;
  }
  bool recorded(int) override { return true; }
};

}  // namespace vexo::monitoria::testing
