#pragma once
// The Sweda printer library (SERSWEDA), which serves the Sweda IFS7000 and
// the Zanthus QZ-1000 alike, as the driver sees it. The linked
// implementation calls the library's functions (platform/ecf); a test can
// watch the calls through its observer.
#include <QByteArray>
#include <QString>
#include <array>
#include <functional>

namespace vexo::ilha {

using SwedaReplyBuffer = std::array<char, 256>;

class SwedaLibrary {
 public:
  virtual ~SwedaLibrary() = default;
  virtual int AbrePorta(int porta, int espera) = 0;  // not 0: opened
  // The reply fills the buffer: its first byte the length, then the text.
  virtual void EnviaComando(const QByteArray& comando, SwedaReplyBuffer& retorno) = 0;
};

class LinkedSwedaLibrary final : public SwedaLibrary {
 public:
  // The observer hears each call: its function and argument.
  using Observer = std::function<void(const QString& function, const QString& argument)>;
  explicit LinkedSwedaLibrary(Observer observer = {});

  int AbrePorta(int porta, int espera) override;
  void EnviaComando(const QByteArray& comando, SwedaReplyBuffer& retorno) override;

 private:
  Observer observer_;
};

// The program's own instance of the linked library.
SwedaLibrary& linkedSwedaLibrary();

}  // namespace vexo::ilha
