/*
 * Runs the incoming-notes listing. The filters become extra SQL conditions on the notes query. Two
 * detail datasets are chained under it: the items follow the current note through COD_NF_ENTRADA,
 * and the serial numbers follow the current item through COD_NF_ENTRADA_ITENS. After each Gerar,
 * the details are reopened in their default sorts and the notes are counted and totalled with a
 * statement built from the notes statement. Cancel, enable and delete each run inside one
 * savepoint through changeNote, then the listing is refreshed. The printout queries the items and
 * serials again for every listed note.
 */
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_list.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "retaguarda/fiscal/invoices/incoming/entrada_nf_cad.h"
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_store.h"
#include "retaguarda/fiscal/invoices/stock_shortfall.h"
#include "retaguarda/fiscal/common/warranty.h"
#include "shared/app/guard.h"
#include "shared/data/dataset_model.h"
#include "shared/db/error.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"
#include "shared/ui/keys.h"

namespace vexo::fiscal {

using namespace retaguarda::listing;

// ------------------------------------------------------------------ listing

namespace {

// Replaces the four column lines and the join of the notes statement, so the conditions kept under
// it may only use NF_ENTRADA's own columns, as every line from extraConditions does.
const QString kCountLine = "Select count(COD_NF_ENTRADA) NOTAS, sum(VALOR_TOTALNF) TOTAL from NF_ENTRADA";
// Must match the number of lines before the WHERE line in description().fixedLines; if a column
// line is added there, this must grow too or the count keeps part of the select.
constexpr int kColumnLines = 5;  // the four column lines and the join

const QString kNotesSort = "order by DATAHORA_RECEBIMENTO desc";
// The :COD_NF_ENTRADA parameter is filled from the notes query by setMaster in buildDetails. The
// sort line is appended as the last line each time the SQL is set.
const QStringList kItemLines = {
    "select COD_NF_ENTRADA_ITENS,COD_NF_ENTRADA, PRODUTOS.NOME,PRODUTOS.REFERENCIA, PRODUTOS.APR_UND, PRODUTOS.CL_FIS, "
    "VALOR_DESCONTO,",
    "PRODUTOS.ALIQUOTA_ICMS, PRODUTOS.ALIQUOTA_IPI, QUANTIDADE, PRODUTOS.S_TRIB, VALOR_IPI, SUBTOTAL, "
    "PRODUTOS.PRC_CUSTO,NF_ENTRADA_ITENS.COD_PRODUTOS from NF_ENTRADA_ITENS",
    "LEFT OUTER JOIN PRODUTOS on (PRODUTOS.COD_PRODUTOS=NF_ENTRADA_ITENS.COD_PRODUTOS)",
    "where (COD_NF_ENTRADA=:COD_NF_ENTRADA)"};
// The default item sort, restored by openDetails after every Gerar.
const QString kItemSort = "order by Nome";
// The product's columns that the item has too are sorted as the grid shows them.
const SortMap kItemSortMap = {.expressions = {{"PRC_CUSTO", "PRODUTOS.PRC_CUSTO"},
                                              {"CL_FIS", "PRODUTOS.CL_FIS"},
                                              {"S_TRIB", "PRODUTOS.S_TRIB"},
                                              {"ALIQUOTA_ICMS", "PRODUTOS.ALIQUOTA_ICMS"},
                                              {"ALIQUOTA_IPI", "PRODUTOS.ALIQUOTA_IPI"}}};
// Filled through :COD_NF_ENTRADA_ITENS from the current row of the items dataset, so the serials
// change with the selected item.
const QStringList kSerialLines = {"select NUM_SERIE,FIM_GARANTIA_FABRICANTE, GARANTIA_POSVENDA from NF_ENTRADA_NSERIE",
                                  "where (COD_NF_ENTRADA_ITENS=:COD_NF_ENTRADA_ITENS)"};
const QString kSerialSort = "order by garantia_posvenda";

// The window classes under which the detail grids keep their sorts.
const QString kItemsClass = "TEntradaNFListFrm.QryProduto";
// Passed both to setCurrentSort and to TitleSort, so a title click and a reopen work on the same
// stored sort.
const QString kSerialsClass = "TEntradaNFListFrm.QryNumSerie";

// The money format for note values; the item and serial figures use kNumber.
const QString kMoney = "###,##0.00";
const QString kNumber = "##,##0.00";

// The maximum length of each typed filter box, Edit2 to Edit6.
constexpr int kTypedLength = 28;

// The maker's warranty as a state, set off from the cell's edge as drawn here.
class MakerWarrantyDelegate : public WarrantyDelegate {
 public:
  using WarrantyDelegate::WarrantyDelegate;

