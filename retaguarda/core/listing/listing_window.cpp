/*
 * Builds one listing window from a Description and runs its whole cycle. build() makes a filters
 * box with one control per Filter and a result panel: a stack that switches between an empty label
 * and a splitter holding the grid, and a strip below it with four sizing buttons. Gerar checks the
 * period and the listing's own rules. It then rebuilds the main query from the fixed lines, each
 * filled filter's condition and the hooks' extra conditions, and opens it through readResult,
 * which shows either the grid or the empty label. A filter change, Limpar and any failure call
 * withdraw, which brings the empty page and the listing's name back. Every state change ends with
 * DefSenderDtsStateChange on the main query, which the side buttons follow.
 */
#include "retaguarda/core/listing/listing_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/report/preview.h"
#include "retaguarda/core/listing/pick_from.h"
#include "shared/app/focus_colour.h"
#include "shared/db/error.h"
#include "shared/search/select_frm.h"
#include "base/text/format.h"
#include "shared/ui/error_message.h"
#include "shared/ui/prompt.h"
#include "shared/ui/keys.h"

namespace vexo::retaguarda::listing {
namespace {

// A date entry with something typed in it that is no date ("31/02/2024",
// "12/__/____"); an emptied mask holds none.
bool typedNoDate(const QLineEdit& edit) {
  const QString typed = edit.text();
  // Only slashes and whitespace count as empty. Anything else must parse as a date, so a
  // half-typed "12/" is reported while a fully cleared mask is not.
  return !QString(typed).remove('/').trimmed().isEmpty() && !text::parseDate(typed);
}

using ui::isEnter;

// Painting of the window is suspended while the panel changes size.
class FrozenPainting {
 public:
  // Updates are switched back on in the destructor, so painting resumes even if the resize in
  // between throws.
  explicit FrozenPainting(QWidget* w) : w_(w) { w_->setUpdatesEnabled(false); }
  ~FrozenPainting() { w_->setUpdatesEnabled(true); }

