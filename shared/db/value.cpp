/*
 * Converts database values held in a variant to the types callers ask for, and holds named
 * parameters and result rows. Each conversion returns the matching alternative directly. Otherwise
 * it falls back, mostly through toDecimal, and anything left over throws a DbError that quotes the
 * value's text. Params and Row both match names without regard to case, and a Row reads its column
 * names from a list that rows can share.
 */
#include "shared/db/value.h"

#include "shared/db/detail/overloaded.h"
#include "shared/db/error.h"

namespace vexo::db {

namespace {

// The message quotes toString of the value, so a string "abc" read as a date reports "abc".
[[noreturn]] void cannotConvert(const Value& v, const char* to) {
  throw DbError(QStringLiteral("cannot read the value \"%1\" as %2").arg(v.toString(), QString::fromLatin1(to)));
}

}  // namespace

Decimal Value::toDecimal() const {
  // A null value gives a default Decimal instead of an error.
  return std::visit(detail::Overloaded{
                        [](std::monostate) { return Decimal(); },
                        [](std::int64_t v) { return Decimal::fromInt(v); },
                        [](const Decimal& v) { return v; },
                        [this](double v) {
                          // The double is formatted with six decimals before parsing: 2.5 becomes
                          // "2.500000", and 0.1234567 becomes "0.123457", rounding away the
                          // seventh digit.
                          auto d = Decimal::parse(QString::number(v, 'f', 6).toStdString());
                          if (!d) cannotConvert(*this, "a decimal");
                          return *d;
                        },
                        [](bool v) { return Decimal::fromInt(v ? 1 : 0); },
                        [this](const QString& v) {
                          // The text is trimmed first, so " 12.50 " parses.
                          auto d = Decimal::parse(v.trimmed().toStdString());
                          if (!d) cannotConvert(*this, "a decimal");
                          return *d;
                        },
                        [this](const auto&) -> Decimal { cannotConvert(*this, "a decimal"); },
                    },
                    v_);
}

std::int64_t Value::toInt64() const {
  if (const auto* v = std::get_if<std::int64_t>(&v_)) return *v;
  // A string that is a whole number is read directly, so " 42 " gives 42. "4.5" fails here and
  // goes on through toDecimal to its integer part.
  if (const auto* v = std::get_if<QString>(&v_)) {
    bool ok = false;
    std::int64_t n = v->trimmed().toLongLong(&ok);
    if (ok) return n;
  }
  // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (std::holds_alternative<double>(v_)) return std::int64_t(std::get<double>(v_));
  return toDecimal().integerPart();
}

// Narrowed from 64 bits by a plain cast.
int Value::toInt() const { return int(toInt64()); }

double Value::toDouble() const {
  if (const auto* v = std::get_if<double>(&v_)) return *v;
  return toDecimal().toDouble();
}

bool Value::toBool() const {
  if (const auto* v = std::get_if<bool>(&v_)) return *v;
  // Null is false. Any other value is true when its decimal reading is nonzero, so "0.00" is false
  // and "abc" throws.
  if (isNull()) return false;
  return !toDecimal().isZero();
}

// A bool prints as "1" or "0", a double with up to 15 significant digits, and bytes are decoded as
// UTF-8.
QString Value::toString() const {
  return std::visit(detail::Overloaded{
                        [](std::monostate) { return QString(); },
                        [](std::int64_t v) { return QString::number(v); },
                        [](const Decimal& v) { return QString::fromStdString(v.toString()); },
                        [](double v) { return QString::number(v, 'g', 15); },
                        [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); },
                        [](const QString& v) { return v; },
                        [](const QDate& v) { return v.toString(Qt::ISODate); },
                        [](const QTime& v) { return v.toString(Qt::ISODateWithMs); },
                        [](const QDateTime& v) { return v.toString(Qt::ISODateWithMs); },
                        [](const QByteArray& v) { return QString::fromUtf8(v); },
                    },
                    v_);
}

QDate Value::toDate() const {
  if (const auto* v = std::get_if<QDate>(&v_)) return *v;
  // Taking the date from a date-time drops its time.
  if (const auto* v = std::get_if<QDateTime>(&v_)) return v->date();
  if (isNull()) return {};
  if (const auto* v = std::get_if<QString>(&v_)) {
    // Only ISO text such as yyyy-MM-dd is accepted; any other string throws below.
    QDate d = QDate::fromString(v->trimmed(), Qt::ISODate);
    if (d.isValid()) return d;
  }
  cannotConvert(*this, "a date");
}

QTime Value::toTime() const {
  // Strings are not parsed here: any value that is not a time, a date-time or null throws.
  if (const auto* v = std::get_if<QTime>(&v_)) return *v;
  if (const auto* v = std::get_if<QDateTime>(&v_)) return v->time();
  if (isNull()) return {};
  cannotConvert(*this, "a time");
}

QDateTime Value::toDateTime() const {
  if (const auto* v = std::get_if<QDateTime>(&v_)) return *v;
  // A date becomes that day at midnight.
  if (const auto* v = std::get_if<QDate>(&v_)) return QDateTime(*v, QTime(0, 0));
  if (isNull()) return {};
  if (const auto* v = std::get_if<QString>(&v_)) {
    QDateTime d = QDateTime::fromString(v->trimmed(), Qt::ISODate);
    if (d.isValid()) return d;
  }
  cannotConvert(*this, "a date and time");
}

QByteArray Value::toBytes() const {
  if (const auto* v = std::get_if<QByteArray>(&v_)) return *v;
  // Any other value is its toString text encoded as UTF-8.
  return toString().toUtf8();
}

Params::Params(std::initializer_list<std::pair<QString, Value>> items) {
  for (const auto& [name, value] : items) set(name, value);
}

Params& Params::set(const QString& name, const Value& value) {
  // A name equal to an existing one apart from case replaces that value in place and keeps the
  // first spelling: setting "a" to 1 and then "A" to 2 leaves one item, a = 2.
  for (auto& item : items_)
    if (item.first.compare(name, Qt::CaseInsensitive) == 0) {
      item.second = value;
      return *this;
    }
  items_.emplace_back(name, value);
  return *this;
}

// The pointer points into items_ and can be left dangling when a later set adds a name and the
// vector grows.
const Value* Params::find(const QString& name) const {
  for (const auto& item : items_)
    if (item.first.compare(name, Qt::CaseInsensitive) == 0) return &item.second;
  return nullptr;
}

Row::Row(std::shared_ptr<const std::vector<Column>> columns, std::vector<Value> values)
    : columns_(std::move(columns)), values_(std::move(values)) {}

const Value& Row::operator[](int index) const {
  // Indexes outside 0 to size() - 1 throw instead of reading past the values.
  if (index < 0 || index >= size()) throw DbError(QStringLiteral("no column %1 in the row").arg(index));
  return values_[std::size_t(index)];
}

const Value& Row::operator[](const QString& name) const {
  int index = indexOf(name);
  if (index < 0) throw DbError(QStringLiteral("no column %1 in the row").arg(name));
  return values_[std::size_t(index)];
}

int Row::indexOf(const QString& name) const {
  if (!columns_) return -1;
  // With duplicate column names, the first match wins; a row with no column list finds nothing.
  for (std::size_t i = 0; i < columns_->size(); ++i)
    if ((*columns_)[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

const std::vector<Column>& Row::columns() const {
  // A function-local static gives rows without a column list a valid empty list to return by
  // reference.
  static const std::vector<Column> none;
  return columns_ ? *columns_ : none;
}

}  // namespace vexo::db
