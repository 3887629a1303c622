/*
 * Builds and drives a registration window from a Description: an optional master selector, an
 * optional grid over the main dataset, and an edit group whose field controls are bound through
 * two FieldBinders, one for editable controls and one for read-only views. The commands New, Save,
 * EditCancel and Del each run through guarded, which counts the command depth so the dataset's
 * stateChanged handler rearranges only when the row leaves editing outside a command. After each
 * command, arrange switches the controls between browsing and editing. Entry fields swap a
 * read-only view for an editor and are written back on Save only where the operator changed them.
 * The window's own rules come in through calls such as canNew, writeOwnValues, changeWork and
 * deleteWork, made at fixed points in the commands.
 */
#include "retaguarda/core/registration/registration_window.h"

#include <QTabWidget>

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "retaguarda/core/registration/registration_fields.h"
#include "shared/app/focus_colour.h"
#include "shared/app/guard.h"
#include "shared/db/error.h"
#include "shared/log/audit_log.h"
#include "shared/search/consulta_geral.h"
#include "shared/ui/prompt.h"
#include "shared/ui/error_message.h"
#include "shared/ui/keys.h"

namespace vexo::retaguarda {
namespace {

using data::DatasetState;

// Table and column names in the window's own statements come from the
// descriptions; a name that is not a plain identifier is a programming fault.
const QString& identifier(const QString& name) {
  // A letter, then up to 62 letters, digits, '_' or '$', so at most 63 characters: "PRODUTO_ID"
  // passes, while "a b" or "1X" throws.
  static const QRegularExpression plain("^[A-Za-z][A-Za-z0-9_$]{0,62}$");
  if (!plain.match(name).hasMatch()) throw std::invalid_argument("not an SQL identifier: " + name.toStdString());
  return name;
}

using ui::isEnter;

}  // namespace

QString mandatoryMessage() {
  return "Campo(s) obrigatório(s) não prenchido(s), verifique o preenchimento dos campos em negrito e tente "
         "novamente...";
}

// The text is joined from the ChildRows pieces in this order: "Há " and the count, rowsText, the
// name, afterName, a line break, consequence, separator, then the closing question.
QString childQuestion(const ChildRows& rows, qint64 count, const QString& name) {
  return "Há " + QString::number(count) + rows.rowsText + name + rows.afterName + "\n" + rows.consequence +
         rows.separator + "Tem certeza que deseja excluir?";
}

RegistrationWindow::RegistrationWindow(ChildContext& context, Description description, QWidget* parent)
    : QWidget(parent), context_(context), description_(std::move(description)) {
  // The dataset must already be registered under the description's name; an unknown name throws
  // before any control is built.
  dataset_ = dm().dataset(description_.dataset);
  if (!dataset_) throw std::invalid_argument("no dataset " + description_.dataset.toStdString());
  setObjectName(description_.className);
  setWindowTitle(description_.caption);
  build();
  connect(dataset_, &data::Dataset::stateChanged, this, [this] {
    // The row left editing without this window (the main window's refresh):
    // the controls follow.
    if (commandDepth_ == 0 && arrangedForEditing_ && dataset_->state() == DatasetState::Browse) arrange();
  });
}

RegistrationWindow::~RegistrationWindow() = default;

// ------------------------------------------------------------------ building

void RegistrationWindow::build() {
  // The statement is replaced only when the description gives one that differs, so an empty
  // selectSql keeps the dataset's own.
  if (!description_.selectSql.isEmpty() && dataset_->selectSql() != description_.selectSql)
    dataset_->setSelectSql(description_.selectSql);
  // These names are checked now because Del pastes them straight into its count and update
  // statements.
  for (const ChildRows& rows : description_.children) {
    identifier(rows.table);
    identifier(rows.column);
  }
  // binder_ serves the controls that are typed into and is written back by updateRecord;
  // viewBinder_ serves the read-only views of entry fields and is only loaded.
  binder_ = new data::FieldBinder(dataset_, this);
  viewBinder_ = new data::FieldBinder(dataset_, this);

  auto* layout = new QVBoxLayout(this);
  if (description_.master) {
    buildMaster();
    auto* panel = new QHBoxLayout;
    panel->addWidget(masterLabel_);
    panel->addWidget(master_, 1);
    layout->addLayout(panel);
  }
  // With an empty grid no table is made, and the edit group receives the stretch when it is added
  // below.
  if (!description_.grid.isEmpty()) {
    buildGrid();
    layout->addWidget(grid_, 1);
  }

  group_ = new QGroupBox(this);
  group_->setObjectName("GroupBox1");
  auto* form = new QGridLayout(group_);
  QList<FieldControls*> placed;
  // placed keeps the description's order for the layout, while controls_ is keyed by column for
  // the accessors.
  for (const Field& field : description_.fields) {
    auto controls = std::make_unique<FieldControls>();
    controls->field = field;
    controls->widget = buildField(field, *controls);
    placed << controls.get();
    // Display and Computed controls are never typed into, so they get neither key handling nor
    // focus colour; keysOf skips them for the same reason.
    if (controls->control && field.kind != FieldKind::Display && field.kind != FieldKind::Computed) {
      controls->control->installEventFilter(this);
      app::paintFocus(controls->control);
    }
    if (controls->label && !field.link.menuItem.isEmpty()) {
      const QString column = field.column;
      const Link link = field.link;
      const QString keyField = field.list.keyField;
      // The closure holds copies of column, link and keyField. It moves the linked dataset only
      // when that dataset exists and is browsing.
      context_.linkToMenuItem(controls->label, link.menuItem, [this, column, link, keyField] {
        data::Dataset* other = link.locates.isEmpty() ? nullptr : dm().dataset(link.locates);
        if (other && other->state() == DatasetState::Browse) other->locate(keyField, dataset_->field(column));
      });
    }
    controls_[field.column] = std::move(controls);
  }
  layoutFields(form, placed);
  layout->addWidget(group_, description_.grid.isEmpty() ? 1 : 0);
  // numbers_ exists only when a Numbers field was built, and its combo is filled once every field
  // is placed.
  if (numbers_) fillNumbers();

  // Four grid columns ask for 40 + 4 × 120 = 520 pixels. The window takes the largest of that, its
  // size hint and 480, and is at least 400 high.
  const int gridWidth = 40 + 120 * int(description_.grid.size());
  resize(std::max({sizeHint().width(), gridWidth, 480}), qMax(sizeHint().height(), 400));
  if (description_.fixedSize) setFixedSize(size());
}

QWidget* RegistrationWindow::buildField(const Field& field, FieldControls& c) {
  // A check box and a radio group carry the caption themselves, so only the other kinds get a
  // separate label.
  if (field.kind != FieldKind::Check && field.kind != FieldKind::Radio) {
    c.label = new QLabel(field.caption, group_);
    c.label->setObjectName("Label" + field.column);
  }
  // Views are bound on viewBinder_, so they show the column but never write to it.
  auto makeView = [&] {
    auto* view = new QLineEdit(group_);
    view->setReadOnly(true);
    view->setFocusPolicy(Qt::NoFocus);
    // A figure only shown: on the window's own colour, not on the white of
    // an entry that takes typing.
    QPalette shown = view->palette();
    shown.setColor(QPalette::Base, shown.color(QPalette::Window));
    view->setPalette(shown);
    viewBinder_->bind(view, field.column, field.format);
    return view;
  };
  auto makeCombo = [&] {
    c.combo = new QComboBox(group_);
    c.combo->setEditable(false);
    c.control = c.combo;
    return c.combo;
  };
  switch (field.kind) {
    case FieldKind::Text:
      c.edit = new QLineEdit(group_);
      if (field.maxLength > 0) c.edit->setMaxLength(field.maxLength);
      binder_->bind(c.edit, field.column, field.format);
      c.control = c.edit;
      break;
    case FieldKind::Display:
      c.edit = makeView();
      c.edit->setEnabled(false);  // never typed into
      c.control = c.edit;
      break;
    case FieldKind::Check:
      c.check = new QCheckBox(field.caption, group_);
      binder_->bind(c.check, field.column, 1, 0);
      c.control = c.check;
      break;
    case FieldKind::Choice:
      makeCombo();
      // Each choice serves both as the shown text and as the item data the binder stores.
      for (const QString& choice : field.choices) c.combo->addItem(choice, choice);
      binder_->bind(c.combo, field.column);
      break;
    case FieldKind::Numbers:
      makeCombo();
      // Only one Numbers field is kept: a second one would replace numbers_ and numbersColumn_.
      numbers_ = std::make_unique<FreeNumbers>(field.numbers.highest);
      numbersColumn_ = field.column;
      binder_->bind(c.combo, field.column);
      break;
    case FieldKind::Lookup: {
      makeCombo();
      c.list = query(field.list);
      binder_->bind(c.combo, field.column);
      QComboBox* box = c.combo;
      data::Dataset* list = c.list;
      const ListQuery query = field.list;
      // box, list and query are captured by value, so the slot refills the drop-down whenever the
      // list's rows are reset.
      connect(list, &data::Dataset::rowsReset, this, [this, box, list, query] { fillList(box, list, query); });
      fillList(box, list, query);
      followDependency(c);
      break;
    }
    // Page one of the stack is the read-only view shown while browsing, and page two is the
    // editor. The editor is not bound; arrange loads it and writeEntries stores it.
    case FieldKind::TextEntry:
    case FieldKind::DecimalEntry: {
      c.stack = new QStackedWidget(group_);
      c.view = makeView();
      c.stack->addWidget(c.view);
      if (field.kind == FieldKind::TextEntry) {
        c.text = new QLineEdit(c.stack);
        if (field.maxLength > 0) c.text->setMaxLength(field.maxLength);
        c.control = c.text;
      } else {
        c.decimal = new widgets::DecimalEdit(field.decimals, field.format, c.stack);
        c.decimal->setRange(field.minimum, field.maximum);
        if (field.integerDigits > 0) c.decimal->setIntegerDigits(field.integerDigits);
        c.control = c.decimal;
      }
      c.stack->addWidget(c.control);
      // The stack is held to the editor's height so the view page cannot make the row taller.
      c.stack->setFixedHeight(c.control->sizeHint().height());
      c.control->setObjectName("Entry" + field.column);
      // Entries return here, so their editors are named "Entry" followed by the column instead of
      // "Edit".
      return c.stack;
    }
    default:
      return buildExtraField(field, c);
  }
  c.control->setObjectName("Edit" + field.column);
  return c.control;
}

void RegistrationWindow::buildGrid() {
  model_ = new data::DatasetModel(dataset_, description_.grid, this);
  grid_ = new QTableView(this);
  grid_->setObjectName("DBGrid1");
  // Rows are selected whole and one at a time, and typing never edits a cell.
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // The columns share the width, none narrower than the widest title (in
  // bold while the selection takes its column).
  QFont bold = grid_->horizontalHeader()->font();
  bold.setBold(true);
  int widest = 0;
  for (const auto& column : description_.grid)
    widest = std::max(widest, QFontMetrics(bold).horizontalAdvance(column.title));
  // Example: the widest bold title is 80 pixels and the header margin is 4, so no section becomes
  // narrower than 80 + 8 + 2 = 90.
  const int margin = grid_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid_->horizontalHeader());
  grid_->horizontalHeader()->setMinimumSectionSize(widest + 2 * margin + 2);
  model_->follow(grid_->selectionModel());
  grid_->installEventFilter(this);
  connect(grid_, &QTableView::doubleClicked, this, [this] {
    // A double click asks for Alterar only when the description allows it; otherwise it does
    // nothing.
    if (description_.doubleClickEdits) context_.clickCommand(data::Command::Alterar);
  });
}

