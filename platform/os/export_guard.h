#pragma once
// The edge of a library's C export: no exception may cross into C, so one
// that the work lets through becomes the export's failure code, and
// standard error (the library keeps no log of its own) says which export
// failed, why, and what it answered:
//
//   int FormataTX(const char* comando) {
//     return os::guardedExport("FormataTX", kNoAnswer, [&] { return formataTX(comando); });
//   }
#include <exception>
#include <utility>

namespace vexo::os {

// Writes "<export>: falha interna (<cause>); respondido <code>" to standard
// error ("; sem resposta" for an export that answers nothing: null Code).
// Never throws.
void logExportFailure(const char* name, const char* cause, const int* code) noexcept;

template <class Work>
auto guardedExport(const char* name, decltype(std::declval<Work&>()()) failed, Work&& work) noexcept {
  const int code = int(failed);
  try {
    return work();
  } catch (const std::exception& error) {
    logExportFailure(name, error.what(), &code);
  } catch (...) {
    logExportFailure(name, "exceção desconhecida", &code);
  }
  return failed;
}

// The same for an export that answers nothing.
template <class Work>
void guardedExport(const char* name, Work&& work) noexcept {
  try {
    work();
  } catch (const std::exception& error) {
    logExportFailure(name, error.what(), nullptr);
  } catch (...) {
    logExportFailure(name, "exceção desconhecida", nullptr);
  }
}

}  // namespace vexo::os
