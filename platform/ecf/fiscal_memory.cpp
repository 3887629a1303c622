#include "platform/ecf/fiscal_memory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "platform/os/group_files.h"

namespace vexo::ecf {
namespace {

// Amounts are kept as integer texts, exact whatever their size.
template <int D>
QJsonValue out(Fixed<D> v) {
  return QString::number(v.units);
}
template <int D>
Fixed<D> in(const QJsonValue& v) {
  return {v.toString().toLongLong()};
}

QJsonValue out(const QDate& d) { return d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue(); }
QDate inDate(const QJsonValue& v) { return QDate::fromString(v.toString(), Qt::ISODate); }

QJsonObject out(const Totalizers& t) {
  QJsonObject o;
  for (const auto& [key, value] : t) o[key] = out(value);
  return o;
}
Totalizers inTotalizers(const QJsonValue& v) {
  Totalizers t;
  const QJsonObject o = v.toObject();
  for (auto it = o.begin(); it != o.end(); ++it) t[it.key()] = in<2>(it.value());
  return t;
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
CouponItem inItem(const QJsonObject& o) {
  return {o["code"].toString(),  o["description"].toString(), o["totalizer"].toString(), in<4>(o["quantity"]),
          in<3>(o["unitPrice"]), in<2>(o["discount"]),        in<2>(o["total"])};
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
Reduction inReduction(const QJsonObject& o) {
  return {inDate(o["day"]), o["firstCoo"].toInt(), o["lastCoo"].toInt(),   o["crz"].toInt(),
          o["cro"].toInt(), in<2>(o["gross"]),     in<2>(o["grandTotal"]), inTotalizers(o["totalizers"])};
}

QJsonObject toJson(const FiscalMemory& m) {
  QJsonArray rates;
  for (int r : m.rates) rates.append(r);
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

FiscalMemory fromJson(const QJsonObject& o) {
  FiscalMemory m;
  m.serialNumber = o["serialNumber"].toString();
  m.orderNumber = o["orderNumber"].toInt(1);
  m.coo = o["coo"].toInt();
  m.crz = o["crz"].toInt();
  m.cro = o["cro"].toInt(1);
  m.grandTotal = in<2>(o["grandTotal"]);
  m.rates.clear();
  for (const auto& r : o["rates"].toArray()) m.rates.push_back(r.toInt());
  m.movementDay = inDate(o["movementDay"]);
  m.closedDay = inDate(o["closedDay"]);
  m.lastReductionAt = QDateTime::fromString(o["lastReductionAt"].toString(), Qt::ISODate);
  m.dayFirstCoo = o["dayFirstCoo"].toInt();
  m.dayGross = in<2>(o["dayGross"]);
  m.dayTotals = inTotalizers(o["dayTotals"]);
  m.daylightSaving = o["daylightSaving"].toBool();
  m.lastReadingX = inDate(o["lastReadingX"]);
  m.drawerOpenReads = o["drawerOpenReads"].toInt();
  if (o.contains("openCoupon")) {
    QJsonObject c = o["openCoupon"].toObject();
    OpenCoupon coupon;
    coupon.coo = c["coo"].toInt();
    coupon.customerId = c["customerId"].toString();
    for (const auto& i : c["items"].toArray()) coupon.items.push_back(inItem(i.toObject()));
    coupon.totalled = c["totalled"].toBool();
    coupon.surcharge = c["surcharge"].toBool();
    coupon.adjustment = in<2>(c["adjustment"]);
    for (const auto& p : c["payments"].toArray())
      coupon.payments.push_back({p.toObject()["form"].toString(), in<2>(p.toObject()["amount"])});
    m.openCoupon = coupon;
  }
  if (o.contains("lastCoupon")) {
    QJsonObject c = o["lastCoupon"].toObject();
    m.lastCoupon = LastCoupon{c["coo"].toInt(), inTotalizers(c["net"]), in<2>(c["total"]), c["cancellable"].toBool()};
  }
  if (o.contains("lastReduction")) m.lastReduction = inReduction(o["lastReduction"].toObject());
  if (o.contains("lastPrintout")) {
    QJsonObject p = o["lastPrintout"].toObject();
    m.lastPrintout = LastPrintout{p["offset"].toString().toLongLong(), p["text"].toString()};
  }
  return m;
}

}  // namespace

Money OpenCoupon::subtotal() const {
  Money sum;
  for (const auto& i : items) sum += i.total;
  return sum;
}

Money OpenCoupon::total() const { return surcharge ? subtotal() + adjustment : subtotal() - adjustment; }

Money OpenCoupon::paid() const {
  Money sum;
  for (const auto& p : payments) sum += p.amount;
  return sum;
}

std::optional<FiscalMemory> loadFiscalMemory(const QString& path, const QString& newSerial, QString* error) {
  QFile file(path);
  if (!file.exists()) {
    FiscalMemory fresh;
    fresh.serialNumber = newSerial;
    return fresh;
  }
  QJsonParseError parse{};
  QJsonDocument doc;
  if (file.open(QIODevice::ReadOnly)) doc = QJsonDocument::fromJson(file.readAll(), &parse);
  if (!file.isOpen() || parse.error != QJsonParseError::NoError || !doc.isObject() ||
      doc.object()["serialNumber"].toString().isEmpty()) {
    if (error)
      *error = file.isOpen() ? "Memória fiscal ilegível: " + path
                             : "Não foi possível abrir a memória fiscal " + path + ": " + file.errorString();
    return std::nullopt;
  }
  return fromJson(doc.object());
}

bool saveFiscalMemory(const QString& path, const FiscalMemory& memory, QString* error) {
  QSaveFile file(path);
  QByteArray data = QJsonDocument(toJson(memory)).toJson(QJsonDocument::Indented);
  bool ok = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
  if (ok) os::shareWithGroup(path.toStdString());  // a new file; a replaced one keeps the old one's mode
  if (!ok && error) *error = "Não foi possível gravar a memória fiscal " + path + ": " + file.errorString();
  return ok;
}

}  // namespace vexo::ecf
