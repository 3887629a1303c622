/*
 * Runs the product listing window. description() declares the fixed statement, the grid, the sort
 * map, the filters and the period rule for the listing base class. extraConditions turns the
 * filter controls into statement additions, and checkFilters validates them before generating. A
 * serial-number dataset follows the main query's current product through COD_PRODUTOS. afterGerar
 * reopens it with the current warranty rule, and showSerials shows its panel only for products
 * flagged for serial numbers. Enter, Esc, double-click and the print command open the product
 * window, move focus or close the window, and open the column picker.
 */
#include "retaguarda/fiscal/listings/produto_list.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "retaguarda/core/registration/produto_cad.h"
#include "retaguarda/fiscal/listings/produto_list_sel.h"
#include "retaguarda/fiscal/common/warranty.h"
#include "shared/ui/prompt.h"
#include "base/clock/clock.h"

namespace vexo::fiscal {

using namespace retaguarda::listing;

namespace {

// Both the subgroup lookup's initial statement and followGroup's relist use this statement,
// binding :CODGRUPOP to the chosen group or to NULL.
const QString kSubgroups =
    "select CODSUBGRUPOP, CODGRUPOP, Nome from SUBGRUPOP\nwhere\n CODGRUPOP = :CODGRUPOP order by nome";
// The period rule and checkFilters' single-date case both show this message.
const QString kPeriodMessage = "Data final deve ser MAIOR que a data inicial\nVerifique e tente novamente.";
// This keeps only products with at least one serial unit whose maker warranty ended before the
// bound instant. extraConditions binds that instant to now.
const QString kOutOfWarranty =
    " and (PRODUTOS.COD_PRODUTOS in (select COD_PRODUTOS from Produtos_NSerie where FIM_GARANTIA_FABRICANTE < "
    ":FIM_GARANTIA_FABRICANTE))";

// The six stock boxes: control name, caption, condition.
struct StockBox {
  const char* name;
  const char* caption;
  const char* condition;
};
// This order drives three things: the check filters' order in description, the order of their
// conditions in extraConditions, and their grid slots in arrangeFilters. Each condition is ANDed,
// so ticking both Negativo and Positivo matches no product.
constexpr StockBox kStockBoxes[] = {
    {"CheckBox1", "Abaixo do Mínimo", " and(EST_ATUAL < Est_Min)"},
    {"CheckBox2", "Abaixo do Ideal", " and(EST_ATUAL < Est_Ideal)"},
    {"CheckBox3", "Em Promoção", " and(PRM_QUANT >0)"},
    {"CheckBox4", "Negativo", " and(EST_ATUAL < 0)"},
    {"CheckBox5", "Positivo", " and(EST_ATUAL > 0)"},
    {"CheckBox6", "Zerado", " and(EST_ATUAL = 0)"},
};

// The picker of suppliers and makers: the companies.
PickerList companies(const QString& caption) {
  // The picker lists CADASTRO rows with TIPO 'F' except code 0, and the picked key is CODCLI.
  return {caption, "SELECT CODCLI, NOME\nFROM CADASTRO WHERE CODCLI <> 0 and TIPO ='F'\nORDER BY NOME", "CODCLI"};
}

// Both the main Return key and the keypad Enter count as Enter.
bool isEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

// ---------------------------------------------------------- reference filter

std::optional<ReferenceFilter> referenceFilter(const QString& text) {
  // An empty text adds no condition. Otherwise each ';' item gets its own parameters numbered by
  // position. Example: "10;20-30" gives "PRODUTOS.REFERENCIA = :DE0" with DE0=10, then "or
  // PRODUTOS.REFERENCIA between :DE1 and :ATE1" with DE1=20 and ATE1=30.
  if (text.isEmpty()) return std::nullopt;
  ReferenceFilter out;
  QStringList terms;
  const QStringList items = text.split(';');
  for (int i = 0; i < items.size(); ++i) {
    const QString from = "DE" + QString::number(i), to = "ATE" + QString::number(i);
    const QString& item = items[i];
    if (!item.contains('-')) {
      terms << QString(i == 0 ? " " : " or ") + "PRODUTOS.REFERENCIA = :" + from;
      out.condition.params.set(from, item);
      continue;
    }
    const QStringList pieces = item.split('-');
    // Only the first and last dash-separated pieces are used, so "1-2-3" means 1 to 3.
    QString lower = pieces.first(), upper = pieces.last();
    // References are compared as text, not numbers. Example: in "9-10", "10" sorts before "9", so
    // the range is recorded as reversed.
    if (QString::compare(upper, lower) < 0) {
      out.reversed << lower + "-" + upper;
      // A reversed range stays in the statement but is bound to 0..0, which adds only reference
      // "0".
      lower = upper = "0";
    }
    terms << QString(i == 0 ? " " : "or ") + "PRODUTOS.REFERENCIA between :" + from + " and :" + to;
    out.condition.params.set(from, lower);
    out.condition.params.set(to, upper);
  }
  // One term a line, as the statement is kept.
  out.condition.line = " and (" + terms.join('\n') + ")";
  return out;
}

QString reversedRangeMessage(const QString& range) {
  // The first and last sections are taken again. Example: "30-20" is reported as invalid and
  // "20-30" is offered.
  const QString lower = range.section('-', 0, 0), upper = range.section('-', -1);
  return "A combinação " + lower + "-" + upper + " é invalida." + "\n" + "Digite em ordem numerica " + upper + "-" +
         lower;
}

// ------------------------------------------------------------------ window

Description TProdutoListFrm::description() {
  // These names are the keys that filterEdit, filterCheck, filterList, filterInput and
  // filterControl look up. Their order is also the tab order set in arrangeFilters.
  QList<Filter> filters = {
      // Conditions come in their own order from extraConditions.
      {.name = "Edit1", .caption = "Referência:"},
      {.name = "Edit2", .caption = "Produto:"},
      {.kind = FilterKind::Picked,
       .name = "Edit3",
       .caption = "Fornecedor:",
       .picker = companies("Selecione o Fornecedor")},
      {.kind = FilterKind::Picked,
       .name = "Edit4",
       .caption = "Fabricante:",
       .picker = companies("Selecione o Fabricante")},
      {.kind = FilterKind::Lookup,
       .name = "DBLookupComboBox1",
       .caption = "Grupo:",
       .list = {"QryGrupo", "select CODGRUPOP, NOME from GRUPOP order by nome", "CODGRUPOP", "NOME"}},
      {.kind = FilterKind::Lookup,
       .name = "DBLookupComboBox2",
       .caption = "Sub-Grupo:",
       .list = {"QrySubGrupo", kSubgroups, "CODSUBGRUPOP", "NOME"}}};
  for (const StockBox& box : kStockBoxes)
    filters << Filter{.kind = FilterKind::Check, .name = box.name, .caption = QString::fromUtf8(box.caption)};
  filters << Filter{.kind = FilterKind::Date, .name = "DateEdit1", .caption = "De:"}
          << Filter{.kind = FilterKind::Date, .name = "DateEdit2", .caption = "Até:", .bound = DateBound::Last}
          << Filter{.kind = FilterKind::Check, .name = "CheckBox7", .caption = "Listar Nº Serie"}
          << Filter{.kind = FilterKind::Check, .name = "CheckBox8", .caption = "Sem Garantia"};
  // The fixed statement already ends in a WHERE that excludes product code 0, so every extra
  // condition is appended as an "and" clause. The sort map gives joined names their table
  // expression, and any other grid field sorts under the "PRODUTOS." prefix. ENABLE_NUMSERIE and
  // COD_PRODUTOS are selected for the serial panel, not for the grid.
  return {
      .className = "TProdutoListFrm",
      .caption = "Listagem :: Produtos",
      .query = "QryListProd",
      .name = " Listagem de Produtos",
      .emptyText = " Nenhum Produto Encontrado",
      .fixedLines = {"select  PRODUTOS.COD_PRODUTOS,PRODUTOS.REFERENCIA, PRODUTOS.NOME, PRODUTOS.Prc_Venda,",
                     "PRODUTOS.EST_ATUAL, PRODUTOS.EST_MIN, PRODUTOS.EST_IDEAL,",
                     "PRODUTOS.ULT_COMPRA, PRODUTOS.PRM_QUANT,PRODUTOS.Apr_Und,",
                     "PRODUTOS.PRM_PRC,a.NOME FORNECEDOR,b.NOME FABRICANTE, TribEcf.nome NTRIBECF, Grupop.nome GRUPO,",
                     "SubGrupoP.Nome SUBGRUPO, PRODUTOS.Prc_Custo,ENABLE_NUMSERIE", "from PRODUTOS",
                     "LEFT OUTER JOIN TribEcf ON (PRODUTOS.COD_ECF = TribEcf.CODECF)",
                     "LEFT OUTER JOIN GrupoP ON (PRODUTOS.COD_GRUPOP = Grupop.CodGrupoP)",
                     "LEFT OUTER JOIN SubGrupoP ON (PRODUTOS.COD_SUBGRUPOP = SubGrupop.CodSubGRUPOP)",
                     "LEFT OUTER JOIN CADASTRO a on (a.CODCLI=PRODUTOS.COD_CLI_FORNECEDOR)",
                     "LEFT OUTER JOIN CADASTRO b on (b.CODCLI= PRODUTOS.COD_CLI_FABRICANTE)",
                     " WHERE (PRODUTOS.COD_PRODUTOS <> 0)"},
      .defaultSort = "ORDER BY PRODUTOS.REFERENCIA",
      .sortMap = {.expressions = {{"GRUPO", "GRUPOP.NOME"},
                                  {"SUBGRUPO", "SUBGRUPOP.NOME"},
                                  {"FORNECEDOR", "a.NOME"},
                                  {"FABRICANTE", "b.NOME"},
                                  {"NTRIBECF", "TribEcf.nome"}},
                  .prefix = "PRODUTOS."},
      .grid = {{"REFERENCIA", "Referência", ""},
               {"NOME", "Nome", ""},
               {"PRC_VENDA", "Preço Venda", "###,##0.00"},
               {"PRC_CUSTO", "Preço Custo", "###,##0.00"},
               {"EST_ATUAL", "Estoque", "###,##0.000"},
               {"NTRIBECF", "Tributação", ""},
               {"EST_MIN", "Estoque Minimo", "###,##0.000"},
               {"EST_IDEAL", "Estoque Ideal", "###,##0.000"},
               {"ULT_COMPRA", "Ultima Compra", "dd/mm/yyyy"},
               {"PRM_QUANT", "Quant. Promoção", "###,##0.000"},
               {"PRM_PRC", "Preço Promoção", "###,##0.00"},
               {"APR_UND", "Unidade", ""},
               {"FORNECEDOR", "Fornecedor", ""},
               {"FABRICANTE", "Fabricante", ""},
               {"GRUPO", "Grupo", ""},
               {"SUBGRUPO", "Sub-Grupo", ""}},
      .filters = filters,
      .period = PeriodRule{"DateEdit1", "DateEdit2", kPeriodMessage},
      .limits = {433, 217},
      .countsOpen = true,
      .printNeedsResult = true};
}

TProdutoListFrm::TProdutoListFrm(retaguarda::ChildContext& context, QWidget* parent)
    : ListingWindow(context, description(), parent) {
  filterEdit("Edit1")->setMaxLength(30);
  filterEdit("Edit2")->setMaxLength(40);
  // The without-warranty box starts disabled. followSerialBox enables it only while serial listing
  // is ticked.
  filterCheck("CheckBox8")->setEnabled(false);
  connect(filterCheck("CheckBox7"), &QCheckBox::toggled, this, &TProdutoListFrm::followSerialBox);
  connect(filterList("DBLookupComboBox1"), &QComboBox::currentIndexChanged, this, &TProdutoListFrm::followGroup);
  // The layout, serial panel and label links all need the filter controls that the base
  // constructor built from description().
  arrangeFilters();
  buildSerialPanel();
  linkLabels();
  // The grid's key presses go through eventFilter first.
  DBGrid1()->installEventFilter(this);
  connect(DBGrid1(), &QTableView::doubleClicked, this, &TProdutoListFrm::openProduct);
  // Each move of the main query re-decides whether the serial panel shows for the new current
  // product.
  connect(mainQuery(), &data::Dataset::scrolled, this, &TProdutoListFrm::showSerials);
}

// The filters side by side: texts, pickers and lookups in two columns, then
// the stock boxes, the purchase period and the serial boxes in groups.
void TProdutoListFrm::arrangeFilters() {
  auto* group = findChild<QGroupBox*>("GroupBox1");
  auto placed = [&](const QString& name) {
    QWidget* w = filterControl(name);
    // The returned widget is the one that sits directly in the group, either the control itself or
    // its row.
    return w->parentWidget() == group ? w : w->parentWidget();  // a picked name sits in a row with its button
  };
  // A widget holds only one layout, so the old one is deleted before the grid takes its place. The
  // controls stay children of the group.
  delete group->layout();
  auto* grid = new QGridLayout(group);
  // Each pair fills one row: labels go in columns 0 and 2 and controls in columns 1 and 3. Only
  // the control columns stretch.
  const char* pairs[][2] = {{"Edit1", "Edit2"}, {"Edit3", "Edit4"}, {"DBLookupComboBox1", "DBLookupComboBox2"}};
  int row = 0;
  for (const auto& pair : pairs) {
    for (int side = 0; side < 2; ++side) {
      grid->addWidget(filterLabel(pair[side]), row, side * 2);
      grid->addWidget(placed(pair[side]), row, side * 2 + 1);
    }
    ++row;
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  auto* boxes = new QHBoxLayout;
  auto* stock = new QGroupBox(" Estoque: ", group);
  auto* stockGrid = new QGridLayout(stock);
  for (int i = 0; i < int(std::size(kStockBoxes)); ++i)
    stockGrid->addWidget(filterCheck(kStockBoxes[i].name), i % 2, i / 2);
  boxes->addWidget(stock);
  auto* period = new QGroupBox(" Perído da Compra: ", group);
  auto* periodRow = new QHBoxLayout(period);
  for (const char* name : {"DateEdit1", "DateEdit2"}) {
    periodRow->addWidget(filterLabel(name));
    periodRow->addWidget(filterControl(name));
  }
  boxes->addWidget(period);
  auto* serial = new QVBoxLayout;
  serial->addWidget(filterCheck("CheckBox7"));
  serial->addWidget(filterCheck("CheckBox8"));
  boxes->addLayout(serial);
  boxes->addStretch(1);
  // The groups row goes under the three filter rows and spans all four columns.
  grid->addLayout(boxes, row, 0, 1, 4);

  // Enter and Esc walk the filters in their order.
  QWidget* previous = nullptr;
  for (const Filter& filter : ListingWindow::description().filters) {
    QWidget* w = filterControl(filter.name);
    if (previous) setTabOrder(previous, w);
    previous = w;
  }
}

void TProdutoListFrm::buildSerialPanel() {
  // An existing QryNumSerie dataset in the data module is reused. Otherwise one is created with
  // the statement of the moment, which afterGerar replaces before each open.
  serials_ = dm().dataset("QryNumSerie");
  if (!serials_) {
    data::DatasetOptions options;
    options.listing = true;
    options.previewKey = false;
    serials_ = dm().makeDataset("QryNumSerie", serialSql(), options);
  }
  // The dataset follows the main query's current row, joined on COD_PRODUTOS.
  serials_->setMaster(mainQuery(), "COD_PRODUTOS");
  serialPanel_ = new QWidget(resultArea());
  serialPanel_->setObjectName("PanelNumSerie");
  auto* layout = new QVBoxLayout(serialPanel_);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* caption = new QLabel("Números de Serie", serialPanel_);
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  layout->addWidget(caption);
  // FIM_GARANTIA_FABRICANTE is shown twice. The first column shows the date, and the second is
  // drawn by the warranty delegate set on column 2 below.
  auto* model = new data::DatasetModel(serials_,
                                       {{"NUM_SERIE", "Nº de Série", ""},
                                        {"FIM_GARANTIA_FABRICANTE", "Data Garantia Fabricante", "dd/mm/yyyy"},
                                        {"FIM_GARANTIA_FABRICANTE", "Garantia Fabricante", ""},
                                        {"GARANTIA_POSVENDA", "Garantia Cliente", ""}},
                                       this);
  serialGrid_ = new QTableView(serialPanel_);
  serialGrid_->setObjectName("DBGrid2");
  serialGrid_->setModel(model);
  serialGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  serialGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  serialGrid_->verticalHeader()->hide();
  serialGrid_->setWordWrap(false);
  serialGrid_->horizontalHeader()->setStretchLastSection(true);
  // Columns are resized after every reset, which happens whenever the master row changes the
  // detail rows.
  connect(serials_, &data::Dataset::rowsReset, serialGrid_, [this] { serialGrid_->resizeColumnsToContents(); });
  serialGrid_->setItemDelegateForColumn(
      2, new WarrantyDelegate(serialGrid_, {"        - Em Garantia -", "       - Sem Garantia -"}));
  layout->addWidget(serialGrid_);
  resultArea()->addWidget(serialPanel_);
  // The panel starts hidden, and only showSerials shows it.
  serialPanel_->hide();
}

// The captions that open the registrations they name, while the main menu offers them.
void TProdutoListFrm::linkLabels() {
  const std::pair<const char*, const char*> links[] = {{"Edit1", "ProdutosMnu"},
                                                       {"Edit2", "ProdutosMnu"},
                                                       {"Edit3", "CadCliMnu"},
                                                       {"Edit4", "CadCliMnu"},
                                                       {"DBLookupComboBox2", "SubGrupoProdMnu"}};
  // Each label opens its menu item's registration window.
  for (const auto& [filter, menuItem] : links) context().linkToMenuItem(filterLabel(filter), menuItem);
  // The group window moves to the chosen group.
  context().linkToMenuItem(filterLabel("DBLookupComboBox1"), "GrupoProdMnu", [this] {
    data::Dataset* groups = dm().dataset("DstGrupoP");
    const auto chosen = filterInput("DBLookupComboBox1").key;
    // The group window is moved only when its dataset exists, a group is chosen and the dataset is
    // browsing rather than editing.
    if (groups && chosen && groups->state() == data::DatasetState::Browse) groups->locate("CODGRUPOP", *chosen);
  });
}

bool TProdutoListFrm::listsSerials() const { return filterCheck("CheckBox7")->isChecked(); }
bool TProdutoListFrm::onlyWithoutWarranty() const { return filterCheck("CheckBox8")->isChecked(); }

// ------------------------------------------------------------- the statement

QList<Condition> TProdutoListFrm::extraConditions() const {
  QList<Condition> out;
  // A single instant serves as the warranty bound for this statement.
  const QDateTime now = clock().now();
  // The conditions are appended in this order: warranty, stock, references, name, supplier, maker,
  // group, subgroup, then purchase dates.
  if (onlyWithoutWarranty()) out << Condition{kOutOfWarranty, {{"FIM_GARANTIA_FABRICANTE", now}}};
  for (const StockBox& box : kStockBoxes)
    if (filterCheck(box.name)->isChecked()) out << Condition{box.condition, {}};
  // Reversed reference ranges still add their 0..0 terms here. checkFilters only reports them.
  if (auto references = referenceFilter(filterEdit("Edit1")->text())) out << references->condition;
  if (const QString name = filterEdit("Edit2")->text(); !name.isEmpty())
    out << Condition{" and UPPER(PRODUTOS.NOME) LIKE UPPER(:Prod) ", {{"Prod", containing(name)}}};
  // The supplier and maker filters match the text in the box, whether typed or picked, against the
  // joined company names.
  if (const QString supplier = filterEdit("Edit3")->text(); !supplier.isEmpty())
    out << Condition{"and UPPER(a.Nome) LIKE UPPER(:Fornecedor)", {{"Fornecedor", containing(supplier)}}};
  if (const QString maker = filterEdit("Edit4")->text(); !maker.isEmpty())
    out << Condition{" and UPPER(b.Nome) LIKE UPPER(:Fabricante)", {{"Fabricante", containing(maker)}}};
  if (const auto group = filterInput("DBLookupComboBox1").key)
    out << Condition{"and (PRODUTOS.Cod_GrupoP = :Grupo)", {{"Grupo", *group}}};
  if (const auto subgroup = filterInput("DBLookupComboBox2").key)
    out << Condition{" and (PRODUTOS.Cod_subGRUPOP = :Subgrupo)", {{"Subgrupo", *subgroup}}};
  const auto from = filterInput("DateEdit1").date, to = filterInput("DateEdit2").date;
  // Dates filter only when both are set. checkFilters refuses a single date before this point is
  // reached.
  if (from && to)
    out << Condition{" and (ULT_COMPRA >= :data1) and (ULT_COMPRA <= :data2)",
                     {{"data1", firstInstant(*from)}, {"data2", lastInstant(*to)}}};
  return out;
}

// One date alone is refused like reversed dates; a reversed range of
// references is reported and generating goes on.
bool TProdutoListFrm::checkFilters() {
  const bool from = filterInput("DateEdit1").date.has_value(), to = filterInput("DateEdit2").date.has_value();
  // This is true exactly when one of the two dates is set.
  if (from != to) {
    ui::prompt().message("Atenção", kPeriodMessage, ui::Icon::Information);
    filterControl("DateEdit2")->setFocus();
    return false;
  }
  if (auto references = referenceFilter(filterEdit("Edit1")->text())) {
    // Each reversed range shows its own message. The function still returns true, so generating
    // goes on.
    for (const QString& range : references->reversed) {
      ui::prompt().message("Atenção", reversedRangeMessage(range), ui::Icon::Warning);
      filterEdit("Edit1")->setFocus();
    }
  }
  return true;
}

QString TProdutoListFrm::serialSql() const {
  QString sql =
      "select NUM_SERIE,FIM_GARANTIA_FABRICANTE,GARANTIA_POSVENDA from Produtos_NSerie\nwhere\n"
      "COD_PRODUTOS=:COD_PRODUTOS";
  // The warranty bound joins the statement only while the without-warranty box is ticked.
  if (onlyWithoutWarranty()) sql += "\nand (FIM_GARANTIA_FABRICANTE < :FIM_GARANTIA_FABRICANTE)";
  return sql;
}

std::vector<SerialUnit> TProdutoListFrm::serialUnits(const db::Value& product) const {
  std::vector<SerialUnit> out;
  // The units are read directly in a read transaction, apart from serials_. They use the same
  // statement and the same now-based bound as the panel.
  db::Params params{{"COD_PRODUTOS", product}};
  if (onlyWithoutWarranty()) params.set("FIM_GARANTIA_FABRICANTE", clock().now());
  for (const db::Row& row : dm().readTransaction().select(serialSql(), params))
    out.push_back({row["NUM_SERIE"].toString(), row["FIM_GARANTIA_FABRICANTE"]});
  return out;
}

void TProdutoListFrm::afterGerar() {
  // Nothing is reopened while serial listing is unticked, so the panel keeps whatever it last
  // held.
  if (!listsSerials()) return;
  serials_->setSelectSql(serialSql());  // closes it
  // The parameter is set after the statement, because setting the statement closes the dataset.
  serials_->setParam("FIM_GARANTIA_FABRICANTE", clock().now());
  serials_->open();
  showSerials();
}

void TProdutoListFrm::afterWithdraw() {
  // The panel can be null before buildSerialPanel has run.
  if (serialPanel_) serialPanel_->hide();
}

// The serial units show for a product that has them, while they are asked
// for (and the result with them).
void TProdutoListFrm::showSerials() {
  if (!serialPanel_) return;
  const data::Dataset* q = mainQuery();
  // The flag must be exactly 1. A closed or empty result hides the panel.
  const bool has = q->isActive() && !q->isEmpty() && q->field("ENABLE_NUMSERIE").toInt64() == 1;
  // listsSerials is read live, so unticking the box after generating hides the panel on the next
  // move.
  serialPanel_->setVisible(has && listsSerials());
}

void TProdutoListFrm::followSerialBox(bool checked) {
  QCheckBox* withoutWarranty = filterCheck("CheckBox8");
  // Unticking serial listing also clears the without-warranty box, so that box's condition never
  // applies on its own.
  if (!checked) withoutWarranty->setChecked(false);
  withoutWarranty->setEnabled(checked);
}

// The subgroup list offers the chosen group's subgroups.
void TProdutoListFrm::followGroup() {
  const auto group = filterInput("DBLookupComboBox1").key;
  // With no group chosen, the parameter is NULL, and "CODGRUPOP = NULL" matches no subgroup.
  relist("DBLookupComboBox2", kSubgroups, {{"CODGRUPOP", group ? db::Value(*group) : db::Value()}});
}

// ---------------------------------------------------------------- commands

void TProdutoListFrm::FormActivate() {
  ListingWindow::FormActivate();
  // After the base activation, both lookups go back to their first entry.
  for (const char* lookup : {"DBLookupComboBox1", "DBLookupComboBox2"}) filterList(lookup)->setCurrentIndex(0);
}

void TProdutoListFrm::Seleciona_Forn() { pickFilter("Edit3"); }
void TProdutoListFrm::Seleciona_Fabri() { pickFilter("Edit4"); }

void TProdutoListFrm::openProduct() {
  const data::Dataset* q = mainQuery();
  // This guard also covers the Enter key, which eventFilter routes here.
  if (!q->isActive() || q->isEmpty()) {
    ui::prompt().message("Erro", "Nenhum Produto Selecionado", ui::Icon::Error);
    return;
  }
  const db::Value reference = q->field("REFERENCIA");
  // A product with a NULL reference opens nothing and shows no message.
  if (reference.isNull()) return;
  // The main window's painting waits while the product window comes up.
  data::CommandHost* host = dm().commandHost();
  if (host) host->setPaintingFrozen(true);
  // The guard unfreezes painting on every way out of this function, including an exception thrown
  // while opening.
  const auto thaw = qScopeGuard([host] {
    if (host) host->setPaintingFrozen(false);
  });
  retaguarda::TProdutoCadFrm::openOnReference(context(), reference.toString());
}

void TProdutoListFrm::Imprimir() {
  const data::Dataset* q = mainQuery();
  // Printing needs an open, non-empty result that is on screen.
  if (!q->isActive() || q->isEmpty() || !resultShown()) {
    ui::prompt().message("Informação", noReportMessage(), ui::Icon::Information);
    return;
  }
  TProdutoListSelFrm picker(*this, context().mainWindow());
  // The column picker is modal and receives this window.
  picker.exec();
}

bool TProdutoListFrm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // On the grid, Enter opens the current product and Esc moves focus back to the reference box.
    // In the reference box, Esc closes the window. Each of these keys is consumed; every other
    // event goes to the base class.
    if (watched == DBGrid1() && isEnter(key)) {
      openProduct();
      return true;
    }
    if (watched == DBGrid1() && key->key() == Qt::Key_Escape) {
      filterEdit("Edit1")->setFocus();
      return true;
    }
    if (watched == filterEdit("Edit1") && key->key() == Qt::Key_Escape) {
      closeWindow();
      return true;
    }
  }
  return ListingWindow::eventFilter(watched, event);
}

}  // namespace vexo::fiscal
