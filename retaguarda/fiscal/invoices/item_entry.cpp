/*
 * Drives the item boxes of a note window. It finds a product by reference on Enter, or by name
 * after a pause in typing, through a pop-up grid, and fills the boxes from the product row.
 * Subtotal and IPI are recomputed as quantity, price, discount or rate are edited. The item is
 * added to EntryItemList, or merged into the listed row with the same reference, after the amount
 * and column checks. The quiet_ flag mutes the change handlers while the code writes boxes itself.
 * computedSubtotal_ and computedIpi_ keep exact computed values until the operator types over
 * them. An event filter on every box routes Enter, Esc and Down, and Hooks let the window react to
 * picks, joins, removals and clears.
 */
#include "retaguarda/fiscal/invoices/item_entry.h"

#include <QKeyEvent>

#include "retaguarda/core/registration/registration_window.h"
#include "retaguarda/fiscal/invoices/column_lengths.h"
#include "retaguarda/core/registration/result_panel.h"
#include "shared/app/focus_colour.h"
#include "shared/app/guard.h"
#include "shared/data/dataset_model.h"
#include "shared/ui/error_message.h"
#include "shared/ui/prompt.h"
#include "shared/ui/keys.h"

namespace vexo::fiscal {
namespace {

using retaguarda::ChildContext;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

// The title of every message and question shown here.
const QString kAttention = QStringLiteral("Atenção!");

// Every column either note takes from the product; the placeholder (key 0) is never offered.
const QString kColumns =
    "Select Cod_Produtos, REFERENCIA, Nome, OBS, PRC_VENDA, APR_UND, Enable_Numserie, S_TRIB, CODIGO_NCM, CL_FIS, "
    "ALIQUOTA_ICMS, ALIQUOTA_IPI from Produtos where COD_PRODUTOS > 0 and ";
// Parameter 1 is bound by run to the typed name wrapped in %, so any product whose name contains
// it is found, whatever its case.
const QString kByName = kColumns + "UPPER(NOME) LIKE UPPER(:1) order by NOME";
// Parameter 1 is the reference text unchanged. No order is requested, and run takes row 0 of
// whatever comes back.
const QString kByReference = kColumns + "UPPER(REFERENCIA) LIKE UPPER(:1)";
// Re-reads a single product in takeProduct, with K bound to its key.
const QString kByKey = kColumns + "COD_PRODUTOS = :K";

using ui::isEnter;

}  // namespace

// A null label is ignored. Otherwise the label is blue while set and has its style sheet cleared
// when not.
void paintWhileSet(QLabel* label, bool set) {
  if (!label || label->font().bold()) return;  // a mandatory mark stays red
  label->setStyleSheet(set ? "color: blue" : "");
}

// The order of these steps matters. The search dataset is reused from dm by name or created there.
// Focus order and event filters are installed before the handlers are connected. The entry ends
// locked, which also clears it.
ItemEntry::ItemEntry(ItemEntryOptions options, data::TDM1& dm, EntryItemList& items, QWidget* host, Hooks hooks)
    : QObject(host),
      options_(std::move(options)),
      dm_(dm),
      items_(items),
      host_(host),
      hooks_(std::move(hooks)),
      w_(makeItemEntryWidgets(options_, host)) {
  // Each name keystroke restarts this single-shot timer, so the name search runs only after a 100
  // ms pause.
  timer_.setSingleShot(true);
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &ItemEntry::timerFired);

