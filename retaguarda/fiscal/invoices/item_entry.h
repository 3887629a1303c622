#pragma once
// ItemEntry: the item entry of an invoice, shared by the outgoing and the
// incoming note. It finds the product (by reference at Enter, or by name
// after a typing pause of 100 ms, with a pop-up list of the names found),
// computes the item's amounts while they are typed (invoice_amounts.h),
// moves through its boxes by Enter and Esc, and adds the item to the note's
// list: a new row on top, a repeated reference merged into its row,
// quantity 0 on a listed reference offering its removal, and amounts the
// note's columns could not hold refused with a box. Where the two notes
// differ is ItemEntryOptions (item_entry_layout.h); what the window does
// around it (totals, pages, the serial units) are its Hooks.
//
//   ItemEntry entry(ItemEntryOptions::outgoing(), dm, items, window, hooks);
//   page->addTab(outgoingEntryPage(entry.widgets(), page), "Dados do Produto");
//   entry.setEditable(true);  // while the note is edited
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

#include "retaguarda/fiscal/invoices/item_entry_layout.h"
#include "retaguarda/fiscal/invoices/item_list.h"
#include "shared/data/data_module.h"

namespace vexo::fiscal {

// The caption blue while its amount is not 0, unless a mandatory mark made it red.
void paintWhileSet(QLabel* label, bool set);

class ItemEntry : public QObject {
  Q_OBJECT
 public:
  struct Hooks {
    // The note's freight, insurance and other costs (the total an item must fit beside).
    std::function<Decimal()> charges;
    // The item joined the list as Row (0 when new) or grew it: the list and the totals are shown again.
    std::function<void(const EnteredItem& item, int row, bool merged)> joined;
    // A row left the list.
    std::function<void()> removed;
    // An add of a serial-numbered product was tried (by Enter or "Adicionar"), whether it joined or not.
    std::function<void(const EnteredItem& item)> serialTried;
    // Esc in "Referência:"; unset, the key goes on to the window.
    std::function<void()> escapeReference;
    // Enter in an empty "Produto:" with no reference; unset, the reference takes the focus.
    std::function<void()> leaveEmptyName;
    // The name was emptied and the item with it.
    std::function<void()> cleared;
    // The units of a serial-numbered Product being sold (by a note that
    // keeps no serial entry of its own); none leaves the product untaken.
    std::function<std::vector<StockUnit>(qint64 product, const QString& name)> pickUnits;
  };

  ItemEntry(ItemEntryOptions options, data::TDM1& dm, EntryItemList& items, QWidget* host, Hooks hooks = {});

  const ItemEntryWidgets& widgets() const { return w_; }
  const ItemEntryOptions& options() const { return options_; }
  data::Dataset* searchQuery() const { return search_; }
  QTimer* searchTimer() { return &timer_; }

  // The entry works only while the note is edited.
  void setEditable(bool editable);
  bool editable() const { return editable_; }
  // While the window uses the reference box for something else (the
  // incoming note's serial numbers), the entry leaves it alone.
  void setReferenceBorrowed(bool borrowed) { referenceBorrowed_ = borrowed; }

  EnteredItem entered() const;
  qint64 productKey() const { return productKey_; }
  // Empties every box (LimparCampos 0).
  void clear();
  // Empties the item's values, keeping the reference and the name.
  void clearValues();
  // A listed row's values back in the boxes, to be changed and added again.
  void show(const EnteredItem& item);

  // The product search: by reference while its box has the focus, else by name.
  void search();
  // Takes the product with this key (a picker's choice), or the search's row.
  void takeProduct(qint64 key);
  void takeFound(int row);
  // The item's mandatory values; marks the captions of those missing.
  bool complete();
  // "Adicionar": the questions about typed-over amounts, then add().
  void addWithQuestions();
  // Adds the entered item, merges it into its row, or offers the row's removal.
  void add();
  // "Deseja Realmente excluir ...?"; Yes removes the row and empties the entry.
  void askRemove(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class By { Name, Reference };
  bool guarded(const std::function<void()>& work);
  void applyLengths();
  void connectAmounts();
  void setQuietly(QLineEdit* edit, const QString& text);
  void enableValues(bool on);
  void referenceChanged();
  void nameChanged();
  void timerFired();
  bool run(By by);
  void showFound();
  void setUnits(std::vector<StockUnit> units);
  void referenceEnter();
  void nameEnter();
  void quantityOrPriceChanged();
  void subtotalOrRateChanged();
  void paintAmounts();
  bool noteTakes(int row, const Decimal& added);
  void tryAdd(bool withQuestions);
  bool focusNeighbour(QObject* from, int step);
  bool referenceKey(QKeyEvent* key);
  bool nameKey(QKeyEvent* key);
  bool foundKey(QKeyEvent* key);
  bool boxKey(QObject* watched, QKeyEvent* key);

  ItemEntryOptions options_;
  data::TDM1& dm_;
  EntryItemList& items_;
  QWidget* host_;
  Hooks hooks_;
  ItemEntryWidgets w_;
  QList<QWidget*> order_;  // Enter moves down it, Esc up
  data::Dataset* search_ = nullptr;
  QTimer timer_;
  bool editable_ = false;
  bool referenceBorrowed_ = false;
  bool quiet_ = false;
  qint64 productKey_ = 0;
  QString takenName_, observation_;
  std::vector<StockUnit> units_;
  std::optional<Decimal> computedSubtotal_, computedIpi_;
};

}  // namespace vexo::fiscal
