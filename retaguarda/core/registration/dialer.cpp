/*
 * Reads the [Discador] settings and drives a modem through a serial port. dial opens a Line, which
 * holds the port and the bytes heard so far, and passes each start string and then the dial
 * command through command. command writes one command and reads the modem's lines until "OK", a
 * refusal or the deadline, and hands each line heard to the report callback. hangUp sends "ATH"
 * and drops the Line, which closes the port. command is reached only while a Line is open.
 */
#include "retaguarda/core/registration/dialer.h"

#include <QRegularExpression>
#include <cstring>

#include "fiscom32/port_names.h"
#include "fiscom32/serial_port.h"
#include "shared/config/config_file.h"

namespace vexo::retaguarda {
namespace {

using Clock = std::chrono::steady_clock;

// The port a [Discador] COM value names; empty for none.
QString portOf(const QString& value) {
  // A number names a COM port: "3" gives "COM3", while "0" or the default "-1" give no port. Any
  // other text, such as a device path, is taken as it is.
  const QString v = value.trimmed();
  bool number = false;
  const int n = v.toInt(&number);
  if (number) return n >= 1 ? "COM" + QString::number(n) : QString();
  return v;
}

// Turns the port's last error code into the system's message for it, in the local encoding.
QString systemError(std::uint32_t error) { return QString::fromLocal8Bit(std::strerror(int(error))); }

}  // namespace

DialerSettings DialerSettings::read(const Config& config) {
  DialerSettings s;
  s.port = portOf(config.readString("Discador", "COM", "-1"));
  // Blank start strings, including the default " " once trimmed, are skipped. startStrings
  // therefore holds only the strings to send, in the order 1 to 3.
  for (const char* key : {"ModemStartString1", "ModemStartString2", "ModemStartString3"}) {
    const QString start = config.readString("Discador", key, " ").trimmed();
    if (!start.isEmpty()) s.startStrings << start;
  }
  s.tone = config.readBool("Discador", "DiscagemTom", true);
  // The outside-line prefix passes through dialDigits like the number, so it too carries only
  // dialable characters. Without EnableLinhaExterna it stays empty.
  if (config.readBool("Discador", "EnableLinhaExterna", false))
    s.outsideLine = dialDigits(config.readString("Discador", "LinhaExterna", " "));
  s.modemMissing = config.readBool("Discador", "ModemNaoInstalado", false);
  return s;
}

QString dialDigits(const QString& number) {
  // Static, so the pattern is built once. It matches each character outside the allowed set, and
  // remove deletes them all: "(62) 3333-4444" gives "6233334444".
  static const QRegularExpression other("[^0-9*#,]");
  return QString(number).remove(other);
}

QString dialCommand(const DialerSettings& settings, const QString& number) {
  // Example: tone dialling, outside line "0" and the number "(62) 3333-4444" give
  // "ATDT06233334444;".
  return QString(settings.tone ? "ATDT" : "ATDP") + settings.outsideLine + dialDigits(number) + ";";
}

// The open port with what the modem has said so far.
struct Dialer::Line {
  explicit Line(const std::string& device) : port(device) {}
  fiscom::CSerialPort port;
  QByteArray heard;
};

Dialer::Dialer(DialerSettings settings, Report report) : settings_(std::move(settings)), report_(std::move(report)) {
  // An empty callback is replaced by one that does nothing, so command can report each line
  // without a check.
  if (!report_) report_ = [](const QString&) {};
}

Dialer::~Dialer() = default;

std::optional<QString> Dialer::dial(const QString& number) {
  const QString digits = dialDigits(number);
  // Checked before the port is touched, so a number with no dialable characters never opens it.
  if (digits.isEmpty()) return "O número \"" + number + "\" não tem dígitos a discar.";
  const std::string device = fiscom::serialDevice(settings_.port.toStdString());
  if (device.empty()) return "A porta do modem \"" + settings_.port + "\" não existe.";
  line_ = std::make_unique<Line>(device);
  // On a failed open the error is read before the Line is dropped, because dropping it destroys
  // the port that holds the error.
  if (!line_->port.IsValid()) {
    const QString why = systemError(line_->port.LastError());
    line_.reset();
    return "Não foi possível abrir a porta do modem " + settings_.port + ": " + why + ".";
  }
  line_->port.SetBaudRate(9600);
  // The first start string that is refused or unanswered ends the dial. The port then stays open
  // until hangUp or the dialer's end.
  for (const QString& start : settings_.startStrings)
    if (auto failure = command(start, commandWait)) return failure;
  report_("Discando " + digits + "...");
  return command(dialCommand(settings_, number), dialWait);
}

// The answer is awaited: closing the port at once would drop the command.
void Dialer::hangUp() {
  if (!line_) return;
  // The answer is not looked at: the port is closed either way.
  command("ATH", commandWait);
  line_.reset();
}

// Sends one command and reads the modem's lines (its echo, then a result
// code) until "OK", a refusal or the wait's end.
std::optional<QString> Dialer::command(const QString& text, std::chrono::milliseconds wait) {
  // Each command sent to the modem ends in a carriage return.
  const QByteArray bytes = text.toLatin1() + "\r";
  fiscom::CSerialPort& port = line_->port;
  if (port.WriteCommBlock(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size())) !=
      int(bytes.size()))
    return "O modem não recebeu o comando " + text + ": " + systemError(port.LastError()) + ".";
  static const QStringList refusals = {"ERROR", "NO CARRIER", "NO DIALTONE", "NO DIAL TONE", "BUSY", "NO ANSWER"};
  // One deadline covers the whole exchange, not each read, so a modem that keeps sending other
  // lines cannot stretch the wait.
  const auto end = Clock::now() + wait;
  QByteArray& heard = line_->heard;
  // Bytes left over from the previous command are dropped, so an earlier answer is never taken as
  // this one's.
  heard.clear();
  while (true) {
    // Each complete line is taken out of the buffer before the next one is looked for. A line is
    // cut at a carriage return, or else at a line feed, and a partial line waits for more bytes.
    // Example: "\r\nOK\r\n" first gives an empty line and then "OK".
    for (int cut; (cut = heard.indexOf('\r')) >= 0 || (cut = heard.indexOf('\n')) >= 0;) {
      const QString said = QString::fromLatin1(heard.left(cut)).trimmed();
      heard.remove(0, cut + 1);
      if (said.isEmpty() || said == text) continue;  // blank lines and the modem's echo
      // Every line except blanks and the echo is reported. A line that is neither "OK" nor a
      // refusal, such as "CONNECT", leaves the loop reading on.
      report_(said);
      if (said == "OK") return std::nullopt;
      if (refusals.contains(said)) return "O modem respondeu \"" + said + "\" ao comando " + text + ".";
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    // When the time is up, or no byte arrives before it, the modem counts as not answering.
    if (left.count() <= 0 || !port.WaitForInput(left)) return "O modem não respondeu na porta " + settings_.port + ".";
    unsigned char buffer[256];
    const int n = port.ReadCommBlock(buffer, int(sizeof buffer), 0);
    // Only the n bytes actually read are appended. The next pass looks for whole lines again.
    heard.append(reinterpret_cast<const char*>(buffer), n);
  }
}

}  // namespace vexo::retaguarda