void RegistrationWindow::buildMaster() {
  const MasterSelector& m = *description_.master;
  masterLabel_ = new QLabel(m.caption, this);
  masterLabel_->setObjectName("LabelMaster");
  master_ = new QComboBox(this);
  master_->setObjectName("MasterSelector");
  master_->installEventFilter(this);
  app::paintFocus(master_);
  masterQuery_ = query(m.list);
  // The main dataset is tied to the selector's list through the list's key field.
  dataset_->setMaster(masterQuery_, m.list.keyField);
  // When the list reloads, its drop-down is refilled and set back to the list's current row.
  connect(masterQuery_, &data::Dataset::rowsReset, this, [this] {
    fillList(master_, masterQuery_, description_.master->list);
    showMasterRow();
  });
  connect(masterQuery_, &data::Dataset::scrolled, this, &RegistrationWindow::showMasterRow);
  connect(master_, &QComboBox::activated, this, &RegistrationWindow::chooseMaster);
  if (!m.link.menuItem.isEmpty()) {
    const Link link = m.link;
    context_.linkToMenuItem(masterLabel_, link.menuItem, [this, link] {
      data::Dataset* other = link.locates.isEmpty() ? nullptr : dm().dataset(link.locates);
      const QString key = description_.master->list.keyField;
      if (other && other->state() == DatasetState::Browse && masterQuery_->isActive())
        other->locate(key, masterQuery_->field(key));
    });
  }
}

