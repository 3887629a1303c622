/*
 * Loads the Zelt32 shared library with dlopen, binds each named export by dlsym and wraps the
 * addresses in a Zelt32Library; Zelt32Module owns the handle, closing it when a bind fails or when
 * the module goes.
 */
#include "monitoria/forecourt/zelt32_library.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace vexo::monitoria {

Zelt32Imports Zelt32Imports::bind(void* libraryHandle) {
  Zelt32Imports z;
  auto find = [&](auto& function, const char* name) {
    // `function` is a reference to a pointer member, so the reference is stripped to get the
    // pointer type to cast to.
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(libraryHandle, name));
    // Stops at the first missing export; later names are not tried.
    if (!function) throw std::runtime_error(std::string("Zelt32 has no export ") + name);
  };
  find(z.autorizarBomba, "ZeltAutorizarBomba");
  find(z.desautorizarBomba, "ZeltDesautorizarBomba");
  find(z.continuarAbastecimento, "ZeltContinuarAbastecimento");
  find(z.abrirBomba, "ZeltAbrirBomba");
  find(z.fecharBomba, "ZeltFecharBomba");
  find(z.confirmarLeituraVenda, "ZeltConfirmarLeituraVenda");
  find(z.presetDinheiro, "ZeltPresetDinheiro");
  find(z.presetLitros, "ZeltPresetLitros");
  find(z.mapearProduto, "ZeltMapearProduto");
  find(z.programarPreco, "ZeltProgramarPreco");
  find(z.lerEstado, "ZeltLerEstado");
  find(z.lerVenda, "ZeltLerVenda");
  find(z.lerRTM, "ZeltLerRTM");
  find(z.lerTotais, "ZeltLerTotais");
  return z;
}

Zelt32Module::Zelt32Module(const std::string& file) {
  handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(std::string("cannot load Zelt32: ") + ::dlerror());
  try {
    // A throwing constructor runs no destructor, so the handle is closed here before rethrowing.
    api_ = std::make_unique<Zelt32Library>(Zelt32Imports::bind(handle_));
  } catch (...) {
    ::dlclose(handle_);
    throw;
  }
}

Zelt32Module::~Zelt32Module() {
  // The wrapper holds addresses into the library, so it goes before the library is unloaded.
  api_.reset();
  ::dlclose(handle_);
}

}  // namespace vexo::monitoria
