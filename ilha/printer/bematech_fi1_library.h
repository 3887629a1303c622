#pragma once
// The Bematech FI printer library (Mp20Fi32) as the driver sees it. The
// library is loaded at run time, and only when the model is configured: the
// program runs without it for the other models. Each call answers as the
// library does; with the library not (fully) loaded nothing is called and
// the call answers as a failure.
#include <QLibrary>
#include <QString>
#include <functional>
#include <optional>

namespace vexo::ilha {

class BematechFi1Library {
 public:
  enum class Loading { Loaded, NotFound, EntryPointMissing };

  virtual ~BematechFi1Library() = default;
  // Loads the library and finds its six entry points; once loaded it stays.
  virtual Loading load() = 0;
  virtual int IniPortaStr(const QString& porta) = 0;  // not 0: opened
  virtual int FormataTX(const QString& comando) = 0;  // 0: sent
  virtual int FechaPorta() = 0;                       // not 0: closed
  // The printer's counters as "NAME=value" fields separated by ";": its
  // length, or -1 (not loaded, or too long).
  virtual int Le_Variaveis(QString& texto) = 0;
};

// The library file libMp20Fi32.so: in the program directory when it is
// there, else beside the executable.
QString bematechFi1LibraryPath();

class LoadedBematechFi1Library final : public BematechFi1Library {
 public:
  // The observer hears each call that reaches the library: its function
  // and argument.
  using Observer = std::function<void(const QString& function, const QString& argument)>;
  explicit LoadedBematechFi1Library(QString path = bematechFi1LibraryPath(), Observer observer = {});

  Loading load() override;
  int IniPortaStr(const QString& porta) override;
  int FormataTX(const QString& comando) override;
  int FechaPorta() override;
  int Le_Variaveis(QString& texto) override;

 private:
  void called(const QString& function, const QString& argument = {}) const;

  QLibrary library_;
  Observer observer_;
  std::optional<Loading> loading_;
  int (*iniPortaStr_)(const char*) = nullptr;
  int (*formataTX_)(const char*) = nullptr;
  int (*fechaPorta_)() = nullptr;
  int (*leVariaveis_)(char*, int) = nullptr;
};

// The program's own instance.
BematechFi1Library& loadedBematechFi1Library();

}  // namespace vexo::ilha
