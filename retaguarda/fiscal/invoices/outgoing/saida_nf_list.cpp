/*
 * Lists outgoing notes from PEDIDOS, with a second grid of the selected note's items from
 * PEDIDOS_ITENS, and prints that result. description() gives ListingWindow the statement, grid
 * columns and filters, and extraConditions adds the period and coupon lines. After each search,
 * afterGerar clears the customer cache, reopens the items query (bound to the notes query by
 * COD_PEDIDOS) and recounts the notes. Cell delegates mark cancelled notes, sales with no
 * customer, deleted customers and warranty ends. The record commands (enable or cancel, delete,
 * open) act on the selected note and then reopen the listing. printout() turns the filters and
 * every listed note, with its items, into the report's data.
 */
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_list.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "retaguarda/fiscal/invoices/outgoing/saida_nf_cad.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_store.h"
#include "retaguarda/fiscal/invoices/stock_shortfall.h"
#include "retaguarda/fiscal/common/warranty.h"
#include "shared/db/sql_parameters.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"
#include "shared/ui/keys.h"

namespace vexo::fiscal {

using namespace retaguarda::listing;

namespace {

// Key under which the items grid's sort is kept: openItems resets it to kItemsSort, a header click
// changes it, and printout orders each note's items by it.
const QString kItemsSortKey = "TSaidaNFListFrm.QryPeditens";
const QString kItemsSort = "Order By produto";
// The items statement without an order line: openItems and printout append one, and :COD_PEDIDOS
// takes the note's key.
const QStringList kItemsLines = {"select COD_PEDIDOS, REF_PRODUTOS, NUM_SERIE, PRODUTO, QUANTIDADE,",
                                 "FIM_GARANTIA_APOS_VENDA, FIM_GARANTIA_FABRICANTE, SUBTOTAL, PRC_VENDA",
                                 "from PEDIDOS_ITENS where COD_PEDIDOS = :COD_PEDIDOS"};
// countNotes puts this line in place of the notes statement's first three lines, which hold the
// select list and "from PEDIDOS". It relies on fixedLines keeping that part on exactly three
// lines.
const QString kCountLine = "Select count(COD_PEDIDOS) NOTAS, sum(VALOR_TOTALNF) TOTAL from PEDIDOS";
const QString kMoney = "###,##0.00";

// The grids' columns whose cells have looks of their own.
constexpr int kNumberColumn = 0, kCustomerColumn = 2, kPaymentColumn = 6;
// Indexes into kItemColumns of the two warranty-end fields; reordering kItemColumns must move
// these too.
constexpr int kWarrantyColumns[] = {4, 5};

// The customer's name and the five texts compared as typed: at most 28 characters.
const char* const kTextFilters[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"};

// Both the header-click sort and the warranty delegate find a column's field by its index in this
// list.
const QList<data::GridColumn> kItemColumns = {{"REF_PRODUTOS", "Referência", ""},
                                              {"PRODUTO", "Produto", ""},
                                              {"PRC_VENDA", "Preço Unitário", kMoney},
                                              {"QUANTIDADE", "Quantidade", "###,##0.000"},
                                              {"FIM_GARANTIA_APOS_VENDA", "Garantia após Venda", ""},
                                              {"FIM_GARANTIA_FABRICANTE", "Garantia do Fabricante", ""},
                                              {"SUBTOTAL", "Sub-total", kMoney}};

// Shown when cancelNote, enableNote or deleteNote return false.
const QString kChangedElsewhere =
    "Esta Nota Fiscal foi alterada ou excluída em outra estação.\nA listagem foi atualizada.";

// A bold caption on a grey band; the fixed vertical policy leaves the splitter's resizing to the
// grids.
QLabel* stripLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, QColor(0xd4, 0xd4, 0xd4));
  label->setPalette(palette);
  label->setContentsMargins(6, 2, 6, 2);
  label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return label;
}

using ui::isEnter;

// True only for Yes; Enter takes Yes unless the caller passes No, as deletion does.
bool asked(const QString& question, ui::Answer defaultAnswer = ui::Answer::Yes) {
  return ui::prompt().ask("Atenção!", question, ui::Buttons::YesNo, defaultAnswer, ui::Icon::Question) ==
         ui::Answer::Yes;
}

}  // namespace

