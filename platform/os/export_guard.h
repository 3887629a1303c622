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
// error. Never throws.
void logExportFailure(const char* name, const char* cause, int code) noexcept;

template <class Work>
auto guardedExport(const char* name, decltype(std::declval<Work&>()()) failed, Work&& work) noexcept {
  try {
    return work();
  } catch (const std::exception& error) {
    logExportFailure(name, error.what(), int(failed));
  } catch (...) {
    logExportFailure(name, "exceção desconhecida", int(failed));
  }
  return failed;
}

// The same for an export that answers nothing.
template <class Work>
void guardedExport(const char* name, Work&& work) noexcept {
  guardedExport(name, 0, [&] {
    work();
    return 0;
  });
}

}  // namespace vexo::os