 private:
  QWidget* w_;
};

}  // namespace

std::optional<Condition> conditionOf(const Filter& filter, const FilterInput& input) {
  // With no condition text, the filter adds nothing here whatever its input; a Choice also always
  // returns nothing, so its line has to come from extraConditions.
  if (filter.condition.isEmpty()) return std::nullopt;  // read by the listing's own hooks
  switch (filter.kind) {
    case FilterKind::Text:
      if (input.text.trimmed().isEmpty()) return std::nullopt;
      // With like set, the parameter is bound to containing(text); otherwise it is bound to the
      // text exactly as typed. Values always go in as parameters, never into the statement text.
      return Condition{filter.condition, {{filter.param, filter.like ? containing(input.text) : input.text}}};
    case FilterKind::Lookup:
    case FilterKind::Picked:
      if (!input.key) return std::nullopt;
      return Condition{filter.condition, {{filter.param, *input.key}}};
    case FilterKind::Check:
      if (!input.checked) return std::nullopt;
      return Condition{filter.condition, {}};
    case FilterKind::Date:
      if (!input.date) return std::nullopt;
      // A First bound binds the day's first instant and a Last bound its last one, so a from/to
      // pair covers both whole days.
      if (filter.bound == DateBound::First)
        return Condition{filter.condition, {{filter.param, firstInstant(*input.date)}}};
      return Condition{filter.condition, {{filter.param, lastInstant(*input.date)}}};
    case FilterKind::Choice:
      return std::nullopt;
  }
  // No listed kind reaches this return; it covers any other value of the enum.
  return std::nullopt;
}

QString noReportMessage() {
  return "Nenhum relatório válido gerado\nSelecione os filtros desejados e clique em \"Gerar\"";
}

// The widgets made for one filter. Only the pointers that suit its kind are set. control is the
// widget that is named, watched by the event filter and focused.
struct ListingWindow::FilterControls {
  Filter filter;
  QLabel* label = nullptr;
  QWidget* control = nullptr;
  QLineEdit* edit = nullptr;     // Text, Date, Picked
  std::optional<qint64> picked;  // Picked
  QComboBox* combo = nullptr;
  QCheckBox* check = nullptr;
  std::vector<QRadioButton*> radios;  // Choice
  data::Dataset* list = nullptr;
};

ListingWindow::ListingWindow(ChildContext& context, Description description, QWidget* parent)
    : QWidget(parent), context_(context), description_(std::move(description)) {
  setObjectName(description_.className);
  setWindowTitle(description_.caption);
  // The main query is reused when the data module already has one under this name; otherwise it is
  // made with the fixed lines as its first statement.
  query_ = dm().dataset(description_.query);
  if (!query_) {
    data::DatasetOptions options;
    options.listing = true;
    options.previewKey = false;
    query_ = dm().makeDataset(description_.query, description_.fixedLines.join('\n'), options);
  }
  // build() needs query_ already set, because the grid's model is built over it.
  build();
}

ListingWindow::~ListingWindow() = default;

// ------------------------------------------------------------------ building

void ListingWindow::build() {
  // The panel sized on its height lies below the filters, the one sized on
  // its width beside them, its right edge fixed.
  QBoxLayout* layout =
      description_.axis == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : new QHBoxLayout(this);
  auto* filters = new QVBoxLayout;
  layout->addLayout(filters, 1);
  group_ = new QGroupBox(description_.filterCaption, this);
  group_->setObjectName("GroupBox1");
  auto* form = new QGridLayout(group_);
  form->setColumnStretch(1, 1);
  // row counts rows of the outer form. A filter without a section takes one row, and each new
  // section caption takes one row for its box.
  int row = 0;
  // Neighbours of one section share a box of their own, a row of the form.
  QGridLayout* section = nullptr;
  QString sectionCaption;
  int sectionRow = 0;
  // Example: filters A (no section), B and C (section "S"), D (no section). A goes to row 0. A box
  // for S takes row 1, holding B at 0 and C at 1. D goes to row 2. The caption is cleared at D, so
  // a later "S" opens a second box.
  for (const Filter& filter : description_.filters) {
    auto controls = std::make_unique<FilterControls>();
    controls->filter = filter;
    QWidget* widget = buildFilter(filter, *controls);
    QGridLayout* target = form;
    int at = row;
    if (filter.section.isEmpty()) {
      sectionCaption.clear();
      ++row;
    } else {
      if (filter.section != sectionCaption) {
        auto* box = new QGroupBox(filter.section, group_);
        section = new QGridLayout(box);
        section->setColumnStretch(1, 1);
        form->addWidget(box, row++, 0, 1, 2);
        sectionCaption = filter.section;
        sectionRow = 0;
      }
      target = section;
      at = sectionRow++;
    }
    if (controls->label) target->addWidget(controls->label, at, 0);
    // A date keeps its short width beside its caption.
    target->addWidget(widget, at, 1, filter.kind == FilterKind::Date ? Qt::AlignLeft : Qt::Alignment());
    controls->control->setObjectName(filter.name);
    // Every control is watched for Enter, Esc, picker keys and date focus-out; radio buttons are
    // watched separately in buildChoice.
    controls->control->installEventFilter(this);
    app::paintFocus(controls->control);
    // The order of filters_ follows the description. moveFocus and Limpar's focus on the first
    // filter depend on it.
    filters_.push_back(std::move(controls));
  }
  filters->addWidget(group_);
  filters->addStretch(1);

  panel_ = new QFrame(this);
  panel_->setObjectName("PanelResult");
  panel_->setFrameShape(QFrame::StyledPanel);
  auto* inner = new QVBoxLayout(panel_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);
  // The stack holds empty_ and area_. resultShown() reports whether area_ is on top.
  stack_ = new QStackedWidget(panel_);
  empty_ = new QLabel("(Nenhum registro encontrado)", stack_);
  empty_->setAlignment(Qt::AlignCenter);
  stack_->addWidget(empty_);
  area_ = new QSplitter(Qt::Vertical, stack_);
  model_ = new data::DatasetModel(query_, description_.grid, this);
  grid_ = new QTableView(area_);
  grid_->setObjectName("DBGrid1");
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->horizontalHeader()->setSectionsClickable(true);
  model_->follow(grid_->selectionModel());
  // A click on a column title re-sorts the open query through DBGrid1TitleClick.
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &ListingWindow::DBGrid1TitleClick);
  area_->addWidget(grid_);
  stack_->addWidget(area_);
  inner->addWidget(stack_, 1);
  inner->addWidget(buildStrip());

  layout->addWidget(panel_);
  // This must come after buildStrip. setPanelSize calls showSizeButtons, which indexes the size
  // button and action maps that buildStrip fills.
  setPanelSize(description_.limits.min);
  // The window starts withdrawn: the empty page is shown and the strip holds the listing's name.
  withdraw();
  resize(900, 640);
}

