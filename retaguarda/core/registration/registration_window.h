#pragma once
// The registration window of the back office: one class for every window
// that edits the rows of one dataset of the data module (pumps, nozzles,
// attendants, fuels, tanks, and the later product, customer and fiscal
// registrations). A window is a Description (its dataset, grid, fields,
// mandatory fields, defaults, child rows) plus a few hooks; everything else
// is done here once:
//
// - the arrangement by the dataset's state (arrange): browsing, the grid is
//   enabled and focused, the edit group disabled, the mandatory labels
//   restored, the entries hidden and at 0, a refilled free-number list;
//   editing or inserting, the reverse, with the focus on the first field;
// - the published commands the main window's side buttons call by name:
//   New, Save, EditCancel, Del (and Consulta in SearchableRegistrationWindow),
//   each driving the data module's record life cycle;
// - the mandatory-field check: each missing field's label marked red and
//   bold, the focus on the last missing one, the box and the log lines;
// - the child-row questions before a deletion, and the null updates of rows
//   that only point to the deleted row, committed with the deletion;
// - free-number lists, numeric entries (DecimalEdit) and text entries that
//   lie over the column's display and are written on save, lookup lists,
//   a master selector above the grid for detail windows, link labels;
// - the aqua focus colour, Enter (next field; save in the last) and Esc
//   (previous field; cancel in the first), and the grid keys: Esc closes,
//   Delete deletes, keypad + inserts, a double click edits.
//
// - for the richer windows (products, customers, invoices): tab pages and
//   titled groups, windows without a grid, text-keyed and dependent
//   look-ups, two-digit-year dates, pickers, computed displays and hooks
//   that refuse EditCancel or Del; told in registration_fields.h.
//
// Writing a registration window (short form):
//
//   class TClasseCadFrm : public RegistrationWindow {
//     Q_OBJECT
//    public:
//     explicit TClasseCadFrm(ChildContext& context, QWidget* parent = nullptr)
//         : RegistrationWindow(context, description(), parent) {}
//     Q_INVOKABLE void Abilita() { arrange(); }   // the helper's published name
//    private:
//     static Description description() {
//       return {.className = "TClasseCadFrm", .caption = "Cadastro :: Classe Cadastral",
//               .dataset = "DstClasse", .grid = {{"NOME", "Classe", ""}},
//               .fields = {{.column = "NOME", .caption = "Nome:", .mandatory = true},
//                          {.column = "OBS", .caption = "Descrição:"}},
//               .log = MandatoryLog::Stamped,
//               .children = {{.table = "CADASTRO", .column = "CODCLASSE", ...,
//                             .loseRelation = true}}};
//     }
//   };
//   registerChildWindow("ClasseMnu", [](ChildContext& c) { return new TClasseCadFrm(c); });
//
// and override a hook only where the window's rules differ (a check before
// or after the mandatory one, values of its own, work in the same unit as
// the change). Windows with a LOCALIZAR search derive from
// SearchableRegistrationWindow and give a SearchDescription.
//
// The commands, step by step (hooks in brackets):
//   New:        free numbers taken out; [canNew]; refused when the list must
//               offer a number and is empty; TDM1::NewSave appends; the
//               description's defaults, [setDefaults]; arrange.
//   Save:       the controls' values into the row; the entries (only what the
//               operator changed), onSave values, [writeOwnValues];
//               [checkBeforeMandatory]; the mandatory check (box and log
//               lines); [checkAfterMandatory]; TDM1::NewSave with
//               [changeWork] in the save's unit; [afterSave]; arrange.
//   EditCancel: [beforeEditCancel]; in browse the free numbers of the other
//               rows taken out and [prepareEdit]; TDM1::EditCancel; arrange.
//   Del:        each ChildRows counted and asked about ("No" ends it);
//               TDM1::Del with the null updates and [deleteWork] in the
//               deletion's unit; arrange.
//   FormActivate: TDM1::OpenIBArray(windowDatasets()), the side buttons,
//               arrange; a detail window without master rows says so and closes.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "retaguarda/core/child_catalog.h"
#include "shared/widgets/decimal_edit.h"
#include "retaguarda/core/registration/free_numbers.h"
#include "shared/data/data_module.h"
#include "shared/data/dataset_model.h"
#include "shared/data/field_binder.h"
#include "shared/ui/prompt.h"

