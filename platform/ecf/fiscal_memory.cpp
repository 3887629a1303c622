/*
 * Converts FiscalMemory to and from a JSON object kept in one file. Amounts go out as integer
 * digit texts and come back through Reader, which checks each field's type and range, gives a
 * missing field its default and keeps the first wrong field's path as the error. loadFiscalMemory
 * treats a missing file as a new printer. It refuses a file that cannot be opened or parsed, one
 * without a serial number, and one with any wrong field, returning nothing with the reason.
 * saveFiscalMemory replaces the file through a side file and then shares it with the station
 * group.
 */
#include "platform/ecf/fiscal_memory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "platform/os/group_files.h"

namespace vexo::ecf {
namespace {

// Amounts are kept as integer texts, exact whatever their size.
template <int D>
QJsonValue out(Fixed<D> v) {
  // Money 12,34 becomes "1234"; a JSON number is a double and would lose digits beyond 2^53, which
  // a 17-digit grand total can pass.
  return QString::number(v.units);
}

// What the file may hold: no figure so large that the printer's own sums
// and shares of it could overflow. A grand total of 17 digits; a coupon's
// figures (its items, discount, payments) of 9 digits, whose products stay
// within 64 bits.
constexpr qint64 kMaxTotal = 99'999'999'999'999'999;
constexpr qint64 kMaxCouponFigure = 999'999'999;
// Also the default ceiling of Reader::integer, low enough that every accepted value fits an int.
constexpr qint64 kMaxCounter = 999'999'999;

// Reads the memory file's fields, checking each: a field that is missing
// takes its default (an older file), one that is there must be what it
// says, in its range. The first wrong field is kept, named by its path in
// the file ("openCoupon.items[2].total"), and the memory is then no good.
class Reader {
 public:
  bool failed() const { return !error_.isEmpty(); }
  const QString& error() const { return error_; }

  int integer(const QJsonObject& o, const QString& key, const QString& at, int fallback, qint64 max = kMaxCounter) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) return fallback;
    const double d = v.toDouble(-1);
    // A non-number reads as -1 and fails; 3.5, -2 or a value past max is reported and the fallback
    // is kept. Every caller's max fits an int, so the final cast cannot overflow.
    if (!v.isDouble() || d != std::floor(d) || d < 0 || d > double(max)) {
      wrong(at + key, "não é um número inteiro de 0 a " + QString::number(max));
      return fallback;
    }
    return int(d);
  }
  template <int D>
  Fixed<D> amount(const QJsonObject& o, const QString& key, const QString& at, qint64 max = kMaxTotal) {
    return amountOf<D>(o.value(key), at + key, max);
  }
  template <int D>
  Fixed<D> amountOf(const QJsonValue& v, const QString& name, qint64 max = kMaxTotal) {
    if (v.isUndefined()) return {};
    const QString text = v.toString();
    // Only ASCII digits, at most 18 of them, so toLongLong cannot overflow; signs, spaces and
    // decimal points are refused. "999999999999999999" parses but exceeds kMaxTotal and is
    // reported.
    bool ok = v.isString() && !text.isEmpty() && text.size() <= 18 &&
              std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const qint64 units = ok ? text.toLongLong(&ok) : 0;
    if (!ok || units > max) {
      wrong(name, "não é um valor de 0 a " + QString::number(max));
      return {};
    }
    return {units};
  }
  QString text(const QJsonObject& o, const QString& key, const QString& at) {
    const QJsonValue v = o.value(key);
    // Null reads as no text without an error; any other non-string is reported and yields an empty
    // text.
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isString()) wrong(at + key, "não é um texto");
    return v.toString();
  }
  bool flag(const QJsonObject& o, const QString& key, const QString& at) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) return false;
    if (!v.isBool()) wrong(at + key, "não é verdadeiro nem falso");
    return v.toBool();
  }
  QDate date(const QJsonObject& o, const QString& key, const QString& at) {
    return moment<QDate>(o, key, at, "não é uma data");
  }
  QDateTime dateTime(const QJsonObject& o, const QString& key, const QString& at) {
    return moment<QDateTime>(o, key, at, "não é uma data e hora");
  }
  // A date or a moment in ISO form; empty: none.
  template <class T>
  T moment(const QJsonObject& o, const QString& key, const QString& at, const char* why) {
    const QJsonValue v = o.value(key);
    // Null or empty means none, which matches what toJson writes for an invalid date, so such
    // values round-trip.
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty())) return {};
    T t = T::fromString(v.toString(), Qt::ISODate);
    if (!t.isValid()) wrong(at + key, why);
    return t;
  }
  QJsonObject object(const QJsonObject& o, const QString& key, const QString& at) {
    const QJsonValue v = o.value(key);
    // A missing key gives an empty object without error; a wrong type is reported and also yields
    // an empty one.
    if (!v.isUndefined() && !v.isObject()) wrong(at + key, "não é um registro");
    return v.toObject();
  }
  QJsonArray array(const QJsonObject& o, const QString& key, const QString& at) {
    const QJsonValue v = o.value(key);
    if (!v.isUndefined() && !v.isArray()) wrong(at + key, "não é uma lista");
    return v.toArray();
  }
  Totalizers totalizers(const QJsonObject& o, const QString& key, const QString& at) {
    Totalizers t;
    const QJsonObject all = object(o, key, at);
    // Each totalizer's amount is checked on its own and named by its path, such as
    // "dayTotals.1700".
    for (auto it = all.begin(); it != all.end(); ++it) t[it.key()] = amountOf<2>(it.value(), at + key + "." + it.key());
    return t;
  }
  void wrong(const QString& field, const QString& why) {
    // Only the first error is kept and later calls are ignored, so reading goes on with fallbacks
    // and the message names the earliest wrong field in reading order.
    if (error_.isEmpty()) error_ = "o campo \"" + field + "\" " + why;
  }

 private:
  QString error_;
};

