// The C exports of the library: each forwards to the one Client that is
// made when the library is loaded and ended when it is unloaded.
#include <exception>
#include <string>

#include "zelt32/library.h"
#include "zelt32/protocol.h"
#include "zelt32/zelt32.h"

namespace vexo::zelt {
namespace {

// A plain pointer: nothing of the library may be torn down behind the
// unload handler's back.
Client* current = nullptr;

// What the exception says, for the log line of the code it became.
std::string cause(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& known) {
    return known.what();
  } catch (...) {
    return "exceção desconhecida";
  }
}

// Writes the failure to the library's log; a failure to write it is lost.
void logFailure(Log& log, const char* line, const char* name, const std::exception_ptr& error) noexcept {
  try {
    log.write(line, name, cause(error).c_str());
  } catch (...) {
  }
}

Client* startClient(const Settings& settings) {
  try {
    return new Client(settings);
  } catch (...) {
    // No thread: every export answers 2. The log says why.
    Log log(settings.logFile);
    logFailure(log, "%s - Falha ao iniciar a biblioteca: %s. Toda função responde 2 (sem conexão).", "Zelt32",
               std::current_exception());
    return nullptr;
  }
}

__attribute__((constructor)) void onLoad() { current = startClient(Settings::station()); }

__attribute__((destructor)) void onUnload() {
  if (!current) return;
  current->unload();
  delete current;
  current = nullptr;
}

// Runs an operation of the current client; no exception crosses into C:
// one becomes "no connection", and the log says which export and why.
template <typename Operation>
ZeltResult call(const char* name, Operation operation) {
  if (!current) return kNoConnection;
  try {
    return operation(*current);
  } catch (...) {
    logFailure(current->log(), "%s - Falha interna: %s. Respondido 2 (sem conexão).", name, std::current_exception());
    return kNoConnection;
  }
}

}  // namespace

Client* exportsClient() { return current; }

void configureExports(const Settings& settings) {
  delete current;
  current = startClient(settings);
}

}  // namespace vexo::zelt

using vexo::zelt::call;
using vexo::zelt::Client;
using vexo::zelt::current;

extern "C" {

ZeltResult ZeltAutorizarBomba(int pump) {
  return call("ZeltAutorizarBomba", [&](Client& c) { return c.autorizarBomba(pump); });
}
ZeltResult ZeltAutorizarBico(int pump, int priceLevel, int nozzle) {
  return call("ZeltAutorizarBico", [&](Client& c) { return c.autorizarBico(pump, priceLevel, nozzle); });
}
ZeltResult ZeltDesautorizarBomba(int pump) {
  return call("ZeltDesautorizarBomba", [&](Client& c) { return c.desautorizarBomba(pump); });
}
ZeltResult ZeltContinuarAbastecimento(int pump) {
  return call("ZeltContinuarAbastecimento", [&](Client& c) { return c.continuarAbastecimento(pump); });
}
ZeltResult ZeltAbrirBomba(int pump) {
  return call("ZeltAbrirBomba", [&](Client& c) { return c.abrirBomba(pump); });
}
ZeltResult ZeltFecharBomba(int pump) {
  return call("ZeltFecharBomba", [&](Client& c) { return c.fecharBomba(pump); });
}
ZeltResult ZeltSetarNivelDePreco(int pump, int priceLevel) {
  return call("ZeltSetarNivelDePreco", [&](Client& c) { return c.setarNivelDePreco(pump, priceLevel); });
}
ZeltResult ZeltConfirmarLeituraVenda(int pump) {
  return call("ZeltConfirmarLeituraVenda", [&](Client& c) { return c.confirmarLeituraVenda(pump); });
}
ZeltResult ZeltPresetDinheiro(int pump, int priceLevel, int cents) {
  return call("ZeltPresetDinheiro", [&](Client& c) { return c.presetDinheiro(pump, priceLevel, cents); });
}
ZeltResult ZeltPresetLitros(int pump, int priceLevel, int nozzle, int volume) {
  return call("ZeltPresetLitros", [&](Client& c) { return c.presetLitros(pump, priceLevel, nozzle, volume); });
}
ZeltResult ZeltMapearProduto(int pump, int nozzle, int product) {
  return call("ZeltMapearProduto", [&](Client& c) { return c.mapearProduto(pump, nozzle, product); });
}
ZeltResult ZeltProgramarPreco(int product, int priceLevel, int price) {
  return call("ZeltProgramarPreco", [&](Client& c) { return c.programarPreco(product, priceLevel, price); });
}
ZeltResult ZeltLerEstado(int pump, char* states) {
  return call("ZeltLerEstado", [&](Client& c) { return c.lerEstado(pump, states); });
}
ZeltResult ZeltLerVenda(int pump, int* product, int* priceLevel, int* millilitres, int* cents, int* price) {
  return call("ZeltLerVenda",
              [&](Client& c) { return c.lerVenda(pump, product, priceLevel, millilitres, cents, price); });
}
ZeltResult ZeltLerRTM(int pump, int* cents) {
  return call("ZeltLerRTM", [&](Client& c) { return c.lerRTM(pump, cents); });
}
ZeltResult ZeltLerTotais(int pump, int product, int priceLevel, char* volumeTotal, char* moneyTotal, int* price) {
  return call("ZeltLerTotais",
              [&](Client& c) { return c.lerTotais(pump, product, priceLevel, volumeTotal, moneyTotal, price); });
}
ZeltResult ZeltLerPaginaTag(int pump, int page, char* text) {
  return call("ZeltLerPaginaTag", [&](Client& c) { return c.lerPaginaTag(pump, page, text); });
}
// These two answer 0 even when the library has no connection thread.
ZeltResult ZeltDescarregarDll(void) {
  return current ? call("ZeltDescarregarDll", [](Client& c) { return c.descarregarDll(); }) : 0;
}
ZeltResult ZeltShutdownDll(void) {
  return current ? call("ZeltShutdownDll", [](Client& c) { return c.shutdownDll(); }) : 0;
}

}  // extern "C"
