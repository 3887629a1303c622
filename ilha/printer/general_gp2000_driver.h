#pragma once
// The driver of printer model 4, the General GP-2000 (the empty fifth entry
// of the settings window's model list), over the serial link library
// Fiscom32. The model only cancels the last coupon: no coupons, readings,
// status or drawer.
//
// The start opens the printer's port, "COM" + [ECF] COM, and the
// cancellation tries it again while it is closed. A cancellation succeeds
// only when the printer acknowledged the command and answered both status
// bytes with status byte 2 at 0; anything else shows what went wrong in a
// box and in the audit log.
#include <QString>

#include "ilha/printer/command_log.h"
#include "ilha/printer/printer_driver.h"

namespace vexo::ilha {

// The printer's answer to a command: whether it came whole (RxFujitsu gave
// 1) and its two status bytes.
struct Gp2000Answer {
  bool accepted = false;
  unsigned char status1 = 0, status2 = 0;
};

// The text of a status byte 2 error code, beginning with " - ".
QString gp2000ErrorText(unsigned char code);

// What Retorno_General_GP2000 makes of an answer. Kind 0 replaces `text`:
// mode -1 with mark ("+" accepted, "-" not), bits of status byte 1 and the
// code in decimal; 1 the mark; 2 the bits; 3 the code. Kind 1 appends a
// line: mode 1 whether the command was executed, mode 3 the code's text.
// Other modes leave the text as it is.
void describeGp2000Answer(const Gp2000Answer& answer, int mode, int kind, QString& text);

class GeneralGp2000Driver final : public PrinterDriver {
 public:
  explicit GeneralGp2000Driver(int serialPort);
  ~GeneralGp2000Driver() override;

  // Creates the command log and opens the port; false (with a box and a
  // log line) when the port does not open.
  bool Inicializa_General_GP2000();
  // The result of TxFujitsu: the bytes sent once the printer acknowledged.
  int Envia_General_GP2000(const QString& command);
  // Reads the answer to the command sent (30 seconds for it) and describes it.
  void Retorno_General_GP2000(int mode, int kind, QString& text);
  bool Cancela_Cupom_General_GP2000();

  const CommandLog& commandLog() const { return log_; }
  QString portName() const { return "COM" + QString::number(serialPort_); }

  // PrinterDriver
  bool initialize() override { return Inicializa_General_GP2000(); }
  bool cancelLastCoupon() override { return Cancela_Cupom_General_GP2000(); }

 private:
  bool openSerialPort();
  Gp2000Answer readAnswer();
  bool cancelFailed(const QString& detail, const Gp2000Answer* answer);

  int serialPort_;
  bool portOpen_ = false;
  CommandLog log_;
};

}  // namespace vexo::ilha
