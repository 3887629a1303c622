/*
 * Formats Decimals and dates as Brazilian text and parses such text back. A number pattern is
 * split into ';' sections, and one section is chosen by the value's sign or zeroness. That section
 * is analysed into a Layout of places, the value is rounded to it as Digits, and render walks the
 * section again, putting digits on placeholders and copying literals. Plain "0" and "0.00…"
 * patterns bypass that path. Dates render by scanning runs of one letter, where the previous token
 * decides whether 'm' means minutes, and the parsers accept only their strict forms.
 */
#include "base/text/format.h"

#include <QRegularExpression>
#include <QStringList>

namespace vexo::text {

using namespace Qt::StringLiterals;

namespace {

// ---- numbers -------------------------------------------------------------

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

// Splits at ';' outside quotes.
QList<QStringView> sections(QStringView pattern) {
  QList<QStringView> out;
  qsizetype start = 0;
  // A null QChar means outside quotes. Inside quotes, ';' is ordinary text until the same quote
  // character closes them.
  QChar quote;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    QChar c = pattern[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (isQuote(c)) {
      quote = c;
    } else if (c == u';') {
      out.append(pattern.mid(start, i - start));
      start = i + 1;
    }
  }
  // The text after the last ';' is always appended, so the list is never empty, and "0;" yields
  // "0" and an empty view.
  out.append(pattern.mid(start));
  return out;
}

// What a section asks of the number.
struct Layout {
  int intPlaces = 0;       // '0' and '#' before the point
  int minIntDigits = 0;    // from the first '0' before the point
  int fracPlaces = 0;      // '0' and '#' after the point
  int minFracDigits = 0;   // up to the last '0' after the point
  bool thousands = false;  // a ',' anywhere
};

// Quoted text is skipped, so a quoted '0' is no placeholder, and a ',' anywhere outside quotes
// turns grouping on.
Layout analyse(QStringView section) {
  Layout l;
  bool point = false;
  // This is the place index of the first '0' before the point. Every place from it up to the point
  // must show a digit.
  int firstZero = -1;
  QChar quote;
  for (QChar c : section) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (isQuote(c)) {
      quote = c;
    } else if (c == u'.') {
      point = true;
    } else if (c == u',') {
      l.thousands = true;
    } else if (c == u'0' || c == u'#') {
      if (point) {
        ++l.fracPlaces;
        // minFracDigits reaches the last '0': in "0.0#0#" it is 3 of 4 places.
        if (c == u'0') l.minFracDigits = l.fracPlaces;
      } else {
        if (c == u'0' && firstZero < 0) firstZero = l.intPlaces;
        ++l.intPlaces;
      }
    }
  }
  // In "#,##0" the first '0' is place 3 of 4, so one integer digit is always shown. With no '0',
  // none is required.
  if (firstZero >= 0) l.minIntDigits = l.intPlaces - firstZero;
  return l;
}

// The digits of a non-negative value rounded to the layout.
struct Digits {
  QString integer;   // no leading zeros beyond the minimum; may be empty
  QString fraction;  // trailing zeros dropped down to the minimum
  bool zero = true;
};

Digits digitsOf(const Decimal& magnitude, const Layout& l) {
  // Rounding is half away from zero, the default. A value that rounds to nothing is marked zero,
  // which drops the sign and can select the zero section.
  Decimal r = magnitude.rescaled(l.fracPlaces);
  QString text = QString::fromStdString(r.toString());
  qsizetype point = text.indexOf(u'.');
  Digits d;
  d.integer = point < 0 ? text : text.left(point);
  d.fraction = point < 0 ? QString() : text.mid(point + 1);
  d.zero = r.isZero();
  // A lone "0" is cleared so '#' places show nothing, and minIntDigits adds back as many zeros as
  // the '0's demand. So 0.5 prints ",50" with "#.00" but "0,50" with "0.00".
  if (d.integer == u"0") d.integer.clear();
  while (d.integer.size() < l.minIntDigits) d.integer.prepend(u'0');
  while (d.fraction.size() > l.minFracDigits && d.fraction.endsWith(u'0')) d.fraction.chop(1);
  return d;
}

void appendInteger(QString& out, const QString& digits, qsizetype from, qsizetype to, bool thousands) {
  for (qsizetype j = from; j < to; ++j) {
    out += digits[j];
    // left counts the digits still to come after j, and a separator follows whenever a multiple of
    // three remain, so "1234567" becomes "1.234.567".
    qsizetype left = digits.size() - 1 - j;
    if (thousands && left > 0 && left % 3 == 0) out += kThousandSeparator;
  }
}

// Puts the sign first, then walks the section, copying literals where they stand and filling
// placeholders from the rounded digits.
QString render(QStringView section, const Decimal& magnitude, bool negative) {
  Layout l = analyse(section);
  Digits d = digitsOf(magnitude, l);
  QString out;
  // The sign is dropped when the digits rounded to zero: -0.004 at two places prints without '-'.
  if (negative && !d.zero) out += u'-';
  const qsizetype digitCount = d.integer.size();
  int intPlace = 0, fracPlace = 0;
  bool point = false, integerDone = false;
  // Prints the integer digits from the start up to end and records that they are done, so a later
  // '.' does not print them again.
  auto emitIntegerUpTo = [&](qsizetype end) {
    appendInteger(out, d.integer, 0, end, l.thousands);
    integerDone = true;
  };
  QChar quote;
  for (QChar c : section) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      else out += c;
      continue;
    }
    if (isQuote(c)) {
      quote = c;
    } else if (c == u',') {
      // grouping is handled with the digits
    } else if (c == u'.') {
      if (point) continue;
      point = true;
      if (!integerDone) emitIntegerUpTo(digitCount);  // a pattern with no integer places
      // The comma appears only if a fraction digit survived trimming, so 5 with "0.##" prints "5".
      if (!d.fraction.isEmpty()) out += kDecimalSeparator;
    } else if ((c == u'0' || c == u'#') && !point) {
      // Digits are right-aligned on the placeholders; the first one takes
      // any digits the pattern has no place for.
      qsizetype index = intPlace - (l.intPlaces - digitCount);
      // With more digits than places, the first placeholder prints the surplus as well as its own
      // digit. For 12345 on "#0" it emits "1234", and the next place prints "5"; grouping still
      // counts from the whole digit string.
      if (intPlace == 0 && digitCount > l.intPlaces) emitIntegerUpTo(digitCount - l.intPlaces + 1);
      else if (index >= 0) appendInteger(out, d.integer, index, index + 1, l.thousands), integerDone = true;
      ++intPlace;
    } else if (c == u'0' || c == u'#') {
      // Fraction places print the trimmed digits in order, and places past them print nothing.
      if (fracPlace < d.fraction.size()) out += d.fraction[fracPlace];
      ++fracPlace;
    } else {
      out += c;
    }
  }
  return out;
}

