#include "platform/sintegra/fields.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

#include "base/text/format.h"

namespace vexo::sintegra {

const QStringList& stateAbbreviations() {
  static const QStringList states{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                                  "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
  return states;
}

namespace field {
namespace {

[[noreturn]] void refuse(const QString& label, const QString& problem, const QString& value) {
  throw FieldError{"Campo " + label + ": " + problem + " \"" + value + "\""};
}

QString withoutPunctuation(const QString& value) {
  static const QRegularExpression punctuation(R"([.\-/()\s])");
  const bool bare = std::all_of(value.begin(), value.end(), [](QChar c) { return c.isLetterOrNumber(); });
  return bare ? value : QString(value).remove(punctuation);
}

bool allDigits(const QString& s) {
  for (QChar c : s)
    if (!c.isDigit() || c.unicode() > '9') return false;
  return true;
}

}  // namespace

QString alpha(const QString& value, int width) {
  const bool plain =
      std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
  if (plain) return value.left(width).leftJustified(width, u' ');  // most texts: nothing to fold
  QString folded;
  for (QChar c : value.normalized(QString::NormalizationForm_KD)) {
    if (c.unicode() < 0x20) folded += u' ';
    else if (c.unicode() < 0x7f) folded += c;
    // accents (combining marks) and whatever has no ASCII form are dropped
  }
  return folded.left(width).leftJustified(width, u' ');
}

QString whole(const QString& label, const QString& value, int width) {
  const QString folded = alpha(value.trimmed(), width + 1);
  if (!folded.at(width).isSpace()) refuse(label, "código maior que o campo", value.trimmed());
  return folded.left(width);
}

QString digits(const QString& label, const QString& value, int width) {
  QString d = withoutPunctuation(value);
  if (!allDigits(d)) refuse(label, "valor não numérico", value);
  if (d.size() > width) {
    QString excess = d.left(d.size() - width);
    if (excess.count(u'0') != excess.size()) refuse(label, "valor maior que o campo", value);
    d = d.right(width);
  }
  return d.rightJustified(width, u'0');
}

std::optional<qint64> scaled(const QString& value, int decimals) {
  auto number = text::parseNumber(value);
  if (!number) return std::nullopt;
  try {
    return number->rescaled(decimals, Rounding::HalfAwayFromZero).units();
  } catch (const std::overflow_error&) {
    return std::nullopt;
  }
}

QString amount(const QString& label, const QString& value, int width, int decimals) {
  if (value.trimmed().isEmpty()) return QString(width, u'0');
  auto v = scaled(value, decimals);
  if (!v) refuse(label, "valor inválido", value);
  if (*v < 0) refuse(label, "valor negativo", value);
  QString text = QString::number(*v);
  if (text.size() > width) refuse(label, "valor maior que o campo", value);
  return text.rightJustified(width, u'0');
}

std::optional<QDate> parseDate(const QString& value) {
  QString d = value.trimmed().section(u' ', 0, 0).section(u'T', 0, 0);
  if (auto parsed = text::parseDate(d)) return parsed;
  QDate iso = QDate::fromString(d, Qt::ISODate);
  if (!iso.isValid()) return std::nullopt;
  return iso;
}

QString date(const QString& label, const QString& value) {
  auto d = parseDate(value);
  if (!d) refuse(label, "data inválida", value);
  return d->toString("yyyyMMdd");
}

QString uf(const QString& label, const QString& value) {
  QString u = value.trimmed().toUpper();
  if (u != "EX" && !stateAbbreviations().contains(u)) refuse(label, "UF inválida", value);
  return u;
}

QString stateRegistration(const QString& value, int width) {
  QString t = withoutPunctuation(value).toUpper();
  return alpha(t, width);
}

QString choice(const QString& label, const QString& value, const QStringList& allowed) {
  QString v = value.trimmed().toUpper();
  if (!allowed.contains(v)) refuse(label, "código inválido", value);
  return alpha(v, 1);
}

}  // namespace field
}  // namespace vexo::sintegra
