#pragma once
// The listing window of the back office: one class for every window that
// shows the rows of one query chosen by filters (products, closing readings,
// sales, outgoing and incoming invoices). A listing is a Description (its
// fixed lines, filters, default sort and sort map, grid, strip texts and
// panel limits) plus a few hooks; the protocol is done here once:
//
// - Gerar (LISTAR): the period check; the main query closed and rebuilt from
//   the fixed lines, one condition line per filled filter (values bound as
//   parameters), and the default sort line, which becomes the class's
//   current sort; opened; an empty result hides the grid and puts the
//   listing's empty text in the strip; the side buttons follow the query;
// - FiltroChanged: any change to a filter withdraws a shown result (the
//   query closed, the grid hidden, the strip back to the listing's name);
// - Limpar (LIMPAR): filters emptied or back to their defaults, the result
//   hidden, the panel shrunk fully, the focus on the first filter;
// - Imprimir (IMPRIMIR): the listing's report, built once the main query
//   is read to its end (the grid reads it only as it scrolls), so a report
//   and its totals cover every row; listings that require it refuse
//   without a shown, non-empty result;
// - the title-click sort (ascending, descending, ascending) through the
//   listing's map of fields, so nothing typed reaches the statement text;
// - ResizeGrid: the four sizing buttons of the strip and their menu items,
//   clamped at the listing's limits, on the panel's height (or width);
// - FormActivate opens the window's other queries (not those that wait for
//   Gerar's filters, resultQueries); FormClose closes every
//   query and hides the side buttons; the window opens maximised;
// - the aqua focus colour, Enter (next filter; Gerar in the final date) and
//   Esc (previous filter; in the listing's first filter it may close the
//   window); a date left holding no date may say so; in a picked name a blank or a letter opens the
//   picker, the letter starting its search.
//
// Writing a listing (short form):
//
//   class TProdutoListFrm : public ListingWindow {
//    public:
//     explicit TProdutoListFrm(ChildContext& c) : ListingWindow(c, description()) {}
//    private:
//     static Description description() {
//       return {.className = "TProdutoListFrm", .caption = "Listagem :: Produtos",
//               .query = "QryListProd", .name = " Listagem de Produtos",
//               .emptyText = " Nenhum Produto Encontrado",
//               .fixedLines = {"select PRODUTOS.REFERENCIA, PRODUTOS.NOME from PRODUTOS",
//                              "where PRODUTOS.COD_PRODUTOS > 0"},
//               .defaultSort = "ORDER BY PRODUTOS.REFERENCIA",
//               .sortMap = {.prefix = "PRODUTOS."},
//               .grid = {{"REFERENCIA", "Referência", ""}, {"NOME", "Produto", ""}},
//               .filters = {{.name = "Edit2", .caption = "Produto:",
//                            .condition = " and PRODUTOS.NOME like :NOME", .param = "NOME"}},
//               .limits = {433, 217}, .countsOpen = true, .printNeedsResult = true};
//     }
//     std::optional<report::Report> report() override { ... }
//   };
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/report/report.h"
#include "retaguarda/core/child_catalog.h"
#include "retaguarda/core/listing/listing_statement.h"
#include "retaguarda/core/listing/result_size.h"
#include "shared/data/data_module.h"
#include "shared/data/dataset_model.h"

class QGridLayout;
class QGroupBox;
class QMenu;

