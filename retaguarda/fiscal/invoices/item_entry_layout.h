#pragma once
// The widgets of an invoice's item entry and where each window places them;
// what they do is ItemEntry's (item_entry.h). The outgoing note lays the
// entry out as one page of four rows; the incoming note puts the reference
// and the name above its inner pages and the values in a row below them.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <optional>

#include "base/text/decimal.h"
#include "shared/widgets/decimal_edit.h"

namespace vexo::fiscal {

// What the two notes' entries differ in.
struct ItemEntryOptions {
  // The note's item table: the entry's texts fit its columns.
  QString itemTable;
  // The product's column that the classification box shows, and its caption.
  QString classificationColumn, classificationCaption, situationCaption;
  // Characters of the reference; 0: as many as its column holds.
  int referenceLength = 0;
  int priceDecimals = 3;
  // The highest rate the percentage boxes take; none: no limit.
  std::optional<Decimal> maxRate;
  // The search's own query of the data module.
  QString searchName;
  bool discount = false;           // "Desc. (%):" (the incoming note's)
  bool serial = false;             // "Nº de Série", ticked for serial-numbered goods
  bool priceFromProduct = true;    // the sale price is offered; the incoming note's cost is typed
  bool amountsTypedOver = true;    // "Sub-Total" and "Valor IPI:" may be typed over (then asked about)
  bool detailsTyped = true;        // classification, situation and unit may be typed
  bool valuesNeedProduct = false;  // the value boxes stay off until a product is taken
  bool blueAmounts = false;        // "Sub-Total" and "Valor IPI:" captions blue while not 0
  bool addButton = true;           // "Adicionar", and "..." for the product picker
  // Emptying the name clears the whole item, the reference too; otherwise
  // only its values (and a keystroke in the reference stays).
  bool emptyNameClearsItem = true;
  // "Referência não cadastrada." names the reference typed.
  bool missingReferenceNamed = false;

  static ItemEntryOptions outgoing();
  static ItemEntryOptions incoming();
};

struct ItemEntryWidgets {
  QLabel *referenceLabel = nullptr, *nameLabel = nullptr, *classificationLabel = nullptr, *situationLabel = nullptr,
         *unitLabel = nullptr, *quantityLabel = nullptr, *priceLabel = nullptr, *discountLabel = nullptr,
         *subtotalLabel = nullptr, *icmsLabel = nullptr, *ipiLabel = nullptr, *ipiValueLabel = nullptr;
  QLineEdit *reference = nullptr, *name = nullptr, *classification = nullptr, *situation = nullptr, *unit = nullptr;
  widgets::DecimalEdit *quantity = nullptr, *price = nullptr, *discount = nullptr, *subtotal = nullptr, *icms = nullptr,
                       *ipi = nullptr, *ipiValue = nullptr;
  QCheckBox* serial = nullptr;
  QPushButton* add = nullptr;
  QToolButton* picker = nullptr;
  // The pop-up list of the products a name search found, over the window.
  QGroupBox* found = nullptr;
  QTableView* foundGrid = nullptr;

  // The caption's label; null when none has it.
  QLabel* label(const QString& caption) const;
  // The boxes of the item's values (all but the reference and the name), with their labels.
  QList<QWidget*> values() const;
};

// Makes the entry's widgets; the pop-up's parent is Host, the window it floats over.
ItemEntryWidgets makeItemEntryWidgets(const ItemEntryOptions& options, QWidget* host);

// The outgoing note's page "Dados do Produto".
QWidget* outgoingEntryPage(const ItemEntryWidgets& widgets, QWidget* parent);
// The incoming note's reference and name line, and its row of values.
QWidget* incomingEntryLine(const ItemEntryWidgets& widgets, QWidget* parent);
QWidget* incomingValueRow(const ItemEntryWidgets& widgets, QWidget* parent);

}  // namespace vexo::fiscal