// ------------------------------------------------------------------ the looks

std::optional<CellLook> noteNumberLook(const db::Value& number, const db::Value& state) {
  // Only state "S" changes the cell: number 123 becomes "123 - Cancelada" in red, and any other
  // state keeps the grid's own text.
  if (state.toString() != "S") return std::nullopt;
  return CellLook{number.toString() + " - Cancelada", Qt::red};
}

// A null customer keeps the grid's text. Key -1 shows "- Venda Avulso -" with an invalid colour,
// so the palette's colour stays. A key missing from CADASTRO gets its name with " - Cliente
// Excluido -" in dark red.
std::optional<CellLook> customerLook(const db::Value& customer, const db::Value& name, bool registered) {
  if (customer.isNull()) return std::nullopt;
  if (customer.toInt64() == -1) return CellLook{"- Venda Avulso -", QColor()};
  if (registered) return std::nullopt;
  return CellLook{name.toString() + " - Cliente Excluido -", QColor(0x80, 0, 0)};
}

// A note item with no warranty end reads "- Sem Garantia -" in red; otherwise the end is shown as
// day and time, coloured by warrantyState against today.
CellLook warrantyEndLook(const db::Value& end, const QDate& today) {
  if (end.isNull()) return {"       - Sem Garantia -", Qt::red};
  return {text::formatDateTime(end.toDateTime(), u"dd/mm/yyyy hh:nn:ss"), warrantyState(end, today).color};
}

// The base class fills the option first; a look then replaces only the text and, when its colour
// is valid, the text colour.
void CellLookDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const auto look = look_(index);
  if (!look) return;
  option->text = look->text;
  // A selected row keeps the selection's own text colour: red on its blue cannot be read.
  if (look->color.isValid()) option->palette.setColor(QPalette::Text, look->color);
}

// Runs the same styling on a blank option, giving the text a cell would show.
QString CellLookDelegate::displayed(const QModelIndex& index) const {
  QStyleOptionViewItem option;
  initStyleOption(&option, index);
  return option.text;
}

// Like displayed, but gives the text colour the cell would be drawn with.
QColor CellLookDelegate::colour(const QModelIndex& index) const {
  QStyleOptionViewItem option;
  initStyleOption(&option, index);
  return option.palette.color(QPalette::Text);
}

// ------------------------------------------------------------- the printout

QString saidaNfPeriodLine(const SaidaNfFilters& f) {
  // Empty unless both dates are set; the caption follows the period column chosen.
  if (f.from.isEmpty() || f.to.isEmpty()) return {};
  return QString(f.byShipping ? "Data da Saída: " : "Data de Emissão: ") + f.from + " a " + f.to;
}

// One line per filter that has text, in this fixed order, caption then value; with no filters
// typed the memo is empty.
QStringList saidaNfMemo(const SaidaNfFilters& f) {
  QStringList memo;
  const std::pair<const char*, const QString*> named[] = {
      {"Cliente: ", &f.customer},     {"CNPJ: ", &f.cnpj},
      {"Nº Nota: ", &f.number},       {"Controle Formulário: ", &f.form},
      {"Referência: ", &f.reference}, {"Nº de Série: ", &f.serial}};
  for (const auto& [caption, value] : named)
    if (!value->isEmpty()) memo << QString::fromUtf8(caption) + *value;
  return memo;
}

// ------------------------------------------------------------------- window

TSaidaNFListFrm::TSaidaNFListFrm(retaguarda::ChildContext& context, QWidget* parent)
    : ListingWindow(context, description(), parent) {
  // The customer's name is limited to 28 characters like the other five texts.
  for (const char* name : kTextFilters) filterEdit(name)->setMaxLength(28);
  // Numbers are typed as digits and points only.
  for (const char* name : {"Edit3", "Edit4"})
    filterEdit(name)->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), this));
  // The captions open the registrations they name, where the menu offers them.
  context.linkToMenuItem(filterLabel("Edit1"), "CadCliMnu");
  // Both the CNPJ and reference captions link to the same menu item.
  for (const char* name : {"Edit2", "Edit5"}) context.linkToMenuItem(filterLabel(name), "ProdutosMnu");
  // buildItems must run before drawCells, whose warranty delegate captures itemsQuery_ and items_.
  buildItems();
  drawCells();
  // FORMA_PGT stays in the statement; only its column is hidden.
  DBGrid1()->setColumnHidden(kPaymentColumn, true);
  // Lets eventFilter handle Enter and Esc in the notes grid.
  DBGrid1()->installEventFilter(this);
  connect(DBGrid1(), &QTableView::doubleClicked, this, &TSaidaNFListFrm::openSelectedNote);
}

