#pragma once
// The driver of printer model 0, the Bematech FI ("Bematech MP20Fi1"), over
// its maker's library, which it loads at start. Every command is a text of
// fields between ESC characters; each one opens the port, sends the text
// and closes the port again. Nothing is read back but whether the library
// sent the command (the emulated printer's library also says whether the
// printer took it). The routines carry the names their audit-log lines
// begin with. A failed coupon step writes the command log into the audit
// log and cancels nothing.
#include <QString>

#include "ilha/printer/bematech_fi1_library.h"
#include "ilha/printer/command_log.h"
#include "ilha/printer/printer_driver.h"

namespace vexo::ilha {

// An item as the coupon sequence passes it, with the widths of its
// quantity and discount fields.
struct Fi1Item {
  QString codigo, descricao, tributo, quantidade, valor, desconto;
  int larguraQuantidade = 7, larguraDesconto = 4;
};

// The lines under the coupon: the customer's, the seller and the message.
struct Fi1Closing {
  QString nome, endereco, referencia, bairro, vendedor, mensagem;
};

class BematechFi1Driver final : public PrinterDriver {
 public:
  BematechFi1Driver(int serialPort, BematechFi1Library& library);

  // Start: creates the command log and loads the library; false (with a
  // box only when an entry point is missing) when it cannot be used.
  bool Inicializa_Bematech_Fi1();
  bool Abre_Porta_Bematech_Fi1();
  bool Fecha_Porta_Bematech_Fi1();
  // Opens the port, sends the command and closes the port: true when sent.
  bool Envia_Bematech_Fi1(const QString& comando);
  void Grava_Log_Erro_Bematech_Fi1();

  bool Abre_Gaveta_Bematech_Fi1();
  bool Leitura_X_Bematech_Fi1();
  bool Reducao_Z_Bematech_Fi1();
  bool Cancela_Cupom_Bematech_Fi1();

  bool Abre_Cupom_Bematech_Fi1();
  bool Vende_Item_Bematech_Fi1(const Fi1Item& item);
  // kind: "d" or "a" an amount, "D" or "A" a percentage.
  bool Desconto_Cupom_Bematech_Fi1(const QString& valor, QChar tipo);
  bool Totaliza_Cupom_Bematech_Fi1(const QString& formaPagamento, const QString& valor);
  bool Fecha_Cupom_Bematech_Fi1(const Fi1Closing& closing);

  const CommandLog& commandLog() const { return log_; }

  // PrinterDriver
  bool initialize() override { return Inicializa_Bematech_Fi1(); }
  bool readingX() override { return Leitura_X_Bematech_Fi1(); }
  bool reductionZ() override { return Reducao_Z_Bematech_Fi1(); }
  bool cancelLastCoupon() override { return Cancela_Cupom_Bematech_Fi1(); }
  // The FI never waits for the drawer to be shut.
  bool openDrawer(bool) override { return Abre_Gaveta_Bematech_Fi1(); }
  // From the library's counters (Le_Variaveis): COO and ABERTO.
  std::optional<CouponState> couponState() override;
  bool cancelOpenCoupon() override;

 private:
  bool simpleCommand(const QString& command, const QString& failureLog);
  bool couponStep(const QString& command, const QString& logLine, const QString& failureBox);
  bool refused(const QString& routine, const QString& what, const QString& value);
  QString portName() const;

  BematechFi1Library& library_;
  int serialPort_;
  bool usable_ = false;
  CommandLog log_;
};

}  // namespace vexo::ilha