 protected:
  // Pads the warranty text with spaces, one more when the text holds "Em", so the two kinds of
  // state start at different offsets from the cell's edge.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    WarrantyDelegate::initStyleOption(option, index);
    option->text = QString(option->text.contains("Em") ? 7 : 6, ' ') + option->text;
  }
};

// Used for columns 1 and 3 of the serial grid: the manufacturer's warranty date and the customer
// warranty.
class CentredDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignCenter;
  }
};

// Builds a read-only grid with single whole-row selection and no row numbers. The model is handed
// the grid's selection model through follow.
QTableView* makeGrid(QWidget* parent, const QString& name, data::DatasetModel* model) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(name);
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  model->follow(grid->selectionModel());
  return grid;
}

// The grey bold caption strip set above each grid in detailPanel.
QLabel* stripLabel(const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, QColor(0xd4, 0xd4, 0xd4));
  label->setPalette(palette);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  label->setContentsMargins(6, 2, 2, 2);
  return label;
}

// Reuses a dataset that dm already holds under the name, so building the window again does not
// create a second one. Otherwise it makes a listing dataset from the lines with the sort joined as
// the last line.
data::Dataset* detailQuery(data::TDM1& dm, const QString& name, const QStringList& lines, const QString& sort) {
  if (data::Dataset* d = dm.dataset(name)) return d;
  data::DatasetOptions options;
  options.listing = true;
  options.previewKey = false;
  return dm.makeDataset(name, (QStringList(lines) << sort).join('\n'), options);
}

}  // namespace

// Changes only rows that have a key and SITUACAO_NF "S". Any other row, including one with a null
// key, is drawn as the model gives it.
void CancelledNoteDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const auto* model = qobject_cast<const data::DatasetModel*>(index.model());
  if (!model) return;
  const data::Dataset* notes = model->dataset();
  if (notes->fieldAt(index.row(), "COD_NF_ENTRADA").isNull() ||
      notes->fieldAt(index.row(), "SITUACAO_NF").toString() != "S")
    return;
  // For example, a note numbered 1234 shows "1234 - Cancelada".
  option->text = notes->fieldAt(index.row(), "NUM_NF").toString() + " - Cancelada";
  // A selected row keeps the selection's own text colour: red on its blue cannot be read.
  option->palette.setColor(QPalette::Text, Qt::red);
}

// Runs the same initStyleOption as painting does, so the text and colour returned are the ones
// drawn.
std::pair<QString, QColor> CancelledNoteDelegate::displayed(const QModelIndex& index) const {
  QStyleOptionViewItem option;
  initStyleOption(&option, index);
  return {option.text, option.palette.color(QPalette::Text)};
}

// Keeps the lines from the sixth onward with their parameters, drops a trailing sort, and puts the
// count line on top. For example [4 column lines, join, WHERE, cond, order by] becomes [count
// line, WHERE, cond].
Statement countStatement(const Statement& notes) {
  Statement count{notes.lines.mid(kColumnLines), notes.params};
  if (!count.lines.isEmpty() && count.lines.last().startsWith("order by", Qt::CaseInsensitive))
    count.lines.removeLast();
  count.lines.prepend(kCountLine);
  return count;
}