QWidget* ListingWindow::buildFilter(const Filter& filter, FilterControls& c) {
  // A check box carries its own caption, so it gets no separate label.
  if (filter.kind != FilterKind::Check) c.label = new QLabel(filter.caption, group_);
  switch (filter.kind) {
    case FilterKind::Text:
      c.edit = new QLineEdit(group_);
      c.control = c.edit;
      break;
    case FilterKind::Date:
      c.edit = new QLineEdit(group_);
      c.edit->setInputMask("00/00/0000;_");
      c.edit->setMaximumWidth(110);
      // A Date with an initial function starts with that day's text, e.g. the current date.
      if (filter.initial) c.edit->setText(text::formatDate(filter.initial()));
      c.control = c.edit;
      break;
    case FilterKind::Check:
      c.check = new QCheckBox(filter.caption, group_);
      c.check->setChecked(filter.checked);
      c.control = c.check;
      break;
    case FilterKind::Picked: {
      // Picked and Choice return a row widget of their own, which the caller places instead of
      // c.control.
      QWidget* row = buildPicked(c);
      watchChange(c);
      return row;
    }
    case FilterKind::Choice:
      // buildChoice connects its own change signals, so it returns before the common watchChange
      // below.
      return buildChoice(c);
    case FilterKind::Lookup: {
      c.combo = new QComboBox(group_);
      // Short lists (pump numbers) would otherwise leave the column narrow.
      c.combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      // The list's query is shared through the data module by name and is made with the key field
      // only the first time.
      c.list = dm().dataset(filter.list.name);
      if (!c.list) {
        data::DatasetOptions options;
        options.keyField = filter.list.keyField;
        options.previewKey = false;
        c.list = dm().makeDataset(filter.list.name, filter.list.sql, options);
      }
      // FilterControls lives on the heap behind a unique_ptr, so this pointer stays valid after
      // the pointer is moved into filters_.
      FilterControls* controls = &c;
      // Each reset of the list's rows, as after relist, refills the drop-down.
      connect(c.list, &data::Dataset::rowsReset, this, [this, controls] { fillLookup(*controls); });
      fillLookup(c);
      c.control = c.combo;
      break;
    }
  }
  watchChange(c);
  return c.control;
}

// A change of the filter withdraws a shown result, where the listing wants it.
void ListingWindow::watchChange(FilterControls& c) {
  // A filter with withdraws off is never connected, so changing it leaves a shown result in place.
  if (!c.filter.withdraws) return;
  if (c.edit) connect(c.edit, &QLineEdit::textChanged, this, &ListingWindow::FiltroChanged);
  if (c.check) connect(c.check, &QCheckBox::toggled, this, &ListingWindow::FiltroChanged);
  if (c.combo) connect(c.combo, &QComboBox::currentIndexChanged, this, &ListingWindow::FiltroChanged);
  for (QRadioButton* radio : c.radios) connect(radio, &QRadioButton::toggled, this, &ListingWindow::FiltroChanged);
}

// The buttons side by side under the filter's caption, the first one on.
QWidget* ListingWindow::buildChoice(FilterControls& c) {
  auto* row = new QWidget(group_);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  for (const QString& text : c.filter.choices) {
    auto* radio = new QRadioButton(text, row);
    // Only the first button starts checked, because radios is still empty when it is created.
    radio->setChecked(c.radios.empty());
    // The buttons get the event filter themselves, since they, not the row, hold the focus;
    // ownerOf maps them back to this filter.
    radio->installEventFilter(this);
    line->addWidget(radio);
    c.radios.push_back(radio);
  }
  line->addStretch(1);
  c.control = row;
  watchChange(c);
  return row;
}

// The name's edit, read-only, with the picker's button beside it.
QWidget* ListingWindow::buildPicked(FilterControls& c) {
  auto* row = new QWidget(group_);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  c.edit = new QLineEdit(row);
  // The name is read-only so that only the picker sets it; Delete and Backspace are handled in
  // eventFilter.
  c.edit->setReadOnly(true);
  line->addWidget(c.edit, 1);
  auto* button = new QToolButton(row);
  button->setText("...");
  button->setToolTip(c.filter.picker.caption);
  // The button takes no focus, so Enter and Tab go from the name straight to the next filter.
  button->setFocusPolicy(Qt::NoFocus);
  const QString name = c.filter.name;
  // The lambda captures the name rather than the controls and looks the filter up again when
  // clicked.
  connect(button, &QToolButton::clicked, this, [this, name] { pickFilter(name); });
  line->addWidget(button);
  c.control = c.edit;
  return row;
}

