#pragma once
// Values that travel to and from the database: NULL, integers, exact
// decimals (NUMERIC/DECIMAL), floating point, booleans, text (VARCHAR, CHAR
// and text blobs, UTF-8), dates, times, timestamps and bytes (binary blobs).
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "base/text/decimal.h"

namespace vexo::db {

class Value {
 public:
  using Storage =
      std::variant<std::monostate, std::int64_t, Decimal, double, bool, QString, QDate, QTime, QDateTime, QByteArray>;

  Value() = default;  // NULL
  Value(std::nullptr_t) {}
  Value(std::nullopt_t) {}
  Value(int v) : v_(std::int64_t(v)) {}
  Value(long v) : v_(std::int64_t(v)) {}
  Value(long long v) : v_(std::int64_t(v)) {}
  Value(unsigned v) : v_(std::int64_t(v)) {}
  Value(const Decimal& v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(bool v) : v_(v) {}
  Value(const QString& v) : v_(v) {}
  Value(const char* utf8) : v_(QString::fromUtf8(utf8)) {}
  Value(const char16_t* v) : v_(QString::fromUtf16(v)) {}
  Value(const QDate& v) {
    if (v.isValid()) v_ = v;
  }
  Value(const QTime& v) {
    if (v.isValid()) v_ = v;
  }
  Value(const QDateTime& v) {
    if (v.isValid()) v_ = v;
  }
  Value(const QByteArray& v) : v_(v) {}
  template <typename T>
  Value(const std::optional<T>& v) {
    if (v) *this = Value(*v);
  }

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  const Storage& storage() const { return v_; }

  // Conversions in the manner of the programs' datasets: NULL reads as 0,
  // an empty text or an invalid date. A value that cannot convert (a text
  // that is not a number) throws DbError.
  std::int64_t toInt64() const;
  int toInt() const;
  Decimal toDecimal() const;
  double toDouble() const;
  bool toBool() const;
  // Text as stored; numbers in C form ("12.50"); dates ISO. For the screen
  // use the formatter in base/text.
  QString toString() const;
  QDate toDate() const;
  QTime toTime() const;
  QDateTime toDateTime() const;
  QByteArray toBytes() const;

  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  Storage v_;
};

// Named statement parameters; names compare without regard to case, as in
// SQL (":Cod_Cli" and ":COD_CLI" are one). Positional ones are "1", "2".
class Params {
 public:
  Params() = default;
  Params(std::initializer_list<std::pair<QString, Value>> items);
  Params& set(const QString& name, const Value& value);
  const Value* find(const QString& name) const;
  const std::vector<std::pair<QString, Value>>& items() const { return items_; }

 private:
  std::vector<std::pair<QString, Value>> items_;
};

// What a result column is.
struct Column {
  QString name{};      // alias, upper case unless quoted ("NOME", "RESPONSAVEL")
  QString field{};     // the table's column, empty for expressions
  QString relation{};  // the table, empty for expressions
  unsigned type = 0;   // Firebird SQL type (SQL_VARYING ...), without the null flag
  int subType = 0;
  int scale = 0;  // negative for NUMERIC/DECIMAL
  unsigned length = 0;
  bool nullable = true;
  bool operator==(const Column&) const = default;
};

// One fetched row; columns by position or by name (case-insensitive).
class Row {
 public:
  Row() = default;
  Row(std::shared_ptr<const std::vector<Column>> columns, std::vector<Value> values);

  int size() const { return int(values_.size()); }
  const Value& operator[](int index) const;
  const Value& operator[](const QString& name) const;  // throws DbError for an unknown name
  bool has(const QString& name) const { return indexOf(name) >= 0; }
  int indexOf(const QString& name) const;
  const std::vector<Column>& columns() const;
  const std::vector<Value>& values() const { return values_; }

 private:
  std::shared_ptr<const std::vector<Column>> columns_;
  std::vector<Value> values_;
};

}  // namespace vexo::db