  // The dataset is shared through dm under searchName. It starts with the by-name statement, and
  // run swaps statements on each use.
  search_ = dm.dataset(options_.searchName);
  if (!search_) {
    data::DatasetOptions query;
    query.keyField = "COD_PRODUTOS";
    query.previewKey = false;
    search_ = dm.makeDataset(options_.searchName, kByName, query);
  }
  retaguarda::showRows(w_.foundGrid, search_, {{"NOME", "Produto", ""}});
  connect(w_.foundGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& at) { takeFound(at.row()); });
  w_.foundGrid->installEventFilter(this);
  // applyLengths reads the database, so it runs under the same guard as the searches, and a
  // failure shows that guard's message.
  guarded([this] { applyLengths(); });

  // The Enter/Esc chain for focusNeighbour, in screen order. Optional boxes join only when the
  // options show them, and each box also gets focus painting and this filter.
  order_ = {w_.reference, w_.name};
  if (options_.detailsTyped) order_ << w_.classification << w_.situation << w_.unit;
  order_ << w_.quantity << w_.price;
  if (w_.discount) order_ << w_.discount;
  if (options_.amountsTypedOver) order_ << w_.subtotal;
  order_ << w_.icms << w_.ipi << w_.ipiValue;
  for (QWidget* box : order_) {
    app::paintFocus(box);
    box->installEventFilter(this);
  }
  connect(w_.reference, &QLineEdit::textChanged, this, &ItemEntry::referenceChanged);
  connect(w_.name, &QLineEdit::textChanged, this, &ItemEntry::nameChanged);
  if (w_.add) connect(w_.add, &QPushButton::clicked, this, [this] { tryAdd(true); });
  connectAmounts();
  setEditable(false);
}

// The texts fit the note's item columns.
void ItemEntry::applyLengths() {
  // Lengths come from the note's item table. A column missing from the map leaves its box
  // unchanged, and a positive referenceLength overrides the reference's column length.
  const std::map<QString, int>& lengths = columnLengths(dm_.IBTransaction1(), options_.itemTable);
  auto fit = [&](QLineEdit* edit, const QString& column) {
    if (auto it = lengths.find(column); it != lengths.end()) edit->setMaxLength(it->second);
  };
  fit(w_.reference, "REF_PRODUTOS");
  fit(w_.name, "PRODUTO");
  fit(w_.classification, options_.classificationColumn);
  fit(w_.situation, "S_TRIB");
  fit(w_.unit, "APR_UND");
  if (options_.referenceLength > 0) w_.reference->setMaxLength(options_.referenceLength);
}

// Amounts whose product would not fit the note are refused before they are multiplied.
void ItemEntry::connectAmounts() {
  // Each check receives the candidate value together with the other boxes' current values. A
  // non-empty text is the refusal. The IPI rate is checked for the item first and then for the tax
  // on the current subtotal.
  auto discount = [this] { return w_.discount ? w_.discount->value() : Decimal(); };
  w_.quantity->setCheck(
      [=, this](const Decimal& q) { return itemAmountsRefusal(q, w_.price->value(), discount(), w_.ipi->value()); });
  w_.price->setCheck(
      [=, this](const Decimal& p) { return itemAmountsRefusal(w_.quantity->value(), p, discount(), w_.ipi->value()); });
  w_.ipi->setCheck([=, this](const Decimal& r) {
    const QString refusal = itemAmountsRefusal(w_.quantity->value(), w_.price->value(), discount(), r);
    return refusal.isEmpty() ? taxRefusal(w_.subtotal->value(), r) : refusal;
  });
  w_.subtotal->setCheck([this](const Decimal& s) { return taxRefusal(s, w_.ipi->value()); });
  for (widgets::DecimalEdit* edit : {w_.quantity, w_.price, w_.discount})
    if (edit) connect(edit, &widgets::DecimalEdit::valueEdited, this, &ItemEntry::quantityOrPriceChanged);
  // A subtotal typed by hand drops the computed one, so entered() and the IPI use the typed value
  // from then on.
  connect(w_.subtotal, &widgets::DecimalEdit::valueEdited, this, [this] {
    computedSubtotal_.reset();
    subtotalOrRateChanged();
  });
  connect(w_.ipi, &widgets::DecimalEdit::valueEdited, this, &ItemEntry::subtotalOrRateChanged);
  // Likewise, a typed IPI value replaces the computed one in entered().
  connect(w_.ipiValue, &widgets::DecimalEdit::valueEdited, this, [this] { computedIpi_.reset(); });
}

