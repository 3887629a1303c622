#pragma once
// TSaidaNFListFrm, "Listagem :: Saída de Nota Fiscal": the outgoing notes,
// and the island's coupons while "Listar Cupons Fiscais" is on, by
// customer, number, form control number, product, serial number and period,
// with the selected note's items below. ALTERAR cancels or re-enables the
// selected note, EXCLUIR deletes it (both with its stock); a double click
// or Enter opens it in the outgoing note window. IMPRIMIR previews
// TSaidaNFRepFrm.
#include <QColor>
#include <QHash>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

#include "retaguarda/core/listing/listing_window.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_rep.h"
#include "base/clock/clock.h"

namespace vexo::fiscal {

// How a grid cell is drawn instead of its plain value.
struct CellLook {
  QString text;
  QColor color;
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

// "Nº da Nota" of a cancelled note: red, with " - Cancelada".
std::optional<CellLook> noteNumberLook(const db::Value& number, const db::Value& state);
// "Cliente": "- Venda Avulso -" for the walk-in customer (-1); a customer
// no longer registered in maroon with " - Cliente Excluido -".
std::optional<CellLook> customerLook(const db::Value& customer, const db::Value& name, bool registered);
// A warranty's end: red "- Sem Garantia -" without one; the date and time,
// green while in force (from today's start on), red after.
CellLook warrantyEndLook(const db::Value& end, const QDate& today = vexo::clock().now().date());

// Draws the cells a Look function gives a look; the others as they are.
class CellLookDelegate : public QStyledItemDelegate {
 public:
  using Look = std::function<std::optional<CellLook>(const QModelIndex&)>;
  CellLookDelegate(Look look, QObject* parent) : QStyledItemDelegate(parent), look_(std::move(look)) {}
  // The text at Index, as drawn.
  QString displayed(const QModelIndex& index) const;
  QColor colour(const QModelIndex& index) const;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  Look look_;
};

// The printout's period line and memo from the filters (empty: not set).
struct SaidaNfFilters {
  bool byShipping = false;  // "Data de Saída" rather than "Data de Venda"
  QString from, to, customer, cnpj, number, form, reference, serial;
};
QString saidaNfPeriodLine(const SaidaNfFilters& filters);
QStringList saidaNfMemo(const SaidaNfFilters& filters);

class TSaidaNFListFrm : public retaguarda::listing::ListingWindow {
  Q_OBJECT
 public:
  explicit TSaidaNFListFrm(retaguarda::ChildContext& context, QWidget* parent = nullptr);

  QTableView* DBGrid2() const { return items_; }
  data::Dataset* itemsQuery() const { return itemsQuery_; }
  // The count and the sum of the listed notes (QryContagem's NOTAS, TOTAL).
  qint64 listedNotes() const { return notes_; }
  const db::Value& listedTotal() const { return total_; }
  SaidaNfPrintout printout() const;

 public slots:
  // ALTERAR: cancels the selected active note, or re-enables a cancelled one.
  void EditCancel();
  // EXCLUIR: deletes the selected note.
  void Del();
  // Opens the selected note in the outgoing note window.
  void openSelectedNote();

 protected:
  QList<retaguarda::listing::Condition> extraConditions() const override;
  bool checkFilters() override;
  void afterGerar() override;
  void afterWithdraw() override;
  QString resultText() const override;
  std::optional<report::Report> report() override;
  void afterPick(const QString& filter, const data::Dataset& row) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  static retaguarda::listing::Description description();
  void buildItems();
  void drawCells();
  void openItems();
  void countNotes();
  bool registered(qint64 customer) const;
  SaidaNfFilters filters() const;
  // Runs a record command on the selected note and shows the listing again.
  void onSelected(const std::function<void(qint64 key, const QString& state)>& command);
  bool mayTakeStock(qint64 key);

  data::Dataset* itemsQuery_ = nullptr;
  QTableView* items_ = nullptr;
  qint64 notes_ = 0;
  db::Value total_;
  mutable QHash<qint64, bool> registered_;  // customers looked up for the drawing
};

}  // namespace vexo::fiscal
