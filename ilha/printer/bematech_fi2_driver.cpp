/*
 * Drives the FI2 through BematechFi2Library, whose calls answer 1 when they worked. That answer is
 * kept in iRetorno, and the printer's reply is read into ACK, ST1 and ST2, whose 16 bits are the
 * flags named in kFlagTexts. Retorno_Impressora_Bematech_Fi2 and Verifica_Estado_Bematech_Fi2 turn
 * that reply into a test of one flag, and each command routine checks the library answer and then
 * the reply. A coupon runs Abre_Cupom (which clears the command log and records the coupon's
 * number), then Vende_Item per item, then Fecha_Cupom. Each step adds to log_, and a failed step
 * dumps the log and may cancel the open coupon.
 */
#include "ilha/printer/bematech_fi2_driver.h"

#include "ilha/printer/driver_support.h"

namespace vexo::ilha {
namespace {

using driver::box;
using driver::log;
using ui::Icon;

// kAck and kNak are ACK values. kCommandNotExecuted and kCouponOpen are flag numbers for bitOf: 16
// is ST2's 0x01 and 7 is ST1's 0x02. kNoCommunication is the library's 0 answer.
constexpr int kNoCommunication = 0, kAck = 6, kNak = 21, kCommandNotExecuted = 16, kCouponOpen = 7;
constexpr int kFieldWidth = 48;

// Flag n's text in the status box after a command, and in the printer status box.
const char* const kFlagTexts[16] = {"- Fim de papel",
                                    "- Pouco Papel",
                                    "- Erro no Relógio",
                                    "- Impressora em Erro",
                                    "- CMD nao iniciado com ESC",
                                    "- Comando inexistente",
                                    "- Cupom Aberto",
                                    "- Número de parâmetros inválido",
                                    "- Tipo de Parâmetro inválido",
                                    "- Memória Fiscal Lotada",
                                    "- CMOS não Volátil",
                                    "- Alíquota não programada",
                                    "- Alíquotas lotadas",
                                    "- Cancelamento não permitido",
                                    "- CGC/IE não programados",
                                    "- Comando não executado"};
// Holds the same flags as kFlagTexts in the same order, for the status screen of
// Estado_ECF_Bematech_Fi2.
const char* const kStatusTexts[16] = {"- Fim de papel",
                                      "- Pouco Papel",
                                      "- Erro no Relogio",
                                      "- Impressora em Erro",
                                      "- CMD nao iniciado com ESC",
                                      "- Comando inexistente",
                                      "- Cupom Aberto",
                                      "- Número de parametros inválido",
                                      "- Tipo de Parametro inválido",
                                      "- Memória Fiscal Lotada",
                                      "- CMOS não Volátil",
                                      "- Alíquota não programada",
                                      "- Aliquotas lotadas",
                                      "- Cancelamento não permitido",
                                      "- CGC/IE não programados",
                                      "- Comando não executado"};

const QString kNakBox =
    "Problemas na Recepção de dados pelo ECF.\nPossíveis Erros:\n\n - \"Timeout\" na recepção de dados pela "
    "impressora;\n - Seqüência de dados enviados estão incorretos.\n\nVerifique o ECF e tente novamente";
const QString kCancelCaption =
    "ERRO: Não foi possível realizar cancelamento de Cupom Fiscal.\nVerifique mensagens do ECF:\n";

// Gives the text for a library answer other than 1. The 0 case is the kNoCommunication answer that
// couponStepAccepted treats separately.
QString resultText(int code) {
  switch (code) {
    case 0:
      return "Erro de Comunicação.";
    case -1:
      return "Erro de Execução na Função.";
    case -2:
      return "Parâmetro de Comando Inválido.";
    case -3:
      return "Alíquota não programada.";
    case -4:
      return "Arquivo BEMAFI32.INI não encontrado.";
    case -5:
      return "Erro ao abrir a porta de comunicação.";
    default:
      return "Erro Desconhecido.";
  }
}

bool isFlag(int n) { return n >= 1 && n <= 16; }
// Flags 1 to 8 are ST1's bits from the highest down, and flags 9 to 16 are ST2's. For example, n =
// 3 tests ST1 & 0x20 and n = 12 tests ST2 & 0x10.
bool bitOf(int n, int st1, int st2) { return n <= 8 ? st1 & (0x80 >> (n - 1)) : st2 & (0x80 >> (n - 9)); }

// Lists the texts of the set flags in flag order. For example, ST1 = 0x02 and ST2 = 0x01 give
// "Cupom Aberto" and then "Comando não executado".
QStringList setFlags(int st1, int st2, const char* const (&texts)[16]) {
  QStringList lines;
  for (int n = 1; n <= 16; ++n)
    if (bitOf(n, st1, st2)) lines << texts[n - 1];
  return lines;
}

QString couponLine(const QString& prefix, const QString& text) { return driver::couponLine(prefix, text, kFieldWidth); }

// The promotional message, on as many lines as it takes and the others leave.
QString messageLines(const QString& text, const QStringList& taken) {
  // A blank message is returned as it is. Any other is fitted around the taken lines and joined
  // into one string.
  return text.trimmed().isEmpty() ? text : driver::fittedMessage(text, kFieldWidth, taken).join("");
}

}  // namespace

BematechFi2Driver::BematechFi2Driver(BematechFi2Library& library) : library_(library) {}

// Only clears the command log: nothing is loaded or checked, so the answer is always true.
bool BematechFi2Driver::Inicializa_Bematech_Fi2() {
  log_.clear();
  return true;
}

void BematechFi2Driver::Grava_Log_Erro_Bematech_Fi2() { log_.dump(); }

// Reads iRetorno without changing it, so callers such as couponStepAccepted can still test it
// afterwards.
void BematechFi2Driver::Analisa_iRetorno_Bematech_Fi2() {
  QString text = resultText(iRetorno);
  log("Analisa_iRetorno_Bematech_Fi2: " + text);
  box(text + " Verifique!");
}

bool BematechFi2Driver::flag(int n) const { return bitOf(n, ST1, ST2); }

// Reached only when ACK was kAck, which is why the ACK line always says OK, and only when at least
// one flag is set.
void BematechFi2Driver::showStatus(const QString& caption) const {
  QStringList lines{caption,
                    "Resposta:",
                    "-> ACK = 6  ..........  OK",
                    ST1 == 0 ? "-> iST1 = 0  ..........  OK" : "-> iST1 = " + QString::number(ST1),
                    ST2 == 0 ? "-> iST2 = 0  ..........  OK" : "-> iST2 = " + QString::number(ST2),
                    "",
                    "Mensagens do ECF:"};
  box((lines + setFlags(ST1, ST2, kFlagTexts)).join("\n"), "Resposta da Impressora", Icon::Information);
}

int BematechFi2Driver::Retorno_Impressora_Bematech_Fi2(int n, const QString& caption) {
  // Answers 1 or 0 when flag n is set or clear. It answers -2 when no flag is set at all, whatever
  // n is, and -1 when the reply cannot be used or n is not a flag. When n is -1 it also shows the
  // status box with caption, but only if some flag is set. It overwrites iRetorno, ACK, ST1 and
  // ST2.
  ACK = ST1 = ST2 = 0;
  iRetorno = library_.RetornoImpressora(ACK, ST1, ST2);
  if (iRetorno == 0) {
    log("Retorno_Impressora_Bematech_Fi2: Erro de Comunicação com o ECF.");
    box("Erro de Comunicação com o ECF. Verifique!\nVerifique o ECF e tente novamente");
    return -1;
  }
  if (iRetorno == -1) {
    log("Retorno_Impressora_Bematech_Fi2: Erro de Execução da Função.");
    box("Erro de Execução da Função. Verifique!\nVerifique o ECF e tente novamente");
    return -1;
  }
  // Other library answers, and ACK values other than 6 and 21, give -1 with no box or log.
  if (iRetorno != 1) return -1;
  if (ACK == kNak) {
    log("Retorno_Impressora_Bematech_Fi2: Problemas na Recepção de dados pelo ECF");
    box(kNakBox);
    return -1;
  }
  if (ACK != kAck) return -1;
  // This is checked before n, so a single-flag request gets -2, not 0, when both status bytes are
  // zero. The callers here treat -2 like a clear flag.
  if (ST1 == 0 && ST2 == 0) return -2;
  if (isFlag(n)) return flag(n) ? 1 : 0;
  if (n == -1) showStatus(caption);
  return -1;
}

// Works like Retorno_Impressora_Bematech_Fi2 but reads the printer's present state. There is no -2
// case, so zero bytes give 0. Every failure answers -1, after its box except for an ACK that is
// neither 6 nor 21.
int BematechFi2Driver::Verifica_Estado_Bematech_Fi2(int n) {
  ACK = ST1 = ST2 = 0;
  iRetorno = library_.VerificaEstadoImpressora(ACK, ST1, ST2);
  if (iRetorno != 1) {
    Analisa_iRetorno_Bematech_Fi2();
    return -1;
  }
  if (ACK == kAck) return isFlag(n) ? (flag(n) ? 1 : 0) : -1;
  if (ACK == kNak) {
    log("Problemas na Recepção de dados pelo ECF");
    box(kNakBox);
  }
  return -1;
}

// After a reading or report command: refused when the printer says it did
// not execute it. A status that cannot be read was already reported by its
// own box; the second reading then shows what the printer says now.
bool BematechFi2Driver::checkCommand(const QString& routine, const QString& failureLog, const QString& caption) {
  if (iRetorno != 1) {
    Analisa_iRetorno_Bematech_Fi2();
    return false;
  }
  // Only a set flag 16 fails the command. The answers -1, 0 and -2 all go on as executed.
  if (Retorno_Impressora_Bematech_Fi2(kCommandNotExecuted) == 1) {
    log(routine + ": " + failureLog);
    Retorno_Impressora_Bematech_Fi2(-1, caption);
    return false;
  }
  Retorno_Impressora_Bematech_Fi2(-1, "");  // shows the flags that are set, if any
  return true;
}

bool BematechFi2Driver::Leitura_X_Bematech_Fi2() {
  iRetorno = library_.LeituraX();
  return checkCommand("Leitura_X_Bematech_Fi2", "Não foi possível realizar Leitura X",
                      "Não foi possível realizar Leitura X.\nVerifique mensagens do ECF:\n");
}

bool BematechFi2Driver::Reducao_Z_Bematech_Fi2() {
  // The default answer is No, so any answer other than Yes returns false with nothing sent.
  if (ui::prompt().ask("Atenção", "Executar Redução Z ?", ui::Buttons::YesNo, ui::Answer::No, Icon::Question) !=
      ui::Answer::Yes)
    return false;
  iRetorno = library_.ReducaoZ();
  return checkCommand("Reducao_Z_Bematech_Fi2", "Não foi possível executar Redução Z.",
                      "ERRO: Não foi possível executar Redução Z.\nVerifique mensagens do ECF:\n");
}

bool BematechFi2Driver::R60M_Bematech_Fi2() {
  iRetorno = library_.RelatorioTipo60Mestre();
  return checkCommand("R60M_Bematech_Fi2", "Não foi possível requisitar Relatorio Tipo 60 Mestre do ECF",
                      "Não foi possível requisitar Relatorio Tipo 60 Mestre do ECF\nVerifique mensagens do ECF:\n");
}

bool BematechFi2Driver::R60A_Bematech_Fi2() {
  iRetorno = library_.RelatorioTipo60Analitico();
  return checkCommand("R60A_Bematech_Fi2", "Não foi possível requisitar Relatorio Tipo 60 Analítico do ECF",
                      "Não foi possível requisitar Relatorio Tipo 60 Analítico do ECF\nVerifique mensagens do ECF:\n");
}

bool BematechFi2Driver::Abre_Dia_Bematech_Fi2() {
  iRetorno = library_.AberturaDoDia("0");
  return checkCommand("Abre_Dia_Bematech_Fi2", "Não foi possível realizar Abertura do Dia",
                      "Não foi possível realizar Abertura do Dia\nVerifique mensagens do ECF:\n");
}

bool BematechFi2Driver::Horario_Verao_Bematech_Fi2() {
  // Checked like checkCommand, except that a success is confirmed in its own box instead of
  // showing the flags.
  iRetorno = library_.ProgramaHorarioVerao();
  if (iRetorno != 1) {
    Analisa_iRetorno_Bematech_Fi2();
    return false;
  }
  if (Retorno_Impressora_Bematech_Fi2(kCommandNotExecuted) == 1) {
    log("Horario_Verao_Bematech_Fi2: ERRO: Não é possível programar/desprogramar horário de verão.");
    Retorno_Impressora_Bematech_Fi2(
        -1,
        "ERRO: Não é possível programar/desprogramar horário de verão.\n\nImportante:\nPara Programar o horário de "
        "verão é necessário:\n- Ter realizado uma redução Z, sem movimento no dia;\nPara Desprogramar o horário de "
        "verão:\n- Somente 1 hora após a redução Z, sem movimento no dia.\n");
    return false;
  }
  log("Horario_Verao_Bematech_Fi2: Horário de verão programado/desprogramado com sucesso.");
  box("Horário de verão programado/desprogramado com sucesso!", "Confirmação", Icon::Information);
  return true;
}

bool BematechFi2Driver::Estado_ECF_Bematech_Fi2() {
  // The printer must answer as switched on before its state is read.
  iRetorno = library_.VerificaImpressoraLigada();
  if (iRetorno != 1) {
    log("Estado_ECF_Bematech_Fi2: Não é possível obter status, Verifique se o ECF está ligado e conectado.");
    box("Não é possível obter status.\nVerifique se o ECF está ligado e conectado.\nDepois tente novamente.",
        "ERRO: Impressora desligada/desconectada", Icon::Warning);
    return false;
  }
  ACK = ST1 = ST2 = 0;
  iRetorno = library_.VerificaEstadoImpressora(ACK, ST1, ST2);
  if (iRetorno != 1) {
    Analisa_iRetorno_Bematech_Fi2();
    return false;
  }
  QStringList lines{"Resposta do ECF:", "-> ACK = " + QString::number(ACK), "-> ST1 = " + QString::number(ST1),
                    "-> ST2 = " + QString::number(ST2)};
  // Each status byte of 0 gets an OK mark. When any flag is set, the flag texts follow.
  if (ACK == kAck) {
    const QString ok = "  .......... OK";
    lines[1] += ok;
    if (ST1 == 0) lines[2] += ok;
    if (ST2 == 0) lines[3] += ok;
    lines << "";
    if (ST1 != 0 || ST2 != 0) lines << "Mensagens da impressora:" << setFlags(ST1, ST2, kStatusTexts);
  } else if (ACK == kNak) {
    lines << "Houve um problema na recepção de dados pela impressora!"
          << "Abaixo estão listados os possíveis erros:\n"
          << " - \"Timeout\" na recepção de dados pela impressora;"
          << " - Seqüência de dados enviados estão incorretos.";
  } else if (ACK == 0) {
    // ACK 0 gets a warning box of its own, and the status box below still shows.
    log("Estado_ECF_Bematech_Fi2: Erro Desconhecido.");
    box("ECF parece estar desligado. Verifique!", "Atenção", Icon::Warning);
  }
  box(lines.join("\n"), "Estado da Impressora", Icon::Information);
  // True only for ACK 6, even when flags are set.
  return ACK == kAck;
}

BematechFi2Driver::DrawerReading BematechFi2Driver::readDrawer() {
  int state = 0;
  iRetorno = library_.VerificaEstadoGaveta(state);
  if (iRetorno != 1) {
    Analisa_iRetorno_Bematech_Fi2();
    return DrawerReading::Unreadable;
  }
  return state != 0 ? DrawerReading::Open : DrawerReading::Closed;
}

// An unreadable drawer counts as open, so Abre_Gaveta_Bematech_Fi2 then does not fire it.
bool BematechFi2Driver::Gaveta_Aberta_Bematech_Fi2() { return readDrawer() != DrawerReading::Closed; }

bool BematechFi2Driver::Abre_Gaveta_Bematech_Fi2(bool waitUntilClosed) {
  bool sent = false;
  // A drawer already open, or unreadable, is not fired and the answer is false, though the wait
  // below still runs.
  if (!Gaveta_Aberta_Bematech_Fi2()) {
    iRetorno = library_.AcionaGaveta();
    if (iRetorno == 1) sent = true;
    else Analisa_iRetorno_Bematech_Fi2();
  }
  if (waitUntilClosed) {
    // The wait ends when the drawer is shut, or when its state cannot be
    // read: the failure's box closes it rather than asking forever.
    while (readDrawer() == DrawerReading::Open)
      box("Feche a Gaveta e clique OK para continuar...", "Gaveta Aberta", Icon::Warning);
  }
  return sent;
}

// The cashier's cancel is confirmed in a box; an open coupon's, cancelled
// for a sale's settlement or its failed step, is told by the sale's one box.
void BematechFi2Driver::cancelled(CancelScope scope) {
  log("Cancela_Cupom_Bematech_Fi2: Último Cupom Fiscal Cancelado com sucesso.");
  if (scope == CancelScope::OpenOrLast)
    box("Último Cupom Fiscal Cancelado com sucesso!", "Confirmação", Icon::Information);
}

std::optional<CouponState> BematechFi2Driver::couponState() {
  QString number;
  int ack = 0, st1 = 0, st2 = 0;
  // Uses locals rather than the members and shows no box. There is no answer when the number or
  // the state cannot be read or when ACK is not 6.
  if (library_.NumeroCupom(number) != 1 || library_.VerificaEstadoImpressora(ack, st1, st2) != 1 || ack != 6)
    return std::nullopt;
  bool ok = false;
  const int coo = number.toInt(&ok);
  if (!ok) return std::nullopt;
  QString serial;
  if (library_.NumeroSerie(serial) != 1) serial.clear();
  // Whether a coupon is open comes from flag 7, ST1's 0x02. An unreadable serial leaves the serial
  // empty.
  return CouponState{coo, (st1 & 0x02) != 0, serial};
}

bool BematechFi2Driver::Cancela_Cupom_Bematech_Fi2() { return cancelCoupon(CancelScope::OpenOrLast); }

bool BematechFi2Driver::cancelCoupon(CancelScope scope) {
  iRetorno = library_.VerificaImpressoraLigada();
  if (iRetorno != 1) {
    log("Cancela_Cupom_Bematech_Fi2: Problemas na Recepção de dados pelo ECF, Não foi possível cancelar Cupom Fiscal");
    box("Problemas na Recepção de dados pelo ECF.\nPossíveis Erros:\n - \"Timeout\" na recepção de dados pela "
        "impressora;\n - Seqüência de dados enviados estão incorretos.\n\nVerifique o ECF e tente novamente");
    box("Não foi possível cancelar Cupom Fiscal.\nPossíveis Erros:\n - Impressora desligada/desconectada\n\nVerifique "
        "o ECF e tente novamente",
        "Atenção", Icon::Warning);
    return false;
  }
  // -1 means the state could not be read, 0 means no coupon is open, and 1 means one is.
  int open = Verifica_Estado_Bematech_Fi2(kCouponOpen);
  if (open == -1) return false;
  // With no coupon open the library cancels the last one, already booked.
  if (open == 0 && scope == CancelScope::OpenOnly) return false;

  // With OpenOrLast and no coupon open, this cancels the last coupon.
  iRetorno = library_.CancelaCupom();
  if (iRetorno != 1) {
    Analisa_iRetorno_Bematech_Fi2();
    return false;
  }
  int notExecuted = Retorno_Impressora_Bematech_Fi2(kCommandNotExecuted);
  if (notExecuted == -2 || notExecuted == 0) {  // executed (0: with some other flag set)
    cancelled(scope);
    if (notExecuted == 0) Retorno_Impressora_Bematech_Fi2(-1, "");
    return true;
  }
  // The reply could not be read, so the cancel is reported as failed.
  if (notExecuted == -1) {
    log(open == 0 ? "Cancela_Cupom_Bematech_Fi2: Não foi possível cancelar cupom fiscal."
                  : "Cancela_Cupom_Bematech_Fi2: Não foi possível cancelar cupom fiscal");
    box("Não foi possível cancelar cupom fiscal", open == 0 ? "ERRO" : "Atenção");
    return false;
  }
  // Flag 16 set with no coupon open: the last coupon was not cancelled, and there is no open
  // coupon to sell a test item into.
  if (open == 0) {
    log("Cancela_Cupom_Bematech_Fi2: ERRO: Não foi possível realizar cancelamento de Cupom Fiscal.");
    Retorno_Impressora_Bematech_Fi2(-1, kCancelCaption);
    return false;
  }

  // An open coupon the printer would not cancel (nothing sold yet): sell a
  // test item, then cancel again.
  log("Cancela_Cupom_Bematech_Fi2: Comando nao executado -> Executando venda de item TESTE para posterior cancelamento");
  iRetorno = library_.VendeItem("123", "Teste", "1700", "f", "100", 2, "100", "$", "0");
  if (iRetorno != 1) {
    Analisa_iRetorno_Bematech_Fi2();
    return false;
  }
  // Any answer other than a clear flag 16, including an unreadable state, stops here before the
  // second cancel.
  if (Verifica_Estado_Bematech_Fi2(kCommandNotExecuted) != 0) {
    log("Cancela_Cupom_Bematech_Fi2: Não foi possível realizar cancelamento de Cupom Fiscal.");
    Retorno_Impressora_Bematech_Fi2(-1, kCancelCaption);
    return false;
  }
  iRetorno = library_.CancelaCupom();
  if (iRetorno != 1) {
    Analisa_iRetorno_Bematech_Fi2();
    return false;
  }
  int again = Retorno_Impressora_Bematech_Fi2(kCommandNotExecuted);
  // Unlike the first attempt, an answer of 0 here shows no flags box.
  if (again == -2 || again == 0) {
    cancelled(scope);
    return true;
  }
  log("Cancela_Cupom_Bematech_Fi2: ERRO: Não foi possível realizar cancelamento de Cupom Fiscal.");
  Retorno_Impressora_Bematech_Fi2(-1, kCancelCaption);
  return false;
}

void BematechFi2Driver::couponStepFailed() {
  // Dumps the command log first, then tries to cancel the coupon that is open.
  Grava_Log_Erro_Bematech_Fi2();
  cancelFailedCoupon();
}

// After a failed coupon step: the coupon that is open, once the sale allows it.
void BematechFi2Driver::cancelFailedCoupon() {
  // Uses OpenOnly, so a failed step never cancels the last issued coupon when none is open.
  if (cancelAllowed()) cancelCoupon(CancelScope::OpenOnly);
}

// After a coupon command: refused when the library or the printer refused
// it, or when its outcome cannot be read. Only the closing may resolve an
// unknown outcome by asking the printer: it may have printed the coupon, and
// a sale left unbooked would be printed twice on a retry.
bool BematechFi2Driver::couponStepAccepted(const QString& caption, const QString& failureBox, Outcome unknown) {
  // iRetorno still holds the command's own answer after Analisa. Only a 0 answer on the closing is
  // checked with the printer.
  if (iRetorno != 1) {
    Analisa_iRetorno_Bematech_Fi2();
    if (iRetorno == kNoCommunication && unknown == Outcome::AskThePrinter && couponIssued()) return true;
    Grava_Log_Erro_Bematech_Fi2();
    box(failureBox);
    cancelFailedCoupon();
    return false;
  }
  int notExecuted = Retorno_Impressora_Bematech_Fi2(kCommandNotExecuted);
  // Flag 16 set: the step was refused, and the status box shows the flags.
  if (notExecuted == 1) {
    Grava_Log_Erro_Bematech_Fi2();
    Retorno_Impressora_Bematech_Fi2(-1, caption);
    cancelFailedCoupon();
    return false;
  }
  if (notExecuted == -1) {
    // For the item step an unreadable reply fails the step. For the closing, the printer is asked
    // first.
    if (unknown == Outcome::AskThePrinter && couponIssued()) return true;
    couponStepFailed();
    return false;
  }
  // -2 and 0 both mean the command was executed.
  return true;
}

// Whether the coupon this sale opened was issued: none is open any more and
// the printer's last document is that coupon.
bool BematechFi2Driver::couponIssued() {
  // An unreadable state (-1) or a coupon still open (1) both mean not issued.
  if (Verifica_Estado_Bematech_Fi2(kCouponOpen) != 0) return false;
  QString last;
  iRetorno = library_.NumeroCupom(last);
  if (iRetorno != 1) {
    Analisa_iRetorno_Bematech_Fi2();
    return false;
  }
  // With no recorded number, any last number is accepted. For example, opened 000123 with last
  // 000123 confirms, while last 000122 is logged and refused.
  if (!openedCoupon_.isEmpty() && last != openedCoupon_) {
    log("Fecha_Cupom_Bematech_Fi2: Cupom Fiscal " + openedCoupon_ + " não emitido; último documento do ECF: " + last);
    return false;
  }
  log("Fecha_Cupom_Bematech_Fi2: ECF confirmou a emissão do Cupom Fiscal " + last);
  box("O ECF confirmou a emissão do Cupom Fiscal " + last + ".", "Informação", Icon::Information);
  return true;
}

bool BematechFi2Driver::Abre_Cupom_Bematech_Fi2(const QString& cgcCpf) {
  log_.clear();
  // The log is cleared and the opening is added before the call, so a failure's dump includes it.
  log_.add("Abertura de Cupom - Bematech Fi2 - *CGC_CPF: " + cgcCpf);
  iRetorno = library_.AbreCupom(cgcCpf);
  if (iRetorno != 1) {
    Analisa_iRetorno_Bematech_Fi2();
    Grava_Log_Erro_Bematech_Fi2();
    box("Erro durante Abertura de Cupom Fiscal...\nVerifique: Não foi possível realizar abertura de cupom fiscal.");
    cancelFailedCoupon();
    return false;
  }
  // Paper out, printer in error, rate not programmed, or not executed at
  // all (such as a coupon left open): the coupon was not opened.
  for (int refusal : {1, 4, 12, kCommandNotExecuted}) {
    int set = Retorno_Impressora_Bematech_Fi2(refusal);
    if (set == -2) break;
    if (set == -1) {
      couponStepFailed();
      return false;
    }
    if (set == 1) {
      Grava_Log_Erro_Bematech_Fi2();
      Retorno_Impressora_Bematech_Fi2(
          -1,
          "ERRO: Abertura de Cupom Fiscal\nNão foi possível realizar abertura de cupom fiscal.\nRedução Z já foi "
          "realizada ou ocorreu um erro durante\na abertura do cupom fiscal. Verifique!\n\n");
      cancelFailedCoupon();
      return false;
    }
  }
  // The coupon's number, to know it again should its closing go unanswered.
  QString number;
  // An unreadable number stores an empty string, which makes couponIssued accept any last number.
  openedCoupon_ = library_.NumeroCupom(number) == 1 ? number : QString();
  return true;
}

bool BematechFi2Driver::Vende_Item_Bematech_Fi2(const Fi2Item& item) {
  QString codigo = item.codigo.left(13), descricao = item.descricao.left(29);
  // "f" or "F" selects a quantity field of width 7. Any other kind selects a 4-digit field.
  bool fractional = item.tipoQuantidade.compare("f", Qt::CaseInsensitive) == 0;
  auto fitted = fractional ? driver::quantityField(item.quantidade, 7) : driver::digitField(item.quantidade, 4, true);
  // A refused quantity dumps a log that lacks this item's line, which is added only after the
  // library call, and then cancels the open coupon.
  if (!fitted) {
    driver::refuseTooLong("Vende_Item_Bematech_Fi2", driver::kQuantityTooLong, item.quantidade);
    couponStepFailed();
    return false;
  }
  QString quantidade = *fitted;
  iRetorno = library_.VendeItem(codigo, descricao, item.aliquota, item.tipoQuantidade, quantidade, item.casasDecimais,
                                item.valor, item.tipoDesconto, item.desconto);
  // Logged after the call, with the fitted quantity. couponStepAccepted's dump on failure then
  // includes this line.
  log_.add(QString("Vende Item - Bematech Fi2 - *Codigo: %1 *Descricao: %2 *Aliquota: %3 *Tipo_Qnt: %4 *Qnt: %5 "
                   "*Casas_Decimais: %6 *Valor: %7 *Tipo_Desconto: %8 *Desconto: %9")
               .arg(codigo, descricao, item.aliquota, item.tipoQuantidade, quantidade,
                    QString::number(item.casasDecimais), item.valor, item.tipoDesconto, item.desconto));
  return couponStepAccepted(
      "ERRO: Registro de Venda de Item\nOcorreu um erro durante o registro da venda de um item:\nVerifique!\n\n",
      "Erro durante Registro de Venda de Item...\nVerifique: Ocorreu um erro durante o registro da venda dos itens.",
      Outcome::Refused);
}

bool BematechFi2Driver::Fecha_Cupom_Bematech_Fi2(const Fi2Closing& c) {
  QString nome = couponLine("Nome: ", c.nome), endereco = couponLine("End.: ", c.endereco),
          referencia = couponLine("Ref.: ", c.referencia), bairro = couponLine("Bairro: ", c.bairro),
          vendedor = couponLine("Vendedor: ", c.vendedor),
          mensagem = messageLines(c.mensagem, {nome, endereco, referencia, bairro, vendedor});
  // The five lines, the message and kCreditLine reach the printer as one text.
  QString texto = nome + endereco + referencia + bairro + vendedor + mensagem + kCreditLine;
  iRetorno = library_.FechaCupom(c.formaPagamento, c.acrescimoDesconto, c.tipoAcrescimoDesconto,
                                 c.valorAcrescimoDesconto, c.valorPago, texto);
  // The log line records each closing field except kCreditLine.
  log_.add(QString("Fecha Cupom - Bematech Fi2 - *Forma_Pgt: %1 *Acre_Desc: %2 *Tipo_Acre_Desc: %3 "
                   "*Valor_Acre_Desc: %4 *Valor_Pago: %5 *Nome: %6 *End: %7 *Ref: %8 *Bairro: %9")
               .arg(c.formaPagamento, c.acrescimoDesconto, c.tipoAcrescimoDesconto, c.valorAcrescimoDesconto,
                    c.valorPago, nome, endereco, referencia, bairro) +
           QString(" *Vendedor: %1 *Msg_P: %2").arg(vendedor, mensagem));
  return couponStepAccepted(
      "ERRO: Fechamento de Cupom Fiscal\nOcorreu um erro durante o fechamento do cupom:\nVerifique!\n\n",
      "Erro durante Fechamento de Cupom Fiscal...\nVerifique: Ocorreu um erro durante o fechamento do cupom.",
      Outcome::AskThePrinter);
}

}  // namespace vexo::ilha
