#pragma once
// TSaidaNFCadFrm, "Cadastro :: Saída de Nota Fiscal": the outgoing invoices
// the station issues on its pre-printed form, one PEDIDOS row (MODELO_NF
// "1A") with its PEDIDOS_ITENS. A window without a grid that shows one note
// at a time: the listing opens a note here (openOnKey), INSERIR starts a new
// one. Above, the note's pages (customer, taxes and totals, carrier,
// additional data); below, the item entry and the item list, the working
// copy of the items that only the save writes.
//
// A save is one unit: the header (a new note's key comes from its insert),
// the items, the stock they take (and give back, for an edited active note)
// are stored together or not at all; on a failure the note stays in edit
// with everything entered. The form's layout (NfLayout) switches entry
// fields off and limits their lengths, never beyond their columns.
//
//   TSaidaNFCadFrm::openOnKey(context, codPedidos);   // from the listing
#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <optional>

#include "retaguarda/core/registration/registration_window.h"
#include "retaguarda/fiscal/invoices/outgoing/nf_layout.h"
#include "retaguarda/fiscal/invoices/outgoing/nf_print.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_itens.h"

namespace vexo::fiscal {

class TSaidaNFCadFrm : public retaguarda::RegistrationWindow {
  Q_OBJECT
 public:
  explicit TSaidaNFCadFrm(retaguarda::ChildContext& context, QWidget* parent = nullptr);

  // Opens the window (or brings it forward) on the outgoing note with this
  // key. A window holding an unsaved edit asks "Deseja Sair Sem Salvar?"
  // first, and No keeps the edit (false). False, too, for a key that is no
  // outgoing note (a coupon, a deleted note).
  static bool openOnKey(retaguarda::ChildContext& context, qint64 codPedidos);

  // --- state
  bool NotaCancelada() const { return cancelled_; }
  QString ProximaNota() const { return nextNumber_; }
  QString ProximoControle() const { return nextControl_; }
  qint64 ProdutoSelecionado() const { return selectedProduct_; }
  QString ObsProduto() const { return productObservation_; }
  const NoteItemList& items() const { return items_; }
  const NfLayout& formLayout() const { return layout_; }
  void setFormLayout(const NfLayout& layout);

  // --- controls
  QLineEdit* customerEdit() const { return textEntry("NOME_DESTINATARIO"); }
  QLineEdit* carrierEdit() const { return textEntry("TRANSP_NOME"); }
  QLineEdit* natureEdit() const { return textEntry("NATUREZA_OP"); }
  QComboBox* phoneList() const { return phones_; }
  QComboBox* cfopBox() const { return list("CFOP"); }
  QComboBox* stateList() const { return list("UF_DESTINATARIO"); }
  QTimeEdit* exitTime() const { return exitTime_; }
  QCheckBox* exitTimeTicked() const { return exitTimeTicked_; }
  QPlainTextEdit* additionalData() const { return memo_; }
  QTabWidget* itemPages() const { return itemPages_; }
  QTreeWidget* ListView1() const { return listView_; }
  QLabel* Panel14() const { return cancelledBanner_; }
  QLabel* Panel16() const { return notice_; }
  QLineEdit* referenceEdit() const { return reference_; }
  QLineEdit* productEdit() const { return product_; }
  QLineEdit* ncmEdit() const { return ncm_; }
  QLineEdit* situationEdit() const { return situation_; }
  QLineEdit* unitEdit() const { return unit_; }
  retaguarda::DecimalEdit* quantityEdit() const { return quantity_; }
  retaguarda::DecimalEdit* priceEdit() const { return price_; }
  retaguarda::DecimalEdit* subtotalEdit() const { return subtotal_; }
  retaguarda::DecimalEdit* icmsEdit() const { return icms_; }
  retaguarda::DecimalEdit* ipiEdit() const { return ipi_; }
  retaguarda::DecimalEdit* ipiValueEdit() const { return ipiValue_; }
  QPushButton* Button1() const { return addButton_; }
  QLabel* itemLabel(const QString& caption) const;
  QGroupBox* Panel5() const { return found_; }
  QTableView* DBGrid1() const { return foundGrid_; }
  data::Dataset* Qry1Prod() const { return search_; }
  QTimer* Timer1() { return &timer_; }
  // The item being entered, as its fields hold it (subtotal and IPI value
  // exactly as computed unless the operator typed over them).
  ItemEntry enteredItem() const;
  // The note as the window shows it, for the printing.
  OutgoingNoteTexts printedNote() const;

