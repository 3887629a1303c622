/*
 * Loads the FI library file on first use and checks all six entry points before keeping the four
 * it calls. Each wrapper answers with a failure value while its pointer is null. The observer
 * hears only the calls that reach the library, just before each one is made.
 */
#include "ilha/printer/bematech_fi1_library.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/os/paths.h"

namespace vexo::ilha {
namespace {

// The entry points the driver needs to find, though it calls only four.
const char* const kEntryPoints[] = {"IniPortaStr",   "FormataTX",    "FechaPorta",
                                    "Status_Mp20FI", "Le_Variaveis", "Retorna_ASCII"};

}  // namespace

// Beside the configuration (the program directory, which VEXO_PROGRAM_DIR
// may move), else beside the program itself, where the build puts it.
QString bematechFi1LibraryPath() {
  // The program directory is tried first. Only when no file is there is the executable's directory
  // used, and that path is returned without checking that the file exists.
  const QString configured = QString::fromStdString((os::programDirectory() / "libMp20Fi32.so").string());
  if (QFileInfo::exists(configured)) return configured;
  return QCoreApplication::applicationDirPath() + "/libMp20Fi32.so";
}

LoadedBematechFi1Library::LoadedBematechFi1Library(QString path, Observer observer)
    : library_(path), observer_(std::move(observer)) {}

BematechFi1Library::Loading LoadedBematechFi1Library::load() {
  // The first outcome is kept: a library not found is never looked for again, and a loaded one is
  // never reloaded.
  if (loading_) return *loading_;
  if (!library_.load()) return *(loading_ = Loading::NotFound);
  // Every name must resolve before any pointer is set, so a missing entry point leaves all four
  // pointers null and every call failing.
  for (const char* name : kEntryPoints)
    if (!library_.resolve(name)) return *(loading_ = Loading::EntryPointMissing);
  iniPortaStr_ = reinterpret_cast<int (*)(const char*)>(library_.resolve("IniPortaStr"));
  formataTX_ = reinterpret_cast<int (*)(const char*)>(library_.resolve("FormataTX"));
  fechaPorta_ = reinterpret_cast<int (*)()>(library_.resolve("FechaPorta"));
  leVariaveis_ = reinterpret_cast<int (*)(char*, int)>(library_.resolve("Le_Variaveis"));
  return *(loading_ = Loading::Loaded);
}

void LoadedBematechFi1Library::called(const QString& function, const QString& argument) const {
  if (observer_) observer_(function, argument);
}

int LoadedBematechFi1Library::IniPortaStr(const QString& porta) {
  // An unloaded library answers 0, the "not opened" answer, so the driver treats this as a failed
  // open.
  if (!iniPortaStr_) return 0;
  called("IniPortaStr", porta);
  return iniPortaStr_(porta.toUtf8().constData());
}

int LoadedBematechFi1Library::FormataTX(const QString& comando) {
  if (!formataTX_) return -1;
  called("FormataTX", comando);
  return formataTX_(comando.toUtf8().constData());
}

int LoadedBematechFi1Library::FechaPorta() {
  if (!fechaPorta_) return 0;
  called("FechaPorta");
  return fechaPorta_();
}

int LoadedBematechFi1Library::Le_Variaveis(QString& texto) {
  if (!leVariaveis_) return -1;
  called("Le_Variaveis");
  char buffer[256] = {};
  // The buffer starts zeroed, and the library reports how much of it was used. A negative length
  // leaves texto as it was.
  const int length = leVariaveis_(buffer, int(sizeof buffer));
  if (length >= 0) texto = QString::fromUtf8(buffer, length);
  return length;
}

BematechFi1Library& loadedBematechFi1Library() {
  // Built on the first call with the default path and no observer, then shared by every later
  // caller.
  static LoadedBematechFi1Library library;
  return library;
}

}  // namespace vexo::ilha
