/*
 * Drives the Sweda IFS7000 through SwedaLibrary. Each operation builds an ESC "." command and
 * sends it with send(), which keeps the printer's reply in reply_ for the reporting helpers. Reply
 * reads a reply's sign, status digits and message with bounds checks, while rawItem and itemText
 * cut out and explain the fixed-position state block of state replies. The coupon routines (open,
 * item, discount, total, close) add entries to the command log, dump it to the audit log on a
 * failure, and cancel the coupon when the cancel guard allows. Most other routines report a
 * refusal through refusal(), which logs it and shows the reply's details in a box.
 */
#include "ilha/printer/sweda_ifs7000_driver.h"

#include "ilha/printer/driver_support.h"
#include "base/text/format.h"
#include "base/clock/clock.h"
#include "shared/util/sleeper.h"
#include "shared/util/strings.h"

namespace vexo::ilha {
namespace {

using namespace std::chrono_literals;
using driver::box;
using driver::log;
using ui::Icon;

// Width of a line under the coupon; the closing lines and the promotional message are fitted to
// it.
constexpr int kLineWidth = 40;
const QString kEsc = QStringLiteral("\x1b");
const QString kStatusTitle = "ERRO :: Status do ECF", kStateTitle = "ERRO :: Estado da Impressora";
const QString kCheck = "\n\nVerifique o ECF e tente novamente.";

// A command: ESC "." and its text; the text's fields cannot hold the braces
// or control characters that would end or garble it.
QString command(const QString& text) { return kEsc + "." + text; }
QString field(const QString& s) { return driver::plainText(s, "{}"); }

// A reply, read with bounds checks (positions below are from 1).
struct Reply {
  // A reference, so a Reply must not outlive the string it reads.
  const QString& text;

