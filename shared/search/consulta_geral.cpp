/*
 * A modal search dialog over one table, set up by SetStrValues before each use. A search builds
 * its statement from the configuration, keeps it apart from its ORDER BY clause, binds the typed
 * pattern and opens the dialog's own dataset through openQuery, which fetches every row and
 * rebuilds the grid's model. A column title click changes only the sort clause and reopens. Enter
 * or a double click on a row finds that row's key in the caller's datasets and closes the dialog
 * accepted. lastTable_, set on closing, decides whether the next show keeps the previous search or
 * starts afresh.
 */
#include "shared/search/consulta_geral.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include "shared/app/focus_colour.h"
#include "shared/app/guard.h"
#include "shared/db/error.h"
#include "shared/log/audit_log.h"
#include "shared/ui/prompt.h"
#include "shared/ui/error_message.h"

namespace vexo::search {
namespace {

using ui::kErrorTitle;

// The index follows the order of ComboBox2's items; any other index, -1 with no selection
// included, searches by containment.
MatchMode modeAt(int index) {
  switch (index) {
    case 1:
      return MatchMode::StartsWith;
    case 2:
      return MatchMode::Equals;
    default:
      return MatchMode::Contains;
  }
}

}  // namespace

TConsultaGeralListFrm::TConsultaGeralListFrm(data::TDM1& dm, SearchBehaviour behaviour, QWidget* parent)
    : QDialog(parent), dm_(dm), behaviour_(behaviour) {
  setObjectName("ConsultaGeralListFrm");
  setModal(true);
  resize(720, 480);
  data::DatasetOptions options;
  options.previewKey = false;
  // The dataset is made once and reused by every search; its statement is replaced on each open.
  query_ = dm_.makeDataset("QryConsulta", QString(), options);

  DBGrid1 = new QTableView(this);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->horizontalHeader()->setSectionsClickable(true);
  Edit1 = new QLineEdit(this);
  ComboBox1 = new QComboBox(this);
  ComboBox2 = new QComboBox(this);
  ComboBox2->addItems(
      {"Contenham o \"texto\" digitado", "Iniciem com o \"texto\" digitado", "Coincidam com o \"texto\" digitado"});
  BitBtn2 = new QPushButton("&Localizar", this);
  BitBtn1 = new QPushButton("&Sair", this);
  // Without auto-default, Enter in a field does not press a button; eventFilter decides what Enter
  // does.
  for (QPushButton* b : {BitBtn1, BitBtn2}) b->setAutoDefault(false);

  auto* lower = new QGridLayout;
  lower->addWidget(new QLabel("Texto:", this), 0, 0);
  lower->addWidget(Edit1, 1, 0);
  lower->addWidget(new QLabel("Campo:", this), 0, 1);
  lower->addWidget(ComboBox1, 1, 1);
  lower->addWidget(new QLabel("Mostrar registros que:", this), 0, 2);
  lower->addWidget(ComboBox2, 1, 2);
  lower->addWidget(BitBtn2, 1, 3);
  lower->addWidget(BitBtn1, 1, 4);
  // The text column gets twice the width of each combo; the buttons keep their own size.
  lower->setColumnStretch(0, 2);
  lower->setColumnStretch(1, 1);
  lower->setColumnStretch(2, 1);

  auto* statusBar = new QStatusBar(this);
  statusBar->setSizeGripEnabled(false);
  status_ = new QLabel("Escolha um \"Campo\", digite o \"Texto\" e clique em \"Localizar\"....", this);
  status_->setMinimumWidth(450);
  statusBar->addWidget(status_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(DBGrid1, 1);
  layout->addLayout(lower);
  layout->addWidget(statusBar);

  for (QWidget* entry :
       {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox2)}) {
    app::paintFocus(entry);
    entry->installEventFilter(this);
  }
  DBGrid1->installEventFilter(this);

  connect(BitBtn2, &QPushButton::clicked, this, &TConsultaGeralListFrm::BitBtn2Click);
  connect(BitBtn1, &QPushButton::clicked, this, &TConsultaGeralListFrm::BitBtn1Click);
  connect(DBGrid1, &QTableView::doubleClicked, this, &TConsultaGeralListFrm::DBGrid1DblClick);
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TConsultaGeralListFrm::DBGrid1TitleClick);
  // Each move of the query's current row rewrites the status line with the browsing text.
  connect(query_, &data::Dataset::scrolled, this, &TConsultaGeralListFrm::DtsQryConsultaDataChange);
}

void TConsultaGeralListFrm::SetStrValues(data::Dataset* dataSet, data::Dataset* dataSet2, const QString& table,
                                         const QString& joinTable, const QStringList& fields,
                                         const QStringList& captions, const QList<int>& hiddenColumns) {
  SearchConfig config{table, joinTable, fields, captions, hiddenColumns};
  // If check throws, config_ and both datasets stay as they were.
  config.check();
  config_ = config;
  dataSet_ = dataSet;
  // Without a join table the second dataset is dropped even when one is given.
  dataSet2_ = joinTable.isEmpty() ? nullptr : dataSet2;
  ComboBox1->clear();
  ComboBox1->addItems(config_.fieldListEntries());
  ComboBox1->setCurrentIndex(0);
}