Description TSaidaNFListFrm::description() {
  // Text filters compare with "=" or the condition's own LIKE, never wrapping the value in
  // wildcards (like = false).
  auto textFilter = [](const char* name, const char* caption, const char* condition, const char* param) {
    Filter f{.kind = FilterKind::Text, .like = false};
    f.name = name;
    f.caption = QString::fromUtf8(caption);
    f.condition = condition;
    f.param = param;
    return f;
  };
  // The period, its column and the coupons do not withdraw a result; their
  // lines come from extraConditions.
  return {.className = "TSaidaNFListFrm",
          .caption = "Listagem :: Saída de Nota Fiscal",
          .query = "QryPedidos",
          .name = "  Listagem de Saída de Notas Fiscais",
          .emptyText = "  Nenhuma Saída de Nota Fiscal",
          .fixedLines = {"Select COD_PEDIDOS, MODELO_NF, FORMA_PGT, VALOR_TOTALPRODUTO, DATAHORA_SAIDA, VALOR_TOTALNF,",
                         "SITUACAO_NF, DATAHORA_EMISSAO, CNPJ_DESTINATARIO, IE_DESTINATARIO, DATAHORA_SAIDAENTRADA, "
                         "NUM_NF, NUM_FORM,",
                         "COD_CLI_DESTINATARIO, NOME_DESTINATARIO from PEDIDOS",
                         // Row 0 left out by an expression: as a key range it
                         // made the server walk every order's key beside the
                         // period's index.
                         "where COD_PEDIDOS + 0 > 0 "},
          .defaultSort = "order by NUM_NF desc",
          .grid = {{"NUM_NF", "Nº da Nota", ""},
                   {"NUM_FORM", "Nº Formulário", ""},
                   {"NOME_DESTINATARIO", "Cliente", ""},
                   {"CNPJ_DESTINATARIO", "CNPJ", ""},
                   {"IE_DESTINATARIO", "Inscrição Estadual", ""},
                   {"VALOR_TOTALNF", "Total Nota", kMoney},
                   {"FORMA_PGT", "Forma de Pgto.", ""},
                   {"DATAHORA_EMISSAO", "Data da Venda", ""},
                   {"DATAHORA_SAIDA", "Data da Saída", ""}},
          .filters = {{.kind = FilterKind::Picked,
                       .name = "Edit1",
                       .caption = "Cliente:",
                       .condition = "and COD_CLI_DESTINATARIO = :Cliente",
                       .param = "Cliente",
                       .picker = {"Selecione o Cliente", "SELECT * FROM CADASTRO WHERE CODCLI > 0\nORDER BY NOME",
                                  "CODCLI"}},
                      textFilter("Edit2", "CNPJ:", "and CNPJ_DESTINATARIO = :CNPJ", "CNPJ"),
                      textFilter("Edit3", "Nº Nota:", "and NUM_NF LIKE :nota", "nota"),
                      textFilter("Edit4", "Controle Formulário:", "and NUM_FORM = :Controle", "Controle"),
                      textFilter("Edit5", "Referência:",
                                 "and (PEDIDOS.COD_PEDIDOS in (select COD_PEDIDOS from PEDIDOS_ITENS where "
                                 "REF_PRODUTOS = :REFPROD))",
                                 "REFPROD"),
                      textFilter("Edit6", "Nº de Série:",
                                 "and (PEDIDOS.COD_PEDIDOS in (select COD_PEDIDOS from PEDIDOS_ITENS WHERE "
                                 "NUM_SERIE = :SERIE))",
                                 "SERIE"),
                      {.kind = FilterKind::Choice,
                       .name = "RadioGroup1",
                       .caption = " Período: ",
                       .choices = {"Data de Venda", "Data de Saída"},
                       .withdraws = false,
                       .keep = true},
                      {.kind = FilterKind::Date, .name = "DateEdit1", .caption = "Data Inicial:", .withdraws = false},
                      {.kind = FilterKind::Date,
                       .name = "DateEdit2",
                       .caption = "Data Final:",
                       .bound = DateBound::Last,
                       .withdraws = false},
                      {.kind = FilterKind::Check,
                       .name = "CheckBox1",
                       .caption = "Listar Cupons Fiscais",
                       .checked = true,
                       .withdraws = false,
                       .keep = true}},
          .limits = {737, 473},
          .axis = Qt::Horizontal,
          .countsOpen = true};
}

