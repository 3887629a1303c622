#pragma once
// TSaidaNFCadFrm, "Cadastro :: Saída de Nota Fiscal": the outgoing invoices
// the station issues on its pre-printed form, one PEDIDOS row (MODELO_NF
// "1A") with its PEDIDOS_ITENS. A window without a grid that shows one note
// at a time: the listing opens a note here (openOnKey), INSERIR starts a new
// one. Above, the note's pages (customer, taxes and totals, carrier,
// additional data); below, the item entry (ItemEntry, the one the incoming
// note uses too) and the item list, the working copy of the items that only
// the save writes.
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
#include "retaguarda/fiscal/invoices/item_entry.h"
#include "retaguarda/fiscal/invoices/outgoing/nf_layout.h"
#include "retaguarda/fiscal/invoices/outgoing/nf_print.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_itens.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_store.h"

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
  QString ProximaNota() const { return counters_.nextNumber(); }
  QString ProximoControle() const { return counters_.nextControl(); }
  qint64 ProdutoSelecionado() const { return entry_->productKey(); }
  QString ObsProduto() const { return entry_->entered().observation; }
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
  // The item entry ("Dados do Produto") and its boxes.
  ItemEntry& itemEntry() const { return *entry_; }
  QLineEdit* referenceEdit() const { return entry_->widgets().reference; }
  QLineEdit* productEdit() const { return entry_->widgets().name; }
  QLineEdit* ncmEdit() const { return entry_->widgets().classification; }
  QLineEdit* situationEdit() const { return entry_->widgets().situation; }
  QLineEdit* unitEdit() const { return entry_->widgets().unit; }
  widgets::DecimalEdit* quantityEdit() const { return entry_->widgets().quantity; }
  widgets::DecimalEdit* priceEdit() const { return entry_->widgets().price; }
  widgets::DecimalEdit* subtotalEdit() const { return entry_->widgets().subtotal; }
  widgets::DecimalEdit* icmsEdit() const { return entry_->widgets().icms; }
  widgets::DecimalEdit* ipiEdit() const { return entry_->widgets().ipi; }
  widgets::DecimalEdit* ipiValueEdit() const { return entry_->widgets().ipiValue; }
  QPushButton* Button1() const { return entry_->widgets().add; }
  QLabel* itemLabel(const QString& caption) const { return entry_->widgets().label(caption); }
  QGroupBox* Panel5() const { return entry_->widgets().found; }
  QTableView* DBGrid1() const { return entry_->widgets().foundGrid; }
  data::Dataset* Qry1Prod() const { return entry_->searchQuery(); }
  QTimer* Timer1() { return entry_->searchTimer(); }
  // The item being entered, as its fields hold it (subtotal and IPI value
  // exactly as computed unless the operator typed over them).
  EnteredItem enteredItem() const { return entry_->entered(); }
  // The note as the window holds it (its unsaved values too).
  OutgoingNote note() const;
  // The note the save hands its store: the controls' pending text taken
  // into the row first.
  OutgoingNote typedNote();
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
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private slots:
  // Notes are deleted, cancelled and re-enabled in the listing only.
  void Del() {}

 private:
  void buildHeaderExtras();
  void buildItemPages();
  ItemEntry::Hooks entryHooks();
  QToolButton* attachButton(QLineEdit* edit, const QString& name);
  bool headerKey(QObject* watched, QKeyEvent* key);
  void changeRow(QTreeWidgetItem* row);
  void removeSelectedRow();
  void addObservation(const QString& observation);
  void cfopLeft();
  void ensureCfopShown();
  void showItemsAndTotals();
  void showNoteValues();
  db::Params ownValues() const;
  // The figures as the row holds them (none for a new note), as the
  // entries show them, and into the entries.
  NoteFigures storedFigures() const;
  NoteFigures shownFigures() const;
  void showFigures(const NoteFigures& figures);
  // The box of a save refused over another station's; false for any other error.
  bool reportChangedElsewhere(const std::exception& error);
  void showNotice(bool on, const QString& text = {});
  void applyButtons();
  void advanceCounters(const QString& stored);
  bool editing() const;
  Decimal entry(const QString& column) const;
  void setEntry(const QString& column, const Decimal& value);

  NfLayout layout_;
  NoteItemList items_;
  bool cancelled_ = false;
  NoteCounters counters_;
  bool enablePreview_ = true;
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
  ItemEntry* entry_ = nullptr;
  QWidget* entryPage_ = nullptr;
};

void registerSaidaNF();

}  // namespace vexo::fiscal
