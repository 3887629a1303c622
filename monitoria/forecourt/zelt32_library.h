#pragma once
// The monitor's concentrator operations over the C exports of Zelt32.
//
//   Zelt32Module zelt(programFolder + "/libZelt32.so");
//   TZelt monitor(zelt.api(), recorder);
//
// The library connects to the concentrator as it loads, and the concentrator
// serves one client: the program loads it only once it knows it is the only
// copy, so a second copy never throws the running one off. The imports are
// the addresses of the 14 exports, bound by name from the loaded library.
#include <memory>
#include <string>

#include "monitoria/forecourt/zelt_api.h"
#include "zelt32/zelt32.h"

namespace vexo::monitoria {

struct Zelt32Imports {
  decltype(&ZeltAutorizarBomba) autorizarBomba = nullptr;
  decltype(&ZeltDesautorizarBomba) desautorizarBomba = nullptr;
  decltype(&ZeltContinuarAbastecimento) continuarAbastecimento = nullptr;
  decltype(&ZeltAbrirBomba) abrirBomba = nullptr;
  decltype(&ZeltFecharBomba) fecharBomba = nullptr;
  decltype(&ZeltConfirmarLeituraVenda) confirmarLeituraVenda = nullptr;
  decltype(&ZeltPresetDinheiro) presetDinheiro = nullptr;
  decltype(&ZeltPresetLitros) presetLitros = nullptr;
  decltype(&ZeltMapearProduto) mapearProduto = nullptr;
  decltype(&ZeltProgramarPreco) programarPreco = nullptr;
  decltype(&ZeltLerEstado) lerEstado = nullptr;
  decltype(&ZeltLerVenda) lerVenda = nullptr;
  decltype(&ZeltLerRTM) lerRTM = nullptr;
  decltype(&ZeltLerTotais) lerTotais = nullptr;

  // The exports of a library loaded at run time (a dlopen handle), bound by
  // name; throws std::runtime_error naming the first one missing.
  static Zelt32Imports bind(void* libraryHandle);
};

class Zelt32Library final : public ZeltApi {
 public:
  explicit Zelt32Library(const Zelt32Imports& imports) : z_(imports) {}

  int autorizarBomba(int pump) override { return z_.autorizarBomba(pump); }
  int desautorizarBomba(int pump) override { return z_.desautorizarBomba(pump); }
  int continuarAbastecimento(int pump) override { return z_.continuarAbastecimento(pump); }
  int abrirBomba(int pump) override { return z_.abrirBomba(pump); }
  int fecharBomba(int pump) override { return z_.fecharBomba(pump); }
  int confirmarLeituraVenda(int pump) override { return z_.confirmarLeituraVenda(pump); }
  int presetDinheiro(int pump, int priceLevel, int cents) override {
    return z_.presetDinheiro(pump, priceLevel, cents);
  }
  int presetLitros(int pump, int priceLevel, int nozzle, int volume) override {
    return z_.presetLitros(pump, priceLevel, nozzle, volume);
  }
  int mapearProduto(int pump, int nozzle, int product) override { return z_.mapearProduto(pump, nozzle, product); }
  int programarPreco(int product, int priceLevel, int price) override {
    return z_.programarPreco(product, priceLevel, price);
  }
  int lerEstado(int pump, char* states) override { return z_.lerEstado(pump, states); }
  int lerVenda(int pump, int* product, int* priceLevel, int* millilitres, int* cents, int* price) override {
    return z_.lerVenda(pump, product, priceLevel, millilitres, cents, price);
  }
  int lerRTM(int pump, int* cents) override { return z_.lerRTM(pump, cents); }
  int lerTotais(int pump, int product, int priceLevel, char* volumeTotal, char* moneyTotal, int* price) override {
    return z_.lerTotais(pump, product, priceLevel, volumeTotal, moneyTotal, price);
  }

 private:
  Zelt32Imports z_;
};

// Zelt32 loaded from its file (dlopen), and unloaded (its connection ended)
// when this goes.
class Zelt32Module {
 public:
  // Throws std::runtime_error when the file cannot be loaded or lacks an
  // export.
  explicit Zelt32Module(const std::string& file);
  ~Zelt32Module();
  Zelt32Module(const Zelt32Module&) = delete;
  Zelt32Module& operator=(const Zelt32Module&) = delete;

  ZeltApi& api() { return *api_; }

 private:
  void* handle_ = nullptr;
  std::unique_ptr<Zelt32Library> api_;
};

}  // namespace vexo::monitoria
