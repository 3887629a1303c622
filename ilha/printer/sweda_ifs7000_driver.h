#pragma once
// The driver of printer models 2 ("Zanthus QZ-1000") and 3 ("Sweda
// IFS7000i"), which behave alike, over the Sweda library. Commands are texts
// that begin with ESC "." and end with "}"; the printer answers each with a
// reply text (see platform/ecf/sersweda.h for its form), and only a
// well-formed reply whose result is "+" counts as done: an empty, short or
// garbled one is a failure. The routines carry the names their audit-log
// lines begin with. A refused item, discount, totalization or closing
// writes the command log into the audit log and cancels the coupon (as the
// cancel guard allows, PrinterDriver).
#include <QString>

#include "ilha/printer/command_log.h"
#include "ilha/printer/printer_driver.h"
#include "ilha/printer/sweda_library.h"

namespace vexo::ilha {

// An item as the coupon sequence passes it.
struct SwedaItem {
  QString codigo, quantidade, valor, subTotal, descricao, aliquota;
};

// The lines under the coupon: the customer's, the seller and the message.
struct SwedaClosing {
  QString nome, endereco, referencia, bairro, vendedor, mensagem;
};

class SwedaIfs7000Driver final : public PrinterDriver {
 public:
  SwedaIfs7000Driver(int serialPort, SwedaLibrary& library);

  // Start: creates the command log.
  bool Inicializa_Sweda_IFS7000();
  // Opens serial port n; it stays open for the life of the program.
  bool AbrePorta_Sweda_IFS7000();

  // A field of a reply. Kind 0, the raw field: 1 the result character, 2
  // to 4 the status digits ("-1" when absent), 5 the message, -1 the whole
  // reply. Kind 1, its text after a line break: 1 the result, 4 the printer
  // status, 5 the message, -1 the details of the reply.
  static QString Retorno_Sweda_IFS7000(const QString& reply, int field, int kind);
  // An item of the state block of a state reply: kind 0 the raw field (-1
  // the whole reply), kind 1 its text after a line break (-1 the
  // transaction status report).
  static QString Status_Variaveis_Sweda_IFS7000(const QString& reply, int item, int kind);

  void Grava_Log_Erro_Sweda_IFS7000();
  bool Gaveta_Aberta_Sweda_IFS7000();
  bool Abre_Gaveta_Sweda_IFS7000(bool waitUntilClosed);
  // The open coupon, or else the last one.
  bool Cancela_Cupom_Sweda_IFS7000();
  bool Leitura_X_Sweda_IFS7000();
  bool Reducao_Z_Sweda_IFS7000();
  bool Status_ECF_Sweda_IFS7000();
  bool Status_Transacao_Sweda_IFS7000();
  bool Horario_Verao_Sweda_IFS7000();

  // The coupon routines of the sale: true when the printer took the command.
  bool Abre_Cupom_Sweda_IFS7000(const QString& cgc);
  bool Vende_Item_Sweda_IFS7000(const SwedaItem& item);
  bool Desconto_Cupom_Sweda_IFS7000(const QString& valor);
  bool Totaliza_Cupom_Sweda_IFS7000(const QString& formaPagamento, const QString& valor);
  bool Fecha_Cupom_Sweda_IFS7000(const SwedaClosing& closing);

  const CommandLog& commandLog() const { return log_; }
  const QString& lastReply() const { return reply_; }

  // PrinterDriver
  bool initialize() override { return Inicializa_Sweda_IFS7000(); }
  bool openPort() override { return AbrePorta_Sweda_IFS7000(); }
  bool readingX() override { return Leitura_X_Sweda_IFS7000(); }
  bool reductionZ() override { return Reducao_Z_Sweda_IFS7000(); }
  bool cancelLastCoupon() override { return Cancela_Cupom_Sweda_IFS7000(); }
  bool status() override { return Status_ECF_Sweda_IFS7000(); }
  bool transactionStatus() override { return Status_Transacao_Sweda_IFS7000(); }
  bool daylightSaving() override { return Horario_Verao_Sweda_IFS7000(); }
  bool openDrawer(bool waitUntilClosed) override { return Abre_Gaveta_Sweda_IFS7000(waitUntilClosed); }
  // From the status reply: its first status digit (a coupon open) and the
  // COO after the three digits.
  std::optional<CouponState> couponState() override;
  bool cancelOpenCoupon() override;

 private:
  QString serialNumber();
  enum class DrawerReading { Closed, Open, Unreadable };

  // Sends one command and keeps its reply: true when it is done.
  bool send(const QString& command);
  QString details() const;
  void refusal(const QString& failureLog, const QString& caption, const QString& title);
  bool simpleCommand(const QString& command, const QString& failureLog, const QString& caption, const QString& title);
  DrawerReading readDrawer();
  bool couponStep(const QString& command, const QString& caption, const QString& advice);
  bool refused(const QString& routine, const QString& what, const QString& value);
  void cancelFailedCoupon();

  SwedaLibrary& library_;
  int serialPort_;
  QByteArray command_;
  QString reply_;
  CommandLog log_;
};

}  // namespace vexo::ilha