// ---- dates ---------------------------------------------------------------

const QStringList kShortDays = {u"dom"_s, u"seg"_s, u"ter"_s, u"qua"_s, u"qui"_s, u"sex"_s, u"sáb"_s};
const QStringList kLongDays = {u"domingo"_s,      u"segunda-feira"_s, u"terça-feira"_s, u"quarta-feira"_s,
                               u"quinta-feira"_s, u"sexta-feira"_s,   u"sábado"_s};
const QStringList kShortMonths = {u"jan"_s, u"fev"_s, u"mar"_s, u"abr"_s, u"mai"_s, u"jun"_s,
                                  u"jul"_s, u"ago"_s, u"set"_s, u"out"_s, u"nov"_s, u"dez"_s};
const QStringList kLongMonths = {u"janeiro"_s,  u"fevereiro"_s, u"março"_s,    u"abril"_s,
                                 u"maio"_s,     u"junho"_s,     u"julho"_s,    u"agosto"_s,
                                 u"setembro"_s, u"outubro"_s,   u"novembro"_s, u"dezembro"_s};

// Builds two zero-padded digits directly for 0..99; other values fall back to number and padding.
QString two(int v) {
  if (v < 0 || v > 99) return QString::number(v).rightJustified(2, u'0');
  const QChar digits[2] = {QChar(u'0' + v / 10), QChar(u'0' + v % 10)};
  return QString(digits, 2);
}