// Callers read a false result as a failed run and stop there.
bool ItemEntry::guarded(const std::function<void()>& work) { return app::guarded("Falha na busca do produto", work); }

// ----------------------------------------------------------------- state

void ItemEntry::setEditable(bool editable) {
  // Reference, name and picker follow the flag. Locking clears the entry. Value boxes open only
  // when editable and, under valuesNeedProduct, only once a product has been taken.
  editable_ = editable;
  for (QWidget* w : std::initializer_list<QWidget*>{w_.reference, w_.name, w_.picker})
    if (w) w->setEnabled(editable);
  if (!editable) clear();
  enableValues(editable && (!options_.valuesNeedProduct || productKey_ != 0));
}

void ItemEntry::enableValues(bool on) {
  for (QWidget* w : w_.values()) w->setEnabled(on);
}

// The previous quiet_ value is restored rather than set to false, so a call inside another quiet
// section keeps it quiet.
void ItemEntry::setQuietly(QLineEdit* edit, const QString& text) {
  const bool was = quiet_;
  quiet_ = true;
  edit->setText(text);
  quiet_ = was;
}

// Subtotal and IPI prefer the exact computed values over what their boxes hold, until the operator
// types over a box.
EnteredItem ItemEntry::entered() const {
  return {.reference = w_.reference->text(),
          .name = w_.name->text(),
          .classification = w_.classification->text(),
          .situation = w_.situation->text(),
          .unit = w_.unit->text(),
          .quantity = w_.quantity->value(),
          .unitPrice = w_.price->value(),
          .discountPercent = w_.discount ? w_.discount->value() : Decimal(),
          .subtotal = computedSubtotal_.value_or(w_.subtotal->value()),
          .icmsRate = w_.icms->value(),
          .ipiRate = w_.ipi->value(),
          .ipiValue = computedIpi_.value_or(w_.ipiValue->value()),
          .productKey = productKey_,
          .serial = w_.serial && w_.serial->isChecked(),
          .observation = observation_,
          .units = units_};
}

// Reference and name are left as they are. setUnits({}) makes quantity writable again, and the
// labels return to their filled look.
void ItemEntry::clearValues() {
  const bool was = quiet_;
  quiet_ = true;
  for (QLineEdit* edit : {w_.classification, w_.situation, w_.unit}) edit->clear();
  for (widgets::DecimalEdit* edit : {w_.quantity, w_.price, w_.discount, w_.subtotal, w_.icms, w_.ipi, w_.ipiValue})
    if (edit) edit->setValue(Decimal());
  quiet_ = was;
  if (w_.serial) w_.serial->setChecked(false);
  computedSubtotal_.reset();
  computedIpi_.reset();
  productKey_ = 0;
  takenName_.clear();
  observation_.clear();
  setUnits({});
  for (QLabel* label : {w_.priceLabel, w_.subtotalLabel, w_.referenceLabel, w_.nameLabel, w_.quantityLabel})
    ChildContext::CamposPreenchidos(label);
  paintAmounts();
  if (options_.valuesNeedProduct) enableValues(false);
}

// The reference and name are emptied quietly, so their handlers do not run. The pop-up and a
// pending name search are then dropped too.
void ItemEntry::clear() {
  const bool was = quiet_;
  quiet_ = true;
  w_.reference->clear();
  w_.name->clear();
  quiet_ = was;
  clearValues();
  w_.found->hide();
  timer_.stop();
}