void ListingWindow::pickFilter(const QString& name, QChar letter) {
  // controlsOf returns const. The controls are owned non-const by filters_, so writing through the
  // pointer is allowed.
  auto* c = const_cast<FilterControls*>(controlsOf(name));
  if (!c || c->filter.kind != FilterKind::Picked) return;
  search::TSelectFrm& picker = context_.SelectFrm();
  try {
    // When the picker confirms, the selected row's key field becomes the pick and its NOME column
    // the shown name. Then afterPick and FiltroChanged run. The picker is accepted even with no
    // row, which keeps the previous pick.
    pickFrom(context_, c->filter.picker.caption, c->filter.picker.sql, letter, [this, c, &picker] {
      data::Dataset* rows = picker.QrySelect();
      if (rows->isActive() && !rows->isEmpty()) {
        c->picked = rows->field(c->filter.picker.keyField).toInt64();
        c->edit->setText(rows->field("NOME").toString());
        afterPick(c->filter.name, *rows);
        FiltroChanged();
      }
      picker.accept();
    });
  } catch (const std::exception& error) {
    showError(error);
  }
}

// Index 0 is "no value"; the others carry the rows' keys.
void ListingWindow::fillLookup(FilterControls& c) {
  // The chosen key is kept across the refill. Signals are blocked so that clearing and refilling
  // do not fire FiltroChanged.
  const QVariant chosen = c.combo->currentData();
  QSignalBlocker quiet(c.combo);
  c.combo->clear();
  c.combo->addItem(QString());
  c.list->forEachRow([&](int row) {  // a drop-down list offers every row
    c.combo->addItem(data::displayText(c.list->fieldAt(row, c.filter.list.showField)),
                     QVariant::fromValue<qlonglong>(c.list->fieldAt(row, c.filter.list.keyField).toInt64()));
  });
  // Example: key 7 chosen before and still listed is selected again. If 7 is gone, findData gives
  // -1 and max turns it into 0, the empty row. On the first fill the current data is invalid, so
  // index 0 is used.
  const int again = chosen.isValid() ? c.combo->findData(chosen) : 0;
  c.combo->setCurrentIndex(std::max(again, 0));
}

QFrame* ListingWindow::buildStrip() {
  auto* strip = new QFrame(panel_);
  strip->setObjectName("PanelStrip");
  strip->setAutoFillBackground(true);
  QPalette palette = strip->palette();
  palette.setColor(QPalette::Window, QColor(0xd4, 0xd4, 0xd4));
  strip->setPalette(palette);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(6, 2, 2, 2);
  strip_ = new QLabel(description_.name, strip);
  strip_->setObjectName("LabelStrip");
  QFont bold = strip_->font();
  bold.setBold(true);
  strip_->setFont(bold);
  row->addWidget(strip_, 1);
  sizeMenu_ = new QMenu(this);
  // Each entry becomes a strip button and a context menu action, both calling ResizeGrid. Both
  // maps are keyed by Resize so showSizeButtons can reach them.
  const struct {
    Resize how;
    const char* glyph;
    const char* text;
  } buttons[] = {{Resize::ShrinkStep, "▾", "Diminuir Visualização"},
                 {Resize::ShrinkFully, "⤓", "Minimizar Visualização"},
                 {Resize::GrowStep, "▴", "Aumentar Visualização"},
                 {Resize::GrowFully, "⤒", "Maximizar Visualização"}};
  for (const auto& b : buttons) {
    auto* button = new QToolButton(strip);
    button->setText(QString::fromUtf8(b.glyph));
    button->setToolTip(QString::fromUtf8(b.text));
    button->setAutoRaise(true);
    const Resize how = b.how;
    connect(button, &QToolButton::clicked, this, [this, how] { ResizeGrid(how); });
    row->addWidget(button);
    sizeButtons_[how] = button;
    QAction* action = sizeMenu_->addAction(QString::fromUtf8(b.text), this, [this, how] { ResizeGrid(how); });
    sizeActions_[how] = action;
  }
  // A right click on the grid pops up the same four sizing actions.
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { sizeMenu_->popup(grid_->viewport()->mapToGlobal(at)); });
  return strip;
}

// ---------------------------------------------------------------- accessors

const ListingWindow::FilterControls* ListingWindow::controlsOf(const QString& name) const {
  // A linear search by filter name; with duplicate names the first one wins.
  for (const auto& c : filters_)
    if (c->filter.name == name) return c.get();
  return nullptr;
}