data::Dataset* RegistrationWindow::query(const ListQuery& list) {
  // A list is shared by name: an existing dataset is reused, and its statement is replaced when
  // this description gives a different one.
  data::Dataset* q = dm().dataset(list.name);
  if (!q) {
    data::DatasetOptions options;
    options.keyField = list.keyField;
    // A newly made list gets the key field and previewKey switched off.
    options.previewKey = false;
    q = dm().makeDataset(list.name, list.sql, options);
  } else if (q->selectSql() != list.sql) {
    q->setSelectSql(list.sql);
  }
  return q;
}

void RegistrationWindow::fillNumbers() {
  FieldControls& c = *controls_.at(numbersColumn_);
  {
    // Signals are blocked while the combo is cleared and refilled, and binder_->load then selects
    // the row's current number again.
    QSignalBlocker quiet(c.combo);
    c.combo->clear();
    // Each number is stored as a qlonglong item so the binder reads it back as a number.
    for (qint64 n : numbers_->numbers()) c.combo->addItem(QString::number(n), QVariant::fromValue<qlonglong>(n));
  }
  binder_->load();
}

// ---------------------------------------------------------------- accessors

RegistrationWindow::FieldControls* RegistrationWindow::controlsOf(const QString& column) const {
  auto it = controls_.find(column);
  // This lookup and every accessor below return null for a column that has no field.
  return it == controls_.end() ? nullptr : it->second.get();
}