// Puts an item back into the boxes. The computed values are set to the item's own, so entered()
// reports them unchanged unless edited.
void ItemEntry::show(const EnteredItem& e) {
  const bool was = quiet_;
  quiet_ = true;
  w_.reference->setText(e.reference);
  w_.name->setText(e.name);
  w_.classification->setText(e.classification);
  w_.situation->setText(e.situation);
  w_.unit->setText(e.unit);
  w_.quantity->setValue(e.quantity);
  w_.price->setValue(e.unitPrice);
  if (w_.discount) w_.discount->setValue(e.discountPercent);
  w_.subtotal->setValue(e.subtotal);
  w_.icms->setValue(e.icmsRate);
  w_.ipi->setValue(e.ipiRate);
  w_.ipiValue->setValue(e.ipiValue);
  if (w_.serial) w_.serial->setChecked(e.serial);
  quiet_ = was;
  computedSubtotal_ = e.subtotal;
  computedIpi_ = e.ipiValue;
  productKey_ = e.productKey;
  takenName_ = e.name;
  observation_.clear();  // it joined the note with the row
  enableValues(true);
  setUnits(e.units);
  paintAmounts();
  w_.quantity->setFocus();
}

// ---------------------------------------------------------------- search

void ItemEntry::referenceChanged() {
  // With emptyNameClearsItem, a non-empty name is cleared without quiet_. nameChanged then sees
  // the empty name, clears the whole entry and calls the cleared hook. Otherwise the name is
  // emptied quietly and only the values go.
  if (quiet_ || referenceBorrowed_) return;
  w_.found->hide();
  timer_.stop();
  if (options_.emptyNameClearsItem) {
    // Emptying a shown name clears the whole item, the keystroke too.
    if (!w_.name->text().isEmpty()) w_.name->clear();
    if (w_.reference->text().isEmpty()) clear();
    return;
  }
  setQuietly(w_.name, {});
  clearValues();
}

void ItemEntry::nameChanged() {
  if (quiet_) return;
  // Restarted even when the name is emptied. timerFired then just hides the pop-up.
  timer_.start();
  if (!w_.name->text().isEmpty()) return;
  if (!options_.emptyNameClearsItem) {
    clearValues();
    return;
  }
  clear();
  if (hooks_.cleared) hooks_.cleared();
}

// The pause after the last keystroke in the name: the search by name.
void ItemEntry::timerFired() {
  // The reference is emptied quietly, unless borrowed, so that a name search does not leave a
  // reference showing.
  timer_.stop();
  if (!referenceBorrowed_) setQuietly(w_.reference, {});
  if (w_.name->text().isEmpty()) {
    w_.found->hide();
    return;
  }
  guarded([this] { run(By::Name); });
}

void ItemEntry::search() {
  // The box holding focus decides: the reference box searches by reference, any other by name.
  guarded([this] { run(w_.reference->hasFocus() ? By::Reference : By::Name); });
}

// By name: the pop-up shows what was found. By reference (as typed, no
// wildcards): the first product found is taken; false when none was.
bool ItemEntry::run(By by) {
  // Closed first so that the statement and parameter can be replaced before reopening.
  search_->close();
  if (by == By::Name) {
    search_->setSelectSql(kByName);
    search_->setParam("1", "%" + w_.name->text() + "%");
    search_->open();
    showFound();
    return !search_->isEmpty();
  }
  search_->setSelectSql(kByReference);
  search_->setParam("1", w_.reference->text());
  search_->open();
  if (search_->isEmpty()) return false;
  takeFound(0);
  return true;
}

// Under the name, at least as wide.
void ItemEntry::showFound() {
  // Positioned in host coordinates just under the name box, at least 294 wide and 200 high. The
  // single column fills the width less 24.
  const QPoint below = w_.name->mapTo(host_, QPoint(0, w_.name->height()));
  w_.found->setGeometry(below.x(), below.y(), std::max(294, w_.name->width()), 200);
  w_.foundGrid->setColumnWidth(0, w_.found->width() - 24);
  w_.found->raise();
  w_.found->show();
}

void ItemEntry::takeFound(int row) {
  // A negative row, or one the dataset cannot fetch, is ignored.
  if (row < 0 || !search_->fetchRow(row)) return;
  search_->moveTo(row);
  takeProduct(search_->field("COD_PRODUTOS").toInt64());
}

