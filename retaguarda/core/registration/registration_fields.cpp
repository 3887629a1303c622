// The registration window's richer fields and layouts (registration_fields.h).
#include "retaguarda/core/registration/registration_fields.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "shared/search/select_frm.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"
#include "shared/ui/keys.h"

namespace vexo::retaguarda {
namespace {

// A drop-down that lists its rows as a table (the code and its description).
void showAsTable(QComboBox* box) {
  auto* view = new QTableView;  // the box takes it (a child first would knot the focus chain)
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->horizontalHeader()->hide();
  view->verticalHeader()->hide();
  view->setShowGrid(false);
  // The last column, the description, takes whatever width the earlier ones leave; widenTable sets
  // only the earlier ones.
  view->horizontalHeader()->setStretchLastSection(true);
  box->setView(view);
}

// A table list opens as wide as its rows need (within the screen): codes
// whose descriptions begin alike ("5102", "5405") must read apart.
void widenTable(QComboBox* box) {
  // Only lists that showAsTable turned into tables are widened; a plain list keeps its default
  // width.
  auto* view = qobject_cast<QTableView*>(box->view());
  if (!view) return;
  const QAbstractItemModel* rows = box->model();
  // Starts from both frame edges and the scroll bar; each column then adds its widest cell plus
  // 16, so widest cells of 30 and 200 pixels add 46 + 216.
  int wanted = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < rows->columnCount(); ++column) {
    int widest = 0;
    for (int row = 0; row < rows->rowCount(); ++row)
      widest = std::max(widest, view->fontMetrics().horizontalAdvance(rows->index(row, column).data().toString()));
    const int width = widest + 16;  // the cell's margins
    // The last column is left to stretch, but its width still counts toward the wanted total.
    if (column + 1 < rows->columnCount()) view->setColumnWidth(column, width);
    wanted += width;
  }
  const QScreen* screen = box->screen();
  // Without a screen the room equals the wanted width, so the minimum is not capped.
  const int room = screen ? screen->availableGeometry().width() - 16 : wanted;
  // A list wider than the screen's available width less 16 is held to that width.
  view->setMinimumWidth(std::min(wanted, room));
}

}  // namespace

// ------------------------------------------------------------------ building