  bool wellFormed() const {
    // The smallest well-formed reply is three characters, such as ".+}": a dot, a sign, and a
    // closing brace at the end.
    return text.size() >= 3 && text[0] == u'.' && (text[1] == u'+' || text[1] == u'-') && text.endsWith(u'}');
  }
  bool done() const { return wellFormed() && text[1] == u'+'; }
  // The sign alone ("+" or "-" in a well-formed reply), or an empty text for a reply shorter than
  // two characters.
  QString result() const { return text.size() >= 2 ? QString(text[1]) : QString(); }
  // "P" at 3: status digits at 4 to 6, the message from 13; else from 7.
  bool hasStatus() const { return text.size() >= 6 && text[2] == u'P'; }
  // Digit n (1 to 3) sits at index 2 + n, which hasStatus's length check guarantees. Without a
  // status block the answer is "-1", which matches none of the digits printerStatusText tests.
  QString digit(int n) const { return hasStatus() ? QString(text[2 + n]) : "-1"; }
  // The closing brace is dropped: a 17-character status reply gives its characters 13 to 16 as the
  // message; a reply too short to hold any message gives an empty text.
  QString message() const {
    int from = hasStatus() ? 12 : 6;
    return text.size() > from + 1 ? text.mid(from, text.size() - from - 1) : QString();
  }
};

QString printerStatusText(const Reply& r) {
  // Only status digit 3 is examined; any digit not listed gives the read-error text.
  if (!r.hasStatus()) return " - Variável \"STATUS\" não retornada pelo ECF";
  QString d = r.digit(3);
  if (d == "0") return " - Impressora tem papel";
  if (d == "1") return " - Impressora Off-Line";
  if (d == "2") return " - Time-Out de Transmissão";
  if (d == "5") return " - Sem papel / Papel acabando";
  if (d == "6") return " - Time-Out de recepção do Impressor do ECF";
  return " - Erro ao Ler variável de \"STATUS\" do ECF";
}

// The state block of a state reply: where each item is.
struct ItemPlace {
  int position, length;
};
// Positions (from 1) and lengths of items 0 to 20, in item order; the items run on without gaps
// from position 7 to 125.
constexpr ItemPlace kItems[] = {{7, 3},  {10, 1},  {11, 8},   {19, 2},  {21, 1},  {22, 12}, {34, 12},
                                {46, 1}, {47, 6},  {53, 4},   {57, 1},  {58, 35}, {93, 3},  {96, 1},
                                {97, 1}, {98, 12}, {110, 12}, {122, 1}, {123, 1}, {124, 1}, {125, 1}};

QString rawItem(const QString& reply, int item) {
  // Items outside 0 to 20 give an empty text; a reply too short for an item gives whatever part of
  // it mid finds, possibly nothing.
  if (item < 0 || item > 20) return {};
  // Turns the position from 1 into QString's index from 0: item 3 reads two characters starting at
  // index 18.
  return reply.mid(kItems[item].position - 1, kItems[item].length);
}

// One of the texts of a flag, by its value; `other` when it has none of them.
QString choose(const QString& value, std::initializer_list<std::pair<const char*, const char*>> texts,
               const QString& other) {
  for (const auto& [v, t] : texts)
    if (value == v) return t;
  return other;
}

QString unreadable(const char* variable) { return QString("- Erro ao Ler variável de \"%1\" do ECF").arg(variable); }

// An amount in hundredths, with two decimals; a field that is not a number
// is shown as it stands.
QString amountText(const QString& raw) {
  // An empty field, or one with a sign, space or decimal point, is shown raw; at most 15 digits
  // keeps the value within toLongLong's range.
  bool ok = !raw.isEmpty() && raw.size() <= 15;
  for (QChar c : raw) ok = ok && c.isDigit();
  return ok ? text::formatNumber(Decimal(raw.toLongLong(), 2), u"0.00") : raw;
}

// `report` picks the shorter wording of the full transaction report; the Z reduction question uses
// the longer one with its warning.
QString reductionText(const QString& v, bool report) {
  if (report)
    return choose(v,
                  {{"N", "- REDUÇÃO SERÁ ACEITA pois existe movimento ou data sem movimento"},
                   {"S", "- Foi FEITA UMA REDUÇÃO HOJE"},
                   {"F", "- EFETUAR A REDUÇÃO"}},
                  unreadable("REDUCAO"));
  return choose(v,
                {{"N", "- REDUÇÃO Z SERÁ ACEITA pois existe movimento ou data sem movimento"},
                 {"S",
                  "- Foi FEITA UMA REDUÇÃO Z HOJE, uma nova redução poderá acarretar: \n  * Comando recusado com "
                  "mensagem \"Já fez redução hoje\" ou \"Dia encerrado\"\n  * Emissão da Redução Z, não sendo "
                  "mais possível realizar vendas no dia de hoje"},
                 {"F", "- EFETUAR A REDUÇÃO Z"}},
                unreadable("REDUCAO"));
}

QString itemText(const QString& reply, int item, bool report = false) {
  QString v = rawItem(reply, item);
  switch (item) {
    case 0:
      return "- Quantidade de Itens lançados com sucesso: " + v;
    case 1:
      return choose(v,
                    {{"C", "- Transação Concluída"},
                     {"P", "- Transação Pendente"},
                     {"E", "- Erro no Comando Informado pela aplicação"}},
                    unreadable("STATUS"));
    case 2:
      return choose(v,
                    {{" VENDAS ", "- Modo de Operação: \"Vendas\""},
                     {"CANCELOU", "- Modo de Operação: \"Venda Cancelada com Sucesso\""},
                     {"LEIT. X ", "- Modo de Operação: \"Leitura X\""},
                     {"LEIT. MF", "- Modo de Operação: \"Leitura da Memória Fiscal\""},
                     {"REDUCAO ", "- Modo de Operação: \"Redução Fiscal\""},
                     {"N.FISCAL", "- Modo de Operação: \"Comprovante\""},
                     {"TECNICO ", "- Modo de Operação: \"Intervenção Técnica\""},
                     {"        ", "- Modo de Operação: \"Transação Concluída\""}},
                    unreadable("TRANSACAO"));
    case 3:
      return "- Último comando executado pelo ECF: " + v;
    case 4:
      return reductionText(v, report);
    case 5:
      return "- Total Líquido das vendas: " + amountText(v);
    case 6:
      return "- Total Líquido mais descontos: " + amountText(v);
    case 7:
      // Item 7 is a flag: "@" brings item 11, the error message, into the same line.
      return choose(v, {{"!", "- Não há Erro"}},
                    v == "@" ? "- Há Erro, Mensagem de Erro: " + rawItem(reply, 11) : unreadable("MENSERRO"));
    case 8:
      // Item 8 is shown as three pairs of characters: "123456" becomes "12/34/56".
      return "- Data atual do ECF: " + v.mid(0, 2) + "/" + v.mid(2, 2) + "/" + v.mid(4, 2);
    case 9:
      return "- Hora atual do ECF: " + v.mid(0, 2) + ":" + v.mid(2, 2);
    case 10:
      return choose(v, {{"S", "- Horário de Verão ATIVADO"}, {"N", "- Horário de Verão DESATIVADO"}},
                    unreadable("VERAO"));
    case 11:
      return "- Mensagem de Erro do ECF: " + v;
    case 12:
      return "- Nº do ECF: " + v;
    case 13:
      return choose(v,
                    {{"S", "- ECF aguarda confirmação após a troca de papel"},
                     {"N", "- ECF não aguarda confirmação após a troca de papel"}},
                    unreadable("PAPEL"));
    case 14:
      return choose(v,
                    {{"S", "- Mensagens de Erro retornadas sobre a forma abreviada"},
                     {"N", "- Mensagens de Erro retornadas sobre a forma não abreviada"}},
                    unreadable("ABREV"));
    case 15:
      return "- Total a receber até o momento (Valor do Cupom - Valor já recebido): " + amountText(v);
    case 16:
      return "- Soma registrada em recebimentos: " + amountText(v);
    case 17:
      return choose(v,
                    {{"S", "- Leitura X Efetuada"},
                     {"N", "- Leitura X Não Efetuada"},
                     {"F", "- Papel está acabando ou início de dia (Emitir Leitura X)"}},
                    unreadable("FAZX"));
    case 18:
      return choose(v,
                    {{"N", "- Dia não encerrado ou início do dia (Venda Permitida)"},
                     {"S", "- Dia Encerrado"},
                     {"F", "- Encerrar o Dia (Efetuar Redução Z)"}},
                    unreadable("ABRIR"));
    case 19:
      return choose(v, {{"S", "- Modo de Intervenção Ativado"}, {"N", "- Modo Fiscal Ativado"}}, unreadable("PROG"));
    default:
      return {};
  }
}

QString transactionReport(const QString& reply) {
  QString out = "Retorno do ECF: \n" + reply + "\n\nStatus de Transação do ECF: ";
  // Items are listed in this order rather than by position; item 11 shows only through item 7, and
  // item 20 has no text.
  for (int item : {0, 12, 3, 1, 2, 4, 18, 8, 9, 5, 6, 16, 15, 7, 14, 13, 10, 17, 19})
    out += "\n" + itemText(reply, item, true);
  return out;
}

// A line under the coupon: "0", the prefix and the text fitted to 40; a
// blank one sends nothing (a blank line would garble the command).
QString closingLine(const QString& prefix, const QString& s) {
  // A blank field is left out entirely, with no line sent for it.
  return s.trimmed().isEmpty() ? QString() : "0" + driver::couponLine(prefix, field(s), kLineWidth);
}

// The promotional message, a line of its own for each 40 columns it takes,
// on the closing's lines the others leave.
QString messageLines(const QString& s, const QStringList& taken) {
  QString lines;
  for (const QString& line : driver::fittedMessage(field(s), kLineWidth, taken)) lines += "0" + line;
  return lines;
}

}  // namespace

SwedaIfs7000Driver::SwedaIfs7000Driver(int serialPort, SwedaLibrary& library)
    : library_(library), serialPort_(serialPort) {}

// Kind 0 returns raw pieces: field 1 the sign, 2 to 4 the status digits, 5 the message, -1 the
// whole reply. Kind 1 returns explanatory lines, each starting with a newline, and kind 1 with
// field -1 builds the full status text from fields 1, 4 and 5.
QString SwedaIfs7000Driver::Retorno_Sweda_IFS7000(const QString& reply, int field, int kind) {
  Reply r{reply};
  if (kind == 0) {
    if (field == 1) return r.result();
    if (field >= 2 && field <= 4) return r.digit(field - 1);
    if (field == 5) return r.message();
    return field == -1 ? reply : QString();
  }
  if (field == 1)
    return r.done()         ? "\n - Último Comando executado com sucesso"
           : r.wellFormed() ? "\n - Último Comando não executado"
                            : "\n - Erro ao Ler variável de \"OK\" do ECF";
  if (field == 4) return "\n" + printerStatusText(r);
  if (field == 5) {
    QString message = r.message();
    return message.trimmed().isEmpty() ? "\n - Nenhuma mensagem de erro específica retornada pelo ECF"
                                       : "\n - Mensagem de erro: " + message;
  }
  // The status line joins only when the reply has a status block, so a reply without one does not
  // show the missing-variable text.
  if (field == -1)
    return "Retorno do ECF: \n" + reply + "\n\nStatus do ECF: " + Retorno_Sweda_IFS7000(reply, 1, 1) +
           (r.hasStatus() ? Retorno_Sweda_IFS7000(reply, 4, 1) : QString()) + Retorno_Sweda_IFS7000(reply, 5, 1);
  return {};
}

QString SwedaIfs7000Driver::Status_Variaveis_Sweda_IFS7000(const QString& reply, int item, int kind) {
  // Item -1 is the whole reply: raw for kind 0, the full transaction report for kind 1. A single
  // item's text gets a leading newline so callers can chain items.
  if (item == -1) return kind == 1 ? transactionReport(reply) : reply;
  if (kind == 0) return rawItem(reply, item);
  QString text = itemText(reply, item);
  return text.isEmpty() ? text : "\n" + text;
}

bool SwedaIfs7000Driver::Inicializa_Sweda_IFS7000() {
  // Only clears the command log; the port is opened separately, by AbrePorta_Sweda_IFS7000.
  log_.clear();
  return true;
}

bool SwedaIfs7000Driver::AbrePorta_Sweda_IFS7000() {
  // Any nonzero return from AbrePorta counts as the port opened.
  if (library_.AbrePorta(serialPort_, 5) != 0) return true;
  QString port = "COM" + QString::number(serialPort_);
  log("AbrePorta_Sweda_IFS7000: ERRO: Erro ao Abrir a Porta Serial de comunicação com o ECF - " + port);
  box("Erro ao Abrir a Porta Serial de comunicação com o ECF - " + port +
      "\nVerifique o ECF e suas Configurações e tente Abrir o programa novamente!\n\nPara verificar as configurações "
      "clique:\nPrograma >Sistema >Configurações");
  return false;
}

void SwedaIfs7000Driver::Grava_Log_Erro_Sweda_IFS7000() { log_.dump(); }

bool SwedaIfs7000Driver::send(const QString& text) {
  // The Latin-1 bytes of the latest command are kept in the member command_.
  command_ = text.toLatin1();
  SwedaReplyBuffer buffer{};
  library_.EnviaComando(command_, buffer);
  int length = static_cast<unsigned char>(buffer[0]);  // at most 255: the buffer holds it
  // The first byte is the reply's length and the text follows it: a length byte of 3 followed by
  // ".+}" makes reply_ ".+}".
  reply_ = QString::fromLatin1(buffer.data() + 1, length);
  // Success means a well-formed reply with "+". Every later reading of reply_ sees this latest
  // reply, whether or not it succeeded.
  return Reply{reply_}.done();
}

std::optional<CouponState> SwedaIfs7000Driver::couponState() {
  // The reply needs at least 12 characters so that positions 7 to 12 exist; a refused command, a
  // short reply or a missing "P" gives nothing.
  if (!send(command("23}")) || reply_.size() < 12 || reply_[2] != u'P') return std::nullopt;
  bool ok = false;
  // Positions 7 to 12 must parse as a number, or nothing is reported: "000123" gives COO 123.
  const int coo = reply_.mid(6, 6).toInt(&ok);
  if (!ok) return std::nullopt;
  // Status digit 1 at "1" marks the coupon as open.
  const bool open = reply_[3] == u'1';
  return CouponState{coo, open, serialNumber()};
}

// The serial number after the state block (positions 126 to 145); empty
// when the reply carries none.
// The reply the caller read stays the last one.
QString SwedaIfs7000Driver::serialNumber() {
  const QString kept = reply_;
  QString serial;
  // Reads from position 126 up to the closing brace, then trims: a 130-character reply gives
  // characters 126 to 129. At least 127 characters leaves one or more to read.
  if (send(command("28}")) && reply_.size() >= 127) serial = reply_.mid(125, reply_.size() - 126).trimmed();
  reply_ = kept;
  return serial;
}

bool SwedaIfs7000Driver::cancelOpenCoupon() {
  auto state = couponState();
  // With no state, or no open coupon, nothing is sent and the result is false; a refused
  // cancellation here shows no box, unlike Cancela_Cupom_Sweda_IFS7000.
  return state && state->open && send(command("05}"));
}

QString SwedaIfs7000Driver::details() const { return Retorno_Sweda_IFS7000(reply_, -1, 1); }

void SwedaIfs7000Driver::refusal(const QString& failureLog, const QString& caption, const QString& title) {
  log(failureLog);
  // details() reads reply_, so it must follow the failed send with no other send in between.
  box(caption + details() + kCheck, title, Icon::Information);
}

bool SwedaIfs7000Driver::simpleCommand(const QString& text, const QString& failureLog, const QString& caption,
                                       const QString& title) {
  if (send(text)) return true;
  refusal(failureLog, caption, title);
  return false;
}

SwedaIfs7000Driver::DrawerReading SwedaIfs7000Driver::readDrawer() {
  if (!send(command("22}"))) {
    refusal("Gaveta_Aberta_Sweda_IFS7000: ERRO: Erro ao tentar verificar estado atual da Gaveta do ECF",
            "Erro ao tentar verificar estado atual da Gaveta do ECF:\n", kStatusTitle);
    return DrawerReading::Unreadable;
  }
  // The drawer's state is the character before the closing brace: "0" is open, anything else
  // closed. A successful send guarantees at least three characters.
  return reply_[reply_.size() - 2] == u'0' ? DrawerReading::Open : DrawerReading::Closed;
}

bool SwedaIfs7000Driver::Gaveta_Aberta_Sweda_IFS7000() { return readDrawer() == DrawerReading::Open; }

bool SwedaIfs7000Driver::Abre_Gaveta_Sweda_IFS7000(bool waitUntilClosed) {
  bool opened = false;
  // An already open drawer is not sent the open command, and `opened` stays false.
  if (readDrawer() != DrawerReading::Open) {
    // The opening counts only when character 5 of the reply is "0".
    opened = send(command("21}")) && reply_.size() >= 5 && reply_[4] == u'0';
    if (!opened)
      refusal("Abre_Gaveta_Sweda_IFS7000: ERRO: Erro ao tentar Abrir Gaveta acoplada ao ECF",
              "Erro ao tentar Abrir Gaveta acoplada ao ECF:\n", kStatusTitle);
  }
  if (waitUntilClosed) {
    // The wait ends when the drawer is shut, or when its state cannot be
    // read: the failure's box closes it rather than asking forever.
    while (readDrawer() == DrawerReading::Open)
      box("Feche a Gaveta e clique OK para continuar...", "Gaveta Aberta", Icon::Warning);
  }
  return opened;
}

bool SwedaIfs7000Driver::Cancela_Cupom_Sweda_IFS7000() {
  return simpleCommand(command("05}"), "Cancela_Cupom_Sweda_IFS7000: ERRO: Erro ao tentar Cancelar Último Cupom Fiscal",
                       "Erro ao tentar Cancelar Último Cupom Fiscal:\n", kStatusTitle);
}

bool SwedaIfs7000Driver::Leitura_X_Sweda_IFS7000() {
  return simpleCommand(command("13N}"), "Leitura_X_Sweda_IFS7000: ERRO: Erro ao tentar executar Leitura X",
                       "Erro ao tentar executar Leitura X:", kStateTitle);
}

bool SwedaIfs7000Driver::Reducao_Z_Sweda_IFS7000() {
  // The state query runs first so the question can show the reduction and day-closing flags (items
  // 4 and 18).
  if (!simpleCommand(command("28}{"),
                     "Reducao_Z_Sweda_IFS7000: ERRO: Erro ao tentar retornar informações sobre estado da Redução Z do "
                     "ECF",
                     "Erro ao tentar retornar informações sobre estado da Redução Z do ECF:", kStateTitle))
    return false;
  QString question =
      "Executar Redução Z ?\n\nStatus de Transação do ECF:" + Status_Variaveis_Sweda_IFS7000(reply_, 4, 1) +
      Status_Variaveis_Sweda_IFS7000(reply_, 18, 1);
  // No is the default; any answer other than Yes returns false with nothing sent.
  if (ui::prompt().ask("Atenção", question, ui::Buttons::YesNo, ui::Answer::No, Icon::Question) != ui::Answer::Yes)
    return false;
  // Today's date from the program clock, with its slashes removed, goes into the reduction
  // command.
  QString date = RemoveChar("/", text::formatDate(vexo::clock().now().date()));
  return simpleCommand(command("14N" + date + "}{"), "Reducao_Z_Sweda_IFS7000: ERRO: Erro ao tentar executar Redução Z",
                       "Erro ao tentar executar Redução Z:\n", kStatusTitle);
}

bool SwedaIfs7000Driver::Status_ECF_Sweda_IFS7000() {
  // The box shows the reply's details whether or not the command succeeded; only the result tells
  // the two apart.
  bool done = send(command("23}"));
  box(details(), "Status do ECF", Icon::Information);
  return done;
}

bool SwedaIfs7000Driver::Status_Transacao_Sweda_IFS7000() {
  if (!simpleCommand(command("28}"),
                     "Status_Transacao_Sweda_IFS7000: ERRO: Erro ao tentar retornar informações sobre Status de "
                     "Transação do ECF",
                     "Erro ao tentar retornar informações sobre Status de Transação do ECF:", kStateTitle))
    return false;
  box(Status_Variaveis_Sweda_IFS7000(reply_, -1, 1), "Status de Transação do ECF", Icon::Information);
  return true;
}

bool SwedaIfs7000Driver::Horario_Verao_Sweda_IFS7000() {
  // A refused query gives an empty state, which falls into the error below along with any flag
  // other than "N" or "S".
  QString state = send(command("28}")) ? Status_Variaveis_Sweda_IFS7000(reply_, 10, 0) : QString();
  if (state != "N" && state != "S") {
    refusal(
        "Horario_Verao_Sweda_IFS7000: ERRO: Erro ao tentar retornar informações sobre estado do Horário de "
        "Verão do ECF",
        "Erro ao tentar retornar informações sobre estado do Horário de Verão do ECF:\n", kStatusTitle);
    return false;
  }
  // The question offers the opposite of the current state: "N" leads to "36S}", and "S" to "36N}".
  bool switchOn = state == "N";
  QString question = switchOn ? "Horário de Verão DESATIVADO, Ativar Horário de Verão no ECF?"
                              : "Horário de Verão ATIVADO, Desativar Horário de Verão no ECF?";
  if (ui::prompt().ask("Atenção", question, ui::Buttons::YesNo, ui::Answer::No, Icon::Question) != ui::Answer::Yes)
    return false;
  QString verb = switchOn ? "Ativar" : "Desativar";
  return simpleCommand(command(switchOn ? "36S}" : "36N}"),
                       "Horario_Verao_Sweda_IFS7000: ERRO: Erro ao tentar " + verb + " Horário de Verão do ECF",
                       "Erro ao tentar " + verb + " Horário de Verão do ECF:\n", kStatusTitle);
}

bool SwedaIfs7000Driver::Abre_Cupom_Sweda_IFS7000(const QString& cgc) {
  // The document number is cleaned and cut to 20 characters before it is logged and sent.
  QString sent = field(cgc).left(20);
  // Each coupon starts a fresh command log; the later steps add to it, and each failure dumps it.
  log_.clear();
  log_.add("Abertura de Cupom - Sweda IFS7000 - *CGC_CPF: " + sent);
  // Retries until the coupon opens or the cashier declines, dumping the log after each failure, so
  // repeated failures dump it again.
  while (!send(command("17" + sent + "}"))) {
    Grava_Log_Erro_Sweda_IFS7000();
    if (ui::prompt().ask(kStatusTitle,
                         "Erro ao tentar Abrir Cupom Fiscal:\n" + details() +
                             "\n\nVerifique o ECF.\nDeseja tentar imprimir Cupom Fiscal novamente?",
                         ui::Buttons::YesNo, ui::Answer::No, Icon::Information) != ui::Answer::Yes)
      return false;
  }
  // Waits 250 ms before returning, as Vende_Item_Sweda_IFS7000 does after each item.
  sleepFor(250ms);
  return true;
}

// After a failed coupon step: the coupon cancelled (the one open, or else
// the last one), once the sale allows it.
void SwedaIfs7000Driver::cancelFailedCoupon() {
  // Without a guard the coupon is always cancelled; with one, only when the guard answers true.
  if (cancelAllowed()) Cancela_Cupom_Sweda_IFS7000();
}

// A coupon command refused: the command log into the audit log, the box,
// and the coupon cancelled.
bool SwedaIfs7000Driver::couponStep(const QString& text, const QString& caption, const QString& advice) {
  if (send(text)) return true;
  Grava_Log_Erro_Sweda_IFS7000();
  box(caption + details() + "\n\n" + advice, kStatusTitle, Icon::Information);
  cancelFailedCoupon();
  return false;
}

// A number too long for its field is not sent: cut, it would print another.
bool SwedaIfs7000Driver::refused(const QString& routine, const QString& what, const QString& value) {
  // Nothing is sent: the refusal is reported, the log is dumped and the coupon is cancelled, as
  // after a refused command.
  driver::refuseTooLong(routine, what, value);
  Grava_Log_Erro_Sweda_IFS7000();
  cancelFailedCoupon();
  return false;
}

bool SwedaIfs7000Driver::Vende_Item_Sweda_IFS7000(const SwedaItem& item) {
  const QString routine = "Vende_Item_Sweda_IFS7000";
  // All three fields are formatted before any is checked, so the one reported is the first too
  // long in the order quantity, unit value, subtotal.
  auto quantidade = driver::quantityField(item.quantidade, 7);
  auto valor = driver::digitField(item.valor, 9, true);
  auto subTotal = driver::digitField(item.subTotal, 12, true);
  if (!quantidade) return refused(routine, driver::kQuantityTooLong, item.quantidade);
  if (!valor) return refused(routine, driver::kValueTooLong, item.valor);
  if (!subTotal) return refused(routine, driver::kValueTooLong, item.subTotal);
  // The text fields are fitted by FitRight to widths 13, 24 and 3, so each later field starts at a
  // fixed place.
  QString codigo = FitRight(field(item.codigo), 13, true), descricao = FitRight(field(item.descricao), 24, true),
          aliquota = FitRight(field(item.aliquota), 3, true);
  QString text = command("01" + codigo + *quantidade + *valor + *subTotal + descricao + aliquota + "}");
  bool done = send(text);
  // The item is logged after sending, whether the printer took it or not, so a dumped log includes
  // the failing item.
  log_.add(QString("Vende Item - Sweda IFS7000 - *Código: %1 *Qnt: %2 *Valor_Und: %3 *Sub_Total: %4 *Descrição: %5 "
                   "*Aliquota: %6")
               .arg(codigo, *quantidade, *valor, *subTotal, descricao, aliquota));
  if (!done) {
    Grava_Log_Erro_Sweda_IFS7000();
    box("Erro ao tentar Enviar Item para Cupom Fiscal:\n" + details() + "\n\nVerifique o ECF e tente novamente",
        kStatusTitle, Icon::Information);
    cancelFailedCoupon();
    return false;
  }
  sleepFor(250ms);
  return true;
}

bool SwedaIfs7000Driver::Desconto_Cupom_Sweda_IFS7000(const QString& valor) {
  auto sent = driver::digitField(valor, 12, true);
  if (!sent) return refused("Desconto_Cupom_Sweda_IFS7000", driver::kValueTooLong, valor);
  // Logged before sending, so a refused discount appears in the log that couponStep dumps.
  log_.add("Desconto Cupom - Sweda IFS7000 - *Valor: " + *sent);
  return couponStep(command("03" + QString(10, u' ') + *sent + "N}"),
                    "Erro ao tentar efetuar Desconto sobre Cupom Fiscal:\n", "Verifique o ECF e tente novamente.");
}

bool SwedaIfs7000Driver::Totaliza_Cupom_Sweda_IFS7000(const QString& formaPagamento, const QString& valor) {
  const QString routine = "Totaliza_Cupom_Sweda_IFS7000";
  auto forma = driver::digitField(formaPagamento, 2, true);
  auto sent = driver::digitField(valor, 12, true);
  if (!forma) return refused(routine, driver::kValueTooLong, formaPagamento);
  if (!sent) return refused(routine, driver::kValueTooLong, valor);
  // As with the discount, the entry is added before sending, so a refused total is in the dumped
  // log.
  log_.add(QString("Totaliza Cupom - Sweda IFS7000 - *Forma_Pgt_Idx: %1 *Valor: %2").arg(*forma, *sent));
  return couponStep(command("10" + *forma + *sent + "}"), "Erro ao tentar Totalizar Cupom Fiscal:\n",
                    "Verifique o ECF e tente novamente.");
}

bool SwedaIfs7000Driver::Fecha_Cupom_Sweda_IFS7000(const SwedaClosing& c) {
  // A closing line is empty when its field is blank; the message is fitted around all five lines,
  // empty ones included.
  QString nome = closingLine("Nome: ", c.nome), endereco = closingLine("End.: ", c.endereco),
          referencia = closingLine("Ref.: ", c.referencia), bairro = closingLine("Bairro: ", c.bairro),
          vendedor = closingLine("Vendedor: ", c.vendedor),
          mensagem = messageLines(c.mensagem, {nome, endereco, referencia, bairro, vendedor});
  log_.add(QString("Fecha Cupom - Sweda IFS7000 - *Nome: %1 *Endereco: %2 *Referencia: %3 *Bairro: %4 *Vendedor: %5 "
                   "*Msg_P: %6 *df_Msg: %7")
               .arg(nome, endereco, referencia, bairro, vendedor, mensagem, kCreditLine));
  // The credit line always closes the coupon after the message, whether or not a message was
  // given.
  return couponStep(
      command("12NN" + nome + endereco + referencia + bairro + vendedor + mensagem + "0" + kCreditLine + "}"),
      "Erro ao tentar Fechar Cupom Fiscal:\n", "Verifique o ECF e tente novamente.");
}

}  // namespace vexo::ilha