void ItemEntry::takeProduct(qint64 key) {
  std::optional<db::Row> found;
  // A failed or empty read returns with the boxes unchanged.
  if (!guarded([&] { found = dm_.IBTransaction1().selectOne(kByKey, {{"K", key}}); }) || !found) return;
  const db::Row& p = *found;
  // Such goods leave by their units: the note's own picker chooses them,
  // and without one the product is refused, as a plain quantity would set
  // stock and units apart.
  std::vector<StockUnit> units;
  // A product with ENABLE_NUMSERIE set, on an entry without the serial option, needs picked units.
  // With no hook, the message is shown, units stay empty and the entry is cleared.
  if (!options_.serial && p["ENABLE_NUMSERIE"].toInt() != 0) {
    if (hooks_.pickUnits) units = hooks_.pickUnits(p["COD_PRODUTOS"].toInt64(), p["NOME"].toString());
    else
      ui::prompt().message(kAttention,
                           "O produto \"" + p["NOME"].toString() +
                               "\" é controlado por número de série: cada unidade vendida precisa do seu número.",
                           Icon::Information);
    if (units.empty()) {
      clear();
      w_.reference->setFocus();
      return;
    }
  }
  const bool was = quiet_;
  quiet_ = true;
  // The typed quantity survives clearValues, so a quantity typed before the product is kept.
  const Decimal quantity = w_.quantity->value();
  clearValues();
  w_.quantity->setValue(quantity);
  auto put = [&](QLineEdit* edit, const QString& column) {
    // A null column leaves its box as clearValues left it.
    if (!p[column].isNull()) edit->setText(p[column].toString());
  };
  put(w_.reference, "REFERENCIA");
  put(w_.name, "NOME");
  put(w_.classification, options_.classificationColumn);
  put(w_.situation, "S_TRIB");
  put(w_.unit, "APR_UND");
  auto number = [&](widgets::DecimalEdit* edit, const char* column) {
    if (!p[column].isNull()) edit->setValue(p[column].toDecimal());
  };
  if (options_.priceFromProduct) number(w_.price, "PRC_VENDA");
  number(w_.icms, "ALIQUOTA_ICMS");
  number(w_.ipi, "ALIQUOTA_IPI");
  if (w_.serial) w_.serial->setChecked(p["ENABLE_NUMSERIE"].toInt() != 0);
  productKey_ = p["COD_PRODUTOS"].toInt64();
  observation_ = p["OBS"].isNull() ? QString() : p["OBS"].toString();
  takenName_ = w_.name->text();
  quiet_ = was;
  enableValues(true);
  // Runs after quiet_ is restored, so the subtotal and IPI follow the filled price and rates.
  // setUnits below recomputes them again with the unit count.
  quantityOrPriceChanged();
  w_.found->hide();
  timer_.stop();
  if (!units.empty()) setUnits(units);
  w_.quantity->setFocus();
}

void ItemEntry::setUnits(std::vector<StockUnit> units) {
  units_ = std::move(units);
  // While units are picked, quantity is read-only and equals their count: three units give
  // quantity 3.
  w_.quantity->setReadOnly(!units_.empty());  // the units picked are the quantity
  if (units_.empty()) return;
  w_.quantity->setValue(Decimal::fromInt(qint64(units_.size())));
  quantityOrPriceChanged();
}

void ItemEntry::referenceEnter() {
  const QString reference = w_.reference->text();
  if (reference.isEmpty()) {
    w_.name->setFocus();
    return;
  }
  // A name already filled means a product is shown, so Enter just moves on.
  if (!w_.name->text().isEmpty()) {
    w_.quantity->setFocus();
    return;
  }
  std::optional<bool> found;
  guarded([&] { found = run(By::Reference); });
  // Only a run that completed and found nothing gives false. A failed run leaves found empty and
  // shows only the guard's message.
  if (found == false) {
    const QString named = options_.missingReferenceNamed ? reference : QString();
    ui::prompt().message(kAttention, named + "\nReferência não cadastrada.", Icon::Error);
    setQuietly(w_.reference, {});
    if (w_.serial) w_.serial->setChecked(false);
  }
  w_.reference->selectAll();
}

