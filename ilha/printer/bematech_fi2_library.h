#pragma once
// The Bematech FI II printer library as the driver sees it: one method per
// library function it calls, each answering the library's result code. The
// linked implementation calls the BEMAFI32 functions (platform/ecf); a test
// can watch the calls through its observer.
#include <QString>
#include <functional>

namespace vexo::ilha {

class BematechFi2Library {
 public:
  virtual ~BematechFi2Library() = default;
  virtual int AbreCupom(const QString& cgcCpf) = 0;
  virtual int VendeItem(const QString& codigo, const QString& descricao, const QString& aliquota,
                        const QString& tipoQuantidade, const QString& quantidade, int casasDecimais,
                        const QString& valorUnitario, const QString& tipoDesconto, const QString& desconto) = 0;
  virtual int FechaCupom(const QString& formaPagamento, const QString& acrescimoDesconto,
                         const QString& tipoAcrescimoDesconto, const QString& valorAcrescimoDesconto,
                         const QString& valorPago, const QString& mensagem) = 0;
  virtual int CancelaCupom() = 0;
  virtual int LeituraX() = 0;
  virtual int ReducaoZ() = 0;  // with the printer's own date and time
  virtual int RetornoImpressora(int& ack, int& st1, int& st2) = 0;
  virtual int VerificaEstadoImpressora(int& ack, int& st1, int& st2) = 0;
  virtual int NumeroCupom(QString& numero) = 0;  // the last document's number (COO)
  virtual int NumeroSerie(QString& numero) = 0;  // the printer's serial number
  virtual int VerificaImpressoraLigada() = 0;
  virtual int VerificaEstadoGaveta(int& estado) = 0;
  virtual int AcionaGaveta() = 0;
  virtual int RelatorioTipo60Mestre() = 0;
  virtual int RelatorioTipo60Analitico() = 0;
  virtual int AberturaDoDia(const QString& valor) = 0;  // no payment form
  virtual int ProgramaHorarioVerao() = 0;
};

class LinkedBematechFi2Library final : public BematechFi2Library {
 public:
  // The observer hears the name of each function before it is called.
  explicit LinkedBematechFi2Library(std::function<void(const QString&)> observer = {});

  int AbreCupom(const QString& cgcCpf) override;
  int VendeItem(const QString& codigo, const QString& descricao, const QString& aliquota, const QString& tipoQuantidade,
                const QString& quantidade, int casasDecimais, const QString& valorUnitario, const QString& tipoDesconto,
                const QString& desconto) override;
  int FechaCupom(const QString& formaPagamento, const QString& acrescimoDesconto, const QString& tipoAcrescimoDesconto,
                 const QString& valorAcrescimoDesconto, const QString& valorPago, const QString& mensagem) override;
  int CancelaCupom() override;
  int LeituraX() override;
  int ReducaoZ() override;
  int RetornoImpressora(int& ack, int& st1, int& st2) override;
  int VerificaEstadoImpressora(int& ack, int& st1, int& st2) override;
  int NumeroCupom(QString& numero) override;
  int NumeroSerie(QString& numero) override;
  int VerificaImpressoraLigada() override;
  int VerificaEstadoGaveta(int& estado) override;
  int AcionaGaveta() override;
  int RelatorioTipo60Mestre() override;
  int RelatorioTipo60Analitico() override;
  int AberturaDoDia(const QString& valor) override;
  int ProgramaHorarioVerao() override;

 private:
  void called(const char* function) const;
  std::function<void(const QString&)> observer_;
};

// The program's own instance of the linked library.
BematechFi2Library& linkedBematechFi2Library();

}  // namespace vexo::ilha