class QAbstractButton;
class QCheckBox;
class QGridLayout;
class QKeyEvent;
class QTabWidget;

namespace vexo::retaguarda {

enum class FieldKind {
  Text,          // edit of a text column (an empty edit is NULL)
  Display,       // read-only view of a column
  Check,         // check box: checked when the column is 1; stores 1 or 0
  Choice,        // drop-down list of fixed texts, stored as they stand
  Numbers,       // free-number list of the column (see FreeNumberList)
  Lookup,        // drop-down list of another query's rows: shows a name, stores the key
  TextEntry,     // plain edit over the column's view, loaded when editing, written on save
  DecimalEntry,  // numeric entry over the column's view, loaded when editing, written on save
  // The kinds below are told in registration_fields.h.
  UnboundText,     // plain edit, always shown; the window fills it and writes it itself
  UnboundDecimal,  // numeric entry, always shown; the window fills it and writes it itself
  Date,            // edit of a date column typed with a two-digit year ("dd/mm/yy")
  Picker,          // read-only name with a button that opens the picker; stores the picked key
  Computed,        // read-only display of a value the window computes (computedText)
  Radio,           // titled radio group: the choices' indexes are the stored numbers
};

// Enter and Esc in a field of the edit group.
enum class Keys {
  Auto,   // the group's first field: First; its last: Last; the others: Move
  First,  // Enter: next field; Esc: CANCELAR
  Move,   // Enter: next field; Esc: previous field
  Last,   // Enter: SALVAR; Esc: previous field
  None,   // no handling of its own
};

struct FreeNumberList {
  int highest = 0;
  // Refilled with 1 .. highest whenever the window browses; otherwise the
  // list only shrinks while the window is open.
  bool refill = true;
  // When set, New is refused with this text (title "Informação") when no
  // number is free.
  QString noneLeft = {};
};

// A label that stands for another registration: while the main window's
// menu item is visible the label is a link; a click clicks the item and,
// when Locates names that window's dataset and it is browsing, moves it to
// the row chosen here (by the list's key field).
struct Link {
  QString menuItem = {};  // "BombaMnu"
  QString locates = {};   // "DstBomba"
};

// A list query of the window, made in the data module on first use and
// opened with the window's datasets. Keys are kept as they stand: a text
// key ("060", "2710.12.59") is stored as that text.
struct ListQuery {
  QString name = {};  // "QryFrentista"
  QString sql = {};
  QString keyField = {};
  QString showField = {};
  // More columns shown in the drop-down beside ShowField ("DESCRICAO").
  QStringList moreFields = {};
  // A list that depends on a column of the row (the subgroups of the row's
  // group): the statement's parameter Parameter follows the row's column
  // DependsOn, and a change of that column empties the lookup's own.
  QString dependsOn = {};  // "COD_GRUPOP"
  QString parameter = {};  // "CODGRUPOP"
};

// The picker behind a Picker field (the customer picker, TSelectFrm): its
// caption, its statement (with the key and NOME columns), and the statement
// that names the stored key (one parameter, :KEY).
struct PickerQuery {
  QString caption = {};  // "Selecione o Fornecedor"
  QString sql = {};
  QString keyField = "CODCLI";
  QString nameField = "NOME";
  QString nameSql = {};  // "select NOME from CADASTRO where CODCLI = :KEY"
};

// The digits before the comma of a stock (litres or units): up to
// 999.999.999, so that a stock times a price still fits the amounts'
// columns (numeric(18,3)) wherever the programs multiply them.
constexpr int kStockDigits = 9;

struct Field {
  FieldKind kind = FieldKind::Text;
  QString column = {};
  QString caption = {};  // the label ("Nome:"); the check box's own text
  bool mandatory = false;
  QString format = {};  // how the column shows (views, the grid): ",0.000", "R$ ,0.000"
  int decimals = 0;     // DecimalEntry
  std::optional<Decimal> minimum = std::nullopt, maximum = std::nullopt;  // DecimalEntry
  int integerDigits = 0;        // DecimalEntry: digits before the comma; 0: all the column holds
  int maxLength = 0;            // Text, TextEntry
  QStringList choices = {};     // Choice, Radio
  FreeNumberList numbers = {};  // Numbers
  ListQuery list = {};          // Lookup
  Keys keys = Keys::Auto;
  Link link = {};           // Lookup: the label links to the list's registration
  QString tab = {};         // the tab page the field sits on; empty: the first page (or no tabs)
  QString box = {};         // the titled group of entries it sits in (" Preço: "); empty: none
  PickerQuery picker = {};  // Picker
};

// Rows of another table that point to the window's row, asked about before
// it is deleted: "Há " + count + rowsText + the row's name + afterName + "\r"
// + consequence + separator + "Tem certeza que deseja excluir?".
struct ChildRows {
  QString table = {};
  QString column = {};
  QString rowsText = {};     // " Bico(s) relacionado(s) a Bomba Nº "
  QString nameColumn = {};   // the column that names the row in the question
  QString afterName = {};    // "."
  QString consequence = {};  // "Todos os Bicos relacionados serão excluídos..."
  QString separator = "\n";
  // The rows only point to the deleted row ("terão a relação perdida"):
  // their column is set to null in the deletion's unit. Otherwise they go
  // with it (the database's cascades).
  bool loseRelation = false;
  QString title = "Atenção";
};

// The selector above the grid of a detail window (the nozzles of a pump):
// the main dataset follows the chosen row of the list.
struct MasterSelector {
  QString caption = {};  // "Selecione a Bomba:"
  ListQuery list = {};
  Link link = {};    // the master's registration
  QString noneText;  // shown (title "Informação") when the list is empty; the window closes
};

enum class MandatoryLog { None, Stamped, Pair };

// A unique key of the table (another station may store the same number
// first): when the database refuses a save for it, the window says so in
// its own words and puts the focus on the column's control.
struct UniqueKeyMessage {
  QString constraint = {};  // "UQ_BOMBA_ID_BOMBA"
  QString column = {};
  QString message = {};
  QString title = "Atenção";
  ui::Icon icon = ui::Icon::Information;
};

struct Description {
  QString className = {};             // "TBombaCadFrm"
  QString caption = {};               // the window's title
  QString dataset = {};               // the data module's dataset ("DstBomba")
  QString selectSql = {};             // replaces the dataset's statement when set
  QList<data::GridColumn> grid = {};  // empty: a window without a grid
  std::optional<MasterSelector> master = std::nullopt;
  QList<Field> fields = {};         // layout and tab order of the edit group
  QStringList mandatoryOrder = {};  // columns in the check's order; default: the fields' order
  MandatoryLog log = MandatoryLog::Pair;
  QString firstFocus = {};                             // the column focused when editing; default: the first field
  QList<std::pair<QString, db::Value>> defaults = {};  // written into a new row
  QList<std::pair<QString, db::Value>> onSave = {};    // written on every save
  QList<ChildRows> children = {};
  QList<UniqueKeyMessage> uniqueKeys = {};
  // The columns that name the row in EXCLUIR's question; default: the
  // grid's first three columns (a window without a grid: its first two fields).
  QStringList rowName = {};
  // While browsing, the tab pages can be turned (only their entries are
  // off), so a stored row can be read without editing it.
  bool readableTabs = false;
  bool doubleClickEdits = true;
  bool fixedSize = false;
};

// The mandatory-field box, and the question before a deletion.
QString mandatoryMessage();
QString childQuestion(const ChildRows& rows, qint64 count, const QString& name);

class RegistrationWindow : public QWidget {
  Q_OBJECT
 public:
  RegistrationWindow(ChildContext& context, Description description, QWidget* parent = nullptr);
  ~RegistrationWindow() override;