Description TEntradaNFListFrm::description() {
  // The conditions come in their own order from extraConditions; the filters
  // are listed in the order the operator goes through them.
  auto typed = [](const QString& name, const QString& caption) {
    // A text filter for the given box and caption, with like set to false; its SQL condition is
    // written in extraConditions.
    return Filter{.kind = FilterKind::Text, .name = name, .caption = caption, .like = false};
  };
  // COD_NF_ENTRADA is the grid's last column and is hidden by the constructor. The WHERE line
  // leaves out rows with key 0, and the count statement keeps that line.
  return {.className = "TEntradaNFListFrm",
          .caption = "Listagem :: Entrada de Nota Fiscal",
          .query = "QryEntradaProd",
          .name = "  Listagem de Entrada de Notas Fiscais",
          .emptyText = "  Nenhuma Entrada de Nota Fiscal",
          .fixedLines = {"select  COD_NF_ENTRADA,BASE_ICMS, CFOP, BASE_ICMS_SUBST, DATAHORA_RECEBIMENTO, NUM_FORM, "
                         "NUM_NF, VALOR_FRETE, VALOR_ISENTO_ICMS,",
                         "VALOR_ICMS, VALOR_ICMS_SUBST, VALOR_IPI, OUTRAS_DESPESAS, VALOR_SEGURO, VALOR_TOTALNF, "
                         "FISCAL, BASE_IPI, OUTRAS_ICMS, ALIQUOTA_ICMS_DIF,",
                         "ICMS_ANTECIPADO, ALIQUOTA_ICMS, VALOR_ISENTO_IPI, OUTRAS_IPI, ALIQUOTA_IPI, ICMS_SUBST_INT, "
                         "COD_FISCAL_IPI, CNPJ_FORNECEDOR, IE_FORNECEDOR, COD_FISCAL_ICMS,",
                         "VALOR_TOTALPRODUTO, VALOR_ICMS_DIF, DATAHORA_EMISSAO, SITUACAO_NF, CADASTRO.NOME, "
                         "CADASTRO.CGCCPF, CADASTRO.INSCESTRG from NF_ENTRADA",
                         "LEFT OUTER JOIN CADASTRO on (CADASTRO.CODCLI=NF_ENTRADA.COD_CLI_FORNECEDOR)",
                         "WHERE (COD_NF_ENTRADA <> 0)"},
          .defaultSort = kNotesSort,
          .grid = {{"NUM_NF", "Nº da Nota", ""},
                   {"NUM_FORM", "Controle Formulário", ""},
                   {"NOME", "Fornecedor", ""},
                   {"CNPJ_FORNECEDOR", "CNPJ", ""},
                   {"IE_FORNECEDOR", "Inscrição Estadual", ""},
                   {"DATAHORA_EMISSAO", "Data Emissão", "dd/mm/yyyy"},
                   {"DATAHORA_RECEBIMENTO", "Data Entrada", "dd/mm/yyyy"},
                   {"VALOR_TOTALNF", "Valor da Nota", kMoney},
                   {"VALOR_TOTALPRODUTO", "Valor de Produtos", kMoney},
                   {"OUTRAS_DESPESAS", "Valor Outros", kMoney},
                   {"VALOR_SEGURO", "Valor Seguro", kMoney},
                   {"VALOR_FRETE", "Valor Frete", kMoney},
                   {"COD_NF_ENTRADA", "COD_NF_ENTRADA", ""}},
          .filters =
              {{.kind = FilterKind::Picked,
                .name = "Edit1",
                .caption = "Fornecedor:",
                .picker = {"Selecione o Fornecedor",
                           "SELECT CODCLI, NOME, CGCCPF\nFROM CADASTRO WHERE CODCLI > 0 and TIPO = 'F'\nORDER BY NOME",
                           "CODCLI"}},
               typed("Edit2", "CNPJ:"),
               typed("Edit3", "Nº Nota:"),
               typed("Edit4", "Controle Formulário:"),
               typed("Edit5", "Referência:"),
               typed("Edit6", "Nº de Série:"),
               {.kind = FilterKind::Date, .name = "DateEdit1", .caption = "Data Inicial:"},
               {.kind = FilterKind::Date, .name = "DateEdit2", .caption = "Data Final:", .bound = DateBound::Last}},
          .limits = {737, 473},
          .axis = Qt::Horizontal,
          .countsOpen = true};
}

// The period box placed by buildPeriod relies on the filter layout that ListingWindow built from
// description(). The details are built last, because they need the main query and the result area.
TEntradaNFListFrm::TEntradaNFListFrm(retaguarda::ChildContext& context, QWidget* parent)
    : ListingWindow(context, description(), parent) {
  for (const char* name : {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6"}) filterEdit(name)->setMaxLength(kTypedLength);
  // The note number and form control boxes take only digits and dots.
  for (const char* name : {"Edit3", "Edit4"})
    filterEdit(name)->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), filterEdit(name)));
  DBGrid1()->setItemDelegateForColumn(0, new CancelledNoteDelegate(DBGrid1()));
  // Hides the key column: with 13 grid columns, this is index 12.
  DBGrid1()->setColumnHidden(int(description().grid.size()) - 1, true);
  connect(DBGrid1(), &QTableView::doubleClicked, this, &TEntradaNFListFrm::DBGrid1DblClick);
  if (QLabel* supplier = filterLabel("Edit1")) context.linkToMenuItem(supplier, "CadCliMnu");
  // Lets eventFilter check the dates when they lose focus and handle Enter in the final date.
  for (const char* name : {"DateEdit1", "DateEdit2"}) filterEdit(name)->installEventFilter(this);
  buildPeriod();
  buildDetails();
}