namespace vexo::retaguarda::listing {

enum class FilterKind {
  Text,    // an edit: filled when not blank
  Lookup,  // a drop-down of another query's rows: filled when a row is chosen (its key)
  Check,   // a check box: filled while checked (its line has no parameter)
  Date,    // a date "dd/mm/aaaa": filled when a date is typed
  Picked,  // a read-only name chosen in the picker (a blank or a letter, or
           // its button, opens it): filled when a row was picked (its key)
  Choice,  // radio buttons, the first one on at start: always filled (the
           // index of the one on); its line comes from the listing's hooks
};

enum class DateBound { First, Last };  // the day's first or last instant

// A query behind a lookup filter, made in the data module on first use.
struct LookupList {
  QString name = {};  // "QryBomba"
  QString sql = {};
  QString keyField = {};
  QString showField = {};
};

// What the picker of a Picked filter offers.
struct PickerList {
  QString caption = {};  // "Selecione o Fornecedor..."
  QString sql = {};      // any statement with the key and a NOME column
  QString keyField = {};
};

struct Filter {
  FilterKind kind = FilterKind::Text;
  QString name = {};                   // the control's name ("Edit1", "DateEdit1")
  QString caption = {};                // its label; a check box's own text
  QString condition = {};              // " and PRODUTOS.NOME like :NOME"; empty: the listing's hooks read it
  QString param = {};                  // the condition's parameter
  bool like = true;                    // Text: "%" + text + "%"; false: the text as typed
  LookupList list = {};                // Lookup
  PickerList picker = {};              // Picked
  DateBound bound = DateBound::First;  // Date
  // Date: the value at creation and after Limpar; null: empty.
  std::function<QDate()> initial = {};
  bool checked = false;      // Check: on at creation (and after Limpar)
  QStringList choices = {};  // Choice: the buttons' texts
  bool withdraws = true;     // a change withdraws a shown result
  bool keep = false;         // Limpar leaves it as it is
  // The caption of a box that holds this filter and its neighbours of the
  // same section (" Movimentação: "); empty: a row of the filters' box.
  QString section = {};
  // Date: the message when it is left holding no date; empty: none (Gerar
  // still refuses it). KeepsFocus: the focus goes back to it.
  QString invalidDate = {};
  bool keepsFocus = false;
};

// What a filter control holds.
struct FilterInput {
  QString text = {};
  std::optional<qint64> key = std::nullopt;
  bool checked = false;
  std::optional<QDate> date = std::nullopt;
  int choice = 0;  // Choice
};

// The condition of a filter with that input; nothing when the filter is empty.
std::optional<Condition> conditionOf(const Filter& filter, const FilterInput& input);

// The two date filters of a period: a final date before the initial one is
// refused with Message (the focus goes to the final date).
struct PeriodRule {
  QString from = {};  // filter names
  QString to = {};
  QString message = {};
  QString title = "Atenção";
};

struct Description {
  QString className = {};  // "TProdutoListFrm"
  QString caption = {};    // the window's title
  QString query = {};      // the main query's name in the data module
  QString name = {};       // the strip's text
  QString emptyText = {};  // the strip's text after an empty result
  QStringList fixedLines = {};
  QString defaultSort = {};
  SortMap sortMap = {};
  QList<data::GridColumn> grid = {};
  QString filterCaption = " Filtros: ";
  QList<Filter> filters = {};  // layout, tab and condition order
  std::optional<PeriodRule> period = std::nullopt;
  SizeLimits limits = {};
  Qt::Orientation axis = Qt::Vertical;  // the invoice listings size the panel's width
  // The main query's open counter is set to 1 after it opens, so that a
  // later filter change closes it through the data module.
  bool countsOpen = false;
  // Imprimir requires a shown, non-empty result.
  bool printNeedsResult = false;
  // The filter whose Esc closes the window (in the others Esc goes back).
  QString escapeCloses = {};
  // The filter that takes the focus after Gerar; empty: the grid of a result.
  QString focusAfterGerar = {};
};

// "Nenhum relatório válido gerado..." of Imprimir without a result.
QString noReportMessage();

class ListingWindow : public QWidget {
  Q_OBJECT
 public:
  ListingWindow(ChildContext& context, Description description, QWidget* parent = nullptr);
  ~ListingWindow() override;

  const Description& description() const { return description_; }
  ChildContext& context() const { return context_; }
  data::TDM1& dm() const { return context_.DM1(); }
  data::Dataset* mainQuery() const { return query_; }

  // The controls.
  QWidget* filterControl(const QString& name) const;
  QLineEdit* filterEdit(const QString& name) const;
  QComboBox* filterList(const QString& name) const;
  // Opens the picker of a Picked filter; Letter starts its search.
  void pickFilter(const QString& name, QChar letter = {});
  QCheckBox* filterCheck(const QString& name) const;
  // A filter's caption (none for a check box).
  QLabel* filterLabel(const QString& name) const;
  FilterInput filterInput(const QString& name) const;
  data::Dataset* lookupQuery(const QString& name) const;
  QTableView* DBGrid1() const { return grid_; }
  QFrame* resultPanel() const { return panel_; }
  bool resultShown() const;
  QString stripText() const { return strip_->text(); }
  QToolButton* sizeButton(Resize how) const;
  QAction* sizeAction(Resize how) const;
  int panelSize() const;

