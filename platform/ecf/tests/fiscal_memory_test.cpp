// The memory file as the printer reads it: a value out of range or not a
// number is a clear error naming the file and the field, never a figure
// that overflows later nor a silent 0.
#include "platform/ecf/fiscal_memory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>

#include "base/testing/manual_clock.h"
#include "platform/ecf/emulated_printer.h"
#include "platform/os/testing/scratch_program_dir.h"

using namespace vexo::ecf;

namespace {

class FiscalMemoryFile : public ::testing::Test {
 protected:
  // A printer with an open coupon of one item and a closed day behind it.
  FiscalMemoryFile() {
    EXPECT_EQ(printer.openCoupon(""), Refusal::None);
    EXPECT_EQ(printer.sellItem({"1", "GASOLINA", "T01", Quantity{20'5000}, UnitPrice{5'790}, false, Money{}}),
              Refusal::None);
    QFile file(path());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    good = QJsonDocument::fromJson(file.readAll()).object();
  }
  QString path() const { return where + "/memoria-fiscal.json"; }
  void write(const QJsonObject& memory) {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(memory).toJson());
  }

  vexo::testing::ScratchProgramDir dir;
  vexo::testing::ManualClock clock{QDateTime(QDate(2024, 3, 15), QTime(9, 0))};
  QString where = dir.text() + "/ECF";
  EmulatedPrinter printer{where, "Emulada"};
  QJsonObject good;
};

// Sets `value` at `key` of the object at `path` (keys and list places).
void put(QJsonObject& root, const QStringList& path, const QString& key, const QJsonValue& value) {
  std::function<QJsonValue(QJsonValue, int)> set = [&](QJsonValue at, int depth) -> QJsonValue {
    if (depth == path.size()) {
      QJsonObject o = at.toObject();
      o[key] = value;
      return o;
    }
    bool place = false;
    const int n = path[depth].toInt(&place);
    if (place) {
      QJsonArray a = at.toArray();
      a[n] = set(a[n], depth + 1);
      return a;
    }
    QJsonObject o = at.toObject();
    o[path[depth]] = set(o[path[depth]], depth + 1);
    return o;
  };
  root = set(root, 0).toObject();
}

TEST_F(FiscalMemoryFile, AWrongFieldIsAnErrorNamingTheFileAndTheField) {
  struct Case {
    QStringList path;
    QString key;
    QJsonValue value;
    QString field;
  };
  const Case cases[] = {
      {{}, "grandTotal", "99999999999999999999", "grandTotal"},  // beyond 64 bits
      {{}, "grandTotal", "9223372036854775807", "grandTotal"},   // any sum with it overflows
      {{}, "grandTotal", "12x", "grandTotal"},
      {{}, "grandTotal", "-5", "grandTotal"},
      {{}, "grandTotal", 1200, "grandTotal"},
      {{}, "coo", 1e30, "coo"},
      {{}, "coo", "abc", "coo"},
      {{}, "coo", 1.5, "coo"},
      {{}, "crz", -1, "crz"},
      {{}, "rates", QJsonArray{1700, 1e12}, "rates[1].rate"},
      {{}, "movementDay", "2024-13-45", "movementDay"},
      {{}, "daylightSaving", "sim", "daylightSaving"},
      {{"dayTotals"}, "0117", "abc", "dayTotals.0117"},
      {{"openCoupon", "items", "0"}, "total", "9223372036854775807", "openCoupon.items[0].total"},
      {{"openCoupon", "items", "0"}, "quantity", "", "openCoupon.items[0].quantity"},
      {{"openCoupon"}, "adjustment", "999999999999", "openCoupon.adjustment"},
      {{"openCoupon"}, "items", QJsonArray{7}, "openCoupon.items[0]"},
      {{"openCoupon"}, "coo", QJsonValue(QJsonValue::Null), "openCoupon.coo"},
      {{"lastPrintout"}, "offset", "x", "lastPrintout.offset"},
  };
  for (const Case& c : cases) {
    QJsonObject memory = good;
    put(memory, c.path, c.key, c.value);
    write(memory);
    QString error;
    EXPECT_FALSE(loadFiscalMemory(path(), "X", &error)) << c.field.toStdString();
    EXPECT_TRUE(error.contains(path())) << error.toStdString();
    EXPECT_TRUE(error.contains("\"" + c.field + "\"")) << error.toStdString();
    // The printer refuses work on it, and leaves the file as it was.
    EXPECT_EQ(printer.pay("Dinheiro", Money{100'00}), Refusal::MemoryFailure) << c.field.toStdString();
  }
  write(good);
  QString error;
  auto read = loadFiscalMemory(path(), "X", &error);
  ASSERT_TRUE(read) << error.toStdString();
  ASSERT_TRUE(read->openCoupon);
  EXPECT_EQ(read->openCoupon->items.at(0).total, Money{118'69});
}

TEST_F(FiscalMemoryFile, AnOlderFileWithoutSomeFieldsTakesTheirDefaults) {
  QJsonObject memory = good;
  memory.remove("drawerOpenReads");
  memory.remove("daylightSaving");
  write(memory);
  QString error;
  auto read = loadFiscalMemory(path(), "X", &error);
  ASSERT_TRUE(read) << error.toStdString();
  EXPECT_EQ(read->drawerOpenReads, 0);
  EXPECT_FALSE(read->daylightSaving);
}

}  // namespace