// Reuses the data module's QryPeditens when it exists, so only one items dataset is made.
void TSaidaNFListFrm::buildItems() {
  itemsQuery_ = dm().dataset("QryPeditens");
  if (!itemsQuery_) {
    data::DatasetOptions options;
    options.listing = true;
    options.previewKey = false;
    itemsQuery_ = dm().makeDataset("QryPeditens", QStringList(kItemsLines).join('\n'), options);
  }
  // Bound to the notes query by COD_PEDIDOS, so the items follow the selected note.
  itemsQuery_->setMaster(mainQuery(), "COD_PEDIDOS");

  // Inserted at index 0, this strip pushes the notes grid to index 1 and the items panel to index
  // 2, which the stretch factors below use (3 to 2).
  resultArea()->insertWidget(0, stripLabel("Nota Fiscal de Saída", resultArea()));
  auto* panel = new QWidget(resultArea());
  panel->setObjectName("PanelItens");
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(stripLabel("Produtos da Nota Fiscal", panel));
  items_ = new QTableView(panel);
  items_->setObjectName("DBGrid2");
  items_->setModel(new data::DatasetModel(itemsQuery_, kItemColumns, this));
  items_->setSelectionBehavior(QAbstractItemView::SelectRows);
  items_->setSelectionMode(QAbstractItemView::SingleSelection);
  items_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  items_->verticalHeader()->hide();
  items_->setWordWrap(false);
  items_->horizontalHeader()->setStretchLastSection(true);
  items_->installEventFilter(this);
  // Columns are refitted each time the items query delivers new rows.
  connect(itemsQuery_, &data::Dataset::rowsReset, items_, &QTableView::resizeColumnsToContents);
  layout->addWidget(items_, 1);
  resultArea()->addWidget(panel);
  for (int i = 0; i < resultArea()->count(); ++i) resultArea()->setCollapsible(i, false);
  resultArea()->setStretchFactor(1, 3);
  resultArea()->setStretchFactor(2, 2);

  connect(items_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    // Clicks are ignored while the items query is closed or outside the listed columns.
    if (!itemsQuery_->isActive() || column < 0 || column >= kItemColumns.size()) return;
    try {
      ui::BusyCursor busy;
      // Sorts by the clicked column's field, case-insensitively, and keeps the order under
      // kItemsSortKey.
      sortDataset(*itemsQuery_, TitleSort(kItemsSortKey, {}, kItemsSort, Qt::CaseInsensitive),
                  kItemColumns[column].field);
    } catch (const std::exception& error) {
      showError(error);
    }
  });
}

// One delegate serves the number and customer columns, choosing its look by column.
void TSaidaNFListFrm::drawCells() {
  const data::Dataset* notes = mainQuery();
  auto* looks = new CellLookDelegate(
      [this, notes](const QModelIndex& index) -> std::optional<CellLook> {
        const int row = index.row();
        if (index.column() == kNumberColumn)
          return noteNumberLook(notes->fieldAt(row, "NUM_NF"), notes->fieldAt(row, "SITUACAO_NF"));
        const db::Value customer = notes->fieldAt(row, "COD_CLI_DESTINATARIO");
        // A null or -1 customer counts as registered, so only real keys reach the CADASTRO lookup.
        return customerLook(customer, notes->fieldAt(row, "NOME_DESTINATARIO"),
                            customer.isNull() || customer.toInt64() == -1 || registered(customer.toInt64()));
      },
      DBGrid1());
  DBGrid1()->setItemDelegateForColumn(kNumberColumn, looks);
  DBGrid1()->setItemDelegateForColumn(kCustomerColumn, looks);
  // The delegate reads the items query at the cell's row, so the grid's rows must match the
  // dataset's.
  const data::Dataset* items = itemsQuery_;
  auto* warranty = new CellLookDelegate(
      [items](const QModelIndex& index) -> std::optional<CellLook> {
        return warrantyEndLook(items->fieldAt(index.row(), kItemColumns[index.column()].field));
      },
      items_);
  for (int column : kWarrantyColumns) items_->setItemDelegateForColumn(column, warranty);
}