// An invalid date is written as null.
QJsonValue out(const QDate& d) { return d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue(); }

QJsonObject out(const Totalizers& t) {
  QJsonObject o;
  for (const auto& [key, value] : t) o[key] = out(value);
  return o;
}
QJsonObject out(const CouponItem& i) {
  return {{"code", i.code},
          {"description", i.description},
          {"totalizer", i.totalizer},
          {"quantity", out(i.quantity)},
          {"unitPrice", out(i.unitPrice)},
          {"discount", out(i.discount)},
          {"total", out(i.total)}};
}
// The initialiser order must follow CouponItem's fields; each amount is capped at
// kMaxCouponFigure.
CouponItem inItem(Reader& r, const QJsonObject& o, const QString& at) {
  return {r.text(o, "code", at),
          r.text(o, "description", at),
          r.text(o, "totalizer", at),
          r.amount<4>(o, "quantity", at, kMaxCouponFigure),
          r.amount<3>(o, "unitPrice", at, kMaxCouponFigure),
          r.amount<2>(o, "discount", at, kMaxCouponFigure),
          r.amount<2>(o, "total", at, kMaxCouponFigure)};
}

QJsonObject out(const Reduction& r) {
  return {{"day", out(r.day)},
          {"firstCoo", r.firstCoo},
          {"lastCoo", r.lastCoo},
          {"crz", r.crz},
          {"cro", r.cro},
          {"gross", out(r.gross)},
          {"grandTotal", out(r.grandTotal)},
          {"totalizers", out(r.totalizers)}};
}
// Reads back what out(Reduction) writes, key for key; counters fall back to 0 and amounts are
// capped at kMaxTotal.
Reduction inReduction(Reader& r, const QJsonObject& o, const QString& at) {
  return {r.date(o, "day", at),
          r.integer(o, "firstCoo", at, 0),
          r.integer(o, "lastCoo", at, 0),
          r.integer(o, "crz", at, 0),
          r.integer(o, "cro", at, 0),
          r.amount<2>(o, "gross", at),
          r.amount<2>(o, "grandTotal", at),
          r.totalizers(o, "totalizers", at)};
}

