/*
 * Builds the item entry's widgets from ItemEntryOptions and places them in each note's layout. The
 * two factories set only what the notes differ in, and makeItemEntryWidgets reads those options to
 * decide which widgets exist and which may be typed or focused. The layout functions then add
 * whatever was made, skipping null pointers, so one builder serves both notes. The label and
 * values helpers look widgets up by caption or list the value boxes for code that treats them
 * together.
 */
#include "retaguarda/fiscal/invoices/item_entry_layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "retaguarda/core/registration/result_panel.h"

namespace vexo::fiscal {

// Keeps every struct default but the names: the reference is as long as its column allows, prices
// have 3 decimals, rates have no cap, amounts may be typed over, and there is an add button.
ItemEntryOptions ItemEntryOptions::outgoing() {
  ItemEntryOptions o;
  o.itemTable = "PEDIDOS_ITENS";
  o.classificationColumn = "CODIGO_NCM";
  o.classificationCaption = "C.T.";
  o.situationCaption = "Sit. Trib.";
  o.searchName = "Qry1Prod";
  return o;
}

// Overrides nearly every default: a 28-character reference, prices with 6 decimals, rates capped,
// a discount box and a serial mark, amounts and details computed rather than typed, and no add
// button or picker.
ItemEntryOptions ItemEntryOptions::incoming() {
  ItemEntryOptions o;
  o.itemTable = "NF_ENTRADA_ITENS";
  o.classificationColumn = "CL_FIS";
  o.classificationCaption = "Cl. Fis.:";
  o.situationCaption = "S. Tri.:";
  o.referenceLength = 28;
  o.priceDecimals = 6;
  o.maxRate = Decimal(9999, 2);  // 99,99 %
  o.searchName = "Qry1ProdEntrada";
  o.discount = true;
  o.serial = true;
  o.priceFromProduct = false;
  o.amountsTypedOver = false;
  o.detailsTyped = false;
  o.valuesNeedProduct = true;
  o.blueAmounts = true;
  o.addButton = false;
  o.emptyNameClearsItem = false;
  o.missingReferenceNamed = true;
  return o;
}

// Compares the whole text, so the caption must match exactly, colon included. For example, "C.T."
// finds the outgoing classification label, while the incoming label reads "Cl. Fis.:". Null
// labels, such as the outgoing discount, are skipped, and the first match wins.
QLabel* ItemEntryWidgets::label(const QString& caption) const {
  for (QLabel* l : {referenceLabel, nameLabel, classificationLabel, situationLabel, unitLabel, quantityLabel,
                    priceLabel, discountLabel, subtotalLabel, icmsLabel, ipiLabel, ipiValueLabel})
    if (l && l->text() == caption) return l;
  return nullptr;
}

// Yields label then box, in screen order, and drops null entries. The outgoing note gets 19
// widgets, having no discount pair. The incoming note gets 20, having no add button. The serial
// mark and the picker are never listed.
QList<QWidget*> ItemEntryWidgets::values() const {
  QList<QWidget*> out;
  for (QWidget* w : std::initializer_list<QWidget*>{classificationLabel,
                                                    classification,
                                                    situationLabel,
                                                    situation,
                                                    unitLabel,
                                                    unit,
                                                    quantityLabel,
                                                    quantity,
                                                    priceLabel,
                                                    price,
                                                    discountLabel,
                                                    discount,
                                                    subtotalLabel,
                                                    subtotal,
                                                    icmsLabel,
                                                    icms,
                                                    ipiLabel,
                                                    ipi,
                                                    ipiValueLabel,
                                                    ipiValue,
                                                    add})
    if (w) out << w;
  return out;
}

ItemEntryWidgets makeItemEntryWidgets(const ItemEntryOptions& o, QWidget* host) {
  ItemEntryWidgets w;
  // Every widget starts as a child of host; adding it to a layout later reparents it to the page
  // or row.
  auto label = [&](const QString& caption) { return new QLabel(caption, host); };
  auto text = [&](const QString& name) {
    auto* edit = new QLineEdit(host);
    edit->setObjectName(name);
    // The reference and the name stay typed and focusable in both notes. Other text boxes become
    // display-only when details are not typed.
    if (!o.detailsTyped && name != "EditReferencia" && name != "EditProduto") {
      edit->setReadOnly(true);
      edit->setFocusPolicy(Qt::NoFocus);
    }
    return edit;
  };
  auto number = [&](const QString& name, int decimals, bool rate = false) {
    // The mask is "0." followed by as many zeros as decimals, e.g. "0.000000" for the incoming
    // price.
    auto* edit = new widgets::DecimalEdit(decimals, decimals == 2 ? "0.00" : "0." + QString(decimals, '0'), host);
    edit->setObjectName(name);
    // The lower bound is a default Decimal. Only rate boxes get an upper bound, from maxRate, so
    // quantity, price and amounts have none, and the outgoing note caps nothing.
    edit->setRange(Decimal(), rate ? o.maxRate : std::nullopt);
    return edit;
  };
  w.referenceLabel = label("Referência:");
  w.reference = text("EditReferencia");
  w.nameLabel = label("Produto:");
  w.name = text("EditProduto");
  w.classificationLabel = label(o.classificationCaption);
  w.classification = text("EditCT");
  w.situationLabel = label(o.situationCaption);
  w.situation = text("EditST");
  w.unitLabel = label("Unidade:");
  w.unit = text("EditUnidade");
  w.quantityLabel = label("Quantidade:");
  w.quantity = number("EditQuantidade", 2);
  w.priceLabel = label("Valor Unitário:");
  w.price = number("EditValorUnitario", o.priceDecimals);
  if (o.discount) {
    w.discountLabel = label("Desc. (%):");
    w.discount = number("EditDesconto", 2, true);
  }
  w.subtotalLabel = label("Sub-Total");
  w.subtotal = number("EditSubTotal", 2);
  w.icmsLabel = label("ICMS (%):");
  w.icms = number("EditICMS", 2, true);
  w.ipiLabel = label("IPI (%):");
  w.ipi = number("EditIPI", 2, true);
  w.ipiValueLabel = label("Valor IPI:");
  w.ipiValue = number("EditValorIPI", 2);
  // Enter and Esc navigation skips the subtotal, which cannot take the focus, while the IPI value
  // stays reachable.
  if (!o.amountsTypedOver) {
    w.subtotal->setReadOnly(true);
    w.subtotal->setFocusPolicy(Qt::NoFocus);
    w.ipiValue->setReadOnly(true);  // it keeps the focus: Enter there adds the item
  }
  if (o.serial) {
    w.serial = new QCheckBox("Nº de Série", host);
    // The box ignores mouse clicks and cannot take the focus, so only code can tick it.
    w.serial->setAttribute(Qt::WA_TransparentForMouseEvents);  // the product decides, not the operator
    w.serial->setFocusPolicy(Qt::NoFocus);
  }
  if (o.addButton) {
    w.add = new QPushButton("Adicionar", host);
    w.add->setObjectName("Button1");
    w.picker = new QToolButton(host);
    w.picker->setText("...");
    w.picker->setObjectName("BtnProduto");
    w.picker->setFocusPolicy(Qt::NoFocus);
  }

  // The panel is made here, but no layout function below places it.
  const retaguarda::ResultPanel found = retaguarda::makeResultPanel("Produtos", "Panel5", "DBGrid1", host);
  w.found = found.panel;
  w.found->setAutoFillBackground(true);  // it floats over the boxes below the name
  w.foundGrid = found.grid;
  // With the header hidden, the last column takes the spare width.
  w.foundGrid->horizontalHeader()->hide();
  w.foundGrid->horizontalHeader()->setStretchLastSection(true);
  return w;
}

// A helper line or row: the layout with no margins of its own.
static QGridLayout* bareGrid(QWidget* widget) {
  auto* grid = new QGridLayout(widget);
  grid->setContentsMargins(0, 0, 0, 0);
  return grid;
}

// Three label-and-box pairs per row, over columns 0 to 5. Columns 1, 3 and 5 share the spare
// width, and the stretch of empty row 5 keeps the rows at the top.
QWidget* outgoingEntryPage(const ItemEntryWidgets& w, QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* grid = new QGridLayout(page);
  auto place = [&](QLabel* label, QWidget* control, int row, int column) {
    grid->addWidget(label, row, column);
    grid->addWidget(control, row, column + 1);
  };
  place(w.referenceLabel, w.reference, 0, 0);
  grid->addWidget(w.nameLabel, 0, 2);
  auto* nameLine = new QHBoxLayout;
  nameLine->addWidget(w.name, 1);
  if (w.picker) nameLine->addWidget(w.picker);
  // The name, and the picker if made, spans columns 3 to 5, above the unit and the amounts.
  grid->addLayout(nameLine, 0, 3, 1, 3);
  place(w.classificationLabel, w.classification, 1, 0);
  place(w.situationLabel, w.situation, 1, 2);
  place(w.unitLabel, w.unit, 1, 4);
  place(w.quantityLabel, w.quantity, 2, 0);
  place(w.priceLabel, w.price, 2, 2);
  place(w.subtotalLabel, w.subtotal, 2, 4);
  place(w.icmsLabel, w.icms, 3, 0);
  place(w.ipiLabel, w.ipi, 3, 2);
  place(w.ipiValueLabel, w.ipiValue, 3, 4);
  // The add button sits in row 4, column 5, below the IPI value.
  if (w.add) grid->addWidget(w.add, 4, 5);
  for (int column : {1, 3, 5}) grid->setColumnStretch(column, 1);
  grid->setRowStretch(5, 1);
  return page;
}

QWidget* incomingEntryLine(const ItemEntryWidgets& w, QWidget* parent) {
  auto* line = new QWidget(parent);
  QGridLayout* grid = bareGrid(line);
  grid->addWidget(w.referenceLabel, 0, 0);
  grid->addWidget(w.reference, 0, 1);
  grid->addWidget(w.nameLabel, 0, 2);
  // The name spans columns 3 to 8 and the serial mark takes column 9. The stretch factors give the
  // name three times the reference's spare width.
  grid->addWidget(w.name, 0, 3, 1, 6);
  if (w.serial) grid->addWidget(w.serial, 0, 9);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 3);
  return line;
}

// Each caption above its box, side by side.
QWidget* incomingValueRow(const ItemEntryWidgets& w, QWidget* parent) {
  auto* row = new QWidget(parent);
  QGridLayout* grid = bareGrid(row);
  int column = 0;
  const std::pair<QLabel*, QWidget*> boxes[] = {{w.classificationLabel, w.classification},
                                                {w.situationLabel, w.situation},
                                                {w.unitLabel, w.unit},
                                                {w.quantityLabel, w.quantity},
                                                {w.priceLabel, w.price},
                                                {w.discountLabel, w.discount},
                                                {w.subtotalLabel, w.subtotal},
                                                {w.icmsLabel, w.icms},
                                                {w.ipiLabel, w.ipi},
                                                {w.ipiValueLabel, w.ipiValue}};
  // A pair missing either part is skipped without using a column, so made boxes stay adjacent. The
  // incoming note fills 10 columns; outgoing widgets would fill 9.
  for (auto [label, control] : boxes) {
    if (!label || !control) continue;
    grid->addWidget(label, 0, column);
    grid->addWidget(control, 1, column++);
  }
  return row;
}

}  // namespace vexo::fiscal