QWidget* RegistrationWindow::buildExtraField(const Field& field, FieldControls& c) {
  // Shared by the Picker and Computed kinds: both show their text in a read-only line edit kept in
  // c.edit.
  auto readOnly = [&] {
    c.edit = new QLineEdit(group_);
    c.edit->setReadOnly(true);
    return c.edit;
  };
  switch (field.kind) {
    // Unlike Date and Radio, the two unbound kinds are not handed to binder_, so the window fills
    // and reads them itself.
    case FieldKind::UnboundText:
      c.text = new QLineEdit(group_);
      if (field.maxLength > 0) c.text->setMaxLength(field.maxLength);
      c.control = c.text;
      break;
    case FieldKind::UnboundDecimal:
      c.decimal = new widgets::DecimalEdit(field.decimals, field.format, group_);
      c.decimal->setRange(field.minimum, field.maximum);
      if (field.integerDigits > 0) c.decimal->setIntegerDigits(field.integerDigits);
      c.control = c.decimal;
      // Each edited value recomputes every Computed field, so computed texts follow the typed
      // number.
      connect(c.decimal, &widgets::DecimalEdit::valueEdited, this, &RegistrationWindow::refreshComputed);
      break;
    case FieldKind::Date: {
      c.edit = new QLineEdit(group_);
      c.edit->setMaxLength(10);
      c.edit->setPlaceholderText("dd/mm/aa");
      // An empty format falls back to two-digit years, matching the dd/mm/aa placeholder.
      binder_->bind(c.edit, field.column, field.format.isEmpty() ? "dd/mm/yy" : field.format);
      c.control = c.edit;
      // The lambda keeps a pointer to c, so these FieldControls must stay at the same address
      // while the edit lives.
      FieldControls* controls = &c;
      connect(c.edit, &QLineEdit::editingFinished, this, [this, controls] { dateLeft(*controls); });
      break;
    }
    case FieldKind::Picker: {
      auto* row = new QWidget(group_);
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(2);
      line->addWidget(readOnly(), 1);
      auto* button = new QToolButton(row);
      button->setText("...");
      button->setFocusPolicy(Qt::NoFocus);  // Enter goes from one name to the next
      button->setObjectName("Button" + field.column);
      line->addWidget(button);
      c.button = button;
      c.control = c.edit;
      // The read-only name edit and the button are both named from the column, with the Edit and
      // Button prefixes.
      c.edit->setObjectName("Edit" + field.column);
      const QString column = field.column;
      connect(button, &QToolButton::clicked, this, [this, column] { openPicker(column); });
      // Names are refreshed on scrolling, reset and state change; UniqueConnection keeps several
      // picker fields from connecting showPickerNames more than once, since one call refreshes
      // every picker.
      for (auto signal : {&data::Dataset::scrolled, &data::Dataset::rowsReset, &data::Dataset::stateChanged})
        connect(dataset_, signal, this, &RegistrationWindow::showPickerNames, Qt::UniqueConnection);
      // Returns the row holding edit and button so the layout places both; the naming at the end
      // of the switch is skipped.
      return row;
    }
    case FieldKind::Computed:
      // Computed edits take no focus, so Tab passes over them; refreshComputed sets their text.
      readOnly()->setFocusPolicy(Qt::NoFocus);
      c.edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      c.control = c.edit;
      c.edit->setObjectName("Computed" + field.column);
      return c.edit;
    case FieldKind::Radio: {
      auto* box = new QGroupBox(field.caption, group_);
      box->setObjectName("Radio" + field.column);
      auto* column = new QVBoxLayout(box);
      c.radios = new QButtonGroup(box);
      // Button ids follow the order of choices, starting at 0.
      for (int i = 0; i < field.choices.size(); ++i) {
        auto* button = new QRadioButton(field.choices[i], box);
        c.radios->addButton(button, i);
        column->addWidget(button);
      }
      binder_->bind(c.radios, box, field.column);
      c.control = c.radios->button(0);
      return box;
    }
    default:
      // Any kind not handled above throws std::logic_error, so a new kind needs its own case here.
      throw std::logic_error("field kind without controls");
  }
  // Only the unbound text, unbound decimal and date cases reach here; the other cases return and
  // name their own widgets.
  c.control->setObjectName("Edit" + field.column);
  return c.control;
}