// Looked up once per customer and result: the grid draws a cell many times.
bool TSaidaNFListFrm::registered(qint64 customer) const {
  // A cached answer is used first; registered_ is cleared by afterGerar.
  if (auto known = registered_.constFind(customer); known != registered_.constEnd()) return *known;
  bool found = true;
  try {
    found = dm().IBTransaction1()
                .selectOne("SELECT CODCLI FROM CADASTRO WHERE CODCLI = :CODCLI", {{"CODCLI", customer}})
                .has_value();
  } catch (const std::exception&) {
    return true;  // drawn plainly; the next drawing asks again
  }
  registered_.insert(customer, found);
  return found;
}

// ----------------------------------------------------------------- Gerar

QList<Condition> TSaidaNFListFrm::extraConditions() const {
  QList<Condition> out;
  // Choice 1 bounds DATAHORA_SAIDA; any other choice bounds DATAHORA.
  const bool shipping = filterInput("RadioGroup1").choice == 1;
  if (const auto from = filterInput("DateEdit1").date)
    out << Condition{shipping ? " and (DATAHORA_SAIDA >= :data1)" : " and (DATAHORA >= :data1)",
                     {{"data1", firstInstant(*from)}}};
  if (const auto to = filterInput("DateEdit2").date)
    out << Condition{shipping ? " and (DATAHORA_SAIDA <= :data2)" : "and (DATAHORA <= :data2)",
                     {{"data2", lastInstant(*to)}}};
  // With coupons unchecked, notes whose MODELO_NF is '2D' are left out.
  if (!filterInput("CheckBox1").checked) out << Condition{"and (MODELO_NF <> '2D')", {}};
  return out;
}

// A date typed in part is refused; an empty one sets no bound.
bool TSaidaNFListFrm::checkFilters() {
  for (const char* name : {"DateEdit1", "DateEdit2"}) {
    QLineEdit* edit = filterEdit(name);
    // Removing the slashes and spaces lets an untouched date count as empty; any other text must
    // parse. The first bad date gets focus and stops the search.
    if (QString(edit->text()).remove('/').trimmed().isEmpty() || filterInput(name).date) continue;
    ui::prompt().message("Atenção", "Digite uma Data válida", ui::Icon::Information);
    edit->setFocus();
    return false;
  }
  return true;
}

void TSaidaNFListFrm::afterWithdraw() {
  // Closed so the items grid does not keep showing the withdrawn result's items.
  if (itemsQuery_) itemsQuery_->close();
}

void TSaidaNFListFrm::afterGerar() {
  // Forgets cached lookups so customers deleted since the last search are found again.
  registered_.clear();
  openItems();
  countNotes();
}

void TSaidaNFListFrm::openItems() {
  itemsQuery_->close();
  // The default sort is restored on every search, dropping any header-click order.
  itemsQuery_->setSelectSql((kItemsLines + QStringList{kItemsSort}).join('\n'));
  setCurrentSort(kItemsSortKey, kItemsSort);
  // Takes the key of the notes query's current row.
  itemsQuery_->setParam("COD_PEDIDOS", mainQuery()->field("COD_PEDIDOS"));
  itemsQuery_->open();
}