const Field* RegistrationWindow::fieldOf(const QString& column) const {
  auto* c = controlsOf(column);
  return c ? &c->field : nullptr;
}

QLabel* RegistrationWindow::label(const QString& column) const {
  auto* c = controlsOf(column);
  return c ? c->label : nullptr;
}

QWidget* RegistrationWindow::control(const QString& column) const {
  auto* c = controlsOf(column);
  return c ? c->control : nullptr;
}

widgets::DecimalEdit* RegistrationWindow::decimalEntry(const QString& column) const {
  auto* c = controlsOf(column);
  return c ? c->decimal : nullptr;
}

QLineEdit* RegistrationWindow::textEntry(const QString& column) const {
  auto* c = controlsOf(column);
  // An entry's text editor is preferred; otherwise the plain edit of a Text, Display, Date, Picker
  // or Computed field is returned.
  return !c ? nullptr : c->text ? c->text : c->edit;
}

QComboBox* RegistrationWindow::list(const QString& column) const {
  auto* c = controlsOf(column);
  return c ? c->combo : nullptr;
}

QCheckBox* RegistrationWindow::checkBox(const QString& column) const {
  auto* c = controlsOf(column);
  return c ? c->check : nullptr;
}

QLineEdit* RegistrationWindow::view(const QString& column) const {
  auto* c = controlsOf(column);
  return c ? c->view : nullptr;
}

data::Dataset* RegistrationWindow::listQuery(const QString& column) const {
  auto* c = controlsOf(column);
  return c ? c->list : nullptr;
}

// An empty dataset or a key of 0 counts as the placeholder row, and browsingButtons then turns off
// Alterar and Del.
bool RegistrationWindow::onPlaceholderRow() const { return dataset_->isEmpty() || dataset_->keyValue().toInt64() == 0; }

data::ButtonFlags RegistrationWindow::browsingButtons() const {
  const bool record = !onPlaceholderRow();
  return {.New = true,
          .Alterar = record,
          .Del = record,
          .Consulta = true,
          .Gerar = true,
          .Imprimir = true,
          .Limpar = true,
          .Atualizar = true,
          .Linha = true};
}

void RegistrationWindow::showCurrentRow() {
  binder_->load();
  viewBinder_->load();
}

void RegistrationWindow::markMissing(const QString& column) const { ChildContext::CamposNaoPreenchidos(label(column)); }
void RegistrationWindow::restoreLabel(const QString& column) const { ChildContext::CamposPreenchidos(label(column)); }

// -------------------------------------------------------------- arrangement

void RegistrationWindow::arrange() {
  // Only Browse, Edit and Insert rearrange anything; any other state returns before the enabling
  // and focus steps.
  const DatasetState state = dataset_->state();
  const bool editing = state == DatasetState::Edit || state == DatasetState::Insert;
  if (state == DatasetState::Browse) {
    // Every label, also those a window's own check marked (the tank's volume).
    for (const Field& f : description_.fields) restoreLabel(f.column);
    for (auto& [column, c] : controls_) {
      if (!c->stack) continue;
      c->stack->setCurrentWidget(c->view);
      // Leaving editing clears each editor to a zero with the entry's own number of places, or to
      // an empty text.
      if (c->decimal) c->decimal->setValue(Decimal(0, c->decimal->decimals()));
      if (c->text) c->text->clear();
    }
    // Free numbers are recomputed on return to browsing only when the Numbers field asks for a
    // refill.
    if (numbers_ && controls_.at(numbersColumn_)->field.numbers.refill) {
      numbers_->refill();
      fillNumbers();
    }
  } else if (editing) {
    for (auto& [column, c] : controls_) {
      if (!c->stack) continue;
      c->stack->setCurrentWidget(c->control);
      const db::Value value = dataset_->field(column);
      // loaded is the value that writeEntries and reloadUntouchedEntries later compare with; a
      // null keeps the editor as it stands.
      c->loaded = value;
      if (value.isNull()) continue;
      if (c->decimal) c->decimal->setValue(value.toDecimal());
      if (c->text) c->text->setText(value.toString());
    }
  } else {
    return;
  }
  if (grid_) grid_->setEnabled(!editing);
  enableEntries(editing);
  if (master_) master_->setEnabled(!editing);
  arrangedForEditing_ = editing;
  arrangeExtra(state);
  if (!editing && grid_) {
    grid_->setFocus();
  } else {
    // When editing, or when browsing without a grid, the focus goes to firstFocus or, failing
    // that, to the first field's control.
    QString first = description_.firstFocus;
    if (first.isEmpty() && !description_.fields.isEmpty()) first = description_.fields.front().column;
    if (QWidget* w = control(first)) w->setFocus();
  }
}