// The two radio buttons of the period, beside the dates, between the
// serial number and the initial date in the Enter order.
void TEntradaNFListFrm::buildPeriod() {
  // The emission date is checked by default, so a period is searched by DATAHORA_EMISSAO unless
  // the entry button is chosen. Each click lists again through FiltroChanged.
  auto* box = new QGroupBox(" Período: ", filterGroup());
  box->setObjectName("GroupBox2");
  auto* column = new QVBoxLayout(box);
  byEmission_ = new QRadioButton("Data de Emissão", box);
  byEmission_->setObjectName("RadioButton1");
  byEntry_ = new QRadioButton("Data de Entrada", box);
  byEntry_->setObjectName("RadioButton2");
  byEmission_->setChecked(true);
  auto* group = new QButtonGroup(box);
  for (QRadioButton* button : {byEmission_, byEntry_}) {
    group->addButton(button);
    column->addWidget(button);
    button->installEventFilter(this);
    connect(button, &QRadioButton::clicked, this, &TEntradaNFListFrm::FiltroChanged);
  }
  auto* grid = qobject_cast<QGridLayout*>(filterGroup()->layout());
  // Assumes that the two date filters are the last two rows of the filter grid. With 8 rows, the
  // box spans rows 6 and 7 in column 2, beside the dates.
  const int firstDate = grid->rowCount() - 2;
  grid->addWidget(box, firstDate, 2, 2, 1);
  setTabOrder(filterEdit("Edit6"), byEmission_);
  setTabOrder(byEmission_, byEntry_);
  setTabOrder(byEntry_, filterEdit("DateEdit1"));
}

// The caption strip sits on top with no margins, and the grid takes all the remaining height.
QWidget* TEntradaNFListFrm::detailPanel(const QString& caption, QTableView* grid) {
  auto* panel = new QWidget(resultArea());
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(stripLabel(caption, panel));
  column->addWidget(grid, 1);
  return panel;
}

// The notes grid goes in first at index 0, then the items and serial panels. This is the order the
// stretch factors 3, 2 and 1 assume. The serial panel starts hidden until followItem finds serial
// numbers.
void TEntradaNFListFrm::buildDetails() {
  items_ = detailQuery(dm(), "QryProduto", kItemLines, kItemSort);
  // The chain is notes → items → serials: moving in one grid reloads the level below it.
  items_->setMaster(mainQuery(), "COD_NF_ENTRADA");
  serials_ = detailQuery(dm(), "QryNumSerie", kSerialLines, kSerialSort);
  serials_->setMaster(items_, "COD_NF_ENTRADA_ITENS");

  // The notes grid under its own strip.
  QSplitter* area = resultArea();
  QWidget* notes = detailPanel("Nota Fiscal de Entrada", DBGrid1());
  area->insertWidget(0, notes);

  const QList<data::GridColumn> itemColumns = {{"REFERENCIA", "Referência", ""},
                                               {"NOME", "Produto", ""},
                                               {"QUANTIDADE", "Quantidade", kNumber},
                                               {"PRC_CUSTO", "Preç Unid.", kNumber},
                                               {"SUBTOTAL", "Valor Total", kNumber},
                                               {"VALOR_DESCONTO", "Desconto", kNumber},
                                               {"CL_FIS", "CL_FIS", ""},
                                               {"S_TRIB", "S_TRIB", ""},
                                               {"ALIQUOTA_ICMS", "ALIQUOTA_ICMS", kNumber},
                                               {"ALIQUOTA_IPI", "ALIQUOTA_IPI", kNumber},
                                               {"VALOR_IPI", "Valor IPI", kNumber}};
  itemsGrid_ = makeGrid(area, "DBGrid2", new data::DatasetModel(items_, itemColumns, this));
  itemsPanel_ = detailPanel("Produtos Nota Fiscal", itemsGrid_);
  area->addWidget(itemsPanel_);

  // FIM_GARANTIA_FABRICANTE appears twice: as a date in column 1 and, in column 2, as the warranty
  // state that MakerWarrantyDelegate draws.
  const QList<data::GridColumn> serialColumns = {{"NUM_SERIE", "Nº de Série", ""},
                                                 {"FIM_GARANTIA_FABRICANTE", "Data Garantia Fabricante", "dd/mm/yyyy"},
                                                 {"FIM_GARANTIA_FABRICANTE", "Garantia Fabricante", ""},
                                                 {"GARANTIA_POSVENDA", "Garantia Cliente", ""}};
  serialsGrid_ = makeGrid(area, "DBGrid3", new data::DatasetModel(serials_, serialColumns, this));
  for (int column : {1, 3}) serialsGrid_->setItemDelegateForColumn(column, new CentredDelegate(serialsGrid_));
  serialsGrid_->setItemDelegateForColumn(2, new MakerWarrantyDelegate(serialsGrid_));
  serialsPanel_ = detailPanel("Nº de Série do Produto", serialsGrid_);
  area->addWidget(serialsPanel_);
  serialsPanel_->hide();

  area->setStretchFactor(0, 3);
  area->setStretchFactor(1, 2);
  area->setStretchFactor(2, 1);
  // Columns are fitted after each reload. Both a scroll in the items and a reset of the serials
  // call followItem again, so the serial panel's visibility follows the current item.
  connect(items_, &data::Dataset::rowsReset, itemsGrid_, &QTableView::resizeColumnsToContents);
  connect(serials_, &data::Dataset::rowsReset, serialsGrid_, &QTableView::resizeColumnsToContents);
  connect(items_, &data::Dataset::scrolled, this, &TEntradaNFListFrm::followItem);
  connect(serials_, &data::Dataset::rowsReset, this, &TEntradaNFListFrm::followItem);

  // A title click sorts each detail grid by its own clause.
  auto sortOnClick = [this](QTableView* grid, data::Dataset* query, const QString& windowClass, const QString& initial,
                            const SortMap& map) {
    auto* model = qobject_cast<data::DatasetModel*>(grid->model());
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, model, query, windowClass, initial, map](int column) {
              // A click on an inactive query or outside the model's columns is ignored. A sort
              // error is shown in a box and does not escape the slot. The map lets the item grid
              // sort by the product's qualified column.
              if (!query->isActive() || column < 0 || column >= model->gridColumns().size()) return;
              try {
                sortDataset(*query, TitleSort(windowClass, map, initial), model->gridColumns()[column].field);
              } catch (const std::exception& error) {
                showError(error);
              }
            });
  };
  // The item grid gets the product column map; the serial grid gets an empty one.
  sortOnClick(itemsGrid_, items_, kItemsClass, kItemSort, kItemSortMap);
  sortOnClick(serialsGrid_, serials_, kSerialsClass, kSerialSort, {});
}