  const Description& description() const { return description_; }
  data::Dataset* mainDataset() const { return dataset_; }
  ChildContext& context() const { return context_; }
  data::TDM1& dm() const { return context_.DM1(); }
  // No record shown: the table is empty or its row is the placeholder of
  // key 0 that some tables hold (CADASTRO, PRODUTOS, PEDIDOS, NF_ENTRADA).
  bool onPlaceholderRow() const;
  // The side buttons while a record is browsed: every one, but without
  // change and delete on the placeholder row. A window drops what it lacks.
  data::ButtonFlags browsingButtons() const;

  // The window's controls, by column.
  QLabel* label(const QString& column) const;
  // The control that takes the focus: the entry of an entry field.
  QWidget* control(const QString& column) const;
  widgets::DecimalEdit* decimalEntry(const QString& column) const;
  QLineEdit* textEntry(const QString& column) const;
  QComboBox* list(const QString& column) const;
  QCheckBox* checkBox(const QString& column) const;
  // The read-only view of an entry field's column (shown while browsing).
  QLineEdit* view(const QString& column) const;
  const FreeNumbers* freeNumbers() const { return numbers_.get(); }
  data::Dataset* listQuery(const QString& column) const;
  QTableView* DBGrid1() const { return grid_; }
  QGroupBox* GroupBox1() const { return group_; }
  // The tab pages (null without tabs) and the titled groups, by caption.
  QTabWidget* tabs() const { return tabs_; }
  QGroupBox* box(const QString& caption) const;
  // A Picker field's button.
  QAbstractButton* pickerButton(const QString& column) const;
  QComboBox* masterSelector() const { return master_; }
  QLabel* masterLabel() const { return masterLabel_; }
  data::Dataset* masterQuery() const { return masterQuery_; }

