/*
 * Registration window for the items of one inventory. The description below gives the base window
 * its grid, fields, mandatory order and a master selector of inventories, and the item query is
 * bound to that selector's COD_INVENTARIO. Picking a product fills the reference and name, takes
 * the quantity from stock and the unit value from the sale price, then recomputes the subtotal.
 * The possession box decides whether the possessor's CNPJ and state registration can be edited,
 * and clears them when its rule says so. Three context-menu commands run store functions on the
 * chosen inventory inside one savepoint.
 */
#include "retaguarda/fiscal/inventory/inventario_itens_cad.h"

#include <QHeaderView>
#include <QMdiSubWindow>

#include "platform/sintegra/fields.h"
#include "retaguarda/core/listing/listing_statement.h"
#include "retaguarda/fiscal/inventory/inventory_store.h"
#include "retaguarda/core/listing/pick_from.h"
#include "retaguarda/fiscal/inventory/possession.h"
#include "shared/search/consulta_geral.h"
#include "shared/search/select_frm.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"

namespace vexo::fiscal {
namespace {

using namespace retaguarda;
using data::DatasetState;

const QString kPossessionHint =
    "1- Código destinado a especificar a existência de relacionamento de um Registro de Exportação com uma NF de "
    "remessa com fim específico (1:1).\n"
    "2- Código destinado a especificar a existência de relacionamento de um Registro de Exportação com mais de uma "
    "NF de remessa com fim específico (1:N).\n"
    "3- Código destinado a especificar a existência de relacionamento de mais de um Registro de Exportação com "
    "somente uma NF de remessa com fim específico (N:1).";

// The order of .grid is the order of the grid's columns, and DBGrid1TitleClick indexes it by
// header section. mandatoryOrder repeats exactly the four fields marked mandatory.
Description items() {
  return {
      .className = "TInventario_ItensCadFrm",
      .caption = "Cadastro :: Itens Inventário",
      .dataset = "DstInventario_Itens",
      .selectSql =
          "select * from INVENTARIO_ITENS\nwhere COD_INVENTARIO  =  :COD_INVENTARIO\n"
          "order by COD_INVENTARIO_ITENS DESC",
      .grid = {{"COD_PRODUTOS", "Referência", ""},
               {"PRODUTO", "Produto", ""},
               {"QUANTIDADE", "Quantidade", ",0.000"},
               {"VALOR_UNITARIO", "Valor Unitário", ",0.00"},
               {"VALOR_PRODUTO", "Sub Total", ",0.00"},
               {"COD_POSSE", "Posse", ""},
               {"UF_POSSUIDOR", "UF", ""},
               {"CNPJ_POSSUIDOR", "CNPJ", ""},
               {"IE_EST_POSSUIDOR", "Insc. Estadual", ""}},
      .master =
          MasterSelector{
              .caption = "Selecione a Data do Inventário:",
              .list = {"QryInventario", "select COD_INVENTARIO, DATAHORA from INVENTARIO\nORDER BY DATAHORA DESC",
                       "COD_INVENTARIO", "DATAHORA"},
              .link = {"CadInventarioMnu", "DstInventario"},
              .noneText = "Não há Inventário cadastrado\nCadastre um \"Inventário\" e só então tente cadastrar um "
                          "\"Ítem Inventário\"\n\nPara Cadastrar um Inventario, clique em:\nPrograma >Fiscal "
                          ">SIntegra >Cadastro de Inventário"},
      .fields = {{.kind = FieldKind::TextEntry,
                  .column = "COD_PRODUTOS",
                  .caption = "Referência:",
                  .mandatory = true,
                  .maxLength = 30},
                 {.kind = FieldKind::TextEntry,
                  .column = "PRODUTO",
                  .caption = "Produto:",
                  .mandatory = true,
                  .maxLength = 50},
                 {.kind = FieldKind::DecimalEntry,
                  .column = "QUANTIDADE",
                  .caption = "Quantidade:",
                  .format = ",0.000",
                  .decimals = 3},
                 {.kind = FieldKind::DecimalEntry,
                  .column = "VALOR_UNITARIO",
                  .caption = "Valor Unitário:",
                  .format = ",0.00",
                  .decimals = 3},
                 {.kind = FieldKind::DecimalEntry,
                  .column = "VALOR_PRODUTO",
                  .caption = "Sub Total:",
                  .format = ",0.00",
                  .decimals = 3},
                 {.kind = FieldKind::Lookup,
                  .column = "COD_POSSE",
                  .caption = "Posse:",
                  .mandatory = true,
                  .list = {"QryPosse", "select * from SINTEGRA_TABELAS\nwhere TIPO = 'COD_POSSE'", "VALOR",
                           "DESCRICAO"}},
                 {.column = "CNPJ_POSSUIDOR", .caption = "CNPJ:", .maxLength = 30},
                 {.column = "IE_EST_POSSUIDOR", .caption = "Insc. Estadual:", .maxLength = 30},
                 {.kind = FieldKind::Choice,
                  .column = "UF_POSSUIDOR",
                  .caption = "UF:",
                  .mandatory = true,
                  .choices = sintegra::stateAbbreviations()}},
      .mandatoryOrder = {"COD_PRODUTOS", "PRODUTO", "COD_POSSE", "UF_POSSUIDOR"},
      .log = MandatoryLog::Pair,
  };
}

// COD_INVENTARIO_ITENS and COD_INVENTARIO are table-qualified and hidden as columns 0 and 1, so
// only reference, product, CNPJ and state registration are visible.
retaguarda::SearchDescription search() {
  return {.caption = "Consulta de Ítens do Iventário",
          .table = "INVENTARIO",
          .joinTable = "INVENTARIO_ITENS",
          // COD_INVENTARIO is in both tables of the join.
          .fields = {"INVENTARIO_ITENS.COD_INVENTARIO_ITENS", "INVENTARIO_ITENS.COD_INVENTARIO", "COD_PRODUTOS",
                     "PRODUTO", "CNPJ_POSSUIDOR", "IE_EST_POSSUIDOR"},
          .captions = {"COD_INVENTARIO_ITENS", "COD_INVENTARIO", "Referencia", "Produto", "CNPJ", "Insc_Estadual"},
          .hiddenColumns = {0, 1}};
}

}  // namespace

// arrangeExtra dereferences picker_, so buildPicker must run before arrange. The rowsReset
// connection is made before the first labelInventories call, so later reloads of the inventory
// list are relabelled as well.
TInventario_ItensCadFrm::TInventario_ItensCadFrm(ChildContext& context, QWidget* parent)
    : RegistrationWindow(context, items(), parent) {
  setMinimumSize(460, 430);
  list("COD_POSSE")->setToolTip(kPossessionHint);
  list("COD_POSSE")->view()->setMinimumWidth(377);
  // Choosing a possession reapplies its rule straight away, clearing and enabling the possessor
  // entries.
  connect(list("COD_POSSE"), &QComboBox::activated, this, &TInventario_ItensCadFrm::DBLookupComboBox2Click);
  // Only leaving the unit value recomputes the subtotal from here; Seleciona_Produto calls the
  // same slot after a pick.
  connect(decimalEntry("VALOR_UNITARIO"), &QLineEdit::editingFinished, this,
          &TInventario_ItensCadFrm::CurrencyEdit3Exit);
  connect(masterQuery(), &data::Dataset::rowsReset, this, &TInventario_ItensCadFrm::labelInventories);
  connect(DBGrid1()->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &TInventario_ItensCadFrm::DBGrid1TitleClick);
  buildPicker();
  buildBulkCommands();
  labelInventories();
  arrange();
}

// The button sits in the reference entry's container; a click opens the product picker with no
// first letter.
void TInventario_ItensCadFrm::buildPicker() {
  picker_ = listing::addPickerButton(GroupBox1(), textEntry("COD_PRODUTOS")->parentWidget(), "DETALHES DOS CONTATOS");
  connect(picker_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

// Qt::ActionsContextMenu turns the window's actions into its right-click menu. bulk_ keeps the
// table order, so bulkCommand(0), (1) and (2) are zero-negative, delete-no-quantity and
// delete-no-subtotal.
void TInventario_ItensCadFrm::buildBulkCommands() {
  setContextMenuPolicy(Qt::ActionsContextMenu);
  const struct {
    const char* text;
    void (TInventario_ItensCadFrm::*run)();
  } commands[] = {
      {"ZERAR campo QUANTIDADE para produtos com quantidade NEGATIVA",
       &TInventario_ItensCadFrm::ZerarcampoQuantidadeparaprodutoscomquantidadenegativa1Click},
      {"EXCLUIR produtos com QUANTIDADE ZERO ou NEGATIVA",
       &TInventario_ItensCadFrm::EXCLUIRprodutoscomQUANTIDADEZERO1Click},
      {"EXCLUIR produtos com SUBTOTAL ZERO ou NEGATIVO",
       &TInventario_ItensCadFrm::EXCLUIRprodutoscomSUBTOTALZERO1Click},
  };
  for (const auto& c : commands) {
    auto* action = new QAction(QString::fromUtf8(c.text), this);
    connect(action, &QAction::triggered, this, c.run);
    addAction(action);
    bulk_ << action;
  }
}

// The inventory list shows each inventory's number and date.
void TInventario_ItensCadFrm::labelInventories() {
  // fetchAll comes first so fetchedRowCount covers every inventory. The loop assumes box item i is
  // dataset row i, and it stops at the shorter of the two so neither is indexed past its end.
  data::Dataset* inventories = masterQuery();
  QComboBox* box = masterSelector();
  inventories->fetchAll();
  for (int row = 0; row < inventories->fetchedRowCount() && row < box->count(); ++row)
    box->setItemText(row, data::displayText(inventories->fieldAt(row, "COD_INVENTARIO")) + " - " +
                              data::displayText(inventories->fieldAt(row, "DATAHORA"), "dd/mm/yyyy"));
}

// Maximises the hosting MDI sub-window on the first show only, so a window the user has restored
// is not maximised again. If the parent is no QMdiSubWindow, the flag is still set and nothing
// else happens.
void TInventario_ItensCadFrm::showEvent(QShowEvent* event) {
  RegistrationWindow::showEvent(event);
  if (maximised_) return;
  maximised_ = true;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
}

// Also serves as setDefaults. The three amounts are reset to zero with three decimals; possession,
// CNPJ, state registration and UF are left as they were.
void TInventario_ItensCadFrm::LimparCampos() {
  textEntry("COD_PRODUTOS")->clear();
  textEntry("PRODUTO")->clear();
  for (const char* column : {"QUANTIDADE", "VALOR_UNITARIO", "VALOR_PRODUTO"})
    decimalEntry(column)->setValue(Decimal(0, 3));
}

// Returns null when the list is inactive, empty or has no selection, and canNew and runBulk treat
// null as no inventory. Otherwise it reads the master query's current row, so that row must follow
// the box.
db::Value TInventario_ItensCadFrm::chosenInventory() const {
  data::Dataset* inventories = masterQuery();
  if (!inventories->isActive() || inventories->isEmpty() || masterSelector()->currentIndex() < 0) return {};
  return inventories->field("COD_INVENTARIO");
}

// Blocks a new item with an error message while no inventory is chosen.
bool TInventario_ItensCadFrm::canNew() {
  if (!chosenInventory().isNull()) return true;
  ui::prompt().message("Atençao",
                       "Nenhum \"Item de Inventário\" selecionado\nSelecione um \"Inventário\" e tente novamente...",
                       ui::Icon::Error);
  return false;
}

// ----------------------------------------------------------------- possession

void TInventario_ItensCadFrm::DBLookupComboBox2Click() { applyPossession(); }

// Outside editing, possession stays empty, so captions and enabling follow
// possessionRule(nullopt), not the stored row. Clearing happens only while editing, on both the
// entry and the dataset field, so the save writes nulls.
void TInventario_ItensCadFrm::applyPossession() {
  const bool editing = mainDataset()->isEditing();
  QComboBox* box = list("COD_POSSE");
  std::optional<int> possession;
  if (editing && box->currentIndex() >= 0) possession = box->currentData().toInt();
  const PossessionRule rule = possessionRule(possession);
  if (editing && rule.clearsPossessor) {
    for (const char* column : {"CNPJ_POSSUIDOR", "IE_EST_POSSUIDOR"}) {
      textEntry(column)->clear();
      mainDataset()->setField(column, db::Value());
    }
  }
  label("CNPJ_POSSUIDOR")->setText(rule.cnpjCaption);
  for (const char* column : {"CNPJ_POSSUIDOR", "IE_EST_POSSUIDOR"}) {
    label(column)->setEnabled(rule.possessorEnabled);
    control(column)->setEnabled(rule.possessorEnabled);
  }
}

// The picker works only in Edit or Insert state; possession rules are reapplied on every state
// change.
void TInventario_ItensCadFrm::arrangeExtra(DatasetState state) {
  const bool editing = state == DatasetState::Edit || state == DatasetState::Insert;
  picker_->setEnabled(editing);
  applyPossession();
}

// Runs after the mandatory checks. An empty warning lets the save proceed; otherwise a Yes/No
// question defaulting to Yes returns true only on Yes.
bool TInventario_ItensCadFrm::checkAfterMandatory() {
  const QString warning = possessorWarning(textEntry("CNPJ_POSSUIDOR")->text(), textEntry("IE_EST_POSSUIDOR")->text(),
                                           list("UF_POSSUIDOR")->currentText());
  if (warning.isEmpty()) return true;
  return ui::prompt().ask("Atenção!", warning, ui::Buttons::YesNo, ui::Answer::Yes, ui::Icon::Information) ==
         ui::Answer::Yes;
}

// If SetStrValues throws, the error is shown and the search window is never opened.
void TInventario_ItensCadFrm::Consulta() {
  const retaguarda::SearchDescription s = search();
  search::TConsultaGeralListFrm& window = context().ConsultaGeralListFrm();
  try {
    window.SetStrValues(masterQuery(), mainDataset(), s.table, s.joinTable, s.fields, s.captions, s.hiddenColumns);
  } catch (const std::exception& error) {
    showError(error);
    return;
  }
  window.setWindowTitle(s.caption);
  window.exec();
  // Focus returns to the grid once the modal search closes.
  DBGrid1()->setFocus();
}

// ------------------------------------------------------------- product picker

void TInventario_ItensCadFrm::BitBtn1Click(QChar firstLetter) {
  // Picks write into the entries, so nothing opens unless the dataset is editing.
  if (!mainDataset()->isEditing()) return;
  try {
    // The placeholder product (key 0) is no product to count.
    listing::pickFrom(
        context(), "Selecione o Produto...",
        "SELECT referencia, nome, prc_venda, est_atual\nFROM PRODUTOS\nWHERE COD_PRODUTOS > 0\nORDER BY NOME",
        firstLetter, [this] { Seleciona_Produto(); });
  } catch (const std::exception& error) {
    showError(error);
  }
}

void TInventario_ItensCadFrm::Seleciona_Produto() {
  search::TSelectFrm& picker = context().SelectFrm();
  data::Dataset* picked = picker.QrySelect();
  textEntry("COD_PRODUTOS")->clear();
  textEntry("PRODUTO")->clear();
  if (picked->isActive() && !picked->isEmpty() && !picked->field("NOME").isNull()) {
    textEntry("PRODUTO")->setText(picked->field("NOME").toString());
    textEntry("COD_PRODUTOS")->setText(picked->field("REFERENCIA").toString());
    const db::Value stock = picked->field("EST_ATUAL"), price = picked->field("PRC_VENDA");
    decimalEntry("QUANTIDADE")->setValue(stock.isNull() ? Decimal(0, 3) : stock.toDecimal());
    decimalEntry("VALOR_UNITARIO")->setValue(price.isNull() ? Decimal(0, 3) : price.toDecimal());
    CurrencyEdit3Exit();
  }
  picker.accept();
}

// Subtotal is unit value times quantity, written only while editing.
void TInventario_ItensCadFrm::CurrencyEdit3Exit() {
  if (!mainDataset()->isEditing()) return;
  decimalEntry("VALOR_PRODUTO")
      ->setValue(decimalEntry("VALOR_UNITARIO")->value() * decimalEntry("QUANTIDADE")->value());
}

// ---------------------------------------------------------------------- sort

void TInventario_ItensCadFrm::DBGrid1TitleClick(int column) {
  data::Dataset* itemsSet = mainDataset();
  // Sorting happens only in browse state and only for columns present in the description's grid.
  // For example, column 2 sorts by QUANTIDADE; the default order is newest item first.
  if (itemsSet->state() != DatasetState::Browse || column < 0 || column >= description().grid.size()) return;
  try {
    ui::BusyCursor busy;
    const listing::TitleSort sort("TInventario_ItensCadFrm", {}, "ORDER BY COD_INVENTARIO_ITENS DESC",
                                  Qt::CaseInsensitive);
    listing::sortDataset(*itemsSet, sort, description().grid[column].field);
  } catch (const std::exception& error) {
    showError(error);
  }
  // Runs after the try block, whether or not the sort failed.
  dm().DefSenderDtsStateChange(itemsSet);
}

// -------------------------------------------------------------- bulk commands

void TInventario_ItensCadFrm::runBulk(const QString& question, void (*work)(db::Transaction&, const db::Value&)) {
  // While a record is being edited, nothing happens and no prompt is shown.
  if (mainDataset()->isEditing()) return;
  const db::Value inventory = chosenInventory();
  if (inventory.isNull()) {
    ui::prompt().message("Atenção",
                         "Nenhum \"Inventário\" selecionado\nSelecione um \"Inventário\" e tente novamente...",
                         ui::Icon::Error);
    return;
  }
  // The question defaults to No, so only an explicit Yes runs the command.
  if (ui::prompt().ask("Atenção", question, ui::Buttons::YesNo, ui::Answer::No, ui::Icon::Question) != ui::Answer::Yes)
    return;
  try {
    ui::BusyCursor busy;
    db::Transaction& t = dm().IBTransaction1();
    // The savepoint undoes partial work if work throws, before the error is shown. Release
    // followed by commitRetaining commits the work on IBTransaction1.
    db::Savepoint unit(t);
    work(t, inventory);
    unit.release();
    t.commitRetaining();
  } catch (const std::exception& error) {
    showError(error);
    return;
  }
  // The grid is not refreshed here, which is why the user is told to reopen the window.
  ui::prompt().message("Atenção", "Feche a tela e abra novamente para visualizar as alterações.",
                       ui::Icon::Information);
}

// zeroNegativeQuantities zeroes the subtotal before the quantity, because once the quantity is 0
// the QUANTIDADE < 0 filter no longer finds those rows.
void TInventario_ItensCadFrm::ZerarcampoQuantidadeparaprodutoscomquantidadenegativa1Click() {
  runBulk(
      "Tem certeza que deseja ZERAR o campo QUANTIDADE dos produtos com quantidade NEGATIVA no inventário "
      "selecionado?",
      zeroNegativeQuantities);
}

// The filter is <= 0, so both zero and negative quantities are deleted.
void TInventario_ItensCadFrm::EXCLUIRprodutoscomQUANTIDADEZERO1Click() {
  runBulk("Tem certeza que deseja EXCLUIR produtos com QUANTIDADE ZERO ou NEGATIVA no inventário selecionado?",
          deleteItemsWithoutQuantity);
}

void TInventario_ItensCadFrm::EXCLUIRprodutoscomSUBTOTALZERO1Click() {
  runBulk("Tem certeza que deseja EXCLUIR produtos com SUBTOTAL ZERO ou NEGATIVO no inventário selecionado?",
          deleteItemsWithoutTotal);
}

}  // namespace vexo::fiscal