// ---------------------------------------------------------------- searching

void TConsultaGeralListFrm::BitBtn2Click() {
  ui::BusyCursor busy;
  const QString field = config_.searchField(ComboBox1->currentIndex());
  try {
    // The query is closed before its statement and parameter change.
    query_->close();
    QString sql = searchStatement(config_, field);
    if (behaviour_.leavesOutKeyZero)
      sql.replace(" where Upper(", " where (" + config_.fields.value(0) + " <> 0) and Upper(");
    // The base and the sort are kept apart so a title click can change the order without
    // rebuilding the search; the first order is the searched field.
    baseSql_ = sql;
    sortClause_ = "ORDER BY " + field;
    query_->setParam("1", searchPattern(modeAt(ComboBox2->currentIndex()), Edit1->text()));
    openQuery();
  } catch (const std::exception& error) {
    // The status line keeps its text and focus returns to the typed text.
    query_->close();
    reportSearchFailure(error);
    Edit1->setFocus();
    return;
  }
  const int rows = query_->fetchedRowCount();
  // With tellsOnlyNothingFound set and 12 rows found, the status line is left as it was; with it
  // unset it always shows the count.
  if (!behaviour_.tellsOnlyNothingFound || rows == 0) status_->setText(foundText(rows, config_.table));
}

// A text longer than the field is the user's to mend; any other failure (a
// lost connection, a refused statement) says what it is.
void TConsultaGeralListFrm::reportSearchFailure(const std::exception& error) {
  // Only a DbError can be told apart as a truncation or a lost connection; any other exception
  // gets the generic text.
  const auto* dbError = dynamic_cast<const db::DbError*>(&error);
  if (dbError && dbError->isStringTruncation()) {
    const QString entry = "\"" + ComboBox1->currentText() + "\"";
    // The log line keeps the text on one line with the literal " #13 " marker, where the box
    // breaks it with a newline.
    WriteErrorLog("Consulta incorreta", "Texto digitado é maior que o tamanho disponível do campo " + entry +
                                            " #13 Digite um texto menor e tente novamente.");
    ui::prompt().message(kErrorTitle,
                         "Texto digitado é maior que o tamanho disponível do campo " + entry +
                             "\nDigite um texto menor e tente novamente.",
                         ui::Icon::Error);
    return;
  }
  // The box shows the error's message; the log keeps its cause.
  const ui::ErrorText reason = ui::errorText(error);
  const QString text = dbError && dbError->isConnectionLost()
                           ? "Impossível realizar a consulta: conexão com o banco de dados perdida...\n"
                             "Verifique o Servidor e as conexões de rede e tente novamente."
                           : "Impossível realizar a consulta:\n" + reason.message;
  WriteErrorLog("Consulta incorreta", "Impossível realizar a consulta #13 " + reason.cause);
  ui::prompt().message(kErrorTitle, text, ui::Icon::Error);
}

void TConsultaGeralListFrm::openQuery() {
  // The statement is put together again on each open from the base and the current sort.
  query_->setSelectSql(baseSql_ + " " + sortClause_);
  query_->open();
  query_->fetchAll();  // the status counts what was found
  // The grid is rebuilt on every open, since its columns follow the statement; the hidden columns
  // are then applied to the new model's columns.
  rebuildGrid();
  hideColumns();
}