 public slots:
  // Published commands and helpers.
  void New();
  void Save();
  void EditCancel();
  void Imprimir();
  void Abilita();
  void LimparCampos(int mode);
  bool SalvaCampos();
  bool CamposPreenchidos() override;
  bool CamposItensPreenchidos();
  bool Mostrar(qint64 codPedidos);
  void LoadDefaultIniVars();
  void HabilitaCampos();
  void Resumo();
  void Filtra_CFOP(const QString& state);
  void CarregaContatos(qint64 codCli);
  void Seleciona_Cliente();
  void Seleciona_Transp();
  void Seleciona_Produto();
  void AdicionaItem();
  int LocalizaItem(const QString& reference) const;
  void ExcluiItem(const QString& reference);
  void Sql();
  void DBGrid1DblClick();
  void Button1Click();
  void FormActivate();
  // The pickers (their buttons, Space or a letter in the name edits).
  void chooseCustomer(QChar letter = {});
  void chooseCarrier(QChar letter = {});
  void chooseProduct();

 protected:
  bool canEditCancel() override;
  void arrangeExtra(data::DatasetState state) override;
  data::DatasetList windowDatasets() const override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private slots:
  // Notes are deleted, cancelled and re-enabled in the listing only.
  void Del() {}

 private:
  // The row and the note with Added fit their columns; otherwise says so.
  bool noteTakes(const Decimal& rowQuantity, const Decimal& unitPrice, const Decimal& ipiRate, const Decimal& added);
  enum class SearchBy { Name, Reference };
  void buildHeaderExtras();
  void buildItemPages();
  QWidget* buildItemEntry();
  QToolButton* attachButton(QLineEdit* edit, const QString& name);
  void attachHandlers(bool on);
  void setQuietly(QLineEdit* edit, const QString& text);
  void nameChanged();
  void referenceChanged();
  void timerFired();
  void search(SearchBy by);
  void takeProduct(int row);
  void fillFromProduct(const db::Row& product);
  void referenceEnter();
  void productEnter();
  void quantityOrPriceChanged();
  void subtotalOrIpiRateChanged();
  bool numberKey(QObject* watched, QKeyEvent* key);
  bool headerKey(QObject* watched, QKeyEvent* key);
  void hideProducts();
  void changeRow(QTreeWidgetItem* row);
  void removeSelectedRow();
  void addObservation(const QString& observation);
  void cfopLeft();
  void ensureCfopShown();
  void showItemsAndTotals();
  void showNoteValues();
  void writeNoteValues();
  void showNotice(bool on, const QString& text = {});
  void applyButtons();
  void advanceCounters();
  bool onPlaceholderRow() const;
  bool editing() const;
  Decimal entry(const QString& column) const;
  void setEntry(const QString& column, const Decimal& value);

  NfLayout layout_;
  NoteItemList items_;
  bool cancelled_ = false;
  QString nextNumber_ = "000001", nextControl_ = "000001";
  bool enablePreview_ = true;
  qint64 selectedProduct_ = 0;
  QString productObservation_;
  std::optional<Decimal> computedSubtotal_, computedIpi_;
  bool quiet_ = false;
  bool maximized_ = false;

  bool shownOnce_ = false;
  QComboBox* phones_ = nullptr;
  QLabel* exitTimeLabel_ = nullptr;
  QTimeEdit* exitTime_ = nullptr;
  QCheckBox* exitTimeTicked_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QTabWidget* itemPages_ = nullptr;
  QTreeWidget* listView_ = nullptr;
  QLabel* cancelledBanner_ = nullptr;
  QLabel* notice_ = nullptr;
  QWidget* entryPage_ = nullptr;
  QLineEdit *reference_ = nullptr, *product_ = nullptr, *ncm_ = nullptr, *situation_ = nullptr, *unit_ = nullptr;
  retaguarda::DecimalEdit *quantity_ = nullptr, *price_ = nullptr, *subtotal_ = nullptr, *icms_ = nullptr,
                          *ipi_ = nullptr, *ipiValue_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QToolButton* productButton_ = nullptr;
  std::map<QString, QLabel*> itemLabels_;
  QGroupBox* found_ = nullptr;
  QTableView* foundGrid_ = nullptr;
  data::Dataset* search_ = nullptr;
  QTimer timer_;
};

void registerSaidaNF();

}  // namespace vexo::fiscal