// The serial panel shows only while the current item has serial numbers.
void TEntradaNFListFrm::followItem() { serialsPanel_->setVisible(serials_->isActive() && !serials_->isEmpty()); }

// Each typed filter adds its condition only when it is not empty. The conditions come in the order
// reference, serial, supplier, CNPJ, form control, note number, period, each with its own named
// parameter.
QList<Condition> TEntradaNFListFrm::extraConditions() const {
  QList<Condition> out;
  auto typed = [this](const char* name) { return filterInput(name).text; };
  auto add = [&](const QString& text, const QString& line, const QString& param) {
    if (!text.isEmpty()) out << Condition{line, {{param, text}}};
  };
  add(typed("Edit5"),
      "and (COD_NF_ENTRADA in (select COD_NF_ENTRADA from NF_ENTRADA_ITENS where COD_PRODUTOS in (select COD_PRODUTOS "
      "from PRODUTOS where REFERENCIA = :referencia)))",
      "referencia");
  add(typed("Edit6"),
      "and (COD_NF_ENTRADA in (select COD_NF_ENTRADA from NF_ENTRADA_ITENS where COD_NF_ENTRADA_ITENS in (select "
      "COD_NF_ENTRADA_ITENS from NF_ENTRADA_NSERIE where NUM_SERIE = :serie)))",
      "serie");
  // The picked supplier's key is compared through LIKE as its decimal text, and only when a
  // supplier was picked.
  if (const auto supplier = filterInput("Edit1").key)
    out << Condition{"and COD_CLI_FORNECEDOR LIKE :Fornecedor", {{"Fornecedor", QString::number(*supplier)}}};
  add(typed("Edit2"), "and CNPJ_FORNECEDOR LIKE :CNPJ", "CNPJ");
  add(typed("Edit4"), "and NUM_FORM LIKE :controle", "controle");
  add(typed("Edit3"), "and NUM_NF LIKE :nota", "nota");
  const auto from = filterInput("DateEdit1").date, to = filterInput("DateEdit2").date;
  // A period is added only when both dates are filled. For example, with the entry button checked
  // and dates 01/03 to 31/03, the condition is DATAHORA_RECEBIMENTO between firstInstant of 01/03
  // and lastInstant of 31/03. Without the buttons, emission is used.
  if (from && to)
    out << Condition{byEntry_ && byEntry_->isChecked() ? " and (DATAHORA_RECEBIMENTO between :data1 and :data2)"
                                                       : " and (DATAHORA_EMISSAO between :data1 and :data2)",
                     {{"data1", firstInstant(*from)}, {"data2", lastInstant(*to)}}};
  return out;
}