// The grid shows the statement's columns in field order, titled by their captions.
void TConsultaGeralListFrm::rebuildGrid() {
  QList<data::GridColumn> columns;
  for (int i = 0; i < int(query_->columns().size()); ++i) {
    const QString name = query_->columns()[i].name;
    // Captions pair with columns by position; a missing caption leaves the column titled by its
    // name.
    const QString caption = config_.captions.value(i);
    columns.append({name, caption.isEmpty() ? name : caption, {}});
  }
  // The previous model and its selection go together: both follow the query.
  auto* oldModel = model_;
  auto* oldSelection = DBGrid1->selectionModel();
  model_ = new data::DatasetModel(query_, columns, this);
  DBGrid1->setModel(model_);
  model_->follow(DBGrid1->selectionModel());
  // setModel does not delete the previous selection model, so it and the previous model are
  // deleted here, once the view uses the new ones.
  delete oldSelection;
  delete oldModel;
  // The current row is selected only when there are rows to select.
  if (query_->fetchedRowCount() > 0)
    DBGrid1->selectionModel()->setCurrentIndex(model_->index(query_->currentRow(), 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TConsultaGeralListFrm::hideColumns() {
  // Before the first search there is no model.
  if (!model_) return;
  // Each column is shown or hidden explicitly, so one hidden before does not stay hidden.
  for (int c = 0; c < model_->columnCount(); ++c) DBGrid1->setColumnHidden(c, config_.hiddenColumns.contains(c));
}

void TConsultaGeralListFrm::DBGrid1TitleClick(int columnIndex) {
  // Only columns that match a configured field can sort, and only while a result is open.
  if (!query_->isActive() || columnIndex < 0 || columnIndex >= config_.fields.size()) return;
  ui::BusyCursor busy;
  try {
    query_->close();
    // Only the sort clause changes; the base statement stays as the search built it.
    sortClause_ = toggledSort(sortClause_, config_.fields[columnIndex]);
    openQuery();
  } catch (const std::exception& error) {
    ui::reportError("Consulta incorreta: ordenação por " + config_.fields[columnIndex], error);
  }
}

void TConsultaGeralListFrm::DtsQryConsultaDataChange() { status_->setText(browsingText(query_->fetchedRowCount())); }

// ------------------------------------------------------------------ picking

bool TConsultaGeralListFrm::locatePicked() {
  const int row = query_->currentRow();
  const db::Value first = query_->fieldAt(row, query_->columns().at(0).name);
  // bareColumn drops the qualifier ("GRUPOP.NOME" names the field "NOME"). Without a join, the
  // first column's value is found in the caller's dataset.
  if (!config_.hasJoin()) return dataSet_->locate(bareColumn(config_.fields[0]), first);
  const db::Value second = query_->fieldAt(row, query_->columns().at(1).name);
  // With a join, the second column positions the first dataset, whose result is not checked; only
  // the find of the first column in the second dataset decides the outcome.
  dataSet_->locate(bareColumn(config_.fields[1]), second);
  return dataSet2_ && dataSet2_->locate(bareColumn(config_.fields[0]), first);
}

void TConsultaGeralListFrm::DBGrid1DblClick() {
  // The empty-columns check comes before reading column 0 in locatePicked.
  if (!query_->isActive() || query_->isEmpty() || !dataSet_ || query_->columns().empty()) {
    ui::prompt().message(kErrorTitle, "Impossível localizar registro: Não há registros a serem localizados...",
                         ui::Icon::Error);
    WriteErrorLog("Não há registro a localizar", "Não há registros a serem localizados.");
    return;
  }
  // Moving the caller's datasets reads their details again: a database
  // failure says what it is.
  bool found = false;
  // A false return from guarded ends the pick here, without the not-found box.
  if (!app::guarded("Não foi possível localizar registro selecionado na consulta", [&] { found = locatePicked(); }))
    return;
  if (found) {
    // picked_ is set first so that leaving closes the dialog as Accepted.
    picked_ = true;
    BitBtn1Click();
    return;
  }
  ui::prompt().message(kErrorTitle, "Impossível localizar registro: Registro não encontrado...", ui::Icon::Error);
  WriteErrorLog("Não foi possível localizar registro selecionado na consulta",
                "Impossível localizar registro #13 Registro não encontrado.");
}

// ------------------------------------------------------ showing and closing

void TConsultaGeralListFrm::BitBtn1Click() { done(picked_ ? Accepted : Rejected); }

void TConsultaGeralListFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Cleared on each show, so a pick from an earlier use cannot make Sair accept.
  picked_ = false;
  // A different table than the last use empties the inputs and closes the query; the same table
  // finds the previous search as it was.
  if (config_.table != lastTable_) {
    Edit1->clear();
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    query_->close();
    status_->setText("Escolha um \"Campo\", digite o \"Texto\" e clique em \"Localizar\"....");
  }
  Edit1->setFocus();
}

void TConsultaGeralListFrm::done(int result) {
  // The table is recorded on each way out, so the next show can compare against it.
  lastTable_ = config_.table;
  QDialog::done(result);
}

void TConsultaGeralListFrm::closeEvent(QCloseEvent* event) {
  lastTable_ = config_.table;
  QDialog::closeEvent(event);
}

// Enter and Esc as the station's users expect them in each control.
bool TConsultaGeralListFrm::eventFilter(QObject* watched, QEvent* event) {
  // Keys other than Enter and Esc return false and reach the control unchanged.
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  const bool escape = key == Qt::Key_Escape;
  if (!enter && !escape) return false;
  // Text: Enter moves on, Esc leaves. Field: Enter moves on, Esc goes back. Mode: Enter searches,
  // Esc goes back. Grid: Enter picks, Esc leaves.
  if (watched == Edit1) {
    if (enter) focusNextChild();
    else BitBtn1Click();
  } else if (watched == ComboBox1) {
    if (enter) focusNextChild();
    else focusPreviousChild();
  } else if (watched == ComboBox2) {
    if (enter) BitBtn2Click();
    else focusPreviousChild();
  } else if (watched == DBGrid1) {
    if (enter) DBGrid1DblClick();
    else BitBtn1Click();
  } else {
    // Keys on other widgets are not consumed here.
    return false;
  }
  // Consuming the key keeps QDialog from also acting on it, such as rejecting on Esc.
  return true;
}

}  // namespace vexo::search