 public slots:
  void New();
  void Save();
  void EditCancel();
  void Del();
  void FormActivate();
  // The mandatory-field check: true when nothing is missing. A window with
  // rules of its own replaces it (marking with markMissing/restoreLabel).
  virtual bool CamposPreenchidos();

 protected:
  // Arranges the controls for the main dataset's state (the published
  // Habilita or Abilita of each window).
  void arrange();

  // --- hooks
  // New's preconditions, after the free numbers are taken; a refusal says
  // why and returns false.
  virtual bool canNew() { return true; }
  // After the description's defaults are written into the new row.
  virtual void setDefaults() {}
  // Every EditCancel, before anything else.
  virtual void beforeEditCancel() {}
  // EditCancel and Del may be refused (the placeholder row with key 0):
  // the window says why and returns false; nothing else happens.
  virtual bool canEditCancel() { return true; }
  virtual bool canDelete() { return true; }
  // The text of a Computed field; refreshed whenever an entry or the row changes.
  virtual QString computedText(const QString& /*column*/) const { return {}; }
  // EditCancel in browse, before the row is put in edit.
  virtual void prepareEdit() {}
  // Values the window writes itself, before the checks.
  virtual void writeOwnValues() {}
  // Checks before and after the mandatory check; a refusal says why.
  virtual bool checkBeforeMandatory() { return true; }
  virtual bool checkAfterMandatory() { return true; }
  // Work in the same unit as the saved change, before its commit.
  virtual void changeWork(db::Transaction&, bool /*inserted*/) {}
  // A window whose store writes its document (a note with its items) gives
  // the write here: the save then runs it in its unit instead of the
  // dataset's post and changeWork (TDM1::SaveDocument).
  virtual data::DocumentWrite documentWrite() { return {}; }
  // The window's own box for a failed save; true when it told the user.
  virtual bool reportSaveFailure(const std::exception&) { return false; }
  virtual void afterSave(bool /*inserted*/) {}
  // Work in the same unit as the deletion (after the null updates).
  virtual void deleteWork(db::Transaction&, const db::Value& /*key*/) {}
  // More arrangement for the state (after the common part).
  virtual void arrangeExtra(data::DatasetState) {}
  // The datasets FormActivate opens: the main dataset, the master list,
  // then the lookup lists.
  virtual data::DatasetList windowDatasets() const;

  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Runs a command; a failure of the window's own work shows its box.
  void guarded(const std::function<void()>& command);
  // The current row as EXCLUIR's question names it ("Bomba: 3 - Nº de Bicos: 2").
  QString rowName() const;
  // Shows a failure of the window's own statements as the data module does.
  void showError(const std::exception& error) const;
  // Closes the window (its MDI sub-window when it has one).
  void closeWindow();
  // A query of the data module, made on first use.
  data::Dataset* query(const ListQuery& list);
  // Marks the label as missing, and restores it.
  void markMissing(const QString& column) const;
  void restoreLabel(const QString& column) const;
  // Refreshes every Computed field, and shows the names of the Picker fields' keys.
  void refreshComputed();
  void showPickerNames();
  // Takes the pending text of the row's controls into the row (UpdateRecord).
  void updateRecord();
  // Shows the current row in the controls now (a window opened over a
  // dataset that another window keeps open and positioned).
  void showCurrentRow();
  // Refuses the save when a numeric entry holds a text that is not a number
  // (the entry says so), or a date entry a text that is not a date ("Digite
  // uma Data valida"); the entry takes the focus (false). Nothing is stored
  // until the entry is valid or emptied.
  bool entriesReadable();
  bool datesReadable();
  // Opens a Picker field's picker; Letter, when given, starts its search.
  void openPicker(const QString& column, QChar letter = {});
  // Empties a Picker field (its column becomes null).
  void clearPicker(const QString& column);