// "0" or "0.00...": the commonest patterns, whose text is the number's own
// digits at the pattern's decimals.
std::optional<int> plainDecimals(QStringView pattern) {
  // "0" gives 0 and "0.000" gives 3. Any other character sends the pattern to the general path.
  if (pattern.isEmpty() || pattern[0] != u'0') return std::nullopt;
  if (pattern.size() == 1) return 0;
  if (pattern[1] != u'.') return std::nullopt;
  for (qsizetype i = 2; i < pattern.size(); ++i)
    if (pattern[i] != u'0') return std::nullopt;
  return int(pattern.size() - 2);
}

}  // namespace

QString formatNumber(const Decimal& value, QStringView pattern) {
  if (const auto decimals = plainDecimals(pattern)) {
    // The plain path prints the rounded magnitude's own digits with ',' for '.': -1.005 with
    // "0.00" rounds to 1.01 and prints "-1,01".
    const Decimal magnitude = value.abs().rescaled(*decimals);
    const std::string digits = magnitude.toString();
    QString out;
    out.reserve(qsizetype(digits.size()) + 1);
    if (value.isNegative() && !magnitude.isZero()) out += u'-';
    for (char c : digits) out += c == '.' ? kDecimalSeparator : QChar(c);
    return out;
  }
  // The first section always exists, even for an empty pattern.
  QList<QStringView> parts = sections(pattern);
  QStringView first = parts[0];
  // A non-empty negative section takes the place of the sign and gets the magnitude, so
  // "0.##;(0.##)" prints -2.5 as "(2,5)".
  if (value.isNegative() && parts.size() > 1 && !parts[1].isEmpty()) return render(parts[1], value.abs(), false);
  // The zero section is tried only after the negative one and tests rounding at the first
  // section's places, so 0.001 with "0.00;;zero" prints "zero".
  if (parts.size() > 2 && !parts[2].isEmpty() && digitsOf(value.abs(), analyse(first)).zero)
    return render(parts[2], value.abs(), false);
  return render(first, value.abs(), value.isNegative());
}

QString formatNumber(std::int64_t value, QStringView pattern) { return formatNumber(Decimal::fromInt(value), pattern); }

QString formatMoney(const Decimal& value) { return formatNumber(value, u"###,##0.00"); }

QString formatGeneral(const Decimal& value) {
  QString text = QString::fromStdString(value.toString());
  // Only text with a point is trimmed, so 100 keeps its zeros, 1.500 becomes "1,5" and 2.00
  // becomes "2".
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  if (text == u"-0") text = u"0"_s;
  return text.replace(u'.', kDecimalSeparator);
}

