#pragma once
// The picker of the serial units an outgoing note sells of one product:
// the units offered (unitsForSale), each ticked with Space; Enter picks the
// ticked ones (or, with none ticked, the current one), Esc leaves with none.
//
//   std::vector<StockUnit> sold = SerialUnitPicker::pick(window, "BOMBA", offered);
#include <QDialog>
#include <QListWidget>
#include <vector>

#include "retaguarda/fiscal/invoices/item_list.h"

namespace vexo::fiscal {

class SerialUnitPicker : public QDialog {
  Q_OBJECT
 public:
  SerialUnitPicker(const QString& product, std::vector<StockUnit> offered, QWidget* parent = nullptr);

  // Shows the picker modally; the units picked, none when left. With none
  // offered, a box says so instead.
  static std::vector<StockUnit> pick(QWidget* parent, const QString& product, std::vector<StockUnit> offered);

  std::vector<StockUnit> picked() const;
  QListWidget* list() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<StockUnit> offered_;
  QListWidget* list_;
};

}  // namespace vexo::fiscal
