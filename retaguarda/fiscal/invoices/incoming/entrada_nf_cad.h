#pragma once
// TEntradaNFCadFrm, "Cadastro :: Entrada de Nota Fiscal": the invoices the
// station receives from its suppliers. A form for one note without a grid:
// the header ("Dados da Nota:") above the pages "Produtos" (the item entry,
// ItemEntry as the outgoing note has it but for its options; the item list
// newest on top; the serial units of serial-numbered goods) and "Cálculo de
// Imposto". The list and the units are a working copy
// (IncomingItems) that only the save writes, in one unit with the header,
// the stock and the products' purchase data (entrada_nf_store.h).
// The serial page's handlers live in entrada_nf_nserie.cpp.
//
// A stored note is opened by its key (the incoming-invoice listing):
//
//   TEntradaNFCadFrm::openOnKey(context, codNfEntrada);
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <optional>

#include "retaguarda/core/registration/registration_window.h"
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_itens.h"
#include "retaguarda/fiscal/invoices/item_entry.h"

class QTabWidget;

namespace vexo::fiscal {

class TEntradaNFCadFrm : public retaguarda::RegistrationWindow {
  Q_OBJECT
 public:
  explicit TEntradaNFCadFrm(retaguarda::ChildContext& context, QWidget* parent = nullptr);

  // Opens the window (or brings it forward) showing that note. A window
  // holding an unsaved edit asks first; No keeps the edit (false). False
  // too when no incoming note has that key.
  static bool openOnKey(retaguarda::ChildContext& context, qint64 codNfEntrada);
  // Shows the stored note, ready to be changed (ALTERAR) and saved again.
  bool showNote(qint64 key);

  const IncomingItems& items() const { return items_; }
  // The note the save hands its store: the controls' pending text taken
  // into the row first.
  IncomingNote typedNote() {
    updateRecord();
    return noteToSave();
  }
  bool EntradaCancelada() const { return cancelled_; }

  // The item entry and its controls.
  ItemEntry& itemEntry() const { return *entry_; }
  QLineEdit* referenceEdit() const { return entry_->widgets().reference; }
  QLineEdit* nameEdit() const { return entry_->widgets().name; }
  widgets::DecimalEdit* quantityEdit() const { return entry_->widgets().quantity; }
  widgets::DecimalEdit* priceEdit() const { return entry_->widgets().price; }
  widgets::DecimalEdit* discountEdit() const { return entry_->widgets().discount; }
  widgets::DecimalEdit* subtotalEdit() const { return entry_->widgets().subtotal; }
  widgets::DecimalEdit* icmsEdit() const { return entry_->widgets().icms; }
  widgets::DecimalEdit* ipiEdit() const { return entry_->widgets().ipi; }
  widgets::DecimalEdit* ipiValueEdit() const { return entry_->widgets().ipiValue; }
  QCheckBox* serialCheck() const { return entry_->widgets().serial; }
  QTreeWidget* itemList() const { return itemList_; }
  QGroupBox* productPanel() const { return entry_->widgets().found; }
  QTableView* productGrid() const { return entry_->widgets().foundGrid; }
  QTimer* searchTimer() { return entry_->searchTimer(); }
  QLabel* banner() const { return banner_; }
  // The serial page.
  QTabWidget* innerPages() const { return inner_; }
  QTreeWidget* serialList() const { return serialList_; }
  QLineEdit* customerDaysEdit() const { return customerDays_; }
  QLineEdit* supplierDaysEdit() const { return supplierDays_; }
  QLineEdit* supplierDateEdit() const { return supplierDate_; }
  bool onSerialPage() const;

 public slots:
  void abilita() { arrange(); }
  void LimparCampos(int what);
  void SalvaCampos() { Save(); }
  bool CamposPreenchidos() override;
  void AdicionaItem() { entry_->add(); }
  // Removes the reference's row and its units, without asking.
  void ExcluiItem(const QString& reference);
  int LocalizaItem(const QString& reference) const { return items_.find(reference); }
  void Resumo();
  void Sql() { entry_->search(); }
  void Filtra_CFOP(const QString& state);
  void Seleciona_Forn();
  void AdicionaNserie();
  void Mostrar();

 protected:
  bool canDelete() override { return false; }  // a note is deleted from its listing
  void setDefaults() override;
  bool checkBeforeMandatory() override;
  data::DocumentWrite documentWrite() override;
  bool reportSaveFailure(const std::exception& error) override;
  void arrangeExtra(data::DatasetState state) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Building.
  void placeHeader();
  void placeTaxes();
  QWidget* buildItemPage();
  QWidget* buildEntry();
  ItemEntry::Hooks entryHooks();
  // The warranties of a unit, on the serial page.
  QWidget* buildWarranty(QWidget* parent);
  QWidget* buildSerialPage();
  void connectHeaderTaxes();
  // The item list.
  void itemsRemoved();
  void showRows();
  void selectRow(int row);
  // The serial page.
  void openSerialPage();
  void arrangeSerialPage();
  void backToProducts();
  void commitUnit();
  void showUnitsOf(int row);
  void warrantyDaysChanged();
  void warrantyDateChanged();
  qint64 unitProduct() const;
  int selectedRow() const;
  // The selected row, else the top one (the row added last): the one the units go to.
  int currentRow() const;
  // State.
  IncomingNote noteToSave() const;
  NoteFigures shownFigures() const;
  db::Value natureOfCode() const;
  QDate receptionDate() const;
  void restoreLabels();
  void paintAmountCaptions();
  void codesFollowInformant();
  QLineEdit* reference() const { return entry_->widgets().reference; }

  IncomingItems items_;
  bool cancelled_ = false;
  bool quiet_ = false;
  std::optional<QString> codesInformant_;  // the informant's state the codes were listed for

  ItemEntry* entry_ = nullptr;
  QWidget* values_ = nullptr;  // the value boxes, hidden on the serial page
  QTreeWidget* itemList_ = nullptr;
  QLabel* banner_ = nullptr;
  QTabWidget* inner_ = nullptr;
  QTreeWidget* serialList_ = nullptr;
  QWidget* warranty_ = nullptr;
  QLineEdit* customerDays_ = nullptr;
  QLineEdit* supplierDays_ = nullptr;
  QLineEdit* supplierDate_ = nullptr;
};

}  // namespace vexo::fiscal