QWidget* ListingWindow::filterControl(const QString& name) const {
  auto* c = controlsOf(name);
  return c ? c->control : nullptr;
}
QLineEdit* ListingWindow::filterEdit(const QString& name) const {
  auto* c = controlsOf(name);
  return c ? c->edit : nullptr;
}
QComboBox* ListingWindow::filterList(const QString& name) const {
  auto* c = controlsOf(name);
  return c ? c->combo : nullptr;
}
QCheckBox* ListingWindow::filterCheck(const QString& name) const {
  auto* c = controlsOf(name);
  return c ? c->check : nullptr;
}
QLabel* ListingWindow::filterLabel(const QString& name) const {
  auto* c = controlsOf(name);
  return c ? c->label : nullptr;
}
// An unknown or non-Lookup filter is ignored. An error while reopening is shown, not thrown.
void ListingWindow::relist(const QString& filter, const QString& sql, const db::Params& params) {
  data::Dataset* list = lookupQuery(filter);
  if (!list) return;
  try {
    list->setSelectSql(sql);
    for (const auto& [name, value] : params.items()) list->setParam(name, value);
    list->open();
  } catch (const std::exception& error) {
    showError(error);
  }
}

data::Dataset* ListingWindow::lookupQuery(const QString& name) const {
  auto* c = controlsOf(name);
  return c ? c->list : nullptr;
}

// An unknown name gives an empty input, so conditionOf leaves that filter out.
FilterInput ListingWindow::filterInput(const QString& name) const {
  FilterInput in;
  const FilterControls* c = controlsOf(name);
  if (!c) return in;
  switch (c->filter.kind) {
    case FilterKind::Text:
      in.text = c->edit->text();
      break;
    case FilterKind::Date:
      // An unparsable date leaves date empty, so the filter is skipped; checkPeriod refuses such
      // text only for the period's two filters.
      if (auto day = text::parseDate(c->edit->text())) in.date = *day;
      break;
    case FilterKind::Check:
      in.checked = c->check->isChecked();
      break;
    case FilterKind::Lookup:
      // Index 0 is the empty row, so it yields no key.
      if (c->combo->currentIndex() > 0) in.key = c->combo->currentData().toLongLong();
      break;
    case FilterKind::Picked:
      // A name box emptied by hand no longer filters.
      if (!c->edit->text().isEmpty()) in.key = c->picked;
      break;
    case FilterKind::Choice:
      for (std::size_t i = 0; i < c->radios.size(); ++i)
        if (c->radios[i]->isChecked()) in.choice = int(i);
      break;
  }
  return in;
}

// at() throws for a missing key; buildStrip fills all four.
QToolButton* ListingWindow::sizeButton(Resize how) const { return sizeButtons_.at(how); }
QAction* ListingWindow::sizeAction(Resize how) const { return sizeActions_.at(how); }
bool ListingWindow::resultShown() const { return stack_->currentWidget() == area_; }

int ListingWindow::panelSize() const {
  // setPanelSize fixes the size, making minimum and maximum equal, so the maximum reads back the
  // current size.
  return description_.axis == Qt::Vertical ? panel_->maximumHeight() : panel_->maximumWidth();
}

// Conditions follow the filters' order, then the hooks' extra ones, and are joined to the fixed
// lines and the default sort.
Statement ListingWindow::statement() const {
  QList<Condition> conditions;
  for (const auto& c : filters_)
    if (auto condition = conditionOf(c->filter, filterInput(c->filter.name))) conditions << *condition;
  conditions << extraConditions();
  return buildStatement(description_.fixedLines, conditions, description_.defaultSort);
}

// ----------------------------------------------------------------- commands

void ListingWindow::showError(const std::exception& error) const {
  ui::reportError("Falha na listagem \"" + windowTitle() + "\"", error);
}

// Without a PeriodRule everything passes. Otherwise text that is no date in either end is refused
// first, with the filter's message or a default one, and the focus goes to that edit.
bool ListingWindow::checkPeriod() {
  if (!description_.period) return true;
  const PeriodRule& rule = *description_.period;
  for (const QString& name : {rule.from, rule.to}) {
    const FilterControls* c = controlsOf(name);
    if (!c || !typedNoDate(*c->edit)) continue;
    const QString typed = c->edit->text();
    ui::prompt().message(rule.title,
                         c->filter.invalidDate.isEmpty() ? "Data inválida: " + typed + "\nVerifique e tente novamente."
                                                         : c->filter.invalidDate,
                         ui::Icon::Information);
    c->edit->setFocus();
    return false;
  }
  // Only two real dates are compared; an empty end leaves the period open.
  const auto from = filterInput(rule.from).date, to = filterInput(rule.to).date;
  if (from && to && *to < *from) {
    ui::prompt().message(rule.title, rule.message, ui::Icon::Information);
    if (QWidget* w = filterControl(rule.to)) w->setFocus();
    return false;
  }
  return true;
}