// Restores each detail's default SQL and stored sort, so a title sort chosen before does not carry
// over to a new Gerar. The items open before the serials, because the serials take their key from
// the items.
void TEntradaNFListFrm::openDetails() {
  const QSignalBlocker quiet(items_);  // the serial rule runs once the items are there
  items_->close();
  items_->setSelectSql((QStringList(kItemLines) << kItemSort).join('\n'));
  setCurrentSort(kItemsClass, kItemSort);
  items_->open();
  serials_->close();
  serials_->setSelectSql((QStringList(kSerialLines) << kSerialSort).join('\n'));
  setCurrentSort(kSerialsClass, kSerialSort);
  serials_->open();
}

// Runs the count on the read transaction. With no row back, the count is 0 and the total is null.
void TEntradaNFListFrm::count() {
  const Statement s = countStatement(statement());
  const std::optional<db::Row> row = dm().readTransaction().selectOne(s.text(), s.params);
  count_ = row ? (*row)["NOTAS"] : db::Value(0);
  total_ = row ? (*row)["TOTAL"] : db::Value();
}

// The details open first, then the serial panel is set from them, and then NOTAS and TOTAL are
// read for the result text.
void TEntradaNFListFrm::afterGerar() {
  openDetails();
  followItem();
  count();
}

// A null count reads as 0; a count of 12 gives "  12 Registro(s) Listado(s)".
QString TEntradaNFListFrm::resultText() const {
  return "  " + QString::number(count_.isNull() ? 0 : count_.toInt64()) + " Registro(s) Listado(s)";
}

// Seleciona_Forn: the supplier's current document fills "CNPJ:" too.
void TEntradaNFListFrm::afterPick(const QString& filter, const data::Dataset& rows) {
  // Only the supplier picker fills anything. A null CGCCPF leaves the CNPJ box as it was.
  if (filter != "Edit1") return;
  if (const db::Value document = rows.field("CGCCPF"); !document.isNull())
    filterEdit("Edit2")->setText(document.toString());
}

// ------------------------------------------------------------------ commands

void TEntradaNFListFrm::FormActivate() {
  // Lists again only when a result is already shown, so activating the window with no listing runs
  // no query.
  ListingWindow::FormActivate();
  // A note changed in the incoming invoice window is listed anew.
  if (resultShown()) Gerar();
}

// Refreshes the notes in place and counts again; the strip text changes only when a result is
// shown. DefSenderDtsStateChange runs even when the refresh failed.
void TEntradaNFListFrm::reopen() {
  try {
    mainQuery()->refresh();
    count();
    if (resultShown()) setStripText(resultText());
  } catch (const std::exception& error) {
    showError(error);
  }
  dm().DefSenderDtsStateChange(mainQuery());
}

// The note key is read from the current row before the change runs. The change returns false when
// the note no longer stands as expected. An exception is shown and returns false with no further
// box.
bool TEntradaNFListFrm::changeNote(const std::function<bool(db::Transaction&, qint64)>& change) {
  const qint64 note = mainQuery()->field("COD_NF_ENTRADA").toInt64();
  db::Transaction& t = dm().IBTransaction1();
  bool changed = false;
  try {
    ui::BusyCursor busy;
    db::Savepoint unit(t);  // a failing step leaves nothing of the change behind
    // When the callback throws, the savepoint is left unreleased and the commit is skipped.
    changed = change(t, note);
    unit.release();
    dm().commitByRule();
  } catch (const std::exception& error) {
    showError(error);
    return false;
  }
  if (!changed)
    ui::prompt().message("Atenção!",
                         "Esta Nota Fiscal foi alterada ou excluída em outra estação.\nA listagem será atualizada.",
                         ui::Icon::Information);
  return changed;
}

// Shortfalls are worked out before the change runs, from the note as it stands on IBTransaction1.
// If working them out fails, nothing is changed.
void TEntradaNFListFrm::withdrawNote(const QString& change,
                                     const std::function<bool(db::Transaction&, qint64)>& withdraw) {
  std::vector<StockShortfall> shortfalls;
  try {
    db::Transaction& t = dm().IBTransaction1();
    shortfalls = stockShortfalls(t, stockLeavingOnWithdrawal(t, mainQuery()->field("COD_NF_ENTRADA").toInt64()));
  } catch (const std::exception& error) {
    showError(error);
    return;
  }
  // The shortfall box shows only when the change was made and some product fell short.
  if (changeNote(withdraw) && !shortfalls.empty())
    ui::prompt().message("Atenção!", shortfallNotice(shortfalls, change), ui::Icon::Warning);
}

