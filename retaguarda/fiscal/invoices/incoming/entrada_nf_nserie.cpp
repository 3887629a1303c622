// The serial page of the incoming note window: the units of a serial-numbered
// row, typed one per unit received with their warranties, and checked
// against the note and the stored units before they join the note.
#include <QTabWidget>

#include "retaguarda/fiscal/invoices/incoming/entrada_nf_cad.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"

namespace vexo::fiscal {

namespace {
const QString kAttention = QStringLiteral("Atenção!");
}  // namespace

// True only when the inner tab widget exists and its second tab (index 1), the serial page, is the
// current one; showUnitsOf uses this to decide whether it may change that tab's visibility.
bool TEntradaNFCadFrm::onSerialPage() const { return inner_ && inner_->currentIndex() == 1; }

// Warranty dates are counted from this date: the date typed in the reception box when it parses,
// else the stored reception field, else today when that field is null.
QDate TEntradaNFCadFrm::receptionDate() const {
  if (auto* edit = qobject_cast<QLineEdit*>(control("DATAHORA_RECEBIMENTO")))
    if (auto typed = text::parseDate(edit->text())) return *typed;
  const db::Value stored = mainDataset()->field("DATAHORA_RECEBIMENTO");
  return stored.isNull() ? QDate::currentDate() : stored.toDateTime().date();
}

// The selected row, or the first row when nothing is selected and there are items, or -1 when
// there are none; e.g. no selection and 3 items gives 0.
int TEntradaNFCadFrm::currentRow() const {
  const int selected = selectedRow();
  return selected >= 0 ? selected : items_.isEmpty() ? -1 : 0;
}

// Unlike currentRow, this does not fall back to the first row: with no selection, the units belong
// to the product in the entry widgets.
qint64 TEntradaNFCadFrm::unitProduct() const {
  const int row = selectedRow();
  return row >= 0 ? items_.rows()[row].product : entry_->productKey();  // the product just added
}

// The pending search is stopped first so that it does not run on the box that is about to hold
// serial numbers; nothing opens unless the note is being edited.
void TEntradaNFCadFrm::openSerialPage() {
  entry_->searchTimer()->stop();
  serialCheck()->setChecked(false);
  if (!mainDataset()->isEditing()) return;
  // quiet_ is raised while the tab is shown and switched, and then put back to its earlier value
  // rather than cleared, so an enclosing quiet stretch stays quiet.
  const bool was = quiet_;
  quiet_ = true;
  inner_->setTabVisible(1, true);
  inner_->setCurrentIndex(1);
  quiet_ = was;
  arrangeSerialPage();
}

// Turns the item entry area into the serial entry area: the values and name are hidden, the
// reference box is relabelled and the warranty boxes are shown. The supplier warranty starts at 0
// days, which ends on the reception date, matching what warrantyDaysChanged would compute.
void TEntradaNFCadFrm::arrangeSerialPage() {
  if (!mainDataset()->isEditing()) return;
  const ItemEntryWidgets& w = entry_->widgets();
  values_->hide();
  w.name->hide();
  w.nameLabel->hide();
  w.referenceLabel->setText("Nº de Série:");
  warranty_->show();
  supplierDays_->setText("0");
  supplierDate_->setText(text::formatDate(receptionDate(), u"dd/mm/yy"));
  entry_->setReferenceBorrowed(true);  // the serial number's box now
  reference()->clear();
  showUnitsOf(currentRow());
  reference()->setFocus();
}

// Undoes arrangeSerialPage and hides the serial tab again. All of it runs under quiet_, so
// clearing the lists and switching tabs does not refill the serial list along the way.
void TEntradaNFCadFrm::backToProducts() {
  const ItemEntryWidgets& w = entry_->widgets();
  const bool was = quiet_;
  quiet_ = true;
  w.referenceLabel->setText("Referência:");
  entry_->setReferenceBorrowed(false);
  entry_->clear();
  customerDays_->setText("0");
  serialList_->clear();
  itemList_->setCurrentItem(nullptr);
  itemList_->clearSelection();
  inner_->setCurrentIndex(0);
  inner_->setTabVisible(1, false);
  warranty_->hide();
  values_->show();
  w.name->show();
  w.nameLabel->show();
  quiet_ = was;
  if (mainDataset()->isEditing()) reference()->setFocus();
}

// Rebuilds the serial list from the units the note holds for the row's product. A row outside the
// item list hides the serial tab, unless that tab is the one being shown.
void TEntradaNFCadFrm::showUnitsOf(int row) {
  if (quiet_ && !onSerialPage()) return;
  serialList_->clear();
  if (row < 0 || row >= int(items_.rows().size())) {
    if (!onSerialPage()) inner_->setTabVisible(1, false);
    return;
  }
  const IncomingItem& item = items_.rows()[row];
  for (const IncomingUnit& unit : items_.unitsOf(item.product)) {
    // The leading spaces indent the text inside its column. A unit with no valid supplier end date
    // shows the no-warranty text instead.
    const QString supplier = unit.supplierWarrantyEnd.isValid()
                                 ? QString(10, ' ') + text::formatDate(unit.supplierWarrantyEnd)
                                 : QString("        - sem garantia -");
    serialList_->addTopLevelItem(new QTreeWidgetItem(
        {unit.number, supplier, QString(7, ' ') + QString::number(unit.customerWarrantyDays) + " dia(s)"}));
  }
  for (int c = 0; c < 3; ++c) serialList_->resizeColumnToContents(c);
  // The tab stays visible when the product already has units or the row is marked serial; it is
  // left alone while it is current, so the page the user is on never disappears.
  if (!onSerialPage()) inner_->setTabVisible(1, serialList_->topLevelItemCount() > 0 || item.serial);
}

// End date = reception date + days; e.g. reception 10/03/24 and 30 days gives 09/04/24. Text that
// is not a number counts as 0 days, which gives the reception date.
void TEntradaNFCadFrm::warrantyDaysChanged() {
  supplierDate_->setText(text::formatDate(receptionDate().addDays(supplierDays_->text().toInt()), u"dd/mm/yy"));
}

// The reverse of warrantyDaysChanged. A date that does not parse leaves the days as they are, and
// a date before reception gives a negative count.
void TEntradaNFCadFrm::warrantyDateChanged() {
  if (auto date = text::parseDate(supplierDate_->text()))
    supplierDays_->setText(QString::number(receptionDate().daysTo(*date)));
}

// An empty number adds nothing. A supplier date that does not parse is stored as an invalid date,
// which the list shows as no warranty.
void TEntradaNFCadFrm::AdicionaNserie() {
  const QString number = reference()->text().trimmed();
  if (number.isEmpty()) return;
  IncomingUnit unit{.product = unitProduct(),
                    .number = number,
                    .customerWarrantyDays = customerDays_->text().toInt(),
                    .supplierWarrantyEnd = text::parseDate(supplierDate_->text()).value_or(QDate())};
  items_.addUnit(unit);
  showUnitsOf(currentRow());
}

// The checks run in a fixed order: first against the units already on this note, then against the
// database, and only then against the row's unit limit.
void TEntradaNFCadFrm::commitUnit() {
  const QString number = reference()->text().trimmed();
  const qint64 product = unitProduct();
  auto refocus = [this] {
    reference()->setFocus();
    reference()->selectAll();
  };
  // A number used by another product of the note is refused. When it is already a unit of the same
  // product, the user may remove it instead; the default answer is No.
  switch (items_.whereIs(number, product)) {
    case NoteSerial::OtherProduct:
      ui::prompt().message(kAttention, "Esse Nº Série já está sendo utilizado nessa Nota.", ui::Icon::Warning);
      return refocus();
    case NoteSerial::SameProduct:
      if (ui::prompt().ask(kAttention, "Esse Nº Série já está sendo utilizado nessa Nota.\nDeseja Exclui-lo?",
                           ui::Buttons::YesNo, ui::Answer::No, ui::Icon::Question) == ui::Answer::Yes) {
        items_.removeUnit(product, number);
        showUnitsOf(currentRow());
      }
      return refocus();
    case NoteSerial::Free:
      break;
  }
  bool refused = false;
  // The database check is skipped for an empty number. Any conflict found there is shown and
  // refuses the number before any count is taken.
  guarded([&] {
    if (number.isEmpty()) return;
    if (auto why = serialConflict(dm().IBTransaction1(), number)) {
      ui::prompt().message({}, serialConflictMessage(*why), ui::Icon::None);
      refused = true;
    }
  });
  if (refused) return refocus();
  if (items_.isEmpty()) return;
  // count is taken before adding, so count + 1 == limit means this unit fills the row. E.g. limit
  // 3 and count 2: the unit is added, 3 == 3, and the page returns to products.
  const int limit = serialLimit(items_.rows()[currentRow()]);
  const int count = items_.countOf(product);
  if (count < limit) {
    AdicionaNserie();
    if (!number.isEmpty() && count + 1 == limit) return backToProducts();
  } else {
    if (!number.isEmpty()) ui::prompt().message(kAttention, serialLimitMessage(count), ui::Icon::Warning);
    return backToProducts();
  }
  reference()->clear();
  reference()->setFocus();
}

}  // namespace vexo::fiscal