// Rows of label and control; titled groups side by side; pages of tabs.
void RegistrationWindow::layoutFields(QGridLayout* form, const QList<FieldControls*>& placed) {
  // First decides whether any field asks for a tab or a titled box; with neither, every field
  // becomes a plain grid row.
  bool paged = false, boxed = false;
  for (const FieldControls* c : placed) {
    paged = paged || !c->field.tab.isEmpty();
    boxed = boxed || !c->field.box.isEmpty();
  }
  // Puts the label in column 0, when there is one, and the control in column 1, which takes the
  // extra width.
  auto addRow = [](QGridLayout* grid, const FieldControls* c) {
    const int row = grid->rowCount();
    if (c->label) grid->addWidget(c->label, row, 0);
    grid->addWidget(c->widget, row, 1);
    grid->setColumnStretch(1, 1);
  };
  if (!paged && !boxed) {
    for (const FieldControls* c : placed) addRow(form, c);
    return;
  }
  std::map<QString, QVBoxLayout*> pages;
  QString currentTab;  // a field without a tab stays on the page before it
  if (paged) {
    tabs_ = new QTabWidget(group_);
    tabs_->setObjectName("PageControl1");
    form->addWidget(tabs_, 0, 0);
  }
  // Returns the column for a tab, creating its page on first use; an empty tab reuses the last
  // one, so fields with tabs "A", "", "B" land on A, A, B. Without tabs, the one unnamed page
  // fills the form's cell.
  auto pageOf = [&](const QString& tab) -> QVBoxLayout* {
    const QString name = tab.isEmpty() ? currentTab : tab;
    currentTab = name;
    auto it = pages.find(name);
    if (it != pages.end()) return it->second;
    QWidget* page = paged ? new QWidget(tabs_) : new QWidget(group_);
    if (paged) tabs_->addTab(page, name);
    else form->addWidget(page, 0, 0);
    auto* column = new QVBoxLayout(page);
    return pages[name] = column;
  };
  QGridLayout* rows = nullptr;   // the current run of plain rows
  QHBoxLayout* strip = nullptr;  // the current run of titled groups
  QVBoxLayout* page = nullptr;
  for (const FieldControls* c : placed) {
    QVBoxLayout* here = pageOf(c->field.tab);
    // Moving to another page ends the previous page with a stretch and starts new runs, so rows
    // and strips never continue across pages.
    if (here != page) {
      if (page) page->addStretch();
      page = here;
      rows = nullptr;
      strip = nullptr;
    }
    // A field without a box extends the current grid of plain rows and ends any run of boxes, so a
    // box after it starts a new strip.
    if (c->field.box.isEmpty()) {
      if (!rows) page->addLayout(rows = new QGridLayout);
      strip = nullptr;
      addRow(rows, c);
      continue;
    }
    rows = nullptr;
    if (!strip) page->addLayout(strip = new QHBoxLayout);
    // Boxes are keyed by caption across the whole window, so fields naming the same box join it
    // even with other fields in between.
    QGroupBox*& box = boxes_[c->field.box];
    if (!box) {
      box = new QGroupBox(c->field.box, group_);
      new QGridLayout(box);
      strip->addWidget(box);
    }
    addRow(static_cast<QGridLayout*>(box->layout()), c);
  }
  // The last page gets its stretch here, since the loop adds one only when it leaves a page.
  if (page) page->addStretch();
}

// Null for a caption that no field used as its box.
QGroupBox* RegistrationWindow::box(const QString& caption) const {
  auto it = boxes_.find(caption);
  return it == boxes_.end() ? nullptr : it->second;
}

// Null when the column has no controls.
QAbstractButton* RegistrationWindow::pickerButton(const QString& column) const {
  auto* c = controlsOf(column);
  return c ? c->button : nullptr;
}

// ----------------------------------------------------------------- look-ups

void RegistrationWindow::fillList(QComboBox* box, data::Dataset* query, const ListQuery& list) {
  {
    // Blocks the box's signals while the model is replaced, so the reset does not reach handlers
    // as an operator's choice.
    QSignalBlocker quiet(box);
    query->fetchAll();  // a drop-down list offers every row
    const QStringList shown = QStringList{list.showField} + list.moreFields;
    // One row per fetched row, one column for showField and then one for each of moreFields.
    auto* model = new QStandardItemModel(query->fetchedRowCount(), int(shown.size()), box);
    for (int row = 0; row < query->fetchedRowCount(); ++row) {
      for (int column = 0; column < shown.size(); ++column)
        model->setItem(row, column, new QStandardItem(data::displayText(query->fieldAt(row, shown[column]))));
      // The key as the list holds it: "060" stays "060", numbers compare as numbers.
      const db::Value key = query->fieldAt(row, list.keyField);
      // Stored on column 0 only; a null key becomes an invalid QVariant rather than an empty
      // string.
      model->item(row, 0)->setData(key.isNull() ? QVariant() : QVariant(key.toString()), Qt::UserRole);
    }
    // A list with extra fields shows as a table; the check keeps a box that is filled again from
    // getting a new view each time.
    if (shown.size() > 1 && !qobject_cast<QTableView*>(box->view())) showAsTable(box);
    box->setModel(model);  // the box frees the model it owned
    box->setModelColumn(0);
    // Widening runs after setModel because it measures the model the box now holds.
    if (shown.size() > 1) widenTable(box);
  }
  // Outside the blocker, the binder reloads the row so the box can select its value from the new
  // rows; the master selector is skipped.
  if (box != master_) binder_->load();
}