QJsonObject toJson(const FiscalMemory& m) {
  QJsonArray rates;
  for (int r : m.rates) rates.append(r);
  // Counters and rates stay JSON numbers because their ranges are small; only amounts go through
  // out as digit texts.
  QJsonObject o{{"serialNumber", m.serialNumber},
                {"orderNumber", m.orderNumber},
                {"coo", m.coo},
                {"crz", m.crz},
                {"cro", m.cro},
                {"grandTotal", out(m.grandTotal)},
                {"rates", rates},
                {"movementDay", out(m.movementDay)},
                {"closedDay", out(m.closedDay)},
                {"lastReductionAt", m.lastReductionAt.isValid() ? m.lastReductionAt.toString(Qt::ISODate) : QString()},
                {"dayFirstCoo", m.dayFirstCoo},
                {"dayGross", out(m.dayGross)},
                {"dayTotals", out(m.dayTotals)},
                {"daylightSaving", m.daylightSaving},
                {"lastReadingX", out(m.lastReadingX)},
                {"drawerOpenReads", m.drawerOpenReads}};
  // Optional parts are written only when present, and fromJson sets them only when their key
  // exists, so their absence round-trips.
  if (m.openCoupon) {
    const OpenCoupon& c = *m.openCoupon;
    QJsonArray items, payments;
    for (const auto& i : c.items) items.append(out(i));
    for (const auto& p : c.payments) payments.append(QJsonObject{{"form", p.form}, {"amount", out(p.amount)}});
    o["openCoupon"] =
        QJsonObject{{"coo", c.coo},           {"customerId", c.customerId}, {"items", items},
                    {"totalled", c.totalled}, {"surcharge", c.surcharge},   {"adjustment", out(c.adjustment)},
                    {"payments", payments}};
  }
  if (m.lastCoupon)
    o["lastCoupon"] = QJsonObject{{"coo", m.lastCoupon->coo},
                                  {"net", out(m.lastCoupon->net)},
                                  {"total", out(m.lastCoupon->total)},
                                  {"cancellable", m.lastCoupon->cancellable}};
  if (m.lastReduction) o["lastReduction"] = out(*m.lastReduction);
  if (m.lastPrintout)
    o["lastPrintout"] =
        QJsonObject{{"offset", QString::number(m.lastPrintout->offset)}, {"text", m.lastPrintout->text}};
  return o;
}

FiscalMemory fromJson(Reader& r, const QJsonObject& o) {
  FiscalMemory m;
  // An empty path prefix marks top-level fields; the fallbacks match FiscalMemory's own defaults,
  // with orderNumber and cro starting at 1.
  m.serialNumber = r.text(o, "serialNumber", {});
  m.orderNumber = r.integer(o, "orderNumber", {}, 1);
  m.coo = r.integer(o, "coo", {}, 0);
  m.crz = r.integer(o, "crz", {}, 0);
  m.cro = r.integer(o, "cro", {}, 1);
  m.grandTotal = r.amount<2>(o, "grandTotal", {});
  // Without the key, the five default rates stay. With it, they are replaced as a whole, each
  // element wrapped in a one-key object so that integer() can check it from 0 to 9999 and name it
  // as "rates[2].rate".
  if (o.contains("rates")) {
    m.rates.clear();
    const QJsonArray rates = r.array(o, "rates", {});
    for (int i = 0; i < rates.size(); ++i)
      m.rates.push_back(r.integer(QJsonObject{{"rate", rates[i]}}, "rate", QString("rates[%1].").arg(i), 0, 9999));
  }
  m.movementDay = r.date(o, "movementDay", {});
  m.closedDay = r.date(o, "closedDay", {});
  m.lastReductionAt = r.dateTime(o, "lastReductionAt", {});
  m.dayFirstCoo = r.integer(o, "dayFirstCoo", {}, 0);
  m.dayGross = r.amount<2>(o, "dayGross", {});
  m.dayTotals = r.totalizers(o, "dayTotals", {});
  m.daylightSaving = r.flag(o, "daylightSaving", {});
  m.lastReadingX = r.date(o, "lastReadingX", {});
  m.drawerOpenReads = r.integer(o, "drawerOpenReads", {}, 0, 1000);
  if (o.contains("openCoupon")) {
    const QJsonObject c = r.object(o, "openCoupon", {});
    const QString at = "openCoupon.";
    OpenCoupon coupon;
    coupon.coo = r.integer(c, "coo", at, 0);
    coupon.customerId = r.text(c, "customerId", at);
    const QJsonArray items = r.array(c, "items", at);
    for (int i = 0; i < items.size(); ++i) {
      // A non-object entry is reported, then read as an empty object, which gives a default item
      // without further errors.
      if (!items[i].isObject()) r.wrong(at + QString("items[%1]").arg(i), "não é um registro");
      coupon.items.push_back(inItem(r, items[i].toObject(), at + QString("items[%1].").arg(i)));
    }
    coupon.totalled = r.flag(c, "totalled", at);
    coupon.surcharge = r.flag(c, "surcharge", at);
    coupon.adjustment = r.amount<2>(c, "adjustment", at, kMaxCouponFigure);
    const QJsonArray payments = r.array(c, "payments", at);
    for (int i = 0; i < payments.size(); ++i) {
      const QString here = at + QString("payments[%1].").arg(i);
      if (!payments[i].isObject()) r.wrong(at + QString("payments[%1]").arg(i), "não é um registro");
      const QJsonObject p = payments[i].toObject();
      coupon.payments.push_back({r.text(p, "form", here), r.amount<2>(p, "amount", here, kMaxCouponFigure)});
    }
    // The shares of a discount are figured on the whole coupon.
    if (coupon.subtotal().units > kMaxCouponFigure) r.wrong(at + "items", "somam mais que o máximo de um cupom");
    m.openCoupon = coupon;
  }
  if (o.contains("lastCoupon")) {
    const QJsonObject c = r.object(o, "lastCoupon", {});
    const QString at = "lastCoupon.";
    // The initialiser follows LastCoupon's field order; net is read as a totalizer map with each
    // entry checked.
    m.lastCoupon = LastCoupon{r.integer(c, "coo", at, 0), r.totalizers(c, "net", at), r.amount<2>(c, "total", at),
                              r.flag(c, "cancellable", at)};
  }
  if (o.contains("lastReduction")) m.lastReduction = inReduction(r, r.object(o, "lastReduction", {}), "lastReduction.");
  if (o.contains("lastPrintout")) {
    const QJsonObject p = r.object(o, "lastPrintout", {});
    const QString at = "lastPrintout.";
    // amount<0> reads the offset's digit text as a whole number up to kMaxTotal.
    m.lastPrintout = LastPrintout{r.amount<0>(p, "offset", at).units, r.text(p, "text", at)};
  }
  return m;
}

}  // namespace

