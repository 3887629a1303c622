#pragma once
// The driver of printer model 1, the Bematech FI II ("Bematech MP20Fi2"),
// over its maker's library. Every command is followed by a reading of the
// printer's acknowledgement and status bytes; the routines carry the names
// their audit-log lines begin with.
//
// Status flags 1 to 16 are the bits of ST1 (flag 1 = 0x80 ... flag 8 = 0x01)
// and ST2 (flag 9 = 0x80 ... flag 16 = 0x01, "command not executed").
#include <QString>

#include "ilha/printer/bematech_fi2_library.h"
#include "ilha/printer/command_log.h"
#include "ilha/printer/printer_driver.h"

namespace vexo::ilha {

// The nine fields of an item, as the coupon sequence passes them.
struct Fi2Item {
  QString codigo, descricao, aliquota, tipoQuantidade, quantidade;
  int casasDecimais = 2;
  QString valor, tipoDesconto, desconto;
};

// The closing of a coupon: payment and discount, then the customer lines,
// the seller and the promotional message printed under the coupon.
struct Fi2Closing {
  QString formaPagamento, acrescimoDesconto, tipoAcrescimoDesconto, valorAcrescimoDesconto, valorPago;
  QString nome, endereco, referencia, bairro, vendedor, mensagem;
};

class BematechFi2Driver final : public PrinterDriver {
 public:
  explicit BematechFi2Driver(BematechFi2Library& library);

  // Start: creates the command log.
  bool Inicializa_Bematech_Fi2();
  // Writes the command log into the audit log.
  void Grava_Log_Erro_Bematech_Fi2();
  // Logs and shows the text of the last result code.
  void Analisa_iRetorno_Bematech_Fi2();
  // A fresh status reading: the flag (0 or 1), or -1.
  int Verifica_Estado_Bematech_Fi2(int flag);
  // The status of the last command: -2 when no flag is set at all, else the
  // flag asked (0 or 1); -1 when the reading failed, or for flag -1, which
  // shows the flags set under `caption`.
  int Retorno_Impressora_Bematech_Fi2(int flag, const QString& caption = {});

  bool Gaveta_Aberta_Bematech_Fi2();
  bool Abre_Gaveta_Bematech_Fi2(bool waitUntilClosed);

  // The menu's cancellation: the open coupon or, with none open, the last one.
  bool Cancela_Cupom_Bematech_Fi2();
  bool Leitura_X_Bematech_Fi2();
  bool Reducao_Z_Bematech_Fi2();
  bool Estado_ECF_Bematech_Fi2();
  bool Horario_Verao_Bematech_Fi2();

  // The start of the day: the record-60 reports into the report file, and
  // the opening of the printer's day.
  bool R60M_Bematech_Fi2();
  bool R60A_Bematech_Fi2();
  bool Abre_Dia_Bematech_Fi2();

  // The coupon routines of the sale: true when the printer took the command.
  // A refused step writes the command log into the audit log, says which
  // step failed and cancels the coupon that is open (as the cancel guard,
  // PrinterDriver, allows). A closing whose outcome
  // cannot be read asks the printer: true when no coupon is open any more and
  // its last document is the coupon the opening opened.
  bool Abre_Cupom_Bematech_Fi2(const QString& cgcCpf);
  bool Vende_Item_Bematech_Fi2(const Fi2Item& item);
  bool Fecha_Cupom_Bematech_Fi2(const Fi2Closing& closing);

  const CommandLog& commandLog() const { return log_; }

  // PrinterDriver
  bool initialize() override { return Inicializa_Bematech_Fi2(); }
  bool readingX() override { return Leitura_X_Bematech_Fi2(); }
  bool reductionZ() override { return Reducao_Z_Bematech_Fi2(); }
  bool cancelLastCoupon() override { return Cancela_Cupom_Bematech_Fi2(); }
  bool status() override { return Estado_ECF_Bematech_Fi2(); }
  bool daylightSaving() override { return Horario_Verao_Bematech_Fi2(); }
  bool openDrawer(bool waitUntilClosed) override { return Abre_Gaveta_Bematech_Fi2(waitUntilClosed); }
  std::optional<CouponState> couponState() override;
  bool cancelOpenCoupon() override { return cancelCoupon(CancelScope::OpenOnly); }

 private:
  enum class CancelScope { OpenOrLast, OpenOnly };
  enum class DrawerReading { Closed, Open, Unreadable };
  // What a coupon step whose outcome cannot be read counts as.
  enum class Outcome { Refused, AskThePrinter };

  bool cancelCoupon(CancelScope scope);
  void cancelled(CancelScope scope);
  DrawerReading readDrawer();
  bool flag(int n) const;
  void showStatus(const QString& caption) const;
  bool checkCommand(const QString& routine, const QString& failureLog, const QString& caption);
  bool couponStepAccepted(const QString& caption, const QString& failureBox, Outcome unknown);
  bool couponIssued();
  void couponStepFailed();
  void cancelFailedCoupon();

  BematechFi2Library& library_;
  int iRetorno = 0;
  int ACK = 0, ST1 = 0, ST2 = 0;
  QString openedCoupon_;  // number of the coupon the last opening opened
  CommandLog log_;
};

}  // namespace vexo::ilha
