// The exports of libMp20Fi32.so, the Bematech FI printer library the island
// loads at run time (see mp20fi32.h).
#include <cstring>

#include "platform/ecf/mp20fi32.h"

namespace {

int copyOut(const QByteArray& text, char* buffer, int size) {
  if (!buffer || size <= text.size()) return -1;
  std::memcpy(buffer, text.constData(), text.size() + 1);
  return int(text.size());
}

}  // namespace

extern "C" {

int IniPortaStr(const char* porta) { return vexo::ecf::mp20::iniPortaStr(QString::fromUtf8(porta ? porta : "")); }

int FormataTX(const char* comando) { return vexo::ecf::mp20::formataTX(QByteArray(comando ? comando : "")); }

int FechaPorta() { return vexo::ecf::mp20::fechaPorta(); }

int Status_Mp20FI() { return vexo::ecf::mp20::lastResult(); }

int Le_Variaveis(char* texto, int tamanho) { return copyOut(vexo::ecf::mp20::counters().toUtf8(), texto, tamanho); }

int Retorna_ASCII(const char* comando, char* texto, int tamanho) {
  return copyOut(QByteArray(comando ? comando : "").replace('\x1b', "<ESC>"), texto, tamanho);
}

}  // extern "C"
