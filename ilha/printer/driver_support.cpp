/*
 * Holds the helpers every driver calls to log, to show boxes and to shape command fields. Log
 * lines go through WriteLog. Error boxes also carry any file fault the emulated printer reports.
 * fittedMessage builds on wrappedLines, and quantityField on digitField; these return nothing
 * rather than a cut number, so the caller can refuse the command through refuseTooLong.
 */
#include "ilha/printer/driver_support.h"

#include <algorithm>

#include "platform/ecf/emulated_printer.h"
#include "shared/log/audit_log.h"
#include "shared/util/strings.h"

namespace vexo::ilha::driver {

void log(const QString& line) { WriteLog(line, true); }

// An error box also names the printer file that could not be opened, and
// why (another user's fiscal memory, say), when that was the failure.
void box(const QString& text, const QString& title, ui::Icon icon) {
  // Only error boxes ask for the file fault; boxes with any other icon never call takeFileFault.
  const QString fault = icon == ui::Icon::Error ? ecf::takeFileFault() : QString();
  ui::prompt().message(title, fault.isEmpty() ? text : text + "\n\n" + fault, icon);
}

QString couponLine(const QString& prefix, const QString& text, int width) {
  return text.trimmed().isEmpty() ? text : FitRight(prefix + text, width, true);
}

QStringList fittedMessage(const QString& text, int width, const QStringList& taken) {
  // Example: left starts at 7; three non-blank taken lines bring it to 4, so a six-line message is
  // cut to four lines and the cut is logged.
  int left = kClosingLines - 1;  // the credit line
  for (const QString& line : taken)
    if (!line.trimmed().isEmpty()) --left;
  QStringList lines = wrappedLines(text, width);
  // More taken lines than room would make left negative; max keeps the cut at zero lines instead.
  if (lines.size() > std::max(left, 0)) {
    log(QString("Mensagem promocional cortada em %1 linha(s) de %2: o ECF aceita %3 linhas sob o cupom")
            .arg(std::max(left, 0))
            .arg(lines.size())
            .arg(kClosingLines));
    lines = lines.mid(0, std::max(left, 0));
  }
  return lines;
}

QStringList wrappedLines(const QString& text, int width) {
  QStringList lines;
  QString line;
  for (QString word : text.simplified().split(u' ', Qt::SkipEmptyParts)) {
    // Example with width 10: "abcd" followed by "efghij" needs 4 + 1 + 6 = 11 columns, so "abcd"
    // is pushed and the new line starts at "efghij".
    if (!line.isEmpty() && line.size() + 1 + word.size() > width) lines << line, line.clear();
    // Width-sized pieces of an overlong word each take a line of their own, and the rest of the
    // word starts the next line.
    while (word.size() > width) {
      if (!line.isEmpty()) lines << line, line.clear();
      lines << word.left(width);
      word.remove(0, width);
    }
    line += (line.isEmpty() ? "" : " ") + word;
  }
  if (!line.isEmpty()) lines << line;
  for (QString& l : lines) l = l.leftJustified(width, u' ');
  return lines;
}

std::optional<QString> digitField(const QString& text, int width, bool fill, const QString& suffix) {
  QString digits = KeepChars("0123456789", text) + suffix;
  // Leading zeros are stripped only when the digits are too long, and at least one digit is kept:
  // "00123" in width 3 becomes "123", while "1234" gives nothing.
  if (digits.size() > width) {
    while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
    if (digits.size() > width) return std::nullopt;
  }
  return FitDigits(digits, width, fill);
}

std::optional<QString> quantityField(const QString& text, int width) {
  const int comma = text.indexOf(u',');
  // "1,000" has 5 - 1 - 1 = 3 decimals, so the suffix "0" gives "10000"; "4,4042" has 6 - 1 - 1 =
  // 4, so it goes as "44042".
  const bool fourDecimals = comma >= 0 && text.size() - comma - 1 == 4;
  return digitField(text, width, true, fourDecimals ? QString() : QStringLiteral("0"));
}

QString plainText(const QString& text, const QString& delimiters) {
  QString out = text;
  // The loop edits the copy in place through a non-const reference, leaving the caller's text
  // unchanged.
  for (QChar& c : out)
    if (c.category() == QChar::Other_Control || delimiters.contains(c)) c = u' ';
  return out;
}

void refuseTooLong(const QString& routine, const QString& what, const QString& value) {
  log(routine + ": " + what + ": " + value);
  box(what + ": " + value + "\nVerifique!");
}

}  // namespace vexo::ilha::driver