void ItemEntry::nameEnter() {
  timer_.stop();
  const QString name = w_.name->text();
  if (name.isEmpty()) {
    // The leaveEmptyName hook runs only when the reference is empty too and the hook is set.
    // Otherwise focus goes back to the reference.
    if (w_.reference->text().isEmpty() && hooks_.leaveEmptyName) hooks_.leaveEmptyName();
    else w_.reference->setFocus();
    return;
  }
  // Enter on the name already taken, with no pop-up open, moves on without searching again.
  if (name == takenName_ && !w_.found->isVisible()) {
    w_.quantity->setFocus();
    return;
  }
  if (!guarded([this] { run(By::Name); })) return;
  // Fetching row 1 lets the fetched count tell a single match from several.
  search_->fetchRow(1);
  if (search_->fetchedRowCount() == 1) {
    takeFound(0);
  } else if (search_->fetchedRowCount() > 1) {
    w_.foundGrid->setFocus();
    w_.foundGrid->selectRow(0);
  } else {
    w_.found->hide();
    ui::prompt().message(kAttention, "Produto não Cadastrado.", Icon::Error);
    setQuietly(w_.name, {});
    clearValues();
  }
}

// --------------------------------------------------------------- amounts

void ItemEntry::quantityOrPriceChanged() {
  if (quiet_) return;
  // With 3 × 10.50 at 10 % discount the subtotal box gets 28.350. At 5 % IPI, the IPI becomes
  // 1.41750.
  computedSubtotal_ =
      itemSubtotal(w_.quantity->value(), w_.price->value(), w_.discount ? w_.discount->value() : Decimal());
  w_.subtotal->setValue(*computedSubtotal_);
  subtotalOrRateChanged();
}

void ItemEntry::subtotalOrRateChanged() {
  if (quiet_) return;
  // The base is the exact computed subtotal, or the box's value once it has been typed over.
  computedIpi_ = itemIpi(computedSubtotal_.value_or(w_.subtotal->value()), w_.ipi->value());
  w_.ipiValue->setValue(*computedIpi_);
  paintAmounts();
}

void ItemEntry::paintAmounts() {
  if (!options_.blueAmounts) return;
  paintWhileSet(w_.subtotalLabel, !w_.subtotal->value().isZero());
  paintWhileSet(w_.ipiValueLabel, !w_.ipiValue->value().isZero());
}

// ---------------------------------------------------------------- adding

bool ItemEntry::complete() {
  const EnteredItem e = entered();
  // Reference and name pass only together: a product key is set and the name is not blank.
  const bool product = productKey_ != 0 && !e.name.trimmed().isEmpty();
  const std::tuple<QLabel*, QWidget*, bool> checks[] = {{w_.priceLabel, w_.price, e.unitPrice > Decimal()},
                                                        {w_.subtotalLabel, w_.subtotal, e.subtotal > Decimal()},
                                                        {w_.referenceLabel, w_.reference, product},
                                                        {w_.nameLabel, w_.name, product}};
  QWidget* first = nullptr;
  for (const auto& [label, box, filled] : checks) {
    if (filled) {
      ChildContext::CamposPreenchidos(label);
      continue;
    }
    ChildContext::CamposNaoPreenchidos(label);
    // Focus goes to the first unfilled box, in the order of checks, that can take focus. Every
    // label is still marked.
    if (!first && box->focusPolicy() != Qt::NoFocus) first = box;
  }
  if (first) first->setFocus();
  return !first;
}

