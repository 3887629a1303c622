/*
 * Drives the FI through BematechFi1Library: each routine builds a command text of fields between
 * ESC characters, and Envia_Bematech_Fi1 opens the port, sends the text with FormataTX and closes
 * the port again. Inicializa_Bematech_Fi1 must run first, because it clears the command log and
 * sets usable_, and without usable_ every send is refused. Coupon routines go through couponStep,
 * which appends each step's line to log_ so that a failure can dump the whole sequence so far.
 * Fields too long for their width are refused before anything is sent. couponState only parses the
 * counter text the library hands back.
 */
#include "ilha/printer/bematech_fi1_driver.h"

#include "ilha/printer/driver_support.h"
#include "shared/util/sleeper.h"
#include "shared/util/strings.h"

namespace vexo::ilha {
namespace {

using namespace std::chrono_literals;
using driver::box;
using driver::log;
using ui::Icon;

// Width of each closing line and of the message's lines, passed to the shared layout helpers.
constexpr int kFieldWidth = 48;
const QString kEsc = QStringLiteral("\x1b");
const QString kUnreadableLibrary = "Erro ao fazer a leitura da Mp20Fi32.dll. Verifique...";

// ESC "|" number "|" fields... ESC, each field followed by "|".
QString command(const QString& number, const QStringList& fields = {}) {
  // Example: command("22", {"@"}) gives ESC|22|@|ESC, and command("06") gives ESC|06|ESC.
  QString text = kEsc + "|" + number + "|";
  for (const QString& f : fields) text += f + "|";
  return text + kEsc;
}

// A text field: the separator and control characters cannot reach the printer.
QString text(const QString& s) { return driver::plainText(s, "|"); }

// Builds the prefix and the cleaned value into one coupon line of kFieldWidth, laid out by
// driver::couponLine.
QString closingLine(const QString& prefix, const QString& s) {
  return driver::couponLine(prefix, text(s), kFieldWidth);
}

// The promotional message, on as many lines as it takes and the others leave.
QString messageLines(const QString& s, const QStringList& taken) {
  // A blank message is passed on as it is. Any other message is fitted around the lines already
  // taken, and its lines are joined with no separator, so the whole closing stays one field.
  return s.trimmed().isEmpty() ? text(s) : driver::fittedMessage(text(s), kFieldWidth, taken).join("");
}

}  // namespace

BematechFi1Driver::BematechFi1Driver(int serialPort, BematechFi1Library& library)
    : library_(library), serialPort_(serialPort) {}

// Serial port 1 gives "COM1". The same name appears in every port error box and log line.
QString BematechFi1Driver::portName() const { return "COM" + QString::number(serialPort_); }

bool BematechFi1Driver::Inicializa_Bematech_Fi1() {
  log_.clear();
  // The loaded library keeps its first result, so a second start repeats that result without
  // reloading, and a missing entry point shows its box again each time.
  switch (library_.load()) {
    case BematechFi1Library::Loading::Loaded:
      usable_ = true;
      break;
    // A missing library file leaves usable_ false with no box here. The box appears only when a
    // command is later sent.
    case BematechFi1Library::Loading::NotFound:
      usable_ = false;
      break;
    case BematechFi1Library::Loading::EntryPointMissing:
      usable_ = false;
      box(kUnreadableLibrary, "Atenção!");
      break;
  }
  return usable_;
}

void BematechFi1Driver::Grava_Log_Erro_Bematech_Fi1() { log_.dump(); }

bool BematechFi1Driver::Abre_Porta_Bematech_Fi1() {
  // IniPortaStr answers non-zero on success. An unloaded library answers 0, which lands here as an
  // open failure.
  if (library_.IniPortaStr(portName()) != 0) return true;
  log("Abre_Porta_Bematech_Fi1: ERRO: Erro ao tentar Abrir a Porta de Comunicação com o ECF - " + portName());
  box("Erro ao tentar Abrir a Porta de Comunicação com o ECF - " + portName() +
          "\nVerifique:\n1 - Se a impressora está ligada e pronta.\n2 - Se a configuração do ECF está correta.",
      "Erro!");
  return false;
}

bool BematechFi1Driver::Fecha_Porta_Bematech_Fi1() {
  if (library_.FechaPorta() != 0) return true;
  box("Erro ao tentar Fechar a Porta de Comunicação com o ECF - " + portName() + "\nVerifique...", "Erro!");
  log("Fecha_Porta_Bematech_Fi1: ERRO: Erro ao tentar Fechar a Porta de Comunicação com o ECF - " + portName());
  return false;
}

bool BematechFi1Driver::Envia_Bematech_Fi1(const QString& comando) {
  if (!usable_) {
    // Nothing may call into a library that is not (fully) loaded.
    log("Envia_Bematech_Fi1: ERRO: " + kUnreadableLibrary);
    box(kUnreadableLibrary, "Atenção!");
    return false;
  }
  // The busy cursor lasts until return, so it covers the open, the send and the close.
  ui::BusyCursor busy;
  bool sent = false;
  if (Abre_Porta_Bematech_Fi1()) {
    // FormataTX, unlike the port calls, answers 0 when sent. An unloaded library answers -1, which
    // counts as not sent.
    sent = library_.FormataTX(comando) == 0;
    if (!sent) {
      box("Problemas ao tentar Enviar Comando\nVerifique o ECF e tente novamente.");
      log("Envia_Bematech_Fi1: ERRO: Problemas ao tentar Enviar Comando");
    }
  }
  // Reached whether or not the port opened or the send worked, so every path past the usable_
  // check ends by closing. The close's result does not change the answer.
  Fecha_Porta_Bematech_Fi1();
  return sent;
}

// Used for commands outside a coupon. Envia_Bematech_Fi1 has already boxed and logged the cause,
// so this adds only the routine's own log line; the command log is neither added to nor dumped.
bool BematechFi1Driver::simpleCommand(const QString& command, const QString& failureLog) {
  if (Envia_Bematech_Fi1(command)) return true;
  log(failureLog);
  return false;
}

bool BematechFi1Driver::Abre_Gaveta_Bematech_Fi1() {
  return simpleCommand(command("22", {"@"}), "Abre_Gaveta_Bematech_Fi1: ERRO: Abertura de Gaveta");
}

bool BematechFi1Driver::Leitura_X_Bematech_Fi1() {
  return simpleCommand(command("06"), "Leitura_X_Bematech_Fi1: ERRO: Envio de Leitura X");
}

bool BematechFi1Driver::Reducao_Z_Bematech_Fi1() {
  // The default answer is No, so anything other than an explicit Yes sends nothing and returns
  // false.
  if (ui::prompt().ask("Atenção", "Executar Redução Z ?", ui::Buttons::YesNo, ui::Answer::No, Icon::Question) !=
      ui::Answer::Yes)
    return false;
  return simpleCommand(command("05"), "Reducao_Z_Bematech_Fi1: ERRO: Envio de Redução Z");
}

bool BematechFi1Driver::Cancela_Cupom_Bematech_Fi1() {
  return simpleCommand(command("14"), "Cancela_Cupom_Bematech_Fi1: ERRO: Cancelamento de Cumpom");
}

std::optional<CouponState> BematechFi1Driver::couponState() {
  QString counters;
  // Gives no answer when the library is not usable or Le_Variaveis reports a negative length. No
  // box is shown on any path.
  if (!usable_ || library_.Le_Variaveis(counters) < 0) return std::nullopt;
  std::optional<int> coo;
  std::optional<bool> open;
  QString serial;
  // Example: "FAB=ABC;COO=45;ABERTO=1" gives COO 45, open, serial "ABC". A later field with the
  // same name overrides an earlier one.
  for (const QString& field : counters.split(u';')) {
    bool ok = false;
    if (field.startsWith("FAB=")) serial = field.mid(4).trimmed();
    if (field.startsWith("COO=")) {
      // A COO that does not parse as an integer is ignored, as if it were absent.
      const int n = field.mid(4).toInt(&ok);
      if (ok) coo = n;
    }
    // Only the exact texts ABERTO=1 and ABERTO=0 count. Any other value leaves open unknown.
    if (field == "ABERTO=1" || field == "ABERTO=0") open = field.endsWith(u'1');
  }
  // COO and ABERTO are both required. A missing FAB only leaves the serial empty.
  if (!coo || !open) return std::nullopt;
  return CouponState{*coo, *open, serial};
}

bool BematechFi1Driver::cancelOpenCoupon() {
  auto state = couponState();
  // The cancel is sent only when the state was read and shows an open coupon. An unreadable state
  // returns false without trying.
  return state && state->open && Cancela_Cupom_Bematech_Fi1();
}

// Sends a coupon command and adds its line to the command log; a command
// not sent dumps the log and says which step failed.
bool BematechFi1Driver::couponStep(const QString& command, const QString& logLine, const QString& failureBox) {
  bool sent = Envia_Bematech_Fi1(command);
  // The line is added even when the send failed, so the dumped log ends with the failing step.
  log_.add(logLine);
  if (sent) return true;
  Grava_Log_Erro_Bematech_Fi1();
  box(failureBox);
  return false;
}

// A number too long for its field is not sent: cut, it would print another.
bool BematechFi1Driver::refused(const QString& routine, const QString& what, const QString& value) {
  // Nothing was sent for this step, so the command log dumped here ends with the last step that
  // was sent.
  driver::refuseTooLong(routine, what, value);
  Grava_Log_Erro_Bematech_Fi1();
  return false;
}

bool BematechFi1Driver::Abre_Cupom_Bematech_Fi1() {
  log_.clear();
  bool done = couponStep(command("0"), "Abertura de Cupom - Bematech Fi1",
                         "Erro durante Abertura de Cupom Fiscal...\nVerifique: Não foi possível realizar abertura de "
                         "cupom fiscal.");
  // The pause follows success and failure alike.
  sleepFor(100ms);
  return done;
}

bool BematechFi1Driver::Vende_Item_Bematech_Fi1(const Fi1Item& item) {
  const QString routine = "Vende_Item_Bematech_Fi1";
  // The code is cut to 13 characters, and the description and tax are fitted to 29 and 2. All
  // three pass through text(), so none can carry the field separator.
  QString codigo = text(item.codigo).left(13), descricao = FitRight(text(item.descricao), 29, true),
          tributo = FitRight(text(item.tributo), 2, true);
  auto quantidade = driver::quantityField(item.quantidade, item.larguraQuantidade);
  auto valor = driver::digitField(item.valor, 8, false);
  auto desconto = driver::digitField(item.desconto, item.larguraDesconto, true);
  bool done = false;
  // Fields are checked in the order quantity, value, discount. Only the first one that is too long
  // is reported, and the item is not sent.
  if (!quantidade) done = refused(routine, driver::kQuantityTooLong, item.quantidade);
  else if (!valor) done = refused(routine, driver::kValueTooLong, item.valor);
  else if (!desconto) done = refused(routine, driver::kValueTooLong, item.desconto);
  else
    done = couponStep(command("9", {codigo, descricao, tributo, *quantidade, *valor, *desconto}),
                      QString("Vende Item - Bematech Fi1 - *Código: %1 *Descrição: %2 *Tributo: %3 *Qnt: %4 *Valor: "
                              "%5 *Desconto: %6")
                          .arg(codigo, descricao, tributo, *quantidade, *valor, *desconto),
                      "Erro durante Registro de Venda de Item...\nVerifique: Ocorreu um erro durante o registro da "
                      "venda dos itens.");
  sleepFor(100ms);
  return done;
}

bool BematechFi1Driver::Desconto_Cupom_Bematech_Fi1(const QString& valor, QChar tipo) {
  // "A" and "D" take a percentage of 4 digits, "a" and "d" an amount of 14.
  bool percent = tipo == u'A' || tipo == u'D', amount = tipo == u'a' || tipo == u'd';
  // Any other kind sends the value as a plain text field, which is never refused. For example, "A"
  // with "1000" is checked against 4 digits and "a" against 14.
  std::optional<QString> sent = percent || amount ? driver::digitField(valor, percent ? 4 : 14, false) : text(valor);
  bool done =
      sent ? couponStep(command("32", {QString(tipo), *sent}),
                        QString("Desconto Cupom - Bematech Fi1 - *Tipo_Desconto: %1 *Valor: %2").arg(tipo).arg(*sent),
                        "Erro durante Desconto de Cupom Fiscal...\nVerifique: Ocorreu um erro durante o "
                        "desconto do cupom.")
           : refused("Desconto_Cupom_Bematech_Fi1", driver::kValueTooLong, valor);
  // Discount and totalization pause 200 ms, twice as long as the opening and item steps.
  sleepFor(200ms);
  return done;
}

bool BematechFi1Driver::Totaliza_Cupom_Bematech_Fi1(const QString& formaPagamento, const QString& valor) {
  // The payment form is cut to 22 characters. The value must fit in 14 digits, or nothing is sent.
  QString forma = text(formaPagamento).left(22);
  auto sent = driver::digitField(valor, 14, false);
  bool done = sent ? couponStep(command("33", {forma, *sent}),
                                QString("Totaliza Cupom - Bematech Fi1 - *Forma_Pgt: %1 *Valor: %2").arg(forma, *sent),
                                "Erro durante Totalização de Cupom Fiscal...\nVerifique: Ocorreu um erro durante a "
                                "totalização do cupom.")
                   : refused("Totaliza_Cupom_Bematech_Fi1", driver::kValueTooLong, valor);
  sleepFor(200ms);
  return done;
}

bool BematechFi1Driver::Fecha_Cupom_Bematech_Fi1(const Fi1Closing& c) {
  QString nome = closingLine("Nome: ", c.nome), endereco = closingLine("End.: ", c.endereco),
          referencia = closingLine("Ref.: ", c.referencia), bairro = closingLine("Bairro: ", c.bairro),
          vendedor = closingLine("Vendedor: ", c.vendedor),
          mensagem = messageLines(c.mensagem, {nome, endereco, referencia, bairro, vendedor});
  // The five lines, the message and the credit line travel as a single field of command 34. Unlike
  // the other coupon steps, no pause follows.
  return couponStep(command("34", {nome + endereco + referencia + bairro + vendedor + mensagem + kCreditLine}),
                    QString("Fecha Cupom - Bematech Fi1 - *Nome: %1 *Endereco: %2 *Referencia: %3 *Bairro: %4 "
                            "*Vendedor: %5 *Msg_P: %6 *df_Msg: %7")
                        .arg(nome, endereco, referencia, bairro, vendedor, mensagem, kCreditLine),
                    "Erro durante Fechamento de Cupom Fiscal...\nVerifique: Ocorreu um erro durante o fechamento do "
                    "cupom.");
}

}  // namespace vexo::ilha