void ListingWindow::openMainQuery() {
  const Statement s = statement();
  // With countsOpen, the open counter is 0 while the query is rebuilt and 1 once it is open, so a
  // later filter change closes it through the data module.
  if (description_.countsOpen) query_->tag = 0;
  query_->close();
  query_->setSelectSql(s.text());
  for (const auto& [name, value] : s.params.items()) query_->setParam(name, value);
  // The default sort becomes the class's current sort before opening, so title clicks start from
  // it.
  setCurrentSort(description_.className, description_.defaultSort);
  query_->open();
  if (description_.countsOpen) query_->tag = 1;
}

void ListingWindow::Gerar() {
  // checkFilters runs only after the period check passes, and nothing is closed when either
  // refuses.
  if (!checkPeriod() || !checkFilters()) return;
  // A failed read has already withdrawn the result and reported it, so there is nothing more to
  // do.
  if (!readResult([this] { openMainQuery(); })) return;
  grid_->resizeColumnsToContents();
  // If focusAfterGerar names a filter it takes the focus; otherwise the grid does, but only over a
  // visible result.
  if (QWidget* next = filterControl(description_.focusAfterGerar)) next->setFocus();
  else if (resultShown() && grid_->isVisible()) grid_->setFocus();
}

void ListingWindow::reopen() {
  // A closed query stays closed. refresh keeps the same statement and parameters.
  if (query_->isActive()) readResult([this] { query_->refresh(); });
}

// Reads the main query and the listing's own, and shows the result; a
// failure leaves the result withdrawn.
bool ListingWindow::readResult(const std::function<void()>& read) {
  // BusyCursor is scoped to the try block, so the normal cursor is back before gerarFailed shows
  // anything.
  try {
    ui::BusyCursor busy;
    read();
    afterGerar();
  } catch (const std::exception& error) {
    // Any exception from reading or from afterGerar leaves the query closed and the empty page
    // shown before the hook runs.
    query_->close();
    withdraw();
    dm().DefSenderDtsStateChange(query_);
    gerarFailed(error);
    return false;
  }
  // An empty result shows the empty page with the listing's empty text; rows bring up the grid and
  // resultText.
  if (query_->isEmpty()) {
    stack_->setCurrentWidget(empty_);
    strip_->setText(description_.emptyText);
  } else {
    stack_->setCurrentWidget(area_);
    strip_->setText(resultText());
  }
  dm().DefSenderDtsStateChange(query_);
  return true;
}

void ListingWindow::withdraw() {
  stack_->setCurrentWidget(empty_);
  strip_->setText(description_.name);
  afterWithdraw();
}

void ListingWindow::FiltroChanged() {
  // With no result open there is nothing to withdraw, so typing into the filters costs nothing.
  if (!query_->isActive()) return;
  ui::BusyCursor busy;
  // A counted query is closed through the data module, others directly.
  if (description_.countsOpen) dm().CloseIBArray({query_});
  else query_->close();
  withdraw();
  dm().DefSenderDtsStateChange(query_);
}

void ListingWindow::clearFilter(FilterControls& c) {
  // A kept filter survives Limpar unchanged.
  if (c.filter.keep) return;
  switch (c.filter.kind) {
    case FilterKind::Text:
      c.edit->clear();
      break;
    case FilterKind::Date:
      if (c.filter.initial) c.edit->setText(text::formatDate(c.filter.initial()));
      else c.edit->clear();
      break;
    case FilterKind::Check:
      // A check box returns to its starting state, not to unchecked.
      c.check->setChecked(c.filter.checked);
      break;
    case FilterKind::Lookup:
      c.combo->setCurrentIndex(0);
      break;
    case FilterKind::Picked:
      c.picked.reset();
      c.edit->clear();
      break;
    case FilterKind::Choice:
      if (!c.radios.empty()) c.radios.front()->setChecked(true);
      break;
  }
}

void ListingWindow::Limpar() {
  // Each cleared control may fire FiltroChanged. The first such call closes the query and
  // withdraws; later calls stop at the inactive check.
  for (auto& c : filters_) clearFilter(*c);
  // The query may still be open when no cleared filter is connected or nothing changed.
  if (query_->isActive()) {
    if (description_.countsOpen) dm().CloseIBArray({query_});
    else query_->close();
  }
  withdraw();
  // ResizeGrid does nothing when the panel is already at its minimum.
  ResizeGrid(Resize::ShrinkFully);
  dm().DefSenderDtsStateChange(query_);
  if (!filters_.empty()) filters_.front()->control->setFocus();
}