// With tab pages, a stored row stays readable while browsing: the pages can
// be turned, only their entries are off.
void RegistrationWindow::enableEntries(bool editing) {
  // Without tabs, or without readableTabs, the whole group is switched on or off at once.
  if (!tabs_ || !description_.readableTabs) {
    group_->setEnabled(editing);
    return;
  }
  // The group itself stays enabled so the tab bar can be turned. Every direct child except the
  // tabs, and every page, follows editing.
  group_->setEnabled(true);
  for (QWidget* w : group_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w != tabs_) w->setEnabled(editing);
  for (int page = 0; page < tabs_->count(); ++page) tabs_->widget(page)->setEnabled(editing);
}

// ----------------------------------------------------------------- commands

void RegistrationWindow::guarded(const std::function<void()>& command) {
  // Depth raises the counter for the command's length and lowers it in its destructor, so an
  // exception inside the command cannot leave it raised.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(commandDepth_);
  app::guarded("Falha no cadastro \"" + windowTitle() + "\"", command);
}

void RegistrationWindow::showError(const std::exception& error) const {
  ui::reportError("Falha no cadastro \"" + windowTitle() + "\"", error);
}

void RegistrationWindow::New() {
  guarded([this] {
    // While the dataset is already editing, New does nothing.
    if (dataset_->isEditing()) return;
    if (dataset_->state() == DatasetState::Browse) {
      if (numbers_) {
        // All rows are fetched first so removeUsed sees every number already taken, and canNew is
        // asked only after the list is up to date.
        dataset_->fetchAll();
        numbers_->removeUsed(numbersInRows(*dataset_, numbersColumn_));
        fillNumbers();
      }
      if (!canNew()) {
        arrange();
        return;
      }
      const QString noneLeft = numbers_ ? fieldOf(numbersColumn_)->numbers.noneLeft : QString();
      // With every number used and a noneLeft text given, the operator is told and no insert
      // begins; without that text the insert goes ahead.
      if (numbers_ && numbers_->isEmpty() && !noneLeft.isEmpty()) {
        ui::prompt().message("Informação", noneLeft, ui::Icon::Information);
        arrange();
        return;
      }
    }
    if (!dm().NewSave(dataset_)) return;
    if (dataset_->state() == DatasetState::Insert) {
      // The description's defaults go in first, and setDefaults runs after them, so its values win
      // on the same column.
      for (const auto& [column, value] : description_.defaults) dataset_->setField(column, value);
      setDefaults();
    }
    arrange();
  });
}

void RegistrationWindow::writeEntries() {
  const bool inserting = dataset_->state() == DatasetState::Insert;
  for (auto& [column, c] : controls_) {
    if (!c->stack) continue;  // unbound entries are the window's own
    // Example: 12.3456 is stored and an entry with two places shows 12.35. Left untouched, 12.35
    // rounds equal, so the column keeps 12.3456. Inserting, or a null column, always writes.
    const db::Value stored = dataset_->field(column);
    // Only what the operator changed is written: other programs move some
    // of these columns meanwhile (the stock, the tanks' volumes).
    // A value stored with more places than the entry shows is compared as
    // shown: left alone, it is not rounded by a save of another column.
    if (c->decimal) {
      const Decimal typed = c->decimal->value();
      if (inserting || stored.isNull() || stored.toDecimal().rounded(c->decimal->decimals()) != typed)
        dataset_->setField(column, typed);
    } else if (c->text) {
      const QString typed = c->text->text();
      if (inserting || stored.isNull() || stored.toString() != typed) dataset_->setField(column, typed);
    }
  }
}

void RegistrationWindow::reloadUntouchedEntries() {
  // Used after a failed save: an entry the operator left as loaded takes the row's current value,
  // while a typed-over entry keeps the typing.
  if (!dataset_->isEditing()) return;
  for (auto& [column, c] : controls_) {
    if (!c->stack) continue;
    const db::Value now = dataset_->field(column);
    if (now == c->loaded || now.isNull()) continue;
    if (c->decimal) {
      const Decimal shown = c->loaded.isNull() ? Decimal(0, c->decimal->decimals()) : c->loaded.toDecimal();
      // Example: loaded 10.00 and the row now 8.00. If the entry still shows 10.00 it becomes 8.00
      // and loaded becomes 8.00; an entry showing 12.00 stays.
      if (c->decimal->value() != shown.rounded(c->decimal->decimals())) continue;  // typed over
      c->decimal->setValue(now.toDecimal());
    } else if (c->text) {
      if (c->text->text() != c->loaded.toString()) continue;
      c->text->setText(now.toString());
    }
    c->loaded = now;
  }
}

