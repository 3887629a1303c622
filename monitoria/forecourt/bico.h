#pragma once
// TBico: one nozzle of a pump, with its registration (fuel, tank) and the
// values of its last sale and closing totals.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "monitoria/forecourt/fueling.h"

namespace vexo::monitoria {

class ResultCheck;
class ZeltApi;

struct NozzleSetup {
  int pump = 0;             // ID_BOMBA
  int nozzle = 0;           // ID_BICO
  int product = 0;          // ID_PRODUTOS, the fuel's number at the concentrator
  int productCode = 0;      // COD_PRODUTOS
  std::optional<int> tank;  // ID_TANQUE; none when the nozzle has no tank
  QString productName;
  QString unit;
};

class TBico : public QObject {
  Q_OBJECT
 public:
  TBico(ZeltApi& zelt, ResultCheck& check, NozzleSetup setup, QObject* parent = nullptr);

  int pumpNumber() const { return setup_.pump; }
  int number() const { return setup_.nozzle; }
  int product() const { return setup_.product; }
  int productCode() const { return setup_.productCode; }
  std::optional<int> tank() const { return setup_.tank; }
  const QString& productName() const { return setup_.productName; }
  const QString& unit() const { return setup_.unit; }
  int priceLevel() const { return 1; }  // totals are always read at level 1

  // The last sale of this nozzle (millilitres, cents) and its time.
  std::int64_t saleVolume() const { return saleVolume_; }
  std::int64_t saleAmount() const { return saleAmount_; }
  const QDateTime& saleTime() const { return saleTime_; }
  void setSale(std::int64_t millilitres, std::int64_t cents, const QDateTime& time);
  // From the last totals reading: thousandths of a litre, cents, thousandths.
  std::int64_t closingVolume() const { return closingVolume_; }
  std::int64_t closingAmount() const { return closingAmount_; }
  int unitPrice() const { return unitPrice_; }

  // Reads the closing totals; on success fires OnLerTotais. A totals text
  // that is not a number throws std::runtime_error.
  bool LerTotais();
  // Maps the nozzle's fuel to it at the concentrator.
  bool MapearProduto();

  // The fueling of the last sale, as it is recorded.
  Fueling fueling(int attendant) const;

 signals:
  void OnLerTotais(vexo::monitoria::TBico* sender, qint64 closingVolume, qint64 closingAmount, int unitPrice);

 private:
  ZeltApi& zelt_;
  ResultCheck& check_;
  NozzleSetup setup_;
  std::int64_t saleVolume_ = 0;
  std::int64_t saleAmount_ = 0;
  QDateTime saleTime_;
  std::int64_t closingVolume_ = 0;
  std::int64_t closingAmount_ = 0;
  int unitPrice_ = 0;
};

}  // namespace vexo::monitoria
