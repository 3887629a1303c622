/*
 * Turns a TextDocument into one ESC/P byte stream and delivers such a stream, either by writing it
 * to a device or file path or by piping it to lp. escpJob resets the printer and sets spacing and
 * form length once. It then walks each page's runs in line and column order, placing each
 * absolutely and setting its size and weight anew, so no run depends on the one before. sendJob
 * needs only the bytes, not the document.
 */
#include "platform/textprint/text_job.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vexo::textprint {

namespace {

constexpr char ESC = 0x1b;

// Returns ESC, the command letter, then each argument as one raw byte.
QByteArray esc(char command, std::initializer_list<unsigned char> args = {}) {
  QByteArray out;
  out += ESC;
  out += command;
  for (unsigned char a : args) out += char(a);
  return out;
}

// Size commands, each run setting its size whole: double width off,
// condensed off, then pica or elite, condensed and double width as asked.
QByteArray sizeCommands(Pitch pitch) {
  // Double width and condensed are switched off first, so a run never inherits the size of the run
  // before it.
  QByteArray out = esc('W', {0}) + char(0x12);
  // 20 cpi is elite condensed and 17 cpi is pica condensed; 5 cpi is pica at double width.
  bool elite = pitch == Pitch::Cpi12 || pitch == Pitch::Cpi20;
  out += esc(elite ? 'M' : 'P');
  if (pitch == Pitch::Cpi17 || pitch == Pitch::Cpi20) out += char(0x0f);
  if (pitch == Pitch::Cpi5) out += esc('W', {1});
  return out;
}

QByteArray lineSpacing(int linesPerInch) {
  if (linesPerInch == 6) return esc('2');
  if (linesPerInch == 8) return esc('0');
  // Other spacings use ESC 3 n in 216ths of an inch, for example 5 lines an inch gives 43; max(1,
  // …) keeps zero from dividing, and the clamp keeps n within one byte.
  return esc('3', {static_cast<unsigned char>(std::clamp(216 / std::max(1, linesPerInch), 1, 255))});
}

}  // namespace

QByteArray escpJob(const TextDocument& document) {
  const PageSetup& setup = document.setup();
  QByteArray job = esc('@') + lineSpacing(setup.linesPerInch);
  // Outside 1..127 no form length is sent.
  if (setup.lines >= 1 && setup.lines <= 127) job += esc('C', {static_cast<unsigned char>(setup.lines)});
  for (const std::vector<Run>& page : document.pages()) {
    std::vector<Run> runs = page;
    // stable_sort keeps runs at the same line and column in the order they were printed.
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    // Lines after the last used one are not sent, and the form feed moves the paper on; an empty
    // page gives only FF.
    int lastLine = runs.empty() ? 0 : runs.back().line;
    auto run = runs.begin();
    for (int line = 1; line <= lastLine; ++line) {
      for (; run != runs.end() && run->line == line; ++run) {
        // Columns count characters of the default size; ESC $ counts sixtieths of an inch.
        int x = int(std::lround((run->column - 1) * 60.0 / int(setup.pitch)));
        // Low byte first, then high byte.
        job += esc('$', {static_cast<unsigned char>(x % 256), static_cast<unsigned char>(x / 256)});
        job += sizeCommands(run->style.pitch.value_or(setup.pitch));
        job += esc(run->style.bold ? 'E' : 'F');
        job += printable(run->text, setup.stripAccents).toLatin1();
      }
      job += "\r\n";
    }
    job += char(0x0c);
  }
  return job;
}

bool sendJob(const QByteArray& job, const QString& destination, const QString& title, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (destination.startsWith('/')) {
    QFile device(destination);
    if (!device.open(QIODevice::WriteOnly)) return fail(destination + ": " + device.errorString());
    if (device.write(job) != job.size() || !device.flush()) return fail(destination + ": " + device.errorString());
    return true;
  }
  static const QRegularExpression oldPort(QStringLiteral("^(LPT\\d|PRN)$"), QRegularExpression::CaseInsensitiveOption);
  QStringList args{"-o", "raw", "-t", title.isEmpty() ? QStringLiteral("Vexo-Posto") : title};
  if (!destination.isEmpty() && !oldPort.match(destination).hasMatch()) args << "-d" << destination;
  QProcess lp;
  lp.start(QStringLiteral("lp"), args);
  if (!lp.waitForStarted(10000)) return fail(QStringLiteral("lp: ") + lp.errorString());
  lp.write(job);
  // Closing the write channel gives lp its end of input; without it lp waits and the 60 s limit is
  // reached.
  lp.closeWriteChannel();
  if (!lp.waitForFinished(60000)) {
    lp.kill();
    return fail(QStringLiteral("lp: no answer"));
  }
  // lp's standard error, trimmed, becomes the message.
  if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
    return fail(QStringLiteral("lp: ") + QString::fromLocal8Bit(lp.readAllStandardError()).trimmed());
  return true;
}

}  // namespace vexo::textprint