void ItemEntry::addWithQuestions() {
  if (!editable_) return;
  const EnteredItem e = entered();
  // The comparison uses the places of the subtotal box. The question defaults to Yes, and any
  // other answer cancels.
  const AmountMismatch mismatch = checkTypedItem(
      {e.quantity, e.unitPrice, e.discountPercent, e.subtotal, e.ipiRate, e.ipiValue}, w_.subtotal->decimals());
  if (mismatch != AmountMismatch::None &&
      ui::prompt().ask(kAttention, mismatchQuestion(mismatch), Buttons::YesNo, Answer::Yes, Icon::None) != Answer::Yes)
    return;
  add();
}

void ItemEntry::tryAdd(bool withQuestions) {
  // Read before adding, since add may clear the boxes. The serialTried hook gets the item only if
  // it is serial and the entry is still editable.
  const EnteredItem e = entered();
  withQuestions ? addWithQuestions() : add();
  if (e.serial && editable_ && hooks_.serialTried) hooks_.serialTried(e);
}

void ItemEntry::add() {
  if (!editable_) return;
  const EnteredItem e = entered();
  // Rows are matched by reference. A listed reference merges any non-zero quantity into its row,
  // and a zero quantity asks to remove the row instead.
  const int row = items_.find(e.reference);
  if (row >= 0 && e.quantity.isZero()) {
    askRemove(row);
    return;
  }
  if (row < 0 && e.quantity <= Decimal()) {
    ui::prompt().message(kAttention, "Para adicionar um Produto, Quantidade deve ser diferente de zero",
                         Icon::Information);
    w_.quantity->setFocus();
    return;
  }
  // Only a new row must be complete. A merge takes the listed row's other values.
  if (row < 0 && !complete()) {
    ui::prompt().message(kAttention, retaguarda::mandatoryMessage(), Icon::Information);
    return;
  }
  if (!noteTakes(row, e.quantity)) return;
  if (row < 0) {
    items_.addEntered(e);
  } else {
    items_.merge(row, e.quantity);
    items_.addUnits(row, e.units);
  }
  // The hook gets the row index, or 0 for a new row, and whether the item merged.
  if (hooks_.joined) hooks_.joined(e, std::max(row, 0), row >= 0);
  if (e.serial) {
    w_.reference->setFocus();  // the window takes the units of the item next
    return;
  }
  clear();
  w_.reference->setFocus();
}

// The row (a new one, or the listed one grown by Added) and the note with
// it fit their columns; otherwise says so and keeps the entry for mending.
bool ItemEntry::noteTakes(int row, const Decimal& added) {
  const EnteredItem e = entered();
  const bool listed = row >= 0;
  // A listed row is checked at its own price, discount and rate, which the merge will use. Adding
  // 2 to a listed 4 checks the item at quantity 6, but adds only the subtotal and IPI of the 2 to
  // the note.
  const ListedItem was = listed ? items_.amountsAt(row) : ListedItem{};
  const Decimal price = listed ? was.unitPrice : e.unitPrice;
  const Decimal discount = listed ? was.discountPercent : e.discountPercent;
  const Decimal rate = listed ? was.ipiRate : e.ipiRate;
  QString refusal = itemAmountsRefusal(was.quantity + added, price, discount, rate);
  if (refusal.isEmpty()) {
    const NoteTotals totals = items_.totals();
    const Decimal subtotal = itemSubtotal(added, price, discount);
    const Decimal charges = hooks_.charges ? hooks_.charges() : Decimal();
    refusal = noteTotalRefusal(totals.products, totals.ipiTax, charges, subtotal, itemIpi(subtotal, rate));
  }
  if (refusal.isEmpty()) return true;
  ui::prompt().message(kAttention, refusal, Icon::Warning);
  w_.quantity->setFocus();
  return false;
}

