/*
 * Forwards each call to the SERSWEDA function of the same name, first telling the observer, when
 * one is set, the function's name and its argument as text; linkedSwedaLibrary hands out one
 * shared instance.
 */
#include "ilha/printer/sweda_library.h"

#include "platform/ecf/sersweda.h"

namespace vexo::ilha {

LinkedSwedaLibrary::LinkedSwedaLibrary(Observer observer) : observer_(std::move(observer)) {}

int LinkedSwedaLibrary::AbrePorta(int porta, int espera) {
  if (observer_) observer_("AbrePorta", QString("%1, %2").arg(porta).arg(espera));
  return ::AbrePorta(porta, espera);
}

void LinkedSwedaLibrary::EnviaComando(const QByteArray& comando, SwedaReplyBuffer& retorno) {
  if (observer_) observer_("EnviaComando", QString::fromLatin1(comando));
  ::EnviaComando(comando.constData(), retorno.data());
}

SwedaLibrary& linkedSwedaLibrary() {
  static LinkedSwedaLibrary library;
  return library;
}

}  // namespace vexo::ilha