 private:
  struct FieldControls;
  void build();
  QWidget* buildField(const Field& field, FieldControls& controls);
  QWidget* buildExtraField(const Field& field, FieldControls& controls);
  void layoutFields(QGridLayout* form, const QList<FieldControls*>& placed);
  void buildGrid();
  void buildMaster();
  void followDependency(FieldControls& controls);
  bool pickerKey(FieldControls& controls, QKeyEvent* key);
  bool dateLeft(FieldControls& controls);
  void enableEntries(bool editing);
  void fillNumbers();
  void fillList(QComboBox* box, data::Dataset* query, const ListQuery& list);
  void writeEntries();
  // After a refused save: the entries the operator left as loaded show the
  // row's value now (another station's, taken into the edit).
  void reloadUntouchedEntries();
  bool missing(const Field& field) const;
  void logIncomplete() const;
  Keys keysOf(int fieldIndex) const;
  void chooseMaster(int row);
  void showMasterRow();
  // A save the database refused for one of the window's unique keys.
  bool reportDuplicate(const std::exception& error);
  FieldControls* controlsOf(const QString& column) const;
  const Field* fieldOf(const QString& column) const;

  ChildContext& context_;
  Description description_;
  data::Dataset* dataset_;
  data::FieldBinder* binder_;      // the row's controls
  data::FieldBinder* viewBinder_;  // read-only views
  QTableView* grid_ = nullptr;
  data::DatasetModel* model_ = nullptr;
  QGroupBox* group_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  std::map<QString, QGroupBox*> boxes_;
  QComboBox* master_ = nullptr;
  QLabel* masterLabel_ = nullptr;
  data::Dataset* masterQuery_ = nullptr;
  std::unique_ptr<FreeNumbers> numbers_;
  QString numbersColumn_ = {};
  std::map<QString, std::unique_ptr<FieldControls>> controls_;
  bool arrangedForEditing_ = false;
  int commandDepth_ = 0;
};

// What LOCALIZAR searches (TConsultaGeralListFrm::SetStrValues): the table
// (and the table of a join), its fields with their column captions, and the
// first columns that stay hidden.
struct SearchDescription {
  QString caption = {};  // "Consulta de Classe Cadastral"
  QString table = {};
  QString joinTable = {};
  QStringList fields = {};
  QStringList captions = {};
  QList<int> hiddenColumns = {};
};

// A registration window with the LOCALIZAR command: Consulta opens the
// generic search on the window's table, modally; a picked row becomes the
// main dataset's current row (in a join, the master list's too).
class SearchableRegistrationWindow : public RegistrationWindow {
  Q_OBJECT
 public:
  SearchableRegistrationWindow(ChildContext& context, Description description, SearchDescription search,
                               QWidget* parent = nullptr);

 public slots:
  void Consulta();

 private:
  SearchDescription search_;
};

}  // namespace vexo::retaguarda