// The listed rows' count and sum, from the notes' statement as it stands
// (its sort left out), so cancelled notes and listed coupons count too.
void TSaidaNFListFrm::countNotes() {
  // Example: lines "select…", "…", "…from PEDIDOS", "where COD_PEDIDOS + 0 > 0", "and NUM_NF LIKE
  // :nota", "order by NUM_NF desc" become kCountLine, the where line and the NUM_NF line.
  QStringList lines = mainQuery()->selectSql().split('\n');
  lines.erase(lines.begin(), lines.begin() + 3);
  lines.removeIf([](const QString& line) { return line.trimmed().startsWith("order by", Qt::CaseInsensitive); });
  lines.prepend(kCountLine);
  const QString sql = lines.join('\n');
  // The notes' query keeps the values of filters used before; only its own go.
  db::Params params;
  // rewriteNamedParameters lists the names the count statement uses; only those are copied from
  // the notes query.
  for (const QString& name : db::rewriteNamedParameters(sql).positions)
    if (const db::Value* value = mainQuery()->params().find(name)) params.set(name, *value);
  const auto row = dm().IBTransaction1().selectOne(sql, params);
  // No row gives 0 notes and a null total, which printout shows as zero.
  notes_ = row ? (*row)["NOTAS"].toInt64() : 0;
  total_ = row ? (*row)["TOTAL"] : db::Value();
}

QString TSaidaNFListFrm::resultText() const { return "  " + QString::number(notes_) + " Registro(s) Listado(s)"; }

// Picking a customer fills the CNPJ filter with its CGCCPF, unless that is null.
void TSaidaNFListFrm::afterPick(const QString& filter, const data::Dataset& row) {
  if (filter == "Edit1" && !row.field("CGCCPF").isNull()) filterEdit("Edit2")->setText(row.field("CGCCPF").toString());
}

// ------------------------------------------------------- record commands

void TSaidaNFListFrm::onSelected(const std::function<void(qint64, const QString&)>& command) {
  data::Dataset* notes = mainQuery();
  // Does nothing without a shown, non-empty result.
  if (!notes->isActive() || notes->isEmpty() || !resultShown()) return;
  try {
    command(notes->field("COD_PEDIDOS").toInt64(), notes->field("SITUACAO_NF").toString());
  } catch (const std::exception& error) {
    showError(error);
  }
  // Reopens even after an error or a declined question, so the listing matches the database.
  reopen();
}

void TSaidaNFListFrm::EditCancel() {
  onSelected([this](qint64 key, const QString& state) {
    // Stays true when the clerk declines or the state is neither "S" nor "N", so no message
    // follows.
    bool done = true;
    // "S" is a cancelled note: enabling it needs a Yes and then the stock check.
    if (state == "S" && asked("Deseja habilitar esta Nota Fiscal?") && mayTakeStock(key))
      done = enableNote(dm().IBTransaction1(), key);
    else if (state == "N" && asked("Deseja cancelar esta Nota Fiscal?")) done = cancelNote(dm().IBTransaction1(), key);
    if (!done) ui::prompt().message("Atenção!", kChangedElsewhere, ui::Icon::Information);
  });
}

// Re-enabled, the note takes its stock again: below zero only once the
// clerk has read which products and said so.
bool TSaidaNFListFrm::mayTakeStock(qint64 key) {
  db::Transaction& t = dm().IBTransaction1();
  // Shortfalls are computed from the stock that enabling this note would take out; the question
  // defaults to No.
  const std::vector<StockShortfall> shortfalls = stockShortfalls(t, stockLeavingOnEnable(t, key));
  return shortfalls.empty() ||
         ui::prompt().ask("Atenção!", shortfallQuestion(shortfalls, "a habilitação"), ui::Buttons::YesNo,
                          ui::Answer::No, ui::Icon::Warning) == ui::Answer::Yes;
}

void TSaidaNFListFrm::Del() {
  onSelected([this](qint64 key, const QString&) {
    // Defaults to No, so Enter alone deletes nothing.
    if (!asked("Deseja excluir esta Nota Fiscal?", ui::Answer::No)) return;
    if (!deleteNote(dm().IBTransaction1(), key))
      ui::prompt().message("Atenção!", kChangedElsewhere, ui::Icon::Information);
  });
}

// Opens the selected note's entry window by its key; errors are shown, not thrown.
void TSaidaNFListFrm::openSelectedNote() {
  data::Dataset* notes = mainQuery();
  if (!notes->isActive() || notes->isEmpty() || !resultShown()) return;
  try {
    TSaidaNFCadFrm::openOnKey(context(), notes->field("COD_PEDIDOS").toInt64());
  } catch (const std::exception& error) {
    showError(error);
  }
}

