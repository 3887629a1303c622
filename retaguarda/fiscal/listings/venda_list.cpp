/*
 * Builds the sales listing as a declarative description (fixed SQL, sort map, grid, filters,
 * period rule) for ListingWindow, plus overrides around it. extraConditions adds the period and
 * the group by. followGroup keeps the subgroup list in step with the group. eventFilter holds
 * Enter on an unregistered customer. afterGerar copies the filters' shown texts into generated_,
 * and printout turns them into the memo beside the main query's rows, which report hands to
 * vendaReport.
 */
#include "retaguarda/fiscal/listings/venda_list.h"

#include <QKeyEvent>

#include "retaguarda/fiscal/common/warranty.h"
#include "shared/data/dataset_model.h"
#include "shared/log/audit_log.h"
#include "shared/ui/error_message.h"
#include "shared/ui/prompt.h"
#include "shared/ui/keys.h"
#include "base/clock/clock.h"

namespace vexo::fiscal {

using namespace retaguarda::listing;

namespace {

// The group query binds :CODGRUPOP, which followGroup fills with the chosen group's key.
const QString kAllSubgroups = "select CODSUBGRUPOP, CODGRUPOP, Nome from SUBGRUPOP order by Nome";
const QString kGroupSubgroups = "select CODSUBGRUPOP, CODGRUPOP, Nome from SUBGRUPOP\nwhere\n CODGRUPOP = :CODGRUPOP";

const QString kNoDate = "Digite uma Data valida";

// The warranty columns drawn as their states.
constexpr int kWarrantyColumns[] = {9, 10};

}  // namespace

// The period line is always first, even when a date is empty; each named filter follows only when
// set, so with just a group chosen the memo has two lines: the period, then "Grupo: " and the
// group's text.
QStringList vendaMemo(const VendaFilters& f) {
  QStringList memo{"Relatório de Vendas entre " + f.from + " e " + f.to};
  // The pointers reach into f and are read only within this call.
  const std::pair<const char*, const QString*> named[] = {
      {"Frentista: ", &f.attendant}, {"Cliente: ", &f.customer}, {"Grupo: ", &f.group}, {"Sub-Grupo: ", &f.subgroup}};
  for (const auto& [caption, value] : named)
    if (!value->isEmpty()) memo << QString::fromUtf8(caption) + *value;
  return memo;
}

TVendaListFrm::TVendaListFrm(retaguarda::ChildContext& context, QWidget* parent)
    : ListingWindow(context, description(), parent) {
  // Columns 9 and 10 are the last two grid entries, the warranty dates shown a second time as
  // states; each delegate is parented to the grid.
  for (int column : kWarrantyColumns) DBGrid1()->setItemDelegateForColumn(column, new WarrantyDelegate(DBGrid1()));
  // Changing the group relists the subgroups.
  connect(filterList("DBLookupComboBox2"), &QComboBox::currentIndexChanged, this, &TVendaListFrm::followGroup);
}

// The orders are chosen through a join with PEDIDOS, which picks the same
// items as a sub-select of their orders. PEDIDOS is joined before the
// outer join, so the period finds the orders through IX_PEDIDOS_DATAHORA
// and their items through their foreign key (after the outer join the
// server read every item ever sold); the "+ 0" keeps the engine from
// reading every item and looking its order up, whatever the index
// statistics say.
Description TVendaListFrm::description() {
  // Each filter condition starts with " and", which the fixed WHERE allows. In the select, the
  // sums are fields 7 and 8 and NUM_NF is field 9. The other sortable columns, such as PRODUTO,
  // belong to PEDIDOS_ITENS, the table the prefix names.
  return {
      .className = "TVendaListFrm",
      .caption = "Listagem :: Vendas",
      .query = "QryListVend",
      .name = "  Listagem de Vendas",
      .emptyText = "  Nenhum Item Vendido encontrado",
      .fixedLines = {"SELECT",
                     "PEDIDOS_ITENS.Ref_produtos,PEDIDOS_ITENS.Num_serie,PEDIDOS_ITENS.Produto,PEDIDOS_ITENS.Prc_Venda,"
                     "PEDIDOS_ITENS.FIM_GARANTIA_APOS_VENDA,PEDIDOS_ITENS.FIM_GARANTIA_FABRICANTE,",
                     "sum(PEDIDOS_ITENS.QUANTIDADE) QUANTIDADE, sum(PEDIDOS_ITENS.Subtotal) SubTotal,nf_entrada.NUM_NF "
                     "FROM pedidos_itens",
                     "JOIN PEDIDOS on (PEDIDOS_ITENS.COD_PEDIDOS = PEDIDOS.COD_PEDIDOS + 0)",
                     "LEFT OUTER JOIN nf_entrada on (Pedidos_Itens.COD_NF_ENTRADA=NF_ENTRADA.COD_NF_ENTRADA)",
                     " WHERE PEDIDOS.Cod_Pedidos <> -1"},
      .defaultSort = "ORDER BY PEDIDOS_ITENS.REF_PRODUTOS",
      // The sums are sorted by their place in the select.
      .sortMap = {.expressions = {{"QUANTIDADE", "7"}, {"SUBTOTAL", "8"}, {"NUM_NF", "nf_entrada.NUM_NF"}},
                  .prefix = "PEDIDOS_ITENS."},
      .grid = {{"REF_PRODUTOS", "Referência", ""},
               {"NUM_SERIE", "Nº de Série", ""},
               {"PRODUTO", "Produto", ""},
               {"QUANTIDADE", "Quant. Total", "##,###0.000"},
               {"PRC_VENDA", "Preço", "##,###0.000"},
               {"SUBTOTAL", "Sub -Total", "##,##0.00"},
               {"NUM_NF", "Número da Nota", ""},
               {"FIM_GARANTIA_APOS_VENDA", "Data Garantia Cliente", "dd/mm/yyyy"},
               {"FIM_GARANTIA_FABRICANTE", "Data Garantia Fabricante", "dd/mm/yyyy"},
               {"FIM_GARANTIA_APOS_VENDA", "Garantia Cliente", ""},
               {"FIM_GARANTIA_FABRICANTE", "Garantia Fabricante", ""}},
      .filters =
          {// The period applies only with both dates (extraConditions).
           {.kind = FilterKind::Date,
            .name = "DateEdit1",
            .caption = "Data Inicial:",
            .initial = firstOfMonth,
            .invalidDate = kNoDate,
            .keepsFocus = true},
           {.kind = FilterKind::Date,
            .name = "DateEdit2",
            .caption = "Data Final:",
            .bound = DateBound::Last,
            .initial = [] { return clock().now().date(); },
            .invalidDate = kNoDate,
            .keepsFocus = true},
           {.kind = FilterKind::Lookup,
            .name = "DBLookupComboBox1",
            .caption = "Vendedor:",
            .condition = " and (PEDIDOS.Cod_Vend = :Vend)",
            .param = "Vend",
            .list = {"QryVendFrentista", "select * from FRENTISTA where COD_FRENTISTA > 0 order by NOME",
                     "COD_FRENTISTA", "NOME"}},
           {.kind = FilterKind::Picked,
            .name = "Edit1",
            .caption = "Empresa/Pessoa Física:",
            .condition = " and (PEDIDOS.Cod_Cli_DESTINATARIO = :cliente)",
            .param = "cliente",
            .picker = {"Selecione o Cliente...", "SELECT codcli, nome\nFROM CADASTRO WHERE codcli > 0\nORDER BY NOME",
                       "CODCLI"}},
           {.kind = FilterKind::Lookup,
            .name = "DBLookupComboBox2",
            .caption = "Grupo :",
            .condition = " and (PEDIDOS_ITENS.COD_GRUPOP = :COD_GRUPOP)",
            .param = "COD_GRUPOP",
            .list = {"QryVendGrupoP", "select CODGRUPOP, Nome from GRUPOP where CODGRUPOP > 0 order by Nome",
                     "CODGRUPOP", "NOME"},
            .withdraws = false},
           {.kind = FilterKind::Lookup,
            .name = "DBLookupComboBox3",
            .caption = "Sub-Grupo :",
            .condition = " and (PEDIDOS_ITENS.COD_SUBGRUPOP = :COD_SUBGRUPOP)",
            .param = "COD_SUBGRUPOP",
            .list = {"QryVendSubGrupoP", kAllSubgroups, "CODSUBGRUPOP", "NOME"},
            .withdraws = false}},
      .period = PeriodRule{"DateEdit1", "DateEdit2",
                           "Dados Incorretos:\n\"Data Final\" não pode ser menor que \"Data Inicial\"", "Informação"},
      .limits = {433, 305},
      .countsOpen = true,
      .printNeedsResult = true,
      .escapeCloses = "DateEdit1"};
}

QString TVendaListFrm::resultText() const { return "  Listagem de Itens Vendidos"; }

// Whatever failed, the operator is sent back to the filters; the cause goes
// to the audit log.
void TVendaListFrm::gerarFailed(const std::exception& error) {
  // Only the cause goes to the log; the operator sees a generic message.
  WriteErrorLog("Falha na listagem \"" + windowTitle() + "\"", ui::errorText(error).cause);
  ui::prompt().message(ui::kErrorTitle, "Erro: Verifique dados digitados", ui::Icon::Error);
  filterList("DBLookupComboBox1")->setFocus();
}

// The memo names the filters of the result shown: a group chosen after
// Gerar leaves that result, and its printout, as they were.
void TVendaListFrm::afterGerar() {
  // The order must match VendaFilters' fields (from, to, attendant, customer, group, subgroup).
  // These are the texts shown, not the keys.
  generated_ = {chosen("DateEdit1"), chosen("DateEdit2"),         chosen("DBLookupComboBox1"),
                chosen("Edit1"),     chosen("DBLookupComboBox2"), chosen("DBLookupComboBox3")};
}

// Enter in a customer name that is not (or no longer) registered stays.
bool TVendaListFrm::eventFilter(QObject* watched, QEvent* event) {
  QLineEdit* customer = filterEdit("Edit1");
  // Only key presses on a non-empty customer box are examined; every other event goes to the base
  // window.
  if (watched == customer && event->type() == QEvent::KeyPress && !customer->text().isEmpty()) {
    if (ui::isEnter(static_cast<QKeyEvent*>(event)) && !customerRegistered()) {
      ui::prompt().message("Informação", "Cadastro Não Encontrado!", ui::Icon::Information);
      // Returning true swallows the Enter, so the base window never acts on it.
      return true;
    }
  }
  return ListingWindow::eventFilter(watched, event);
}

bool TVendaListFrm::customerRegistered() {
  const auto code = filterInput("Edit1").key;
  // Typed text with no picked key counts as unregistered.
  if (!code) return false;
  try {
    return dm().IBTransaction1().scalar("select count(*) from CADASTRO where CODCLI = :C", {{"C", *code}}).toInt() > 0;
  } catch (const std::exception& error) {
    showError(error);
    // Returning true lets the Enter pass to the base window.
    return true;  // the box said what failed; the filter stays as picked
  }
}

QList<Condition> TVendaListFrm::extraConditions() const {
  QList<Condition> out;
  const auto from = filterInput("DateEdit1").date, to = filterInput("DateEdit2").date;
  // With either date empty, no period condition is added and every date is listed. firstInstant
  // and lastInstant widen the bounds to whole days, so the same date in both boxes covers that day
  // from its first to its last instant.
  if (from && to)
    out << Condition{" and ((PEDIDOS.Datahora >= :DataInicial) and (PEDIDOS.Datahora <= :DataFinal))",
                     {{"DataInicial", firstInstant(*from)}, {"DataFinal", lastInstant(*to)}}};
  // The group by lists the seven select columns that are not summed; a column added to the select
  // must be added here too. It is the last condition, after the period.
  out << Condition{
      "group by PEDIDOS_ITENS.REF_PRODUTOS,PEDIDOS_ITENS.Num_serie,PEDIDOS_ITENS.produto,"
      "PEDIDOS_ITENS.prc_venda,PEDIDOS_ITENS.FIM_GARANTIA_APOS_VENDA,"
      "PEDIDOS_ITENS.FIM_GARANTIA_FABRICANTE,nf_entrada.NUM_NF",
      {}};
  return out;
}

// The subgroup list offers the chosen group's subgroups, or all of them.
void TVendaListFrm::followGroup() {
  // An empty key means no group is chosen, and the whole list comes back.
  if (const auto group = filterInput("DBLookupComboBox2").key)
    relist("DBLookupComboBox3", kGroupSubgroups, {{"CODGRUPOP", *group}});
  else relist("DBLookupComboBox3", kAllSubgroups);
}

QString TVendaListFrm::chosen(const QString& filter) const {
  // Entry 0 of a lookup counts as no choice and gives an empty string. Any filter that is not a
  // list is read as an edit box.
  if (auto* box = filterList(filter)) return box->currentIndex() > 0 ? box->currentText() : QString();
  return filterEdit(filter)->text();
}

VendaPrintout TVendaListFrm::printout() const {
  VendaPrintout p;
  // The memo comes from generated_, so it describes the last Gerar, not the boxes as they stand
  // now.
  p.station = context().LogoLabel();
  p.memo = vendaMemo(generated_);
  data::Dataset* q = mainQuery();
  // With no active query the printout keeps its station and memo but has no lines.
  if (!q->isActive()) return p;
  q->forEachRow([&](int row) {
    const db::Value amount = q->fieldAt(row, "SUBTOTAL");
    p.lines.push_back({data::displayText(q->fieldAt(row, "REF_PRODUTOS")),
                       data::displayText(q->fieldAt(row, "PRODUTO")),
                       data::displayText(q->fieldAt(row, "PRC_VENDA"), "#0.000"),
                       data::displayText(q->fieldAt(row, "QUANTIDADE"), "#0.000"), data::displayText(amount, "#0.00"),
                       amount.isNull() ? Decimal(0, 3) : amount.toDecimal().rescaled(3)});
  });
  return p;
}

// The printout is rebuilt on each call from the query as it stands then.
std::optional<report::Report> TVendaListFrm::report() { return vendaReport(printout()); }

}  // namespace vexo::fiscal