bool RegistrationWindow::missing(const Field& field) const {
  const FieldControls& c = *controls_.at(field.column);
  // For entries, zero or a blank text counts as not filled; other fields are missing only when the
  // row's column is null.
  if (c.decimal) return c.decimal->value().isZero();
  if (c.text) return c.text->text().trimmed().isEmpty();
  return dataset_->field(field.column).isNull();
}

bool RegistrationWindow::CamposPreenchidos() {
  // mandatoryOrder, when given, replaces the fields' own mandatory flags and fixes the order of
  // the checks.
  QStringList order = description_.mandatoryOrder;
  if (order.isEmpty())
    for (const Field& f : description_.fields)
      if (f.mandatory) order << f.column;
  // Every label in the order is restored first, so a field filled since the last attempt loses its
  // mark.
  for (const QString& column : order) restoreLabel(column);
  bool complete = true;
  for (const QString& column : order) {
    const Field* field = fieldOf(column);
    if (!field || !missing(*field)) continue;
    complete = false;
    markMissing(column);
    QWidget* w = control(column);
    // The focus moves to each missing, focusable control in turn, so the last missing one in the
    // order ends up holding it.
    if (w && w->isEnabled() && !w->isHidden() && w->focusPolicy() != Qt::NoFocus) w->setFocus();
  }
  return complete;
}

void RegistrationWindow::logIncomplete() const {
  const QString erro = "Preenchimento Incompleto de campos obrigatórios na Tela: " + context_.mainTitle();
  // The description chooses whether an incomplete save is logged, and in which of the two log
  // forms.
  switch (description_.log) {
    case MandatoryLog::None:
      break;
    case MandatoryLog::Stamped:
      WriteLog("Erro :: " + erro, true);
      break;
    case MandatoryLog::Pair:
      WriteErrorLog(erro, "Campos obrigatórios não prenchidos");
      break;
  }
}

void RegistrationWindow::Save() {
  guarded([this] {
    // While browsing, Save does nothing.
    if (dataset_->state() == DatasetState::Browse) return;
    if (dataset_->isEditing()) {
      // The order matters: bound controls go into the row first, then the entries, the onSave
      // values and the window's own values; the checks run last, on the finished row.
      binder_->updateRecord();
      if (!entriesReadable()) return;
      writeEntries();
      for (const auto& [column, value] : description_.onSave) dataset_->setField(column, value);
      writeOwnValues();
      if (!checkBeforeMandatory()) return;
      if (!CamposPreenchidos()) {
        ui::prompt().message("Atenção", mandatoryMessage(), ui::Icon::Information);
        logIncomplete();
        return;
      }
      if (!checkAfterMandatory()) return;
    }
    // inserted is read before saving, because the save changes the dataset's state.
    const bool inserted = dataset_->state() == DatasetState::Insert;
    const auto failed = [this](const std::exception& error) {
      // A unique violation the description knows is reported as its own message; any other failure
      // goes to reportSaveFailure.
      return reportDuplicate(error) || reportSaveFailure(error);
    };
    // documentWrite is asked for only while editing. An empty one selects the NewSave path, which
    // runs changeWork in the save's transaction.
    const data::DocumentWrite document = dataset_->isEditing() ? documentWrite() : data::DocumentWrite();
    if (document ? !dm().SaveDocument(dataset_, document, failed)
                 : !dm().NewSave(
                       dataset_, [this, inserted](db::Transaction& t) { changeWork(t, inserted); }, failed)) {
      // A failed save keeps the window editing and refreshes only the entries the operator did not
      // touch.
      reloadUntouchedEntries();
      return;
    }
    afterSave(inserted);
    arrange();
  });
}

bool RegistrationWindow::reportDuplicate(const std::exception& error) {
  const auto* dbError = dynamic_cast<const db::DbError*>(&error);
  // Only a database unique violation is handled here; anything else returns false to the caller's
  // failure chain.
  if (!dbError || !dbError->isUniqueViolation()) return false;
  const QString constraint = dbError->violatedConstraint();
  for (const UniqueKeyMessage& key : description_.uniqueKeys) {
    // Constraint names match regardless of case. The first matching key shows its message and puts
    // the focus on its column, with line-edit text selected.
    if (key.constraint.compare(constraint, Qt::CaseInsensitive) != 0) continue;
    ui::prompt().message(key.title, key.message, key.icon);
    if (QWidget* w = control(key.column)) {
      w->setFocus();
      if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
    }
    return true;
  }
  return false;
}