namespace {

// A moment's date and time in the pattern. Takes them apart: a QDateTime
// built only to be shown would cost a time zone lookup.
QString renderDateTime(const QDate& date, const QTime& time, QStringView pattern) {
  QString out;
  out.reserve(pattern.size() + 8);
  // This records whether the last token was an hour, so a following m or mm means minutes. Literal
  // separators and quoted text leave it as it is, so "hh:mm" shows minutes.
  bool afterHour = false;
  qsizetype i = 0;
  while (i < pattern.size()) {
    QChar c = pattern[i];
    QChar lower = c.toLower();
    // Quoted text is copied without its quotes, and an unclosed quote runs to the end of the
    // pattern.
    if (isQuote(c)) {
      qsizetype end = pattern.indexOf(c, i + 1);
      if (end < 0) end = pattern.size();
      out += pattern.mid(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    qsizetype run = 1;
    while (i + run < pattern.size() && pattern[i + run].toLower() == lower) ++run;
    bool hour = false;
    switch (lower.unicode()) {
      // Runs of one to four give the day, two digits, the short and the long weekday. QDate
      // numbers Monday 1 to Sunday 7, so % 7 puts Sunday at index 0. Five letters give the short
      // date and six or more the long date text.
      case u'd':
        if (run == 1) out += QString::number(date.day());
        else if (run == 2) out += two(date.day());
        else if (run == 3) out += kShortDays[date.dayOfWeek() % 7];
        else if (run == 4) out += kLongDays[date.dayOfWeek() % 7];
        else if (run == 5) out += formatDate(date);
        else out += renderDateTime(date, time, u"dddd, d 'de' mmmm 'de' yyyy");
        break;
      case u'm':
        // After an hour, m and mm are minutes, but mmm and longer still name the month.
        if (afterHour && run <= 2) out += run == 1 ? QString::number(time.minute()) : two(time.minute());
        else if (run == 1) out += QString::number(date.month());
        else if (run == 2) out += two(date.month());
        else if (run == 3) out += kShortMonths[date.month() - 1];
        else out += kLongMonths[date.month() - 1];
        break;
      case u'y':
        // One or two letters give the year modulo 100 in two digits. Three or more pad the full
        // year to four digits.
        out += run <= 2 ? two(date.year() % 100) : QString::number(date.year()).rightJustified(4, u'0');
        break;
      case u'h':
        out += run == 1 ? QString::number(time.hour()) : two(time.hour());
        hour = true;
        break;
      case u'n':
        out += run == 1 ? QString::number(time.minute()) : two(time.minute());
        break;
      case u's':
        out += run == 1 ? QString::number(time.second()) : two(time.second());
        break;
      case u'z':
        // z and zz print milliseconds unpadded, while zzz and longer pad them to three digits.
        out += run < 3 ? QString::number(time.msec()) : QString::number(time.msec()).rightJustified(3, u'0');
        break;
      case u'c':
        out += formatDate(date);
        // The time is added only when it is not exactly midnight. run is reset to 1, so each
        // further 'c' repeats the whole text.
        if (time != QTime(0, 0)) out += u' ' + formatTime(time);
        run = 1;
        break;
      case u't':
        // t gives hours and minutes, and tt or longer adds seconds.
        out += formatTime(time, run == 1 ? u"hh:nn" : u"hh:nn:ss");
        break;
      default:
        for (qsizetype k = 0; k < run; ++k) out += c;  // '/', ':', blanks and other literal text
        i += run;
        continue;  // separators keep "m" after "h" meaning minutes
    }
    // Only a token just rendered as an hour leaves this set, and every other letter token clears
    // it.
    afterHour = hour;
    i += run;
  }
  return out;
}

}  // namespace

QString formatDateTime(const QDateTime& value, QStringView pattern) {
  return renderDateTime(value.date(), value.time(), pattern);
}

// A bare date renders with a midnight time, so 'c' shows the date alone.
QString formatDate(const QDate& value, QStringView pattern) { return renderDateTime(value, QTime(0, 0), pattern); }

QString formatTime(const QTime& value, QStringView pattern) {
  return renderDateTime(QDate(1899, 12, 30), value, pattern);
}

std::optional<Decimal> parseNumber(QStringView text) {
  // Optional sign; digits, or groups of three after a first of one to three
  // joined by '.'; optionally ',' and the decimal digits.
  const QStringView t = text.trimmed();
  const qsizetype n = t.size();
  auto isDigit = [&](qsizetype at) { return at < n && t[at] >= u'0' && t[at] <= u'9'; };
  std::string plain;
  qsizetype i = 0;
  // plain collects the C form that Decimal::parse reads: the sign, the digits without group dots,
  // and '.' for the comma.
  if (i < n && (t[i] == u'+' || t[i] == u'-')) plain += char(t[i++].unicode());
  const qsizetype first = i;
  while (isDigit(i)) plain += char(t[i++].unicode());
  if (i == first) return std::nullopt;
  if (i < n && t[i] == u'.') {
    // Dots are allowed only after a first group of one to three digits, and each needs exactly
    // three digits after it. "1.234,5" passes, while "1.23", "1.2345" and "1234.567" fail.
    if (i - first > 3) return std::nullopt;
    while (i < n && t[i] == u'.') {
      if (!isDigit(i + 1) || !isDigit(i + 2) || !isDigit(i + 3) || isDigit(i + 4)) return std::nullopt;
      for (qsizetype d = i + 1; d <= i + 3; ++d) plain += char(t[d].unicode());
      i += 4;
    }
  }
  if (i < n && t[i] == u',') {
    // A comma needs at least one digit after it, so "5," is rejected.
    if (!isDigit(++i)) return std::nullopt;
    plain += '.';
    while (isDigit(i)) plain += char(t[i++].unicode());
  }
  // Any text left over fails the parse. Decimal::parse then checks the digits' range and count of
  // decimals.
  if (i != n) return std::nullopt;
  return Decimal::parse(plain);
}

std::optional<QDate> parseDate(QStringView text) {
  // d/m/yyyy: one or two digits for the day and the month, four or two for
  // the year.
  const QStringView t = text.trimmed();
  qsizetype i = 0;
  // The digits at i, at most `most` of them; their count.
  auto number = [&](int most, int& value) {
    int digits = 0;
    for (value = 0; i < t.size() && t[i] >= u'0' && t[i] <= u'9' && digits < most; ++i, ++digits)
      value = value * 10 + (t[i].unicode() - u'0');
    return digits;
  };
  // This consumes the character at i even when it is not '/', but a false result ends the parse
  // anyway.
  auto slash = [&] { return i < t.size() && t[i++] == u'/'; };
  int day = 0, month = 0, year = 0;
  if (number(2, day) == 0 || !slash() || number(2, month) == 0 || !slash()) return std::nullopt;
  const int yearDigits = number(4, year);
  // The year must be exactly two or four digits and end the text, so three digits or a fifth digit
  // fail.
  if ((yearDigits != 2 && yearDigits != 4) || i != t.size()) return std::nullopt;
  if (yearDigits == 2) year += year < 50 ? 2000 : 1900;
  QDate date(year, month, day);
  // QDate rejects impossible days, such as a 31st in a 30-day month or 29 February outside a leap
  // year.
  if (!date.isValid()) return std::nullopt;
  return date;
}

std::optional<QDateTime> parseDateTime(QStringView text) {
  QStringView trimmed = text.trimmed();
  // The first blank separates the date from the time. Text without one is the date at midnight.
  qsizetype blank = trimmed.indexOf(u' ');
  std::optional<QDate> date = parseDate(blank < 0 ? trimmed : trimmed.left(blank));
  if (!date) return std::nullopt;
  if (blank < 0) return QDateTime(*date, QTime(0, 0));
  // Hours take one or two digits, and minutes and seconds exactly two. QTime then rejects values
  // such as 24 hours or 60 minutes.
  static const QRegularExpression form(uR"(^(\d{1,2}):(\d{2})(?::(\d{2}))?$)"_s);
  QRegularExpressionMatch m = form.match(trimmed.mid(blank + 1).trimmed());
  if (!m.hasMatch()) return std::nullopt;
  QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.hasCaptured(3) ? m.captured(3).toInt() : 0);
  if (!time.isValid()) return std::nullopt;
  return QDateTime(*date, time);
}

}  // namespace vexo::text