// In either grid Enter opens the note and Esc goes back to the final date;
// Esc in the customer's name, the first filter, closes the window.
bool TSaidaNFListFrm::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are handled here; everything else goes to the base class.
  if (event->type() != QEvent::KeyPress) return ListingWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == filterEdit("Edit1") && key->key() == Qt::Key_Escape) {
    closeWindow();
    // Returning true keeps the key from reaching the watched widget.
    return true;
  }
  if (watched == DBGrid1() || watched == items_) {
    if (isEnter(key)) {
      openSelectedNote();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      filterEdit("DateEdit2")->setFocus();
      return true;
    }
  }
  return ListingWindow::eventFilter(watched, event);
}

void TSaidaNFListFrm::closeEvent(QCloseEvent* event) {
  // The items query is closed before the base class closes the window.
  itemsQuery_->close();
  ListingWindow::closeEvent(event);
}

// ---------------------------------------------------------------- Imprimir

SaidaNfFilters TSaidaNFListFrm::filters() const {
  // Filters are read as typed; dates come from the parsed values, so a date typed in part gives an
  // empty text.
  auto typed = [this](const char* name) { return filterEdit(name)->text(); };
  auto date = [this](const char* name) {
    const auto day = filterInput(name).date;
    return day ? text::formatDate(*day) : QString();
  };
  // Order must follow SaidaNfFilters: shipping choice, the two dates, then the six texts as Edit1
  // to Edit6.
  return {filterInput("RadioGroup1").choice == 1,
          date("DateEdit1"),
          date("DateEdit2"),
          typed("Edit1"),
          typed("Edit2"),
          typed("Edit3"),
          typed("Edit4"),
          typed("Edit5"),
          typed("Edit6")};
}

SaidaNfPrintout TSaidaNFListFrm::printout() const {
  SaidaNfPrintout p;
  p.station = context().LogoLabel();
  // A null total, as after an empty count, prints as zero in kMoney form.
  p.total = data::displayText(total_.isNull() ? db::Value(Decimal()) : total_, kMoney);
  const SaidaNfFilters f = filters();
  p.periodLine = saidaNfPeriodLine(f);
  p.memo = saidaNfMemo(f);
  data::Dataset* notes = mainQuery();
  // With the notes query closed, the printout has its header and totals but no notes.
  if (!notes->isActive()) return p;
  // Fetches every row first, so notes the grid has not yet loaded are printed too.
  notes->fetchAll();
  // Each note's items come in the items grid's current sort.
  const QString items = (kItemsLines + QStringList{currentSort(kItemsSortKey)}).join('\n');
  db::Transaction& t = dm().IBTransaction1();
  for (int row = 0; row < notes->fetchedRowCount(); ++row) {
    auto text = [&](const char* field, const QString& format = {}) {
      return data::displayText(notes->fieldAt(row, field), format);
    };
    NotePrint note{text("NOME_DESTINATARIO"),
                   text("DATAHORA_EMISSAO"),
                   text("DATAHORA_SAIDA"),
                   text("NUM_NF"),
                   text("NUM_FORM"),
                   notes->fieldAt(row, "SITUACAO_NF").toString() == "S",
                   text("VALOR_TOTALPRODUTO", kMoney),
                   text("VALOR_TOTALNF", kMoney),
                   {}};
    // One select per note on IBTransaction1; quantities print with three places and subtotals with
    // two.
    for (const db::Row& item : t.select(items, {{"COD_PEDIDOS", notes->fieldAt(row, "COD_PEDIDOS")}}))
      note.items.push_back({data::displayText(item["REF_PRODUTOS"]), data::displayText(item["NUM_SERIE"]),
                            data::displayText(item["PRODUTO"]), data::displayText(item["QUANTIDADE"], "#0.000"),
                            data::displayText(item["SUBTOTAL"], "#0.00")});
    p.notes.push_back(std::move(note));
  }
  return p;
}

// Builds the report from a fresh printout on each call.
std::optional<report::Report> TSaidaNFListFrm::report() { return saidaNfReport(printout()); }

}  // namespace vexo::fiscal