void ItemEntry::askRemove(int row) {
  const QString reference = items_.referenceAt(row);
  // Defaults to No. Any answer but Yes keeps the row.
  if (ui::prompt().ask(kAttention, "Deseja Realmente excluir esse Produto  (Ref. " + reference + ") da sua Lista?",
                       Buttons::YesNo, Answer::No, Icon::Question) != Answer::Yes)
    return;
  items_.remove(row);
  if (hooks_.removed) hooks_.removed();
  clear();
  w_.reference->setFocus();
}

// ------------------------------------------------------------------ keys

bool ItemEntry::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are handled, and only while editable. Every other event passes on.
  if (event->type() != QEvent::KeyPress || !editable_) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == w_.reference) return referenceKey(key);
  if (watched == w_.name) return nameKey(key);
  if (watched == w_.foundGrid) return foundKey(key);
  return boxKey(watched, key);
}

bool ItemEntry::referenceKey(QKeyEvent* key) {
  // While the reference is borrowed its keys go through unhandled.
  if (referenceBorrowed_) return false;
  if (isEnter(key)) {
    referenceEnter();
    return true;
  }
  if (key->key() == Qt::Key_Escape && hooks_.escapeReference) {
    hooks_.escapeReference();
    return true;
  }
  return false;
}

bool ItemEntry::nameKey(QKeyEvent* key) {
  if (isEnter(key)) {
    nameEnter();
    return true;
  }
  // Down moves into the open pop-up, selecting the first row when none is current.
  if (key->key() == Qt::Key_Down && w_.found->isVisible()) {
    w_.foundGrid->setFocus();
    if (!w_.foundGrid->currentIndex().isValid()) w_.foundGrid->selectRow(0);
    return true;
  }
  // Esc is left to others while the pop-up is open. Otherwise it moves back to the reference or,
  // when the reference is locked, quietly empties the name.
  if (key->key() != Qt::Key_Escape || w_.found->isVisible()) return false;
  if (w_.reference->isEnabled()) {
    w_.reference->setFocus();
  } else {
    setQuietly(w_.name, {});
    w_.found->hide();
  }
  return true;
}

bool ItemEntry::foundKey(QKeyEvent* key) {
  if (isEnter(key)) {
    const QModelIndex current = w_.foundGrid->currentIndex();
    // Enter with no current row takes the first one.
    takeFound(current.isValid() ? current.row() : 0);
    return true;
  }
  if (key->key() != Qt::Key_Escape) return false;
  w_.name->setFocus();
  w_.found->hide();
  // Not quiet, so nameChanged sees the empty name and clears the values, or the whole item under
  // emptyNameClearsItem.
  w_.name->clear();
  return true;
}

// Enter moves on (or adds: in "Valor IPI:", and in a number box while the
// reference is listed); Esc moves back.
bool ItemEntry::boxKey(QObject* watched, QKeyEvent* key) {
  // Only boxes in the focus chain are handled here.
  if (!order_.contains(qobject_cast<QWidget*>(watched))) return false;
  if (isEnter(key)) {
    if (watched == w_.ipiValue) {
      tryAdd(false);
      return true;
    }
    // A number box whose reference is already listed adds at once, with the mismatch question,
    // merging into that row.
    if (qobject_cast<widgets::DecimalEdit*>(watched) && items_.find(w_.reference->text()) >= 0) {
      tryAdd(true);
      return true;
    }
    return focusNeighbour(watched, 1);
  }
  if (key->key() == Qt::Key_Escape) return focusNeighbour(watched, -1);
  return false;
}

bool ItemEntry::focusNeighbour(QObject* from, int step) {
  // Disabled and unfocusable boxes are skipped. The key is consumed even when no box lies beyond
  // the ends.
  for (int at = int(order_.indexOf(qobject_cast<QWidget*>(from))) + step; at >= 0 && at < order_.size(); at += step) {
    QWidget* box = order_[at];
    if (!box->isEnabled() || box->focusPolicy() == Qt::NoFocus) continue;
    box->setFocus();
    return true;
  }
  return true;
}

}  // namespace vexo::fiscal