void RegistrationWindow::EditCancel() {
  guarded([this] {
    if (!canEditCancel()) return;
    beforeEditCancel();
    // Browsing means this call starts an edit. Free numbers are then recomputed from the other
    // rows, keeping the current row's own number available.
    if (dataset_->state() == DatasetState::Browse) {
      if (numbers_ && !dataset_->isEmpty()) {
        dataset_->fetchAll();
        const db::Value own = dataset_->field(numbersColumn_);
        numbers_->removeUsed(numbersInRows(*dataset_, numbersColumn_, dataset_->currentRow()),
                             own.isNull() ? std::nullopt : std::optional<qint64>(own.toInt64()));
        fillNumbers();
      }
      prepareEdit();
    }
    // The controls are rearranged only when the data module reports that the edit or cancel
    // happened.
    if (dm().EditCancel(dataset_)) arrange();
  });
}

void RegistrationWindow::Del() {
  guarded([this] {
    if (!canDelete()) return;
    db::Value key;
    // Child rows are counted only for a stored row. Each table with rows asks the operator, and
    // any answer other than Yes stops the delete.
    if (dataset_->state() == DatasetState::Browse && !dataset_->isEmpty()) {
      key = dataset_->keyValue();
      for (const ChildRows& rows : description_.children) {
        const qint64 count =
            dm().IBTransaction1()
                .scalar("select count(*) from " + rows.table + " where " + rows.column + " = :KEY", {{"KEY", key}})
                .toInt64();
        if (count == 0) continue;
        const QString name = data::displayText(dataset_->field(rows.nameColumn));
        if (ui::prompt().ask(rows.title, childQuestion(rows, count, name), ui::Buttons::YesNo, ui::Answer::Yes,
                             ui::Icon::Question) != ui::Answer::Yes)
          return;
      }
    }
    // In the same transaction as the delete, tables marked loseRelation have their reference set
    // to null first, then deleteWork runs.
    auto work = [this, key](db::Transaction& t) {
      for (const ChildRows& rows : description_.children)
        if (rows.loseRelation)
          t.execute("update " + rows.table + " set " + rows.column + " = null where (" + rows.column + " = :KEY)",
                    {{"KEY", key}});
      deleteWork(t, key);
    };
    // An empty dataset passes no row name.
    if (dm().Del(dataset_, work, dataset_->isEmpty() ? QString() : rowName())) arrange();
  });
}

QString RegistrationWindow::rowName() const {
  QList<data::GridColumn> shown;
  auto caption = [](QString text) { return text.remove(':').trimmed(); };
  // With rowName, a column shown in the grid takes the grid's title and format; otherwise it takes
  // the field's caption and format, or the bare column name.
  if (!description_.rowName.isEmpty()) {
    for (const QString& column : description_.rowName) {
      const auto inGrid = std::find_if(description_.grid.begin(), description_.grid.end(),
                                       [&](const data::GridColumn& g) { return g.field == column; });
      const Field* field = fieldOf(column);
      if (inGrid != description_.grid.end()) shown << *inGrid;
      else shown << data::GridColumn{column, field ? field->caption : column, field ? field->format : QString()};
    }
  } else if (!description_.grid.isEmpty()) {
    // Without rowName the first three grid columns are used, or the first two fields when there is
    // no grid.
    shown = description_.grid.mid(0, 3);
  } else {
    for (const Field& f : description_.fields.mid(0, 2)) shown << data::GridColumn{f.column, f.caption, f.format};
  }
  QStringList parts;
  // Columns the dataset lacks are skipped, and colons are stripped from the titles: "Código: 12 -
  // Nome: Diesel".
  for (const data::GridColumn& c : shown)
    if (dataset_->hasField(c.field))
      parts << caption(c.title) + ": " + data::displayText(dataset_->field(c.field), c.format);
  return parts.join(" - ");
}

// ---------------------------------------------------------------- life cycle

data::DatasetList RegistrationWindow::windowDatasets() const {
  // The main dataset comes first, then the master's list, then each look-up list once, even when
  // several fields share it.
  data::DatasetList out{dataset_};
  if (masterQuery_) out << masterQuery_;
  for (const Field& f : description_.fields)
    if (data::Dataset* q = listQuery(f.column); q && !out.contains(q)) out << q;
  return out;
}

