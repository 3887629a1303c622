// The exports of libMp20Fi32.so, the Bematech FI printer library the island
// loads at run time (see mp20fi32.h).
#include <cstring>

#include "platform/ecf/mp20fi32.h"
#include "platform/os/export_guard.h"

namespace {

int copyOut(const QByteArray& text, char* buffer, int size) {
  if (!buffer || size <= text.size()) return -1;
  std::memcpy(buffer, text.constData(), text.size() + 1);
  return int(text.size());
}

}  // namespace

extern "C" {

// An exception answers the function's failure (no port, no answer, no
// text) and is told on standard error.
using vexo::os::guardedExport;
namespace mp20 = vexo::ecf::mp20;

int IniPortaStr(const char* porta) {
  return guardedExport("IniPortaStr", 0, [&] { return mp20::iniPortaStr(QString::fromUtf8(porta ? porta : "")); });
}

int FormataTX(const char* comando) {
  return guardedExport("FormataTX", mp20::kNoAnswer,
                       [&] { return mp20::formataTX(QByteArray(comando ? comando : "")); });
}

int FechaPorta() {
  return guardedExport("FechaPorta", 0, [] { return mp20::fechaPorta(); });
}

int Status_Mp20FI() {
  return guardedExport("Status_Mp20FI", mp20::kNoAnswer, [] { return mp20::lastResult(); });
}

int Le_Variaveis(char* texto, int tamanho) {
  return guardedExport("Le_Variaveis", -1, [&] { return copyOut(mp20::counters().toUtf8(), texto, tamanho); });
}

int Retorna_ASCII(const char* comando, char* texto, int tamanho) {
  return guardedExport("Retorna_ASCII", -1, [&] {
    return copyOut(QByteArray(comando ? comando : "").replace('\x1b', "<ESC>"), texto, tamanho);
  });
}

}  // extern "C"
