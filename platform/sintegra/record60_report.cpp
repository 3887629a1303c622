/*
 * Writes the fiscal printer's record-60 report from the record builders, and reads its 60M and 60A
 * records back as display texts. The writer builds every line first and stops at the first error
 * line, then writes them all through QSaveFile. Each reader call opens and scans the whole file
 * again through readReport, which sorts the 126-character lines by their prefix. No state is kept
 * between calls, so the count and the indexed reads each see whatever the file holds at that
 * moment.
 */
#include "platform/sintegra/record60_report.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>

#include "base/text/format.h"

namespace vexo::sintegra {
namespace {

struct Report {
  QString error;  // an error line when the report cannot be read
  QStringList master, analytic;
};

// An error sets only the error line and leaves both lists empty, so Registro60A_Qnt gives 0 for a
// wrong layout as well as for a missing file. Lines of any other length are skipped without a
// word.
Report readReport(const QString& path, const QString& layout, const QString& code) {
  Report report;
  if (layout.trimmed() != kRecord60Layout) {
    report.error = "-" + code + "Formato de relatório desconhecido: \"" + layout + "\"";
    return report;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    report.error = "-" + code + "Arquivo não encontrado: " + path;
    return report;
  }
  for (const QByteArray& raw : file.readAll().split('\n')) {
    // Read as Latin-1 to match the writer's encoding; dropping the CR lets a CR LF line measure
    // exactly 126.
    QString line = QString::fromLatin1(raw).remove(u'\r');
    if (line.size() != 126) continue;
    if (line.startsWith("60M")) report.master << line;
    if (line.startsWith("60A")) report.analytic << line;
  }
  return report;
}

QString dateField(const QString& line, int pos) {
  QDate d = QDate::fromString(line.mid(pos, 8), "yyyyMMdd");
  // An invalid date comes back as its eight raw characters instead of being refused.
  return d.isValid() ? text::formatDate(d) : line.mid(pos, 8);
}

QString numberField(const QString& line, int pos, int width) {
  // Leading zeros go, so "000123" reads back as "123"; a field that is not a number reads as 0.
  return QString::number(line.mid(pos, width).toLongLong());
}

QString amountField(const QString& line, int pos, int width) {
  // The digits are taken as hundredths: "0000000000123456" is 1234.56.
  return text::formatNumber(Decimal(line.mid(pos, width).toLongLong(), 2), u"0.00");
}

}  // namespace

bool writeRecord60Report(const QString& path, const Registro60MCampos& master,
                         const std::vector<Registro60ACampos>& analytic, QString* error) {
  QStringList lines{build(master)};
  for (const auto& entry : analytic) lines << build(entry);
  // Every line is checked before the file is opened, so a refused record leaves the old file
  // untouched.
  for (const QString& line : lines)
    if (isErrorLine(line)) {
      if (error) *error = errorMessage(line);
      return false;
    }
  QSaveFile file(path);
  bool ok = file.open(QIODevice::WriteOnly);
  // A short write fails the whole report. Commit is reached only when every line was written, and
  // without it QSaveFile drops the new content.
  for (const QString& line : lines) ok = ok && file.write(line.toLatin1() + "\r\n") == line.size() + 2;
  ok = ok && file.commit();
  if (!ok && error) *error = "Não foi possível gravar o arquivo " + path + ": " + file.errorString();
  return ok;
}

QString Registro60M_ECF(const QString& arquivo, const QString& layout, std::array<QString, 13>& campos) {
  campos.fill(QString());
  Report report = readReport(arquivo, layout, "R60M");
  if (!report.error.isEmpty()) return report.error;
  if (report.master.isEmpty()) return "-R60MRegistro 60M não encontrado em " + arquivo;
  // Only the first 60M is read. The offsets follow build(Registro60MCampos): the 8-digit date at
  // 3, the 20-character serial at 11, the two 16-digit amounts at 57 and 73, and the filler from
  // 89.
  const QString& l = report.master.first();
  campos = {l.mid(0, 2),
            l.mid(2, 1),
            dateField(l, 3),
            l.mid(11, 20).trimmed(),
            numberField(l, 31, 3),
            l.mid(34, 2).trimmed(),
            numberField(l, 36, 6),
            numberField(l, 42, 6),
            numberField(l, 48, 6),
            numberField(l, 54, 3),
            amountField(l, 57, 16),
            amountField(l, 73, 16),
            l.mid(89).trimmed()};
  return l;
}

int Registro60A_Qnt(const QString& arquivo, const QString& layout) {
  return int(readReport(arquivo, layout, "R60A").analytic.size());
}

QString Registro60A_ECF(const QString& arquivo, const QString& layout, int indice, std::array<QString, 7>& campos) {
  campos.fill(QString());
  Report report = readReport(arquivo, layout, "R60A");
  if (!report.error.isEmpty()) return report.error;
  // The index counts the 60A lines in file order, starting at 0.
  if (indice < 0 || indice >= report.analytic.size())
    return "-R60ARegistro 60A " + QString::number(indice) + " não encontrado em " + arquivo;
  const QString& l = report.analytic.at(indice);
  campos = {l.mid(0, 2),
            l.mid(2, 1),
            dateField(l, 3),
            l.mid(11, 20).trimmed(),
            l.mid(31, 4).trimmed(),
            amountField(l, 35, 12),
            l.mid(47).trimmed()};
  return l;
}

}  // namespace vexo::sintegra