Money OpenCoupon::subtotal() const {
  Money sum;
  for (const auto& i : items) sum += i.total;
  return sum;
}

// A subtotal of 10,00 with an adjustment of 1,50 gives 11,50 as a surcharge and 8,50 as a
// discount.
Money OpenCoupon::total() const { return surcharge ? subtotal() + adjustment : subtotal() - adjustment; }

Money OpenCoupon::paid() const {
  Money sum;
  for (const auto& p : payments) sum += p.amount;
  return sum;
}

std::optional<FiscalMemory> loadFiscalMemory(const QString& path, const QString& newSerial, QString* error) {
  QFile file(path);
  // No file means a new printer: all defaults plus the given serial number, and nothing is written
  // here.
  if (!file.exists()) {
    FiscalMemory fresh;
    fresh.serialNumber = newSerial;
    return fresh;
  }
  QJsonParseError parse{};
  QJsonDocument doc;
  // If open fails, parse keeps its NoError start, and isOpen reports the failure instead.
  if (file.open(QIODevice::ReadOnly)) doc = QJsonDocument::fromJson(file.readAll(), &parse);
  if (!file.isOpen() || parse.error != QJsonParseError::NoError || !doc.isObject() ||
      doc.object()["serialNumber"].toString().isEmpty()) {
    if (error)
      *error = file.isOpen() ? "Memória fiscal ilegível: " + path
                             : "Não foi possível abrir a memória fiscal " + path + ": " + file.errorString();
    return std::nullopt;
  }
  Reader reader;
  FiscalMemory memory = fromJson(reader, doc.object());
  // A file that parses but has one wrong field is refused as a whole, and the reader's message
  // names that field.
  if (reader.failed()) {
    if (error) *error = "Memória fiscal ilegível: " + path + ": " + reader.error();
    return std::nullopt;
  }
  return memory;
}

bool saveFiscalMemory(const QString& path, const FiscalMemory& memory, QString* error) {
  QSaveFile file(path);
  QByteArray data = QJsonDocument(toJson(memory)).toJson(QJsonDocument::Indented);
  // QSaveFile writes to a side file and commit renames it over the old one; a short write or a
  // failed commit leaves the old file in place.
  bool ok = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
  if (ok) os::shareWithGroup(path.toStdString());  // a new file; a replaced one keeps the old one's mode
  if (!ok && error) *error = "Não foi possível gravar a memória fiscal " + path + ": " + file.errorString();
  return ok;
}

}  // namespace vexo::ecf