void RegistrationWindow::FormActivate() {
  guarded([this] {
    dm().OpenIBArray(windowDatasets());
    dm().DefSenderDtsStateChange(dataset_);
    arrange();
    // An empty master list means there is nothing to register: any edit is cancelled, the operator
    // is told, and the window closes.
    if (masterQuery_ && masterQuery_->isActive() && masterQuery_->isEmpty()) {
      if (dataset_->isEditing()) context_.clickCommand(data::Command::Cancelar);
      ui::prompt().message("Informação", description_.master->noneText, ui::Icon::Information);
      // The close is queued so it runs after the activation has finished.
      QMetaObject::invokeMethod(this, &RegistrationWindow::closeWindow, Qt::QueuedConnection);
    }
  });
}

void RegistrationWindow::closeEvent(QCloseEvent* event) {
  // The data module decides; a result of None keeps the window open.
  if (dm().CanCloseFrm(dataset_, windowDatasets()) == data::CloseAction::None) event->ignore();
  else event->accept();
}

void RegistrationWindow::closeWindow() {
  // Inside an MDI area the sub-window is closed, so its frame goes with it.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

// ----------------------------------------------------------- master selector

void RegistrationWindow::chooseMaster(int row) {
  guarded([this, row] {
    // A negative row means nothing was chosen, and the selector is ignored while editing.
    if (row < 0 || dataset_->isEditing()) return;
    masterQuery_->moveTo(row);
    dm().DefSenderDtsStateChange(dataset_);
    arrange();
  });
}

void RegistrationWindow::showMasterRow() {
  if (master_->currentIndex() != masterQuery_->currentRow()) {
    // Signals are blocked so moving the selector to the list's row is not taken as the operator's
    // choice.
    QSignalBlocker quiet(master_);
    master_->setCurrentIndex(masterQuery_->currentRow());
  }
}

// ---------------------------------------------------------------------- keys

Keys RegistrationWindow::keysOf(int index) const {
  // An explicit setting is used as given. Auto takes its role from the field's place among the
  // fields that are not Display or Computed.
  const Keys keys = description_.fields[index].keys;
  if (keys != Keys::Auto) return keys;
  int first = -1, last = -1;
  for (int i = 0; i < description_.fields.size(); ++i) {
    if (description_.fields[i].kind == FieldKind::Display || description_.fields[i].kind == FieldKind::Computed)
      continue;
    if (first < 0) first = i;
    last = i;
  }
  // Example: Display, A, B, Computed gives A First and B Last. A single such field is First,
  // because that test comes first.
  if (index == first) return Keys::First;
  if (index == last) return Keys::Last;
  return Keys::Move;
}

bool RegistrationWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Over the grid, Escape closes the window, Delete deletes and keypad '+' starts a new row; other
  // keys pass on.
  if (watched == grid_) {
    if (key->key() == Qt::Key_Escape) {
      closeWindow();
      return true;
    }
    if (key->key() == Qt::Key_Delete) {
      context_.clickCommand(data::Command::Del);
      return true;
    }
    if (key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier)) {
      context_.clickCommand(data::Command::New);
      return true;
    }
    return false;
  }
  if (watched == master_) {
    if (key->key() != Qt::Key_Escape) return false;
    closeWindow();
    return true;
  }
  for (int i = 0; i < description_.fields.size(); ++i) {
    if (control(description_.fields[i].column) != watched) continue;
    // The picker's own keys come before the field's Enter and Escape handling.
    if (pickerKey(*controlsOf(description_.fields[i].column), key)) return true;
    const Keys keys = keysOf(i);
    if (keys == Keys::None) return false;
    // Enter on the last field saves; elsewhere it moves on. Escape on the first field cancels;
    // elsewhere it moves back.
    if (isEnter(key)) {
      if (keys == Keys::Last) context_.clickCommand(data::Command::Save);
      else focusNextPrevChild(true);
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      if (keys == Keys::First) context_.clickCommand(data::Command::Cancelar);
      else focusNextPrevChild(false);
      return true;
    }
    return false;
  }
  return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------- search

SearchableRegistrationWindow::SearchableRegistrationWindow(ChildContext& context, Description description,
                                                           SearchDescription search, QWidget* parent)
    : RegistrationWindow(context, std::move(description), parent), search_(std::move(search)) {}

void SearchableRegistrationWindow::Consulta() {
  search::TConsultaGeralListFrm& window = context().ConsultaGeralListFrm();
  try {
    // A join picks the master's row first (the group list), then the row.
    const bool join = !search_.joinTable.isEmpty();
    window.SetStrValues(join ? masterQuery() : mainDataset(), join ? mainDataset() : masterQuery(), search_.table,
                        search_.joinTable, search_.fields, search_.captions, search_.hiddenColumns);
  } catch (const std::exception& error) {
    showError(error);
    return;
  }
  window.setWindowTitle(search_.caption);
  // The search window runs modally with the search's caption.
  window.exec();
}

}  // namespace vexo::retaguarda