void ListingWindow::Imprimir() {
  // This refusal applies only to listings that require a result; the others go on to their report
  // even with no result.
  if (description_.printNeedsResult && (!query_->isActive() || query_->isEmpty() || !resultShown())) {
    ui::prompt().message("Informação", noReportMessage(), ui::Icon::Information);
    return;
  }
  try {
    std::optional<report::Report> printed;
    {
      ui::BusyCursor busy;
      // The grid reads its rows as it scrolls; the report and its totals
      // are built over all of them.
      if (query_->isActive()) query_->fetchAll();
      printed = report();
    }
    // A report() that returns nothing shows nothing. The busy cursor is already gone before the
    // preview opens.
    if (printed) report::showReport(*printed, context_.mainWindow());
  } catch (const std::exception& error) {
    showError(error);
  }
}

void ListingWindow::DBGrid1TitleClick(int column) {
  // Clicks outside the description's grid columns, or on a closed query, are ignored.
  if (!query_->isActive() || column < 0 || column >= description_.grid.size()) return;
  try {
    ui::BusyCursor busy;
    const TitleSort sort(description_.className, description_.sortMap, description_.defaultSort);
    if (description_.countsOpen) query_->tag = 0;
    // The sort goes through the listing's map of fields, with the counter held at 0 during the
    // reopen as in openMainQuery.
    sortDataset(*query_, sort, description_.grid[column].field);
    if (description_.countsOpen) query_->tag = 1;
  } catch (const std::exception& error) {
    // A failed sort withdraws the result; the state is reported either way.
    withdraw();
    showError(error);
  }
  dm().DefSenderDtsStateChange(query_);
}

// -------------------------------------------------------------- result panel

void ListingWindow::setPanelSize(int size) {
  // Only the axis the panel is sized on is fixed; the other follows the layout.
  if (description_.axis == Qt::Vertical) panel_->setFixedHeight(size);
  else panel_->setFixedWidth(size);
  showSizeButtons();
}

void ListingWindow::showSizeButtons() {
  const int size = panelSize();
  const SizeLimits limits = limitsHere();
  // At the largest size the grow buttons are hidden and their actions disabled; at the smallest,
  // the shrink ones.
  const bool grow = limits.canGrow(size), shrink = limits.canShrink(size);
  for (Resize how : {Resize::GrowStep, Resize::GrowFully}) {
    sizeButtons_[how]->setVisible(grow);
    sizeActions_[how]->setEnabled(grow);
  }
  for (Resize how : {Resize::ShrinkStep, Resize::ShrinkFully}) {
    sizeButtons_[how]->setVisible(shrink);
    sizeActions_[how]->setEnabled(shrink);
  }
}

void ListingWindow::ResizeGrid(Resize how) {
  const int size = panelSize();
  const bool grows = how == Resize::GrowStep || how == Resize::GrowFully;
  const SizeLimits limits = limitsHere();
  // A request beyond the limit is ignored. It does not mark the panel as sized by the clerk.
  if (grows ? !limits.canGrow(size) : !limits.canShrink(size)) return;
  // From now on resizeEvent stops fitting a side panel to its largest size.
  sizedByClerk_ = true;
  FrozenPainting frozen(this);
  setPanelSize(limits.resized(size, how));
}

// The listing's limits, the largest cut to what leaves the window whole
// inside its work area (a 1024 x 768 screen leaves less than the listing
// can use).
SizeLimits ListingWindow::limitsHere() const {
  SizeLimits limits = description_.limits;
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!sub || !sub->mdiArea()) return limits;
  const QSize area = sub->mdiArea()->viewport()->size();
  // others is what the sub-window needs beyond the panel: frame, filters and strip.
  const QSize others = sub->minimumSizeHint() - panel_->size();  // the frame and the window's other parts
  const int room = description_.axis == Qt::Vertical ? area.height() - others.height() : area.width() - others.width();
  // Example: limits 200 to 500 with room 350 gives a largest size of 350; with room 150 it gives
  // 200, since the minimum is never cut.
  limits.max = std::clamp(room, limits.min, limits.max);
  return limits;
}

// ---------------------------------------------------------------- life cycle

data::DatasetList ListingWindow::allQueries() const {
  // Lookup lists, then the listing's other queries, each once. The main query and the result
  // queries are left out, so FormActivate does not open them.
  data::DatasetList out;
  for (const auto& c : filters_)
    if (c->list && !out.contains(c->list)) out << c->list;
  for (data::Dataset* d : otherQueries())
    if (!out.contains(d)) out << d;
  return out;
}

void ListingWindow::FormActivate() {
  try {
    // An error while opening is shown; the state is still reported afterwards.
    dm().OpenIBArray(allQueries());
  } catch (const std::exception& error) {
    showError(error);
  }
  dm().DefSenderDtsStateChange(query_);
}

void ListingWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show maximises the sub-window; later shows leave its size as the clerk set it.
  if (maximised_) return;
  maximised_ = true;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
}

