#include "platform/sintegra/fields.h"

#include <QRegularExpression>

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
  return QString(value).remove(punctuation);
}

bool allDigits(const QString& s) {
  for (QChar c : s)
    if (!c.isDigit() || c.unicode() > '9') return false;
  return true;
}

}  // namespace

QString alpha(const QString& value, int width) {
  QString folded;
  for (QChar c : value.normalized(QString::NormalizationForm_KD)) {
    if (c.unicode() < 0x20) folded += u' ';
    else if (c.unicode() < 0x7f) folded += c;
    // accents (combining marks) and whatever has no ASCII form are dropped
  }
  return folded.left(width).leftJustified(width, u' ');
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
  QString t = value.trimmed();
  bool negative = t.startsWith(u'-');
  if (negative) t.remove(0, 1);
  QString whole = t, fraction;
  if (t.contains(u',')) {
    whole = t.section(u',', 0, 0).remove(u'.');
    fraction = t.section(u',', 1);
  } else if (t.count(u'.') == 1) {
    whole = t.section(u'.', 0, 0);
    fraction = t.section(u'.', 1);
  }
  if ((whole.isEmpty() && fraction.isEmpty()) || !allDigits(whole) || !allDigits(fraction)) return std::nullopt;
  QString kept = fraction.left(decimals).leftJustified(decimals, u'0');
  static const QRegularExpression leadingZeros("^0+");
  QString mantissa = whole + kept;
  mantissa.remove(leadingZeros);
  if (mantissa.size() > 18) return std::nullopt;
  qint64 result = mantissa.isEmpty() ? 0 : mantissa.toLongLong();
  if (fraction.size() > decimals && fraction.at(decimals) >= u'5') ++result;
  return negative ? -result : result;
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
  QDate parsed = QDate::fromString(d, "dd/MM/yyyy");
  if (!parsed.isValid()) parsed = QDate::fromString(d, "d/M/yyyy");
  if (!parsed.isValid()) parsed = QDate::fromString(d, Qt::ISODate);
  if (!parsed.isValid()) return std::nullopt;
  return parsed;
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
