/*
 * Formats the fixed-width fields of a record line. Free text is folded to printable ASCII, then
 * cut or blank-padded. Numbers are right-aligned and zero-filled, amounts are rounded to a fixed
 * number of decimals, and dates become yyyyMMdd. A LineWriter holds one line and a write position:
 * each writer reserves its width at that position, growing the line with blanks when needed, and
 * take returns what was written and resets the position. The free functions wrap a one-field
 * LineWriter or the folding code. A value that does not fit throws FieldError with a message
 * naming the field.
 */
#include "platform/sintegra/fields.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

#include "base/text/format.h"
#include "base/text/states.h"

namespace vexo::sintegra {

namespace field {
namespace {

[[noreturn]] void refuse(const char* label, const QString& problem, const QString& value) {
  // The message reads: Campo <label>: <problem> "<value>".
  throw FieldError{"Campo " + QString::fromUtf8(label) + ": " + problem + " \"" + value + "\""};
}

// Parentheses count as punctuation here as well as dots, dashes, slashes and whitespace.
bool isPunctuation(QChar c) { return c == u'.' || c == u'-' || c == u'/' || c == u'(' || c == u')' || c.isSpace(); }

bool isPlain(QStringView value) {
  return std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

QString withoutPunctuation(const QString& value) {
  // Returns the input unchanged when there is nothing to strip.
  if (std::none_of(value.begin(), value.end(), isPunctuation)) return value;
  QString bare;
  for (QChar c : value)
    if (!isPunctuation(c)) bare += c;
  return bare;
}

// Decimal's text uses a dot; messages show it with a decimal comma.
QString decimalText(const Decimal& value) { return QString::fromStdString(value.toString()).replace(u'.', u','); }

// The nearest ASCII of the signs that have no plain letter in them: quotes,
// dashes, the fraction slash (a "½" comes apart into 1, it and 2), and the
// letters the decomposition leaves whole.
const char* nearestAscii(char16_t c) {
  switch (c) {
    case u'\u2018':
    case u'\u2019':
    case u'\u201A':
    case u'\u201B':
    case u'\u2032':
    case u'\u00B4':
    case u'`':
      return "'";
    case u'\u201C':
    case u'\u201D':
    case u'\u201E':
    case u'\u201F':
    case u'\u2033':
    case u'\u00AB':
    case u'\u00BB':
      return "\"";
    case u'\u2010':
    case u'\u2011':
    case u'\u2012':
    case u'\u2013':
    case u'\u2014':
    case u'\u2015':
    case u'\u2212':
      return "-";
    case u'\u2044':
    case u'\u2215':
    case u'\u00F7':
      return "/";
    case u'\u00D7':
      return "x";
    case u'\u00B0':
      return "o";
    case u'\u2022':
    case u'\u00B7':
      return ".";
    case u'\u00DF':
      return "ss";
    case u'\u00E6':
      return "ae";
    case u'\u00C6':
      return "AE";
    case u'\u0153':
      return "oe";
    case u'\u0152':
      return "OE";
    case u'\u00F8':
      return "o";
    case u'\u00D8':
      return "O";
    case u'\u0142':
      return "l";
    case u'\u0141':
      return "L";
    case u'\u0111':
    case u'\u00F0':
      return "d";
    case u'\u0110':
    case u'\u00D0':
      return "D";
    case u'\u00FE':
      return "th";
    case u'\u00DE':
      return "TH";
    default:
      return nullptr;
  }
}
}  // namespace

QString alpha(const QString& value, int width) {
  // Already printable ASCII, so the text is only cut to width and padded with blanks.
  if (isPlain(value)) return value.left(width).leftJustified(width, u' ');  // most texts: nothing to fold
  QString folded;
  // NFKD splits "é" into "e" plus a combining mark, which the last branch drops. Control
  // characters become spaces.
  for (QChar c : value.normalized(QString::NormalizationForm_KD)) {
    if (c.unicode() < 0x20) folded += u' ';
    else if (c.unicode() < 0x7f) folded += c;
    else if (const char* ascii = nearestAscii(c.unicode())) folded += QLatin1String(ascii);
    // accents (combining marks) and whatever has no ASCII form are dropped
  }
  // The cut comes after folding, so an expansion such as "ß" to "ss" can push later characters
  // past the width.
  return folded.left(width).leftJustified(width, u' ');
}

// The empty type prefix leaves the position at 0, so the returned text is just this one field.
QString whole(const char* label, const QString& value, int width) {
  LineWriter line(u"", width);
  line.whole(label, value, width);
  return line.take();
}

QString digits(const char* label, const QString& value, int width) {
  LineWriter line(u"", width);
  line.digits(label, value, width);
  return line.take();
}

// The result is the value as a count of 10^-decimals units: 12.345 with 2 decimals rounds half
// away from zero to 12.35 and gives 1235. Unparsable or overflowing input gives nothing.
std::optional<qint64> scaled(const QString& value, int decimals) {
  auto number = text::parseNumber(value);
  if (!number) return std::nullopt;
  try {
    return number->rescaled(decimals, Rounding::HalfAwayFromZero).units();
  } catch (const std::overflow_error&) {
    return std::nullopt;
  }
}

QString amount(const char* label, const QString& value, int width, int decimals) {
  // Blank input becomes an all-zero field rather than an error.
  if (value.trimmed().isEmpty()) return QString(width, u'0');
  const auto number = text::parseNumber(value);
  if (!number) refuse(label, "valor inválido", value);
  LineWriter line(u"", width);
  line.amount(label, *number, width, decimals);
  return line.take();
}

std::optional<QDate> parseDate(const QString& value) {
  // Keeps only the part before the first space or 'T', so an ISO timestamp reduces to its date.
  // The text::parseDate format is tried first, then ISO.
  QString d = value.trimmed().section(u' ', 0, 0).section(u'T', 0, 0);
  if (auto parsed = text::parseDate(d)) return parsed;
  QDate iso = QDate::fromString(d, Qt::ISODate);
  if (!iso.isValid()) return std::nullopt;
  return iso;
}

QString date(const char* label, const QString& value) {
  auto d = parseDate(value);
  if (!d) refuse(label, "data inválida", value);
  return d->toString("yyyyMMdd");
}

QString uf(const char* label, const QString& value) {
  QString u = value.trimmed().toUpper();
  // "EX" is accepted alongside the state abbreviations.
  if (u != "EX" && !text::isBrazilianState(u)) refuse(label, "UF inválida", value);
  return u;
}

QString stateRegistration(const QString& value, int width) {
  // Punctuation is stripped before folding, so dotted numbers are written as bare characters,
  // left-aligned and blank-padded.
  QString t = withoutPunctuation(value).toUpper();
  return alpha(t, width);
}

QString choice(const char* label, const QString& value, const QStringList& allowed) {
  QString v = value.trimmed().toUpper();
  if (!allowed.contains(v)) refuse(label, "código inválido", value);
  // The value is checked after trimming and uppercasing, then written as exactly one character.
  return alpha(v, 1);
}

// The line starts as length blanks with the type text written at position 0, so every field
// follows it.
LineWriter::LineWriter(QStringView type, int length) : line_(length, u' ') { text(type); }

QChar* LineWriter::reserve(int width) {
  // Writing past the initial length grows the line with blanks instead of failing. The returned
  // pointer is valid only until the next reserve.
  if (at_ + width > line_.size()) line_.resize(at_ + width, u' ');
  QChar* out = line_.data() + at_;
  at_ += width;
  return out;
}

void LineWriter::text(QStringView value) { std::copy(value.begin(), value.end(), reserve(int(value.size()))); }

void LineWriter::digits(const char* label, QStringView value, int width) {
  int count = 0, leading = 0;  // digits, and the zeros that lead them
  for (QChar c : value) {
    if (isPunctuation(c)) continue;
    if (c < u'0' || c > u'9') refuse(label, "valor não numérico", value.toString());
    // Leading zeros do not count against the width: "000123" has count 6 and leading 3, so it fits
    // a width of 3, and the copy below stops once the field is full.
    if (c == u'0' && leading == count) ++leading;
    ++count;
  }
  if (count - leading > width) refuse(label, "valor maior que o campo", value.toString());
  QChar* out = reserve(width);
  QChar* end = out + width;
  for (auto c = value.rbegin(); c != value.rend() && end > out; ++c)
    if (!isPunctuation(*c)) *--end = *c;
  std::fill(out, end, u'0');
}

// Digits are written right to left. Zero skips the loop and leaves an all-zero field. 1234 in
// width 3 is refused when a fourth digit has no room.
void LineWriter::number(const char* label, qint64 value, int width) {
  if (value < 0) refuse(label, "valor negativo", QString::number(value));
  QChar* out = reserve(width);
  QChar* end = out + width;
  for (qint64 v = value; v > 0; v /= 10) {
    if (end == out) refuse(label, "valor maior que o campo", QString::number(value));
    *--end = QChar(u'0' + int(v % 10));
  }
  std::fill(out, end, u'0');
}

void LineWriter::amount(const char* label, const Decimal& value, int width, int decimals) {
  qint64 units = 0;
  try {
    units = value.rescaled(decimals, Rounding::HalfAwayFromZero).units();
  } catch (const std::overflow_error&) {
    refuse(label, "valor maior que o campo", decimalText(value));
  }
  if (units < 0) refuse(label, "valor negativo", decimalText(value));
  // Saves the position so that, on overflow, number's reservation is undone before refusing with
  // the original decimal in the message.
  const int start = at_;
  try {
    number(label, units, width);
  } catch (const FieldError&) {
    at_ = start;
    refuse(label, "valor maior que o campo", decimalText(value));
  }
}

void LineWriter::alpha(QStringView value, int width) {
  // Non-ASCII text is folded, and the folding pads the field to its width itself.
  if (!isPlain(value)) return text(field::alpha(value.toString(), width));
  QChar* out = reserve(width);
  // Only the first width characters are copied; reserve has already advanced the position by the
  // whole width.
  const auto taken = std::min<qsizetype>(value.size(), width);
  std::copy(value.begin(), value.begin() + taken, out);
}

void LineWriter::whole(const char* label, QStringView value, int width) {
  const QStringView trimmed = value.trimmed();
  // Plain codes must fit whole. Other codes are folded to width + 1, so a folded code that is
  // still too long keeps its extra character and is refused.
  if (isPlain(trimmed)) {
    if (trimmed.size() > width) refuse(label, "código maior que o campo", trimmed.toString());
    return alpha(trimmed, width);
  }
  const QString folded = field::alpha(trimmed.toString(), width + 1).trimmed();
  if (folded.size() > width) refuse(label, "código maior que o campo", trimmed.toString());
  alpha(folded, width);
}

QString LineWriter::take() {
  // Truncating at the write position drops any unused trailing blanks of the initial length, and
  // the reset lets writing start again from 0.
  line_.truncate(at_);
  at_ = 0;
  return std::move(line_);
}

}  // namespace field
}  // namespace vexo::sintegra
