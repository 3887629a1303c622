#pragma once
// The field forms of the SINTEGRA file (126-character fixed-width records):
// X fields are left-aligned and blank-filled, N fields right-aligned and
// zero-filled with implied decimals. Values arrive as the display texts the
// callers hold ("1234,56", "31/01/2024", "12.345.678/0001-95"); a value that
// cannot be written raises FieldError, which the builders turn into the
// library's error line.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "base/text/decimal.h"

namespace vexo::sintegra {

struct FieldError {
  QString message;
};

namespace field {

// X: folded to plain ASCII (accents dropped; quotes, dashes and fractions
// as their nearest ASCII: "D’OESTE" is "D'OESTE", "½" is "1/2"), cut or
// blank-filled to width.
QString alpha(const QString& value, int width);
// X of a code that must stay whole, such as a product code: refused when
// longer than the field, since two codes cut to one would merge.
QString whole(const char* label, const QString& value, int width);
// N from a number text: punctuation (". - / ( )" and blanks) is dropped, the
// rest must be digits that fit the width; empty gives zeros.
QString digits(const char* label, const QString& value, int width);
// N from a decimal text in the Brazilian form ("1234,56", "1,5",
// "1.234,56"), rounded half away from zero to the implied decimals; empty
// gives zeros; negative refused.
QString amount(const char* label, const QString& value, int width, int decimals);
// N8 AAAAMMDD from "dd/mm/yyyy" ("dd/mm/yy") or "yyyy-mm-dd"; a time after
// either is ignored.
QString date(const char* label, const QString& value);
// X2 state abbreviation: one of the 27 states or "EX".
QString uf(const char* label, const QString& value);
// X of a state registration: punctuation dropped, "ISENTO" kept.
QString stateRegistration(const QString& value, int width);
// X1 from a closed list of codes ("N", "S", ...); empty only when allowed.
QString choice(const char* label, const QString& value, const QStringList& allowed);

// The decimal text as an integer scaled by 10^decimals, rounded half away
// from zero; nothing when the text is not a decimal number.
std::optional<qint64> scaled(const QString& value, int decimals);
std::optional<QDate> parseDate(const QString& value);

// A record written into its line field after field straight from the
// values, with no text made for a field: the forms and refusals of the
// functions above. Labels name the field in a refusal.
class LineWriter {
 public:
  explicit LineWriter(QStringView type, int length = 126);
  // N from a number text, as digits().
  void digits(const char* label, QStringView value, int width);
  // N from a whole number.
  void number(const char* label, qint64 value, int width);
  // N of an amount, rounded half away from zero to the implied decimals.
  void amount(const char* label, const Decimal& value, int width, int decimals);
  // X, as alpha() and whole().
  void alpha(QStringView value, int width);
  void whole(const char* label, QStringView value, int width);
  void text(QStringView value);  // as it stands
  // The line: as long as the fields written.
  QString take();

 private:
  QChar* reserve(int width);
  QString line_;
  int at_ = 0;
};

}  // namespace field

}  // namespace vexo::sintegra