// A dependent list follows its column of the row; the operator's change of
// that column empties the look-up (its value belongs to the old one).
void RegistrationWindow::followDependency(FieldControls& c) {
  const ListQuery& list = c.field.list;
  if (list.dependsOn.isEmpty()) return;
  // The parameter name defaults to the name of the column the list depends on.
  const QString parameter = list.parameter.isEmpty() ? list.dependsOn : list.parameter;
  auto follow = [this, &c, parameter] {
    if (!dataset_->isActive()) return;  // closing (a full commit): the list reopens with it
    const db::Value value =
        dataset_->hasField(c.field.list.dependsOn) ? dataset_->field(c.field.list.dependsOn) : db::Value();
    const db::Value* current = c.list->params().find(parameter);
    // Skips the requery when the parameter already holds this value and the list is open, so
    // scrolling among rows with the same value costs no query.
    if (current && *current == value && c.list->isActive()) return;
    c.list->setParam(parameter, value);
    // A closed list only stores the parameter and is not refreshed here.
    if (c.list->isActive()) c.list->refresh();
  };
  for (auto signal : {&data::Dataset::scrolled, &data::Dataset::rowsReset, &data::Dataset::stateChanged})
    connect(dataset_, signal, this, follow);
  connect(dataset_, &data::Dataset::fieldChanged, this, [this, &c, follow](const QString& changed) {
    // Only a change of the column depended on counts, compared without regard to case.
    if (changed.compare(c.field.list.dependsOn, Qt::CaseInsensitive) != 0) return;
    follow();
    if (dataset_->isEditing()) dataset_->setField(c.field.column, db::Value());
  });
  // Sets the parameter once while the field is built, before any signal fires.
  follow();
}

// ------------------------------------------------------------------ pickers

void RegistrationWindow::showPickerNames() {
  // Every picker column is refreshed together, with one scalar query for each key that is not
  // null.
  for (auto& [column, c] : controls_) {
    if (c->field.kind != FieldKind::Picker) continue;
    QString name;
    const db::Value key = dataset_->hasField(column) ? dataset_->field(column) : db::Value();
    if (!key.isNull() && dm().connected()) {
      try {
        // nameSql receives the key as :KEY and runs on the data module's IBTransaction1.
        name = dm().IBTransaction1().scalar(c->field.picker.nameSql, {{"KEY", key}}).toString();
      } catch (const std::exception&) {
        name.clear();  // a key whose row is gone shows no name
      }
    }
    // A null key or no connection leaves the name empty.
    c->edit->setText(name);
  }
}

void RegistrationWindow::openPicker(const QString& column, QChar letter) {
  FieldControls* c = controlsOf(column);
  // Ignored unless the column is a picker and the row is being edited, so a row that is only shown
  // cannot change.
  if (!c || c->field.kind != FieldKind::Picker || !dataset_->isEditing()) return;
  const PickerQuery& p = c->field.picker;
  search::TSelectFrm& picker = context_.SelectFrm();
  picker.setWindowTitle(p.caption);
  picker.setQuery(p.sql);
  // With no selected row the OK action leaves the dialog open; otherwise it writes the key into
  // the row and the name into the edit directly, with no further query.
  picker.setOkAction([this, c, &picker] {
    data::Dataset* rows = picker.QrySelect();
    if (rows->isEmpty()) return;
    dataset_->setField(c->field.column, rows->field(c->field.picker.keyField));
    c->edit->setText(rows->field(c->field.picker.nameField).toString());
    picker.accept();
  });
  picker.SelectFirstChar = letter;
  // The query is opened only inside guarded and closed below whether or not the dialog was
  // accepted. After acceptance the focus chain is walked from the name edit to the first enabled,
  // visible entry of this window that takes Tab, stopping if the chain comes back round.
  guarded([&] {
    picker.QrySelect()->open();
    if (picker.exec() != QDialog::Accepted) return;
    // On to the next entry; the window gives it the focus when it is active again.
    for (QWidget* next = c->edit->nextInFocusChain(); next && next != c->edit; next = next->nextInFocusChain())
      if (isAncestorOf(next) && next->isEnabled() && next->isVisibleTo(this) && (next->focusPolicy() & Qt::TabFocus)) {
        next->setFocus();
        break;
      }
  });
  picker.QrySelect()->close();
}

