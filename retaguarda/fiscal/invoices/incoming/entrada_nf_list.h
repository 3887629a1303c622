#pragma once
// TEntradaNFListFrm, "Listagem :: Entrada de Nota Fiscal": the incoming
// notes chosen by supplier, CNPJ, number, form control number, product
// reference, serial number and a period of emission or entry, with the items
// of the selected note and the serial numbers of the selected item, the
// count and total of the listed notes, and the cancelled ones marked red.
// ALTERAR cancels or re-enables the selected note, EXCLUIR deletes it, a
// double click opens it in the incoming invoice window, IMPRIMIR previews
// TEntradaNFRepFrm.
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <functional>

#include "retaguarda/core/listing/listing_window.h"
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_rep.h"
#include "shared/db/transaction.h"

namespace vexo::fiscal {

// The count statement of a notes statement: the same conditions and
// parameters under "Select count(...) NOTAS, sum(VALOR_TOTALNF) TOTAL",
// without the sort line, which an aggregate without groups refuses.
retaguarda::listing::Statement countStatement(const retaguarda::listing::Statement& notes);

// "Nº da Nota" of a cancelled note: its number and " - Cancelada", in red.
class CancelledNoteDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The text and colour at Index, as drawn.
  std::pair<QString, QColor> displayed(const QModelIndex& index) const;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class TEntradaNFListFrm : public retaguarda::listing::ListingWindow {
  Q_OBJECT
 public:
  explicit TEntradaNFListFrm(retaguarda::ChildContext& context, QWidget* parent = nullptr);

  // The items of the current note, the serial numbers of the current item.
  data::Dataset* QryProduto() const { return items_; }
  data::Dataset* QryNumSerie() const { return serials_; }
  QTableView* DBGrid2() const { return itemsGrid_; }
  QTableView* DBGrid3() const { return serialsGrid_; }
  bool serialPanelShown() const { return !serialsPanel_->isHidden(); }
  QRadioButton* RadioButton1() const { return byEmission_; }
  QRadioButton* RadioButton2() const { return byEntry_; }
  // NOTAS and TOTAL of what Gerar listed.
  const db::Value& notesCount() const { return count_; }
  const db::Value& notesTotal() const { return total_; }

  EntradaNFPrintout printout() const;

 public slots:
  void EditCancel();
  void Del();
  void FormActivate();
  // Opens the current note in the incoming invoice window.
  void DBGrid1DblClick();

 protected:
  QList<retaguarda::listing::Condition> extraConditions() const override;
  void afterGerar() override;
  QString resultText() const override;
  void afterPick(const QString& filter, const data::Dataset& rows) override;
  std::optional<report::Report> report() override;
  data::DatasetList otherQueries() const override { return {items_, serials_}; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static retaguarda::listing::Description description();
  void buildPeriod();
  void buildDetails();
  QWidget* detailPanel(const QString& caption, QTableView* grid);
  void followItem();
  void openDetails();
  void count();
  // Runs a state change of the selected note in one unit, then lists anew.
  // True when the change was made.
  bool changeNote(const std::function<bool(db::Transaction&, qint64)>& change);
  // A change that takes the note's goods out of stock (its cancel, its
  // delete); a product whose stock it took below zero is told in a box.
  void withdrawNote(const QString& change, const std::function<bool(db::Transaction&, qint64)>& withdraw);
  void reopen();
  QString periodLine() const;

  data::Dataset* items_ = nullptr;
  data::Dataset* serials_ = nullptr;
  QTableView* itemsGrid_ = nullptr;
  QTableView* serialsGrid_ = nullptr;
  QWidget* itemsPanel_ = nullptr;
  QWidget* serialsPanel_ = nullptr;
  QRadioButton* byEmission_ = nullptr;
  QRadioButton* byEntry_ = nullptr;
  db::Value count_, total_;
};

}  // namespace vexo::fiscal