// State "S" asks to re-enable the note and passes the current user and sector. State "N" asks to
// cancel it, which withdraws its goods. Any other state asks nothing. The listing is refreshed
// after every call, even after a No.
void TEntradaNFListFrm::EditCancel() {
  data::Dataset* notes = mainQuery();
  if (!notes->isActive() || notes->isEmpty() || notes->field("COD_NF_ENTRADA").isNull()) return;
  const QString state = notes->field("SITUACAO_NF").toString();
  auto asked = [](const QString& question) {
    return ui::prompt().ask("Atenção!", question, ui::Buttons::YesNo, ui::Answer::No, ui::Icon::Question) ==
           ui::Answer::Yes;
  };
  if (state == "S" && asked("Deseja habilitar esta Nota Fiscal?"))
    changeNote([this](db::Transaction& t, qint64 note) {
      return enableIncomingNote(t, note, {.user = dm().CurrentUserCode, .sector = dm().CurrentSectorCode});
    });
  else if (state == "N" && asked("Deseja cancelar esta Nota Fiscal?"))
    withdrawNote("O cancelamento", [](db::Transaction& t, qint64 note) { return cancelIncomingNote(t, note); });
  reopen();
}

// Deleting withdraws the goods like a cancel, with "A exclusão" named in the shortfall box. The
// listing is refreshed whatever the answer.
void TEntradaNFListFrm::Del() {
  data::Dataset* notes = mainQuery();
  if (!notes->isActive() || notes->isEmpty() || notes->field("COD_NF_ENTRADA").isNull()) return;
  if (ui::prompt().ask("Atenção!", "Deseja excluir esta Nota de Entrada?", ui::Buttons::YesNo, ui::Answer::No,
                       ui::Icon::Question) == ui::Answer::Yes)
    withdrawNote("A exclusão", [](db::Transaction& t, qint64 note) { return deleteIncomingNote(t, note); });
  reopen();
}

// Repainting is off while the note opens. Failures are reported under the guarded message, and
// repainting is turned back on after.
void TEntradaNFListFrm::DBGrid1DblClick() {
  data::Dataset* notes = mainQuery();
  if (!notes->isActive() || notes->isEmpty() || notes->field("COD_NF_ENTRADA").isNull()) return;
  const qint64 note = notes->field("COD_NF_ENTRADA").toInt64();
  setUpdatesEnabled(false);
  app::guarded("Falha ao abrir a Nota Fiscal de Entrada", [&] { TEntradaNFCadFrm::openOnKey(context(), note); });
  setUpdatesEnabled(true);
}

// Leaving a date that is no date puts the focus back; Enter in the final
// date lists; the period's buttons go on with Enter and back with Esc.
bool TEntradaNFListFrm::eventFilter(QObject* watched, QEvent* event) {
  // A date box holding only its separators and spaces counts as blank and is accepted. Any other
  // text that parseDate rejects gets the focus back before the box is shown, so the operator stays
  // in the date.
  if (event->type() == QEvent::FocusOut) {
    for (const char* name : {"DateEdit1", "DateEdit2"}) {
      QLineEdit* edit = filterEdit(name);
      if (watched != edit) continue;
      const QString typed = edit->text();
      if (!QString(typed).remove('/').trimmed().isEmpty() && !text::parseDate(typed)) {
        edit->setFocus();
        ui::prompt().message("", "Digite uma Data valida", ui::Icon::None);
      }
    }
  }
  // Enter in the final date clicks the Gerar command and consumes the key, so the base class never
  // sees it.
  if (event->type() == QEvent::KeyPress && watched == filterEdit("DateEdit2")) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (ui::isEnter(key)) {
      context().clickCommand(data::Command::Gerar);
      return true;
    }
  }
  // These keys follow the Tab order set in buildPeriod. Enter moves forward; Esc goes back from
  // emission to Edit6 and from entry to emission.
  if (event->type() == QEvent::KeyPress && (watched == byEmission_ || watched == byEntry_)) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (ui::isEnter(key)) {
      focusNextPrevChild(true);
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      (watched == byEmission_ ? static_cast<QWidget*>(filterEdit("Edit6")) : byEmission_)->setFocus();
      return true;
    }
  }
  // Every other event, and each focus-out after its check, goes to ListingWindow.
  return ListingWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------------ printout

