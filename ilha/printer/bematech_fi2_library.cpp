/*
 * Implements the library interface by handing each call to the matching BEMAFI32 function: the
 * observer first hears the function's name, then the library's result code is returned unchanged.
 * Text arguments become UTF-8 buffers that live only until the library call returns. Status bytes
 * and the drawer state come back through the caller's references. The two number queries copy
 * their buffer into the caller's QString only when the result code is 1.
 */
#include "ilha/printer/bematech_fi2_library.h"

#include "platform/ecf/bemafi32.h"

namespace vexo::ilha {
namespace {

// Caller-owned UTF-8 buffers for the length of one call.
struct Text {
  // The temporary Text lives until the end of the full expression that holds the library call, so
  // its bytes stay valid for exactly that call.
  explicit Text(const QString& s) : bytes(s.toUtf8()) {}
  // The implicit conversion lets a Text stand wherever the library expects a const char*.
  operator const char*() const { return bytes.constData(); }
  QByteArray bytes;
};

}  // namespace

LinkedBematechFi2Library::LinkedBematechFi2Library(std::function<void(const QString&)> observer)
    : observer_(std::move(observer)) {}

// With the default empty observer this test is false, so a plain linked library calls silently.
void LinkedBematechFi2Library::called(const char* function) const {
  if (observer_) observer_(QString::fromLatin1(function));
}

int LinkedBematechFi2Library::AbreCupom(const QString& cgcCpf) {
  called("AbreCupom");
  return Bematech_FI_AbreCupom(Text(cgcCpf));
}

int LinkedBematechFi2Library::VendeItem(const QString& codigo, const QString& descricao, const QString& aliquota,
                                        const QString& tipoQuantidade, const QString& quantidade, int casasDecimais,
                                        const QString& valorUnitario, const QString& tipoDesconto,
                                        const QString& desconto) {
  called("VendeItem");
  return Bematech_FI_VendeItem(Text(codigo), Text(descricao), Text(aliquota), Text(tipoQuantidade), Text(quantidade),
                               casasDecimais, Text(valorUnitario), Text(tipoDesconto), Text(desconto));
}

int LinkedBematechFi2Library::FechaCupom(const QString& formaPagamento, const QString& acrescimoDesconto,
                                         const QString& tipoAcrescimoDesconto, const QString& valorAcrescimoDesconto,
                                         const QString& valorPago, const QString& mensagem) {
  called("FechaCupom");
  return Bematech_FI_FechaCupom(Text(formaPagamento), Text(acrescimoDesconto), Text(tipoAcrescimoDesconto),
                                Text(valorAcrescimoDesconto), Text(valorPago), Text(mensagem));
}

int LinkedBematechFi2Library::CancelaCupom() {
  called("CancelaCupom");
  return Bematech_FI_CancelaCupom();
}

int LinkedBematechFi2Library::LeituraX() {
  called("LeituraX");
  return Bematech_FI_LeituraX();
}

int LinkedBematechFi2Library::ReducaoZ() {
  called("ReducaoZ");
  // Both arguments go as null; the interface gives callers no way to pass them.
  return Bematech_FI_ReducaoZ(nullptr, nullptr);
}

int LinkedBematechFi2Library::RetornoImpressora(int& ack, int& st1, int& st2) {
  called("RetornoImpressora");
  return Bematech_FI_RetornoImpressora(&ack, &st1, &st2);
}

int LinkedBematechFi2Library::VerificaEstadoImpressora(int& ack, int& st1, int& st2) {
  called("VerificaEstadoImpressora");
  return Bematech_FI_VerificaEstadoImpressora(&ack, &st1, &st2);
}

int LinkedBematechFi2Library::NumeroCupom(QString& numero) {
  called("NumeroCupom");
  // The zero fill makes a shorter answer still read as a terminated string; on any result other
  // than 1, numero keeps what the caller put in it.
  char buffer[8] = {};
  int result = Bematech_FI_NumeroCupom(buffer);
  if (result == 1) numero = QString::fromLatin1(buffer);
  return result;
}

int LinkedBematechFi2Library::NumeroSerie(QString& numero) {
  called("NumeroSerie");
  char buffer[24] = {};
  int result = Bematech_FI_NumeroSerie(buffer);
  // Unlike the coupon number, the serial is trimmed, so blanks around it are dropped.
  if (result == 1) numero = QString::fromLatin1(buffer).trimmed();
  return result;
}

int LinkedBematechFi2Library::VerificaImpressoraLigada() {
  called("VerificaImpressoraLigada");
  return Bematech_FI_VerificaImpressoraLigada();
}

int LinkedBematechFi2Library::VerificaEstadoGaveta(int& estado) {
  called("VerificaEstadoGaveta");
  return Bematech_FI_VerificaEstadoGaveta(&estado);
}

int LinkedBematechFi2Library::AcionaGaveta() {
  called("AcionaGaveta");
  return Bematech_FI_AcionaGaveta();
}

int LinkedBematechFi2Library::RelatorioTipo60Mestre() {
  called("RelatorioTipo60Mestre");
  return Bematech_FI_RelatorioTipo60Mestre();
}

int LinkedBematechFi2Library::RelatorioTipo60Analitico() {
  called("RelatorioTipo60Analitico");
  return Bematech_FI_RelatorioTipo60Analitico();
}

int LinkedBematechFi2Library::AberturaDoDia(const QString& valor) {
  called("AberturaDoDia");
  return Bematech_FI_AberturaDoDia(Text(valor), nullptr);
}

int LinkedBematechFi2Library::ProgramaHorarioVerao() {
  called("ProgramaHorarioVerao");
  return Bematech_FI_ProgramaHorarioVerao();
}

BematechFi2Library& linkedBematechFi2Library() {
  // A function-local static is built on the first call, with no observer, and every later call
  // returns the same instance.
  static LinkedBematechFi2Library library;
  return library;
}

}  // namespace vexo::ilha
