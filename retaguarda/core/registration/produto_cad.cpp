/*
 * Runs the shop-product window (PRODUTOS with TIPO_PRODUTO 0), whose entries are not bound to the
 * row. Mostrar copies the current row into them, and writeEntries copies them back when
 * SalvarCampos saves. While browsing, the name and reference boxes search: typing a name restarts
 * a timer that fills the results panel from QryProdutoBusca, and Enter on a reference locates that
 * reference. setQuietly's quiet_ keeps the text handlers from treating shown values as typing.
 * eventFilter routes Enter and Escape.
 */
#include "retaguarda/core/registration/produto_cad.h"
#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/core/registration/result_panel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shared/data/dataset_model.h"
#include "shared/program.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"
#include "shared/ui/keys.h"

namespace vexo::retaguarda {
namespace {

using data::Command;
using data::DatasetState;

// The product listing: a later module registers it.
const QString kListing = "ListProdMnu";
// The Consulta command is enabled, and opens the listing, only while a window of that name exists.
bool hasListing() { return findChildWindow(kListing) != nullptr; }

// The padded captions name the tabs, so a Field's tab must hold exactly the same text.
const QString kProducts = QStringLiteral("   Produtos   ");
const QString kTaxes = QStringLiteral("    Tributação    ");

// The numeric entries of each tab, as Mostrar fills them.
const QStringList kFirstTabNumbers = {"PRM_PRC",   "PRC_CUSTO", "PRC_VENDA", "VALOR_LUCRO", "EST_ATUAL",
                                      "EST_IDEAL", "EST_MIN",   "PRM_QUANT", "APR_QUANT"};
// Kept apart from the first tab's numbers so that clearEntries(false) leaves the tax rates as they
// are.
const QStringList kTaxRates = {"ALIQUOTA_ICMS", "ALIQUOTA_IPI", "ALIQUOTA_ICMS_SUBST"};
// Disabled while browsing: only the name and the reference search then.
const QStringList kRowControls = {"COD_GRUPOP",         "COD_SUBGRUPOP",       "COD_ECF", "ULT_COMPRA",
                                  "COD_CLI_FORNECEDOR", "COD_CLI_FABRICANTE",  "OBS",     "ALIQUOTA_IPI",
                                  "ALIQUOTA_ICMS",      "ALIQUOTA_ICMS_SUBST", "CL_FIS",  "S_TRIB",
                                  "CODIGO_NCM"};
// Each caption must equal some Field's box text exactly, because arrangeExtra uses box(caption)
// without a check.
const QStringList kBoxes = {" Apresentação: ", " Promoção: ", " Estoque: ", " Preço: "};

// :1 receives "%name%" from Sql, so the search ignores case and matches the typed text anywhere in
// the name. Only shop products are listed.
const QString kSearch =
    "Select COD_PRODUTOS, REFERENCIA, Nome from Produtos where UPPER(NOME) LIKE UPPER(:1) and (TIPO_PRODUTO = 0)"
    " order by NOME";

Field amount(const QString& column, const QString& caption, const QString& box, const QString& format = ",0.00",
             int decimals = 2) {
  // An unbound entry: Mostrar and writeEntries move its value. It has two places by default and a
  // lower limit.
  return {.kind = FieldKind::UnboundDecimal,
          .column = column,
          .caption = caption,
          .format = format,
          .decimals = decimals,
          .minimum = Decimal(0, 0),  // "-" is refused
          .box = box};
}

Field quantity(const QString& column, const QString& caption, const QString& box) {
  Field f = amount(column, caption, box);
  // A stock-like quantity is limited to kStockDigits integer digits.
  f.integerDigits = kStockDigits;
  return f;
}

Field rate(const QString& column, const QString& caption) {
  // A percentage on the Tributação tab, outside any box.
  Field f = amount(column, caption, {}, ",0.00 %");
  f.tab = kTaxes;
  return f;
}

Field lookup(const QString& column, const QString& caption, ListQuery list, Link link = {}) {
  return {.kind = FieldKind::Lookup, .column = column, .caption = caption, .list = std::move(list), .link = link};
}

Field picker(const QString& column, const QString& caption, const QString& title) {
  // Lists the CADASTRO rows with code 0 or TIPO 'F'. nameSql gives the name shown for the stored
  // key.
  return {.kind = FieldKind::Picker,
          .column = column,
          .caption = caption,
          .link = {"CadCliMnu", {}},
          .picker = {.caption = title,
                     .sql = "SELECT CODCLI, NOME\nFROM CADASTRO WHERE CODCLI = 0 or TIPO = 'F'\nORDER BY NOME",
                     .nameSql = "select NOME from CADASTRO where CODCLI = :KEY"}};
}

Description products() {
  // The name and reference use Keys::None, so their Enter and Escape are handled in eventFilter.
  Field name{.kind = FieldKind::UnboundText,
             .column = "NOME",
             .caption = "Produto:",
             .mandatory = true,
             .maxLength = 48,
             .keys = Keys::None,
             .tab = kProducts};
  Field reference{.kind = FieldKind::UnboundText,
                  .column = "REFERENCIA",
                  .caption = "Referência:",
                  .mandatory = true,
                  .maxLength = 28,
                  .keys = Keys::None};
  Field stock = quantity("EST_ATUAL", "Quantidade:", " Estoque: ");
  // The second section of the format shows negative values with a leading "-".
  stock.format = ",0.00;-,0.00";
  stock.minimum = std::nullopt;  // a stock may be negative
  stock.mandatory = true;        // marked when negative
  Field sale = amount("PRC_VENDA", "Venda :", " Preço: ");
  sale.mandatory = true;
  sale.keys = Keys::Last;
  // The margin may be negative: marginOf(10, 8) gives -20.00, so the entry's lower limit is
  // lifted.
  Field margin = amount("VALOR_LUCRO", "Margem:", " Preço: ", ",0.00 %;-,0.00 %");
  margin.minimum = std::nullopt;  // a price below the cost
  Field ncm =
      lookup("CODIGO_NCM",
             "NCM:", {"QryNCM", "select * from NCM order by CODIGO_NCM", "CODIGO_NCM", "CODIGO_NCM", {"DESC_NCM"}});
  ncm.tab = kTaxes;
  // Enter on the NCM entry ends the key chain of the tax tab.
  ncm.keys = Keys::Last;
  Field situation =
      lookup("S_TRIB", "Sit. Trib.:",
             {"QrySitTrib", "select * from SITUACAO_TRIBUTARIA order by COD_ST", "COD_ST", "COD_ST", {"DESCRICAO"}});
  situation.tab = kTaxes;
  // The subgroup list depends on the group: its :CODGRUPOP parameter takes the value of
  // COD_GRUPOP.
  return {
      .className = "TProdutoCadFrm",
      .caption = "Cadastro :: Produtos",
      .dataset = "DstProduto",
      .selectSql = "select * from PRODUTOS where TIPO_PRODUTO = 0 order by NOME",
      .fields =
          {
              name,
              reference,
              lookup("COD_GRUPOP", "Grupo :",
                     {"QryProdGrupoP", "select CODGRUPOP, Nome from GRUPOP order by Nome", "CODGRUPOP", "NOME"},
                     {"GrupoProdMnu", "DstGrupoP"}),
              lookup("COD_SUBGRUPOP", "Sub-Grupo :",
                     {.name = "QryProdSubGrupoP",
                      .sql = "select CODSUBGRUPOP, CODGRUPOP, Nome from SUBGRUPOP where CODGRUPOP = :CODGRUPOP "
                             "order by Nome",
                      .keyField = "CODSUBGRUPOP",
                      .showField = "NOME",
                      .dependsOn = "COD_GRUPOP",
                      .parameter = "CODGRUPOP"},
                     {"SubGrupoProdMnu", {}}),
              lookup("COD_ECF", "Código ECF:", {"QryTribECF", "select CODECF, NOME from TRIBECF", "CODECF", "NOME"}),
              {.kind = FieldKind::Date, .column = "ULT_COMPRA", .caption = "Última Compra:"},
              picker("COD_CLI_FORNECEDOR", "Fornecedor:", "Selecione o Fornecedor"),
              picker("COD_CLI_FABRICANTE", "Fabricante :", "Selecione o Fabricante"),
              amount("APR_QUANT", "Quant.:", " Apresentação: "),
              {.column = "APR_EMBALAGEM", .caption = "Embalagem:", .maxLength = 30, .box = " Apresentação: "},
              {.column = "APR_UND",
               .caption = "Und. Venda:",
               .mandatory = true,
               .maxLength = 6,
               .box = " Apresentação: "},
              amount("PRM_QUANT", "Quant.:", " Promoção: "),
              amount("PRM_PRC", "Preço:", " Promoção: "),
              quantity("EST_MIN", "Mínimo:", " Estoque: "),
              quantity("EST_IDEAL", "Ideal:", " Estoque: "),
              {.kind = FieldKind::Computed, .column = "VALOR_ESTOQUE", .caption = "Valor:", .box = " Estoque: "},
              stock,
              amount("PRC_CUSTO", "Custo:", " Preço: ", ",0.000", 3),
              margin,
              {.kind = FieldKind::Computed, .column = "SUGESTAO", .caption = "Sugestão: ", .box = " Preço: "},
              sale,
              {.column = "OBS", .caption = "OBS:", .maxLength = 257},
              rate("ALIQUOTA_IPI", "IPI:"),
              rate("ALIQUOTA_ICMS", "ICMS:"),
              rate("ALIQUOTA_ICMS_SUBST", "ICMS Subst.:"),
              {.column = "CL_FIS", .caption = "Class. Fiscal:", .maxLength = 15, .tab = kTaxes},
              situation,
              ncm,
          },
      .log = MandatoryLog::None,
      .firstFocus = "NOME",
  };
}

// A null column shows as zero in its entry.
Decimal entryValue(const db::Value& value) { return value.isNull() ? Decimal(0, 0) : value.toDecimal(); }

}  // namespace

// Example: cost 10 and margin 25 give 10 + 250 / 100 = 12.5, with the division kept to four
// places. A zero cost or a zero margin gives zero, not the cost.
Decimal TProdutoCadFrm::suggestedPrice(const Decimal& cost, const Decimal& margin) {
  if (cost.isZero() || margin.isZero()) return Decimal(0, 0);
  return cost + (cost * margin).dividedBy(Decimal(100, 0), 4);
}

// There is no margin without a positive cost, which also keeps the division away from a zero
// divisor. Example: cost 8 and price 10 give (2 × 100) / 8 = 25.00.
std::optional<Decimal> TProdutoCadFrm::marginOf(const Decimal& cost, const Decimal& price) {
  if (!(cost > Decimal(0, 0))) return std::nullopt;
  return ((price - cost) * Decimal(100, 0)).dividedBy(cost, 2);
}

// A price typed over a known cost is the margin the clerk now takes: the
// margin (and with it the suggestion) follows, not the other way round.
void TProdutoCadFrm::followPrice() {
  const auto margin = marginOf(decimalEntry("PRC_CUSTO")->value(), decimalEntry("PRC_VENDA")->value());
  // Nothing follows while browsing or without a positive cost; the margin entry then keeps its
  // typed value.
  if (!margin || !mainDataset()->isEditing()) return;
  decimalEntry("VALOR_LUCRO")->setValue(*margin);
  mainDataset()->setField("VALOR_LUCRO", *margin);  // the entry counts as untouched: the row keeps it
  refreshComputed();
}

// Example: 3 units at a cost of 2.5 give 7.5. A zero quantity or a zero cost gives zero.
Decimal TProdutoCadFrm::stockValue(const Decimal& quantity, const Decimal& cost) {
  if (quantity.isZero() || cost.isZero()) return Decimal(0, 0);
  return quantity * cost;
}

TProdutoCadFrm::TProdutoCadFrm(ChildContext& context, QWidget* parent)
    : RegistrationWindow(context, products(), parent) {
  // Single-shot, and restarted by nameChanged on each keystroke, so the search runs once typing
  // pauses for the configured interval.
  timer_.setSingleShot(true);
  timer_.setInterval(context.TempoDigitacao());
  connect(&timer_, &QTimer::timeout, this, &TProdutoCadFrm::searchTimeout);
  buildResults();
  // The filter sees Enter and Escape in both boxes before the boxes themselves do.
  for (QLineEdit* edit : {nameEdit(), referenceEdit()}) edit->installEventFilter(this);
  connect(nameEdit(), &QLineEdit::textChanged, this, &TProdutoCadFrm::nameChanged);
  connect(referenceEdit(), &QLineEdit::textChanged, this, &TProdutoCadFrm::referenceChanged);
  connect(decimalEntry("PRM_PRC"), &widgets::DecimalEdit::valueEdited, this, &TProdutoCadFrm::warnPromotion);
  connect(decimalEntry("PRC_VENDA"), &widgets::DecimalEdit::valueEdited, this, &TProdutoCadFrm::followPrice);
  // Returning to the first tab arranges its controls again.
  connect(tabs(), &QTabWidget::currentChanged, this, [this](int page) {
    if (page == 0) Abilita();
  });
  tabs()->setCurrentIndex(0);
}

void TProdutoCadFrm::buildResults() {
  // The search dataset is shared by name, so one made earlier is reused.
  found_ = dm().dataset("QryProdutoBusca");
  if (!found_) {
    data::DatasetOptions options;
    options.keyField = "COD_PRODUTOS";
    options.previewKey = false;
    found_ = dm().makeDataset("QryProdutoBusca", kSearch, options);
  }
  const ResultPanel results = makeResultPanel("Produtos", "PanelProdutos", "DBGridProdutos", this);
  results_ = results.panel;
  resultGrid_ = results.grid;
  showRows(resultGrid_, found_, {{"NOME", "Produto", ""}, {"REFERENCIA", "Referência", ""}});
  resultGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  resultGrid_->installEventFilter(this);
  // A double click on a result takes that row, just as Enter does in the grid.
  connect(resultGrid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { pick(index.row()); });
  results_->resize(520, 260);
}

void TProdutoCadFrm::showEvent(QShowEvent* event) {
  RegistrationWindow::showEvent(event);
  // maximized_ limits this to the first show.
  if (maximized_) return;
  maximized_ = true;
  // Once the main window has placed it.
  QTimer::singleShot(0, this, [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
  });
}

void TProdutoCadFrm::setStatus(int panel, const QString& text) {
  // Without a command host the status text is dropped.
  if (data::CommandHost* host = dm().commandHost()) host->setStatusText(panel, text);
}

// Text set here never starts a search or clears the window, because nameChanged and
// referenceChanged return while quiet_ is set.
void TProdutoCadFrm::setQuietly(QLineEdit* edit, const QString& text) {
  quiet_ = true;
  edit->setText(text);
  quiet_ = false;
}

// ------------------------------------------------------------- arrangement

void TProdutoCadFrm::Abilita() {
  // Taken before arrange, which may move the focus, so a reference search keeps the cursor in its
  // box.
  const bool onReference = referenceEdit()->hasFocus();
  arrange();
  if (onReference) referenceEdit()->setFocus();
}

void TProdutoCadFrm::arrangeExtra(DatasetState state) {
  const bool editing = state != DatasetState::Browse;
  GroupBox1()->setEnabled(true);  // the name and the reference search while browsing
  for (const QString& column : kRowControls)
    if (QWidget* w = control(column)) {
      w->setEnabled(editing);
      if (QLabel* l = label(column)) l->setEnabled(editing);
    }
  for (const QString& caption : kBoxes) box(caption)->setEnabled(editing);
  for (const char* column : {"COD_CLI_FORNECEDOR", "COD_CLI_FABRICANTE"}) pickerButton(column)->setEnabled(editing);
  // In Browse only the buttons and the status change: the entries keep the product shown and the
  // results panel stays as it is.
  if (state == DatasetState::Browse) {
    data::ButtonFlags flags = browsingButtons();
    flags.Consulta = hasListing();
    dm().HandleBtn(flags);
    setStatus(1, "Status: Consultando...");
    return;
  }
  if (state == DatasetState::Edit) {
    // An edit starts from the row as stored, not from what the boxes show.
    setQuietly(nameEdit(), mainDataset()->field("NOME").toString());
    Mostrar();
    setStatus(1, "Status: Editando...");
  } else {
    // Insert keeps the entries as New's LimparCampo left them.
    setStatus(1, "Status: Inserindo...");
  }
  // Both an edit and an insert hide the results panel.
  hideResults();
}

// ------------------------------------------------------------------ showing

void TProdutoCadFrm::Mostrar() {
  data::Dataset* row = mainDataset();
  setQuietly(nameEdit(), row->field("NOME").toString());
  setQuietly(referenceEdit(), row->field("REFERENCIA").toString());
  // Each numeric entry shows the row's value, or zero for null.
  for (const QString& column : kFirstTabNumbers + kTaxRates)
    decimalEntry(column)->setValue(entryValue(row->field(column)));
  showPickerNames();
  refreshComputed();
  // After a product is shown, the next key typed in the reference box clears the window
  // (referenceChanged).
  watchingReference_ = true;
}

void TProdutoCadFrm::clearEntries(bool withTaxRates) {
  // With withTaxRates false, the tax tab's rates are kept.
  for (const QString& column : withTaxRates ? kFirstTabNumbers + kTaxRates : kFirstTabNumbers)
    decimalEntry(column)->setValue(Decimal(0, 0));
  // The supplier and manufacturer picker texts are emptied as well.
  for (const char* column : {"COD_CLI_FORNECEDOR", "COD_CLI_FABRICANTE"}) textEntry(column)->clear();
  refreshComputed();
}

void TProdutoCadFrm::LimparCampo() {
  // The name is left as it is; the reference and every number, tax rates included, are cleared.
  setQuietly(referenceEdit(), {});
  clearEntries(true);
}

QString TProdutoCadFrm::computedText(const QString& column) const {
  // SUGESTAO is computed from the cost and the margin. Any other column gets the stock value from
  // the quantity and the cost. Both are shown with two places.
  const Decimal cost = decimalEntry("PRC_CUSTO")->value();
  if (column == "SUGESTAO")
    return text::formatNumber(suggestedPrice(cost, decimalEntry("VALOR_LUCRO")->value()), u",0.00");
  return text::formatNumber(stockValue(decimalEntry("EST_ATUAL")->value(), cost), u",0.00");
}

void TProdutoCadFrm::warnPromotion() {
  const Decimal sale = decimalEntry("PRC_VENDA")->value();
  // Only a status-bar warning, given only when the sale price is positive: a sale of 5.00 with a
  // promotion of 6.00 warns, while a sale price of 0 never does.
  if (sale > Decimal(0, 0) && decimalEntry("PRM_PRC")->value() > sale)
    setStatus(0, "Atenção: Preço de PROMOÇÃO digitado maior que o preço de VENDA normal.");
}

// ---------------------------------------------------------- name search

void TProdutoCadFrm::nameChanged() {
  // Only the operator's typing while browsing starts the timer.
  if (quiet_ || mainDataset()->state() != DatasetState::Browse) return;
  timer_.start();
}

void TProdutoCadFrm::searchTimeout() {
  timer_.stop();
  // The row may have entered an edit while the timer was running.
  if (mainDataset()->state() != DatasetState::Browse) return;
  // A name search replaces a reference search: the reference box is emptied and watching starts
  // again.
  setQuietly(referenceEdit(), {});
  watchingReference_ = true;
  guarded([this] {
    if (!nameEdit()->text().isEmpty()) {
      Sql();
    } else {
      // An empty name returns to the first row with blank entries.
      clearEntries(true);
      hideResults();
      mainDataset()->first();
    }
  });
  // Arranged after both branches, so the buttons match the row now current.
  Abilita();
}

void TProdutoCadFrm::Sql() {
  // Closed and reopened so that the new parameter takes effect.
  found_->close();
  found_->setParam("1", "%" + nameEdit()->text() + "%");
  found_->open();
  // With no rows, the panel is left as it was.
  if (found_->isEmpty()) return;
  // The panel is placed right under the name box, in this window's coordinates.
  const QPoint below = nameEdit()->mapTo(this, QPoint(0, nameEdit()->height()));
  results_->move(below);
  results_->show();
  results_->raise();
}

void TProdutoCadFrm::hideResults() { results_->hide(); }

void TProdutoCadFrm::nameEnter() {
  timer_.stop();
  const bool differs = nameEdit()->text() != mainDataset()->field("NOME").toString();
  // Enter on an unchanged name, with no panel open, only moves to the next control.
  if (!differs && !results_->isVisible()) {
    focusNextPrevChild(true);
    return;
  }
  guarded([this] { Sql(); });
  // A single match is taken at once. Several matches move the keyboard to the grid's first row,
  // and none gives a message.
  if (found_->fetchedRowCount() == 1) {
    pick(0);
  } else if (found_->fetchedRowCount() > 1) {
    resultGrid_->setFocus();
    resultGrid_->selectRow(0);
  } else {
    hideResults();
    ui::prompt().message("Atenção!", "Produto não Cadastrado.", ui::Icon::Error);
  }
}

void TProdutoCadFrm::pick(int row) {
  // Rows out of range, such as -1 from an empty grid, are ignored.
  if (row < 0 || row >= found_->fetchedRowCount()) return;
  // Locating by key makes the chosen product the main dataset's current row.
  mainDataset()->locate("COD_PRODUTOS", found_->fieldAt(row, "COD_PRODUTOS"));
  Mostrar();
  hideResults();
  // Stopped so that a pending name search cannot replace the product just picked.
  timer_.stop();
  Abilita();
  nameEdit()->setFocus();
}

// ------------------------------------------------------- reference search

void TProdutoCadFrm::referenceChanged() {
  // Only the first keystroke after a shown product acts: it clears the name and the first tab's
  // numbers and returns to the first row. Watching then stops until Mostrar or a name search
  // starts it again.
  if (quiet_ || !watchingReference_ || mainDataset()->state() != DatasetState::Browse) return;
  watchingReference_ = false;
  setQuietly(nameEdit(), {});
  clearEntries(false);
  mainDataset()->first();
}

void TProdutoCadFrm::referenceEnter() {
  const QString typed = referenceEdit()->text();
  // An empty box, or the current row's own reference, only moves to the next control.
  if (typed.isEmpty() || typed == mainDataset()->field("REFERENCIA").toString()) {
    focusNextPrevChild(true);
    return;
  }
  findReference(typed);
}

bool TProdutoCadFrm::findReference(const QString& reference) {
  const bool found = mainDataset()->locate("REFERENCIA", reference);
  if (found) {
    Mostrar();
    nameEdit()->setFocus();
  } else {
    // When the reference is not found, a message is shown and the box is emptied; the current row
    // stays.
    ui::prompt().message("Atenção!", reference + "\nReferência não cadastrada.", ui::Icon::Error);
    setQuietly(referenceEdit(), {});
  }
  // Selected in both cases, so the next typing replaces it.
  referenceEdit()->selectAll();
  Abilita();
  return found;
}

bool TProdutoCadFrm::showReference(const QString& reference) {
  // Refused while editing, so an edit is never left for another row.
  if (mainDataset()->isEditing()) return false;
  hideResults();
  // A pending name search would empty the reference that is set next.
  timer_.stop();
  referenceEdit()->setFocus();
  setQuietly(referenceEdit(), reference);
  return findReference(reference);
}

bool TProdutoCadFrm::openOnReference(ChildContext& context, const QString& reference) {
  QWidget* window = nullptr;
  // AddAChild fills window with the "ProdutosMnu" child. The cast gives null when that child is
  // not a TProdutoCadFrm, and then false is returned.
  context.AddAChild("ProdutosMnu", &window);
  auto* products = qobject_cast<TProdutoCadFrm*>(window);
  return products && products->showReference(reference);
}

// ----------------------------------------------------------------- commands

void TProdutoCadFrm::Consulta() {
  if (hasListing()) context().AddAChild(kListing);
}

void TProdutoCadFrm::New() {
  // Only from browsing, and on the first tab, where the entries are.
  if (mainDataset()->state() != DatasetState::Browse) return;
  tabs()->setCurrentIndex(0);
  guarded([this] {
    // If NewSave fails, nothing more happens. Otherwise the entries are blanked and the new row
    // gets the context's default unit, TIPO_PRODUTO 0 (which keeps it in this window's query) and
    // ENABLE_NUMSERIE 0.
    if (!dm().NewSave(mainDataset())) return;
    LimparCampo();
    mainDataset()->setField("APR_UND", context().und_default());
    mainDataset()->setField("TIPO_PRODUTO", 0);
    mainDataset()->setField("ENABLE_NUMSERIE", 0);
    Abilita();
  });
}

bool TProdutoCadFrm::canEditCancel() {
  // The row's own reference, not the edit's text: after a save the edit is
  // empty while the row is still current, and its reference would then be
  // refused as another product's.
  if (mainDataset()->state() == DatasetState::Browse)
    rememberedReference_ = mainDataset()->field("REFERENCIA").toString();
  // Outside Browse, or on a real row, the edit or cancel goes ahead; on the placeholder row it is
  // refused.
  if (mainDataset()->state() != DatasetState::Browse || !onPlaceholderRow()) return true;
  ui::prompt().message("Atenção", "Nenhum Produto selecionado\nSelecione um registro e tente novamente",
                       ui::Icon::Warning);
  nameEdit()->setFocus();
  return false;
}

void TProdutoCadFrm::Editcancel() {
  // Taken before EditCancel changes the state, to tell leaving an edit from starting one.
  const bool browsing = mainDataset()->state() == DatasetState::Browse;
  EditCancel();
  // Labels that a failed save marked are put back.
  for (const char* column : {"EST_ATUAL", "NOME", "REFERENCIA", "PRC_VENDA"}) restoreLabel(column);
  if (!browsing && mainDataset()->state() == DatasetState::Browse) {
    // Leaving an edit: the window starts over on its first row.
    mainDataset()->first();
    setQuietly(nameEdit(), {});
    clearEntries(false);
  }
}

void TProdutoCadFrm::Save() {
  // There is nothing to save while browsing.
  if (!mainDataset()->isEditing()) return;
  guarded([this] {
    updateRecord();
    // An entry that cannot be read stops the save.
    if (!entriesReadable()) return;
    const bool inserting = mainDataset()->state() == DatasetState::Insert;
    const QString reference = referenceEdit()->text();
    // The reference is checked only for a new product or a changed reference. Editing a product
    // stored as "A1" and keeping "A1" skips the query; changing it to a reference another product
    // holds is refused. The row with COD_PRODUTOS 0 never counts as a holder.
    if (inserting || reference != rememberedReference_) {
      // Unique over every kind of product: the island sells by reference.
      const auto found = dm().IBTransaction1().selectOne(
          "Select REFERENCIA, NOME from PRODUTOS Where (REFERENCIA=:REF) and (Produtos.COD_PRODUTOS<>0)",
          {{"REF", reference}});
      if (found) {
        ui::prompt().message(applicationTitle(retaguarda::program()),
                             "Referência já cadastrada!\nDigite uma outra diferente.", ui::Icon::None);
        referenceEdit()->setFocus();
        referenceEdit()->selectAll();
        return;
      }
    }
    SalvarCampos();
  });
}

bool TProdutoCadFrm::CamposPreenchidos() {
  // Stored only with a name and a reference that are more than blanks, a sale price not below zero
  // and a unit.
  const bool stored = !nameEdit()->text().trimmed().isEmpty() && !referenceEdit()->text().trimmed().isEmpty() &&
                      !decimalEntry("PRC_VENDA")->value().isNegative() && !textEntry("APR_UND")->text().isEmpty();
  if (stored) return true;
  // Otherwise each label is marked or restored, so marks left on entries filled since then go
  // away.
  auto mark = [this](const QString& column, bool missing) { missing ? markMissing(column) : restoreLabel(column); };
  mark("NOME", nameEdit()->text().isEmpty());
  mark("REFERENCIA", referenceEdit()->text().isEmpty());
  mark("PRC_VENDA", decimalEntry("PRC_VENDA")->value() <= Decimal(0, 0));
  mark("EST_ATUAL", decimalEntry("EST_ATUAL")->value().isNegative());
  mark("APR_UND", textEntry("APR_UND")->text().isEmpty());
  return false;
}

// Texts as entered; numbers as shown, written when the operator changed
// them (or the product is new): the stock moves with every sale meanwhile,
// and a rate stored with more places than its entry shows stays as it is.
void TProdutoCadFrm::writeEntries() {
  data::Dataset* row = mainDataset();
  const bool inserting = row->state() == DatasetState::Insert;
  row->setField("NOME", nameEdit()->text());
  row->setField("REFERENCIA", referenceEdit()->text());
  for (const QString& column : kFirstTabNumbers + kTaxRates) {
    widgets::DecimalEdit* entry = decimalEntry(column);
    const db::Value stored = row->field(column);
    // The value is written for a new row, for a null column, or for an entry the operator changed
    // to a different value. Otherwise the stored value stays, so stock movements booked meanwhile
    // are not overwritten.
    if (inserting || stored.isNull() || (entry->edited() && stored.toDecimal() != entry->value()))
      row->setField(column, entry->value());
  }
}

void TProdutoCadFrm::SalvarCampos() {
  restoreLabel("NOME");
  restoreLabel("APR_UND");
  // A promotion quantity needs a promotion price: a quantity of 10 with a price of 0 is refused
  // before the mandatory check.
  if (!decimalEntry("PRM_QUANT")->value().isZero() && decimalEntry("PRM_PRC")->value().isZero()) {
    ui::prompt().message("Atenção", "Preço de Promoção não pode ser zero", ui::Icon::Information);
    return;
  }
  if (!CamposPreenchidos()) {
    ui::prompt().message("Atenção", mandatoryMessage(), ui::Icon::Information);
    return;
  }
  guarded([this] {
    // The entries are copied into the row only after both checks have passed. The entries are
    // blanked once NewSave succeeds.
    writeEntries();
    if (!dm().NewSave(mainDataset())) return;
    LimparCampo();
    Abilita();
  });
}

bool TProdutoCadFrm::canDelete() {
  // The placeholder row cannot be deleted.
  if (!onPlaceholderRow()) return true;
  ui::prompt().message("Atenção", "Nenhum Produto selecionado\nSelecione um registro e tente novamente",
                       ui::Icon::Warning);
  return false;
}

void TProdutoCadFrm::Del() {
  // Deleting works only on the first tab while browsing.
  if (tabs()->currentIndex() != 0 || mainDataset()->state() != DatasetState::Browse) return;
  // The key is taken before the delete so the row can be looked for afterwards: finding it means
  // the delete did not happen.
  const db::Value key = mainDataset()->keyValue();
  RegistrationWindow::Del();
  if (mainDataset()->locate("COD_PRODUTOS", key)) return;  // not deleted
  // After a delete, the name is emptied and the window returns to the first row.
  setQuietly(nameEdit(), {});
  mainDataset()->first();
  Abilita();
}

void TProdutoCadFrm::Seleciona_Forn() { openPicker("COD_CLI_FORNECEDOR"); }
void TProdutoCadFrm::Seleciona_Fabri() { openPicker("COD_CLI_FABRICANTE"); }

// -------------------------------------------------------------------- keys

bool TProdutoCadFrm::eventFilter(QObject* watched, QEvent* event) {
  const bool browsing = mainDataset()->state() == DatasetState::Browse;
  // The focus hints appear only while browsing, when the boxes search.
  if (event->type() == QEvent::FocusIn && browsing) {
    if (watched == nameEdit()) setStatus(0, "Digite o Nome do Produto que Deseja Procurar.");
    if (watched == referenceEdit()) setStatus(0, "Digite a Referência do Produto que Deseja Procurar + <Enter>.");
  }
  // Only key presses are handled here; other events go to the base class.
  if (event->type() != QEvent::KeyPress) return RegistrationWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = ui::isEnter(key);
  const bool escape = key->key() == Qt::Key_Escape;
  if (watched == nameEdit()) {
    if (enter) {
      browsing ? nameEnter() : void(focusNextPrevChild(true));
    } else if (escape) {
      // Escape in the name box cancels an edit. While browsing, it hides an open results panel and
      // empties the name, or otherwise closes the window.
      if (!browsing) {
        context().clickCommand(Command::Cancelar);
      } else if (results_->isVisible()) {
        hideResults();
        setQuietly(nameEdit(), {});
      } else {
        closeWindow();
      }
    } else {
      // Other keys return false, so the box receives them as typing.
      return false;
    }
    return true;
  }
  if (watched == referenceEdit()) {
    // Any key in the reference box stops a pending name search, which would otherwise empty the
    // reference.
    timer_.stop();
    if (enter) {
      browsing ? referenceEnter() : void(focusNextPrevChild(true));
    } else if (escape) {
      // Escape moves back to the previous control.
      focusNextPrevChild(false);
    } else {
      return false;
    }
    return true;
  }
  if (watched == resultGrid_) {
    if (enter) {
      // Enter takes the results dataset's current row.
      pick(found_->currentRow());
    } else if (escape) {
      hideResults();
      setQuietly(nameEdit(), {});
      nameEdit()->setFocus();
    } else {
      return false;
    }
    return true;
  }
  return RegistrationWindow::eventFilter(watched, event);
}

}  // namespace vexo::retaguarda
