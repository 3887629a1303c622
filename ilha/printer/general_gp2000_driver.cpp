/*
 * Drives the GP-2000 through the Fiscom32 serial routines. The start opens the port; a
 * cancellation sends one command, reads one answer and turns it into a verdict. An answer holds an
 * acceptance flag and two status bytes. describeGp2000Answer renders them either as raw text (kind
 * 0) or as explanatory lines (kind 1): the cancellation shows the latter in its box and logs the
 * former. portOpen_ is shared by openSerialPort, the cancellation and the destructor, so a port
 * that failed at start is tried once more before a cancellation.
 */
#include "ilha/printer/general_gp2000_driver.h"

#include <QMap>

#include "fiscom32/fiscom32.h"
#include "shared/log/audit_log.h"
#include "shared/ui/prompt.h"

namespace vexo::ilha {
namespace {

// The answer wait given to RxFujitsu, in seconds; each readAnswer call can hold the window for up
// to this long.
constexpr int kAnswerSeconds = 30;
// Size of the buffer handed to RxFujitsu; its contents are never read back, only the return value
// and the status bytes.
constexpr int kReplyBufferSize = 256;
const char* const kCancelCommand = "2A";
// Heads both the box and the log line of every failed cancellation.
const QString kCancelFailed = "Erro ao tentar Cancelar Último Cupom Fiscal:";

// Built once on first use; a code missing from the table falls back to the generic text in
// gp2000ErrorText.
const QMap<unsigned char, QString>& errorTexts() {
  static const QMap<unsigned char, QString> texts{
      {0x21, " - Dados do comando enviado maior que 256 bytes"},
      {0x22, " - Comando enviado maior que 73"},
      {0x23, " - Tamanho do comando invalido"},
      {0x24, " - Comando invalido"},
      {0x29, " - Estouro do contador de intervenções"},
      {0x2A, " - O comando deve ser executado após zeramento de toda memória"},
      {0x2B, " - Não é após redução \"Z\""},
      {0x2C, " - Erro de cupom aberto"},
      {0x2D, " - Dados numéricos inválido"},
      {0x2E, " - Data e hora inválida"},
      {0x2F, " - Comando já executado ou proibido"},
      {0x30, " - Erro de Texto inválido"},
      {0x31, " - Erro de seqüência de operação"},
      {0x32, " - Erro de parâmetro inválido"},
      {0x33, " - Erro de flags de operação"},
      {0x34, " - Necessita programação prévia"},
      {0x35, " - Estouro da capacidade do acumulador"},
      {0x36, " - Desconto maior que o permitido"},
      {0x37, " - Estouro do contador"},
      {0x38, " - Cupom de relatório aberto"},
      {0x39, " - Contra vale com valor zero"},
      {0x3A, " - Abertura do dia já realizado"},
      {0x3B, " - Contador Z posterior menor que Z anterior no relatório da MF por Z"},
      {0x3C, " - Data inválida"},
      {0x3D, " - Data posterior menor que data anterior no relatório da MF por data"},
      {0x3E, " - Relatório X ou Z não está aberto para relatório gerencial"},
      {0x3F, " - Não permite este tipo de operação com ISSQN"},
      {0x40, " - Não permite operação com transferencia eletrônica de fundos ( TEF ) "},
      {0x52, " - Cupom de Relatório X ou Z aberto"},
      {0x53, " - Relatório Gerencial não e permitido"},
      {0x5D, " - Abertura do dia não realizada"},
      {0x5E, " - Erro de calculo desconto/acréscimo"},
      {0x60, " - O jumper de intervenção na posição errado"},
      {0x61, " - Redução Z não realizada"},
      {0x63, " - Redução Z do dia já realizado"},
      {0x64, " - Data inválida"},
      {0x71, " - Erro da impressora - para sair deste estado desligue e ligue o ECF"},
      {0x78, " - Falta de papel"},
      {0x79, " - Erro referente a memória fiscal"},
      {0x7A, " - Erro de memória fiscal não estar apagado"},
      {0x7B, " - Erro de Escrita ou leitura da memória fiscal"},
      {0x7C, " - Erro de dados da memória fiscal não coincide com os dados da RAM"},
      {0x7D, " - Erro de queda de energia"},
      {0x80, " - Relógio parado"},
      {0x82, " - Erro de Timeout (Desconectado ou Desligado)"},
      {0x83, " - Erro de Timeout (Execução do comando)"},
      {0xA0, " - Outros erros não relatados anteriormente"},
  };
  return texts;
}

// Looks up the table's disconnection timeout text, which the cancellation shows when TxFujitsu
// sends nothing.
constexpr unsigned char kDisconnected = 0x82;

QString mark(const Gp2000Answer& a) { return a.accepted ? "+" : "-"; }

// AnalisaByte fills the nine-byte buffer, which is then read as a terminated Latin-1 string.
QString bits(unsigned char status) {
  char text[9];
  AnalisaByte(status, text);
  return QString::fromLatin1(text);
}

}  // namespace

QString gp2000ErrorText(unsigned char code) {
  return errorTexts().value(code, " - Erro desconhecido retornado pelo ECF.");
}

// Kind 0 overwrites `text` and kind 1 appends to it, so a caller can build a raw line first and
// add explanations after. Example: an accepted answer with status byte 2 at 44 under mode -1, kind
// 0 gives "+", then AnalisaByte's text for status byte 1, then "44".
void describeGp2000Answer(const Gp2000Answer& a, int mode, int kind, QString& text) {
  QString code = QString::number(a.status2);
  if (kind == 0) {
    if (mode == -1) text = mark(a) + bits(a.status1) + code;
    if (mode == 1) text = mark(a);
    if (mode == 2) text = bits(a.status1);
    if (mode == 3) text = code;
  } else if (kind == 1) {
    if (mode == 1)
      text += a.accepted ? "\n - Último Comando executado com sucesso"
                         : "\n - Último Comando não executado\n - Dados incorretos no pacote de dados";
    if (mode == 3) text += "\n" + gp2000ErrorText(a.status2);
  }
}

GeneralGp2000Driver::GeneralGp2000Driver(int serialPort) : serialPort_(serialPort) {}

// Closes the port only when this driver opened it, so a failed start leaves nothing to close.
GeneralGp2000Driver::~GeneralGp2000Driver() {
  if (portOpen_) CloseFujitsu();
}

bool GeneralGp2000Driver::openSerialPort() {
  // Only a return of 1 counts as open; any other value leaves portOpen_ false, and the
  // cancellation then tries again.
  portOpen_ = OpenFujitsu(portName().toLatin1().constData()) == 1;
  return portOpen_;
}

bool GeneralGp2000Driver::Inicializa_General_GP2000() {
  // The log is cleared before the port is tried, so it starts empty even when the port then fails.
  log_.clear();
  if (openSerialPort()) return true;
  WriteLog("Inicializa_General_GP2000: Não foi possível abrir a porta " + portName() + " do ECF.", true);
  ui::prompt().message("Atenção",
                       "Não foi possível abrir a porta " + portName() +
                           " do ECF.\nVerifique a configuração da porta e se o ECF está conectado.",
                       ui::Icon::Warning);
  return false;
}

int GeneralGp2000Driver::Envia_General_GP2000(const QString& command) {
  // Returns TxFujitsu's result unchanged; the cancellation reads 0 as nothing sent.
  return TxFujitsu(command.toLatin1().constData());
}

Gp2000Answer GeneralGp2000Driver::readAnswer() {
  char reply[kReplyBufferSize] = {};
  Gp2000Answer a;
  // Only a return of 1 marks the answer accepted; the status bytes start at 0 and hold whatever
  // RxFujitsu wrote.
  a.accepted = RxFujitsu(reply, &a.status1, &a.status2, kAnswerSeconds) == 1;
  return a;
}

void GeneralGp2000Driver::Retorno_General_GP2000(int mode, int kind, QString& text) {
  describeGp2000Answer(readAnswer(), mode, kind, text);
}

// Cancels without a second reading of the printer: the first answer says
// all there is, and another 30-second wait would hold the window for nothing.
bool GeneralGp2000Driver::Cancela_Cupom_General_GP2000() {
  // A port never opened, or closed since the start, is opened now; if that still fails, nothing is
  // sent.
  if (!portOpen_ && !openSerialPort())
    return cancelFailed("\n - Porta " + portName() + " do ECF não está aberta", nullptr);
  // A send that returns 0 is reported with the disconnection text, and no answer is awaited.
  if (Envia_General_GP2000(kCancelCommand) == 0) return cancelFailed("\n" + gp2000ErrorText(kDisconnected), nullptr);
  Gp2000Answer answer = readAnswer();
  QString detail;
  // An unaccepted answer gets the not-executed lines, and an accepted one with a nonzero status
  // byte 2 gets that code's text. Only an accepted answer with status byte 2 at 0 succeeds; status
  // byte 1 is never examined.
  if (!answer.accepted) describeGp2000Answer(answer, 1, 1, detail);
  else if (answer.status2 != 0) describeGp2000Answer(answer, 3, 1, detail);
  else return true;
  return cancelFailed(detail, &answer);
}

bool GeneralGp2000Driver::cancelFailed(const QString& detail, const Gp2000Answer* answer) {
  // The detail's newlines are dropped so the log entry stays on one line: "\n - Falta de papel" is
  // appended as " - Falta de papel".
  QString logged = "Cancela_Cupom_General_GP2000: " + kCancelFailed + detail.split('\n', Qt::SkipEmptyParts).join("");
  // Only a read answer has status bytes to show; the port and send failures pass null.
  if (answer) {
    QString raw;
    describeGp2000Answer(*answer, -1, 0, raw);
    logged += " (Retorno " + raw + ")";
  }
  WriteLog(logged, true);
  ui::prompt().message("ERRO :: Estado da Impressora",
                       kCancelFailed + detail + "\n\nVerifique o ECF e tente novamente.", ui::Icon::Information);
  return false;
}

}  // namespace vexo::ilha