void RegistrationWindow::clearPicker(const QString& column) {
  FieldControls* c = controlsOf(column);
  // Same conditions as openPicker: a picker column of a row being edited.
  if (!c || c->field.kind != FieldKind::Picker || !dataset_->isEditing()) return;
  dataset_->setField(column, db::Value());
  c->edit->clear();
}

// True when the key was used: Delete clears the picker, and a key whose text opens a picker passes
// its first letter on; every other key is left to the caller.
bool RegistrationWindow::pickerKey(FieldControls& c, QKeyEvent* key) {
  if (c.field.kind != FieldKind::Picker) return false;
  if (key->key() == Qt::Key_Delete) {
    clearPicker(c.field.column);
    return true;
  }
  const QString typed = key->text();
  if (ui::opensPicker(typed)) {
    openPicker(c.field.column, ui::pickerFirstLetter(typed));
    return true;
  }
  return false;
}

// -------------------------------------------------------------- dates, etc.

namespace {

// The one rule of a date entry: empty (null) or a real date ("31/02/26" is none).
bool holdsDate(const QLineEdit* edit) {
  // Slashes alone count as empty, so an entry holding only "/ /" is a null date.
  const QString typed = edit->text().trimmed();
  return QString(typed).remove('/').trimmed().isEmpty() || text::parseDateTime(typed).has_value();
}

// A date typed whole without its slashes ("171226", "17122026") is the
// date it stands for: the slashes go in. True when they did.
bool completeDate(QLineEdit* edit) {
  // Two digits of day, two of month, then a two or four digit year: "171226" becomes "17/12/26".
  // Five digits, or any slash, leaves the text as typed.
  static const QRegularExpression digitsOnly("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$");
  const QRegularExpressionMatch m = digitsOnly.match(edit->text().trimmed());
  if (!m.hasMatch()) return false;
  edit->setText(m.captured(1) + "/" + m.captured(2) + "/" + m.captured(3));
  return true;
}

void refuseDate(QLineEdit* edit) {
  ui::prompt().message("Atenção", "Digite uma Data valida", ui::Icon::Warning);
  // The focus is taken back on a later turn of the event loop, after the focus move that triggered
  // the check has finished.
  QTimer::singleShot(0, edit, [edit] {
    edit->setFocus();
    edit->selectAll();
  });
}

}  // namespace

bool RegistrationWindow::dateLeft(FieldControls& c) {
  // A command under way (a save) checks the dates itself; its boxes take
  // the focus away, which must not ask again.
  if (commandDepth_ > 0 || !dataset_->isEditing()) return true;
  // A completed date goes to the record at once, so the row gets the slashed text and not the bare
  // digits.
  if (completeDate(c.edit)) binder_->updateRecord();
  if (holdsDate(c.edit)) return true;
  // Returns false after warning and selecting the entry again.
  refuseDate(c.edit);
  return false;
}

// Stops at the first date that does not hold, so only one warning shows; the order of controls_
// decides which.
bool RegistrationWindow::datesReadable() {
  for (auto& [column, c] : controls_) {
    if (c->field.kind != FieldKind::Date) continue;
    if (completeDate(c->edit)) binder_->updateRecord();
    if (holdsDate(c->edit)) continue;
    refuseDate(c->edit);
    return false;
  }
  return true;
}

void RegistrationWindow::updateRecord() { binder_->updateRecord(); }

// Each Computed field gets the computedText of its column, which a subclass overrides.
void RegistrationWindow::refreshComputed() {
  for (auto& [column, c] : controls_)
    if (c->field.kind == FieldKind::Computed) c->edit->setText(computedText(column));
}

// Dates first, then each visible decimal entry in the order of the fields; hidden entries, such as
// those on a tab not shown, are not checked.
bool RegistrationWindow::entriesReadable() {
  if (!datesReadable()) return false;
  for (const Field& field : description_.fields) {
    widgets::DecimalEdit* entry = decimalEntry(field.column);
    if (entry && entry->isVisible() && !entry->readable()) {
      entry->refuse();
      return false;
    }
  }
  return true;
}

}  // namespace vexo::retaguarda