QString TEntradaNFListFrm::periodLine() const {
  // Empty unless both dates are filled, which is the same rule extraConditions uses for the period
  // condition.
  const auto from = filterInput("DateEdit1").date, to = filterInput("DateEdit2").date;
  if (!from || !to) return {};
  return QString(byEntry_->isChecked() ? "Data de Entrada:" : "Data de Emissão:") + " " + text::formatDate(*from) +
         " a " + text::formatDate(*to);
}

// The memo takes one line per non-empty filter box, in the fixed order below; the supplier line
// holds the box's text, not the key.
EntradaNFPrintout TEntradaNFListFrm::printout() const {
  EntradaNFPrintout p;
  p.station = context().LogoLabel();
  p.period = periodLine();
  const std::pair<const char*, const char*> named[] = {{"Fornecedor: ", "Edit1"}, {"CNPJ: ", "Edit2"},
                                                       {"Nº Nota: ", "Edit3"},    {"Controle Formulário: ", "Edit4"},
                                                       {"Referência: ", "Edit5"}, {"Nº de Série: ", "Edit6"}};
  for (const auto& [caption, name] : named)
    if (const QString typed = filterEdit(name)->text(); !typed.isEmpty()) p.memo << QString::fromUtf8(caption) + typed;
  // With no listed notes the total is null and prints as zero with two decimals in the money
  // format.
  p.notesTotal = data::displayText(total_.isNull() ? db::Value(Decimal(0, 2)) : total_, kMoney);

  // The items and serial numbers of every listed note, in the grids' current
  // sorts.
  db::Transaction& t = dm().readTransaction();
  // Uses the details' current SQL, so the printed items and serials keep any title sort the
  // operator chose in the grids.
  const QString itemsSql = items_->selectSql(), serialsSql = serials_->selectSql();
  data::Dataset* notes = mainQuery();
  auto text = [](const db::Value& v, const QString& format = {}) { return data::displayText(v, format); };
  // Walks the notes until fetchRow reports no more rows. Each note becomes a band with its
  // cancelled flag set from SITUACAO_NF "S".
  for (int row = 0; notes->isActive() && notes->fetchRow(row); ++row) {
    auto f = [&](const char* field) { return notes->fieldAt(row, field); };
    IncomingNoteBand n{text(f("NOME")),
                       text(f("CGCCPF")),
                       text(f("INSCESTRG")),
                       text(f("NUM_NF")),
                       text(f("NUM_FORM")),
                       text(f("CFOP")),
                       text(f("DATAHORA_EMISSAO"), "dd/mm/yyyy"),
                       text(f("DATAHORA_RECEBIMENTO"), "dd/mm/yyyy"),
                       text(f("VALOR_TOTALPRODUTO"), kMoney),
                       text(f("VALOR_SEGURO"), kMoney),
                       text(f("VALOR_FRETE"), kMoney),
                       text(f("OUTRAS_DESPESAS"), kMoney),
                       text(f("VALOR_TOTALNF"), kMoney),
                       f("SITUACAO_NF").toString() == "S",
                       {}};
    // One items query per listed note and one serials query per item. For example, 10 notes with 3
    // items each run 10 item queries and 30 serial queries.
    for (const db::Row& item : t.select(itemsSql, {{"COD_NF_ENTRADA", f("COD_NF_ENTRADA")}})) {
      IncomingItemLine line{text(item["REFERENCIA"]),
                            text(item["NOME"]),
                            text(item["QUANTIDADE"], kNumber),
                            text(item["PRC_CUSTO"], kNumber),
                            text(item["VALOR_DESCONTO"], kNumber),
                            text(item["SUBTOTAL"], kNumber),
                            {}};
      for (const db::Row& serial : t.select(serialsSql, {{"COD_NF_ENTRADA_ITENS", item["COD_NF_ENTRADA_ITENS"]}}))
        line.serials.push_back({text(serial["NUM_SERIE"]), text(serial["FIM_GARANTIA_FABRICANTE"], "dd/mm/yyyy")});
      n.items.push_back(std::move(line));
    }
    p.notes.push_back(std::move(n));
  }
  return p;
}

// Builds the printout's data first and hands it to entradaNFReport.
std::optional<report::Report> TEntradaNFListFrm::report() { return entradaNFReport(printout()); }

}  // namespace vexo::fiscal