  // The statement Gerar would run with the filters as they stand.
  Statement statement() const;

 public slots:
  void Gerar();
  void Imprimir();
  void Limpar();
  void FiltroChanged();
  void ResizeGrid(vexo::retaguarda::listing::Resize how);
  void DBGrid1TitleClick(int column);
  void FormActivate();

 protected:
  // --- hooks
  // Conditions of the listing's own, after the filters' ones.
  virtual QList<Condition> extraConditions() const { return {}; }
  // Checks of the filters before anything is closed; a refusal says why.
  virtual bool checkFilters() { return true; }
  // After the main query opened (detail and total queries).
  virtual void afterGerar() {}
  // The strip's text over a result with rows.
  virtual QString resultText() const { return description_.name; }
  // After a result was withdrawn (details hidden).
  virtual void afterWithdraw() {}
  // The listing's report over what was generated; nothing prints nothing.
  virtual std::optional<report::Report> report() { return std::nullopt; }
  // The window's queries other than the main one (lookups come by themselves).
  virtual data::DatasetList otherQueries() const { return {}; }
  // Queries that the listing opens after Gerar with its filters (totals):
  // FormActivate leaves them closed, as they would read the whole history
  // for figures that Gerar replaces; closing the window closes them.
  virtual data::DatasetList resultQueries() const { return {}; }
  // A row was picked for a Picked filter (the picker still shows it).
  virtual void afterPick(const QString& /*filter*/, const data::Dataset& /*row*/) {}
  // Gerar failed while building or reading its result (withdrawn by then).
  virtual void gerarFailed(const std::exception& error) { showError(error); }

  // The splitter that holds the grid; a listing adds its detail grids to it.
  QSplitter* resultArea() const { return area_; }
  void setStripText(const QString& text) { strip_->setText(text); }
  // The filters' box, where a listing adds controls of its own.
  QGroupBox* filterGroup() const { return group_; }
  // Reopens a lookup filter's list on another statement (a list that follows
  // another filter's choice).
  void relist(const QString& filter, const QString& sql, const db::Params& params = {});
  void showError(const std::exception& error) const;
  void closeWindow();
  // Reads the shown result again with the same statement, staying on the
  // same row where it is still there (after a record command).
  void reopen();

  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct FilterControls;
  void build();
  QWidget* buildFilter(const Filter& filter, FilterControls& controls);
  QFrame* buildStrip();
  void fillLookup(FilterControls& controls);
  void clearFilter(FilterControls& controls);
  QWidget* buildPicked(FilterControls& controls);
  QWidget* buildChoice(FilterControls& controls);
  void watchChange(FilterControls& controls);
  const FilterControls* ownerOf(const QObject* watched) const;
  void moveFocus(const FilterControls& from, bool forward);
  void withdraw();
  void checkLeftDate(const FilterControls& date);
  void setPanelSize(int size);
  SizeLimits limitsHere() const;
  void showSizeButtons();
  bool checkPeriod();
  void openMainQuery();
  bool readResult(const std::function<void()>& read);
  const FilterControls* controlsOf(const QString& name) const;
  data::DatasetList allQueries() const;

  ChildContext& context_;
  Description description_;
  data::Dataset* query_ = nullptr;
  data::DatasetModel* model_ = nullptr;
  QGroupBox* group_ = nullptr;
  QFrame* panel_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QLabel* empty_ = nullptr;
  QSplitter* area_ = nullptr;
  QTableView* grid_ = nullptr;
  QLabel* strip_ = nullptr;
  QMenu* sizeMenu_ = nullptr;
  std::map<Resize, QToolButton*> sizeButtons_;
  std::map<Resize, QAction*> sizeActions_;
  std::vector<std::unique_ptr<FilterControls>> filters_;
  bool maximised_ = false;
  // A side panel (Qt::Horizontal) takes the width the window leaves it, up
  // to its largest, until the clerk sizes it.
  bool sizedByClerk_ = false;
};

}  // namespace vexo::retaguarda::listing
