#pragma once
// TEntradaNFCadFrm, "Cadastro :: Entrada de Nota Fiscal": the invoices the
// station receives from its suppliers. A form for one note without a grid:
// the header ("Dados da Nota:") above the pages "Produtos" (the item entry,
// the item list newest on top, and the serial units of serial-numbered
// goods) and "Cálculo de Imposto". The list and the units are a working copy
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

#include "retaguarda/core/registration/registration_window.h"
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_itens.h"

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
  bool EntradaCancelada() const { return cancelled_; }

  // The item entry's controls.
  QLineEdit* referenceEdit() const { return reference_; }
  QLineEdit* nameEdit() const { return name_; }
  retaguarda::DecimalEdit* quantityEdit() const { return quantity_; }
  retaguarda::DecimalEdit* priceEdit() const { return price_; }
  retaguarda::DecimalEdit* discountEdit() const { return discount_; }
  retaguarda::DecimalEdit* subtotalEdit() const { return subtotal_; }
  retaguarda::DecimalEdit* icmsEdit() const { return icms_; }
  retaguarda::DecimalEdit* ipiEdit() const { return ipi_; }
  retaguarda::DecimalEdit* ipiValueEdit() const { return ipiValue_; }
  QCheckBox* serialCheck() const { return serial_; }
  QTreeWidget* itemList() const { return itemList_; }
  QGroupBox* productPanel() const { return products_; }
  QTableView* productGrid() const { return productGrid_; }
  QTimer* searchTimer() { return &timer_; }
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
  void AdicionaItem();
  void ExcluiItem(const QString& reference);
  int LocalizaItem(const QString& reference) const { return items_.find(reference); }
  void Resumo();
  void Sql();
  void Filtra_CFOP(const QString& state);
  void Seleciona_Forn();
  void AdicionaNserie();
  void Mostrar();

 protected:
  bool canDelete() override { return false; }  // a note is deleted from its listing
  void setDefaults() override;
  void writeOwnValues() override;
  bool checkBeforeMandatory() override;
  void changeWork(db::Transaction& transaction, bool inserted) override;
  void arrangeExtra(data::DatasetState state) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The row and the note with Added fit their columns; otherwise says so.
  bool noteTakes(int row, const Decimal& added);
  // Building.
  void placeHeader();
  QWidget* buildItemPage();
  QWidget* buildEntry();
  QWidget* buildSerialPage();
  void buildProductPanel();
  void connectAmounts();
  // The item entry.
  void referenceChanged();
  void referenceEnter();
  void nameChanged();
  void searchTimeout();
  void nameEnter();
  void pickProduct(int row);
  void hideProducts();
  bool findReference(const QString& reference);
  void clearValues();
  void enableValues(bool enabled);
  void itemAmountsChanged();
  void enterOnAdd();
  bool verifyTyped();
  void addTypedItem();
  void askRemove(int row);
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
  QDate receptionDate() const;
  void restoreLabels();
  void paintAmountCaptions();
  void setQuietly(QLineEdit* edit, const QString& text);

  IncomingItems items_;
  bool cancelled_ = false;
  bool quiet_ = false;
  qint64 foundProduct_ = 0;  // the product the search found last
  IncomingItem found_;       // its details
  QTimer timer_;

  QLabel* referenceLabel_ = nullptr;
  QLineEdit* reference_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* fiscalClass_ = nullptr;
  QLineEdit* taxSituation_ = nullptr;
  QLineEdit* unit_ = nullptr;
  retaguarda::DecimalEdit* quantity_ = nullptr;
  retaguarda::DecimalEdit* price_ = nullptr;
  retaguarda::DecimalEdit* discount_ = nullptr;
  retaguarda::DecimalEdit* subtotal_ = nullptr;
  retaguarda::DecimalEdit* icms_ = nullptr;
  retaguarda::DecimalEdit* ipi_ = nullptr;
  retaguarda::DecimalEdit* ipiValue_ = nullptr;
  QCheckBox* serial_ = nullptr;
  QWidget* values_ = nullptr;  // the value boxes, hidden on the serial page
  std::map<QWidget*, QLabel*> valueLabels_;
  QGroupBox* products_ = nullptr;
  QTableView* productGrid_ = nullptr;
  data::Dataset* productQuery_ = nullptr;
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