// A smaller work area (the main window on a smaller screen) takes back
// what the result panel grew beyond it.
void ListingWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int largest = limitsHere().max;
  // A panel larger than the work area allows is cut. A side panel also follows the largest size up
  // and down until the clerk sizes it; a vertical one is never grown here.
  if (panelSize() > largest || (description_.axis == Qt::Horizontal && !sizedByClerk_ && panelSize() != largest))
    setPanelSize(largest);
}

void ListingWindow::closeEvent(QCloseEvent* event) {
  data::DatasetList queries = allQueries();
  // The main query comes first, then lookups and other queries, then result queries, each once.
  queries.prepend(query_);
  for (data::Dataset* d : resultQueries())
    if (!queries.contains(d)) queries << d;
  dm().CloseIBArray(queries);
  query_->close();
  // An empty list of buttons is passed to HandleBtn, and the close is always accepted.
  dm().HandleBtn({});
  event->accept();
}

void ListingWindow::closeWindow() {
  // Inside an MDI area the sub-window is closed so that its frame goes too.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

// A date left holding no date says so once the focus has settled (a box
// inside the focus change would fight it); switching to another window or
// closing this one asks nothing.
void ListingWindow::checkLeftDate(const FilterControls& c) {
  // The timer is bound to this window, so it does not run after the window is gone. The controls
  // it refers to live as long as the window.
  QTimer::singleShot(0, this, [this, &c] {
    // The check is made again after the focus has settled: a hidden window, focus back in the
    // edit, or a valid date asks nothing.
    if (!isVisible() || c.edit->hasFocus() || !typedNoDate(*c.edit)) return;
    // keepsFocus returns the focus to the date before the message appears.
    if (c.filter.keepsFocus) c.edit->setFocus();
    ui::prompt().message("Atenção", c.filter.invalidDate, ui::Icon::Information);
  });
}

bool ListingWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    const FilterControls* c = ownerOf(watched);
    // Only date filters with a message are checked, and not when the focus leaves for another
    // window or a popup.
    if (c && c->filter.kind == FilterKind::Date && !c->filter.invalidDate.isEmpty() &&
        reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      checkLeftDate(*c);
    // Focus-out is never consumed, so the control still handles it.
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = isEnter(key), escape = key->key() == Qt::Key_Escape;
  if (!enter && !escape) {
    // A blank or a letter in a picked name opens its picker; the letter
    // starts the search.
    const QString typed = key->text();
    for (const auto& c : filters_) {
      if (c->control != watched || c->filter.kind != FilterKind::Picked) continue;
      // Delete or Backspace empties the name, which drops its filter.
      if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
        c->edit->clear();
        return true;
      }
      // Other keys in a picked name are refused, since it is read-only. Keys in any other control
      // pass through untouched at the return below.
      if (!ui::opensPicker(typed)) return false;
      pickFilter(c->filter.name, ui::pickerFirstLetter(typed));
      return true;
    }
    return false;
  }
  const FilterControls* c = ownerOf(watched);
  if (!c) return QWidget::eventFilter(watched, event);
  // Esc closes the window only in the filter named by escapeCloses. Enter in the period's final
  // date runs Gerar. Otherwise Enter moves forward and Esc back, from radio buttons by whole
  // filters. The key is always consumed.
  if (escape && c->filter.name == description_.escapeCloses) closeWindow();
  else if (enter && description_.period && c->filter.name == description_.period->to)
    context_.clickCommand(data::Command::Gerar);
  else if (c->filter.kind == FilterKind::Choice) moveFocus(*c, enter);
  else focusNextPrevChild(enter);
  return true;
}

const ListingWindow::FilterControls* ListingWindow::ownerOf(const QObject* watched) const {
  // A filter owns its control and, for a Choice, each of its radio buttons.
  for (const auto& c : filters_)
    if (c->control == watched || std::find(c->radios.begin(), c->radios.end(), watched) != c->radios.end())
      return c.get();
  return nullptr;
}

// From radio buttons the focus goes to the next (or previous) filter, not
// to the next button.
void ListingWindow::moveFocus(const FilterControls& from, bool forward) {
  const auto at = std::find_if(filters_.begin(), filters_.end(), [&](const auto& c) { return c.get() == &from; });
  // At the first or last filter, the focus stays where it is.
  if (forward ? at + 1 == filters_.end() : at == filters_.begin()) return;
  const FilterControls& to = **(forward ? at + 1 : at - 1);
  QWidget* target = to.control;
  // Moving into a Choice focuses its checked button rather than the row.
  for (QRadioButton* radio : to.radios)
    if (radio->isChecked()) target = radio;
  target->setFocus();
}

}  // namespace vexo::retaguarda::listing
