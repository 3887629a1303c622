/*
 * Lets the user choose which serial-numbered stock units of one product a sale takes. pick handles
 * an empty offer with a message, runs the dialog modally and, once accepted, returns what picked
 * reports. The constructor adds one checkable row per offered unit in offered_'s order, so row i
 * stands for offered_[i], and picked relies on that. An event filter on the list turns Space into
 * a tick toggle and Enter into acceptance.
 */
#include "retaguarda/fiscal/invoices/outgoing/serial_unit_picker.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/ui/prompt.h"

namespace vexo::fiscal {

SerialUnitPicker::SerialUnitPicker(const QString& product, std::vector<StockUnit> offered, QWidget* parent)
    : QDialog(parent), offered_(std::move(offered)), list_(new QListWidget(this)) {
  setObjectName("SerialUnitPicker");
  setWindowTitle("Selecione os Nº de Série");
  auto* layout = new QVBoxLayout(this);
  auto* caption = new QLabel("Unidades em estoque de \"" + product + "\":", this);
  layout->addWidget(caption);
  for (const StockUnit& unit : offered_) {
    auto* row = new QListWidgetItem(unit.number, list_);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Unchecked);
  }
  // A current row gives Enter a unit to return when nothing is ticked; with no rows it stays -1,
  // which picked checks for.
  list_->setCurrentRow(0);
  // Routes the list's key presses through eventFilter below before the list handles them.
  list_->installEventFilter(this);
  layout->addWidget(list_);
  layout->addWidget(new QLabel("Espaço marca cada unidade vendida; Enter confirma, Esc sai.", this));
  auto* buttons = new QDialogButtonBox(this);
  // Neither button is made auto-default; Enter on the list is handled by the event filter instead.
  buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setAutoDefault(false);
  buttons->addButton("Sair", QDialogButtonBox::RejectRole)->setAutoDefault(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(340, 300);
  list_->setFocus();
}

std::vector<StockUnit> SerialUnitPicker::pick(QWidget* parent, const QString& product, std::vector<StockUnit> offered) {
  if (offered.empty()) {
    ui::prompt().message("Atenção",
                         "Não há unidades do produto \"" + product +
                             "\" em estoque para vender: cada unidade entra pela Nota Fiscal de Entrada.",
                         ui::Icon::Information);
    return {};
  }
  SerialUnitPicker picker(product, std::move(offered), parent);
  // Esc, Sair or closing the window all end in rejection and return no units.
  if (picker.exec() != QDialog::Accepted) return {};
  return picker.picked();
}

std::vector<StockUnit> SerialUnitPicker::picked() const {
  std::vector<StockUnit> ticked;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->checkState() == Qt::Checked) ticked.push_back(offered_[i]);
  // Fallback: with three units, none ticked and row 1 current, the result is offered_[1] alone.
  if (ticked.empty() && list_->currentRow() >= 0) ticked.push_back(offered_[list_->currentRow()]);
  return ticked;
}

bool SerialUnitPicker::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses on the list are intercepted; everything else goes to the dialog's normal
  // filtering.
  if (watched != list_ || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    accept();
    return true;
  }
  // Returning true consumes the Space, so the list does not also act on it.
  if (key == Qt::Key_Space && list_->currentItem()) {
    QListWidgetItem* row = list_->currentItem();
    row->setCheckState(row->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    return true;
  }
  return QDialog::eventFilter(watched, event);  // Esc rejects the dialog
}

}  // namespace vexo::fiscal
