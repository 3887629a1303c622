/*
 * Lists the rows of BICOENC through a Description that ListingWindow turns into the main query,
 * its grid and its filters for pump, nozzle, attendant, tank, product and two dates. After each
 * Gerar, afterGerar reruns a second dataset, QryTotal_Litros, which sums litres and money per
 * product under the same filter conditions. Choosing a pump narrows the nozzle filter to that
 * pump's nozzles. printout gathers the station label, a memo of the filters as shown, the
 * formatted grid rows and the summed money for encerrantesReport.
 */
#include "retaguarda/fiscal/listings/encerrantes_list.h"

#include "shared/data/dataset_model.h"
#include "base/text/decimal.h"
#include "base/text/format.h"
#include "base/clock/clock.h"

namespace vexo::fiscal {

using namespace retaguarda::listing;

namespace {

// The nozzle numbers offered: every pump's, or the chosen pump's.
const QString kAllNozzles = "select distinct ID_BICO from BICO order by ID_BICO";
// The pump lookup's key field is ID_BOMBA, so the nozzles are matched on BOMBA.ID_BOMBA and
// reached through COD_BOMBA.
const QString kPumpNozzles =
    "select distinct BICO.ID_BICO from BICO\n"
    "join BOMBA on (BOMBA.COD_BOMBA = BICO.COD_BOMBA)\n"
    "where BOMBA.ID_BOMBA = :Bomba\n"
    "order by BICO.ID_BICO";

// The filter conditions go after "Where COD_BICOENC <> 0", each starting with "and", and
// kTotalGroup closes the statement. Grana is the column that printout sums.
const QStringList kTotalLines = {"select BICOENC.ID_PRODUTOS, sum(BICOENC.litros) Litros,",
                                 "sum(dinheiro) Grana, BICOENC.PRODUTOS_DESC", "from bicoenc",
                                 "Where COD_BICOENC <> 0"};
const QString kTotalGroup = "group by BICOENC.ID_PRODUTOS, BICOENC.PRODUTOS_DESC";

}  // namespace

QStringList encerrantesMemo(const EncerrantesFilters& f) {
  QStringList memo;
  // The product is left out of this test, so a memo with only a product set gets no heading.
  const bool dated = !f.from.isEmpty() || !f.to.isEmpty();
  if (!f.pump.isEmpty() || !f.nozzle.isEmpty() || !f.attendant.isEmpty() || !f.tank.isEmpty() || dated)
    memo << "Informações:"
         << " ";
  // The memo names the filters in this fixed order, and any empty one is skipped.
  const std::pair<const char*, const QString*> named[] = {{"Bomba: ", &f.pump},
                                                          {"Bico: ", &f.nozzle},
                                                          {"Frentista: ", &f.attendant},
                                                          {"Tanque: ", &f.tank},
                                                          {"Produto: ", &f.product}};
  for (const auto& [caption, value] : named)
    if (!value->isEmpty()) memo << QString::fromUtf8(caption) + *value;
  // A period with one date set applies that bound alone, and says so.
  if (!f.from.isEmpty() && !f.to.isEmpty()) memo << "Movimentação entre: " + f.from + " e " + f.to;
  else if (!f.from.isEmpty()) memo << "Movimentação a partir de: " + f.from;
  else if (!f.to.isEmpty()) memo << "Movimentação até: " + f.to;
  return memo;
}

TEncerrantesListFrm::TEncerrantesListFrm(retaguarda::ChildContext& context, QWidget* parent)
    : ListingWindow(context, description(), parent) {
  total_ = dm().dataset("QryTotal_Litros");
  // An existing dataset of that name is reused; a new one is created only when none exists yet.
  if (!total_) total_ = dm().makeDataset("QryTotal_Litros", kTotalLines.join('\n') + '\n' + kTotalGroup);
  // Changing the pump relists the nozzle filter.
  connect(filterList("DBLookupComboBox1"), &QComboBox::currentIndexChanged, this, &TEncerrantesListFrm::followPump);
}

Description TEncerrantesListFrm::description() {
  return {
      .className = "TEncerrantesListFrm",
      .caption = "Listagem :: Encerrantes",
      .query = "QryBicoEnc",
      .name = "    Encerrantes Pós-Venda",
      .emptyText = "    Encerrantes Pós-Venda",
      .fixedLines =
          {"select BICOENC.COD_BICOENC, BICOENC.ID_BICO BICO, BICOENC.ID_BOMBA BOMBA, FRENTISTA.COD_FRENTISTA  "
           "FRENTISTA,",
           "BICOENC.ID_PRODUTOS PRODUTOS, BICOENC.DATAHORA, BICOENC.DINHEIRO, BICOENC.ENC_DINHEIRO, BICOENC.ENC_LITROS,",
           "BICOENC.LITROS, BICOENC.NIVEL_PRECO, BICOENC.PRECO, BICOENC.PRODUTOS_DESC", "from BICOENC",
           "LEFT OUTER JOIN FRENTISTA on (FRENTISTA.COD_FRENTISTA = BICOENC.COD_FRENTISTA)", "where COD_BICOENC <> 0"},
      // In key order, sorted after the period found its rows through
      // IX_BICOENC_DATAHORA: sorting by the bare key would walk the whole
      // key index instead.
      .defaultSort = "ORDER BY BICOENC.COD_BICOENC + 0",
      // Every column of the grid exists only in BICOENC.
      .sortMap = {},
      .grid = {{"PRODUTOS_DESC", "Produto", ""},
               {"LITROS", "Litros", "###,##0.000"},
               {"PRECO", "Preço", "###,##0.000"},
               {"DINHEIRO", "Sub-Total", "###,##0.00"}},
      .filters = {{.kind = FilterKind::Lookup,
                   .name = "DBLookupComboBox1",
                   .caption = "Bomba:",
                   .condition = "and BICOENC.ID_BOMBA = :Bomba",
                   .param = "Bomba",
                   .list = {"QryEncBomba", "select COD_BOMBA,ID_BOMBA\nfrom BOMBA\norder by ID_BOMBA", "ID_BOMBA",
                            "ID_BOMBA"}},
                  {.kind = FilterKind::Lookup,
                   .name = "DBLookupComboBox2",
                   .caption = "Bico:",
                   .condition = "and BICOENC.ID_BICO = :Bico",
                   .param = "Bico",
                   .list = {"QryEncBico", kAllNozzles, "ID_BICO", "ID_BICO"}},
                  {.kind = FilterKind::Lookup,
                   .name = "DBLookupComboBox3",
                   .caption = "Frentista:",
                   .condition = "and BICOENC.COD_FRENTISTA = :Frentista",
                   .param = "Frentista",
                   .list = {"QryEncFrentista",
                            "select COD_FRENTISTA, NOME from FRENTISTA where COD_FRENTISTA > 0 order by NOME",
                            "COD_FRENTISTA", "NOME"}},
                  {.kind = FilterKind::Lookup,
                   .name = "DBLookupComboBox4",
                   .caption = "Tanque:",
                   .condition = "and BICOENC.ID_TANQUE = :Tanque",
                   .param = "Tanque",
                   .list = {"QryEncTanque", "select COD_TANQUE, ID_TANQUE  from TANQUE order by ID_TANQUE", "ID_TANQUE",
                            "ID_TANQUE"}},
                  {.kind = FilterKind::Lookup,
                   .name = "DBLookupComboBox5",
                   .caption = "Produto:",
                   .condition = "and BICOENC.ID_PRODUTOS = :Produtos",
                   .param = "Produtos",
                   .list = {"QryEncProdutos",
                            "select ID_PRODUTOS, NOME from PRODUTOS where ID_PRODUTOS is not null order by NOME",
                            "ID_PRODUTOS", "NOME"}},
                  // Each date bounds the period alone when the other is empty.
                  {.kind = FilterKind::Date,
                   .name = "DateEdit1",
                   .caption = "De:",
                   .condition = "and BICOENC.DATAHORA >= :data1",
                   .param = "data1",
                   .initial = firstOfMonth,
                   .section = " Movimentação: ",
                   .invalidDate = "Digite uma data válida"},
                  {.kind = FilterKind::Date,
                   .name = "DateEdit2",
                   .caption = "Até:",
                   .condition = "and BICOENC.DATAHORA <= :data2",
                   .param = "data2",
                   .bound = DateBound::Last,
                   .initial = [] { return clock().now().date(); },
                   .section = " Movimentação: ",
                   .invalidDate = "Digite uma Data válida",
                   .keepsFocus = true}},
      .period = PeriodRule{"DateEdit1", "DateEdit2",
                           "Dados Incorretos:\n\"Data Final\" não pode ser menor que \"Data Inicial\"", "Informação"},
      .limits = {433, 310},
      .escapeCloses = "DBLookupComboBox1",
      .focusAfterGerar = "DBLookupComboBox1"};
}

// The nozzle list offers the chosen pump's nozzles, or every number.
void TEncerrantesListFrm::followPump() {
  // An unset pump gives no key and brings back every nozzle number.
  if (const auto pump = filterInput("DBLookupComboBox1").key)
    relist("DBLookupComboBox2", kPumpNozzles, {{"Bomba", *pump}});
  else relist("DBLookupComboBox2", kAllNozzles);
}

// The totals per fuel, filtered as the listing.
void TEncerrantesListFrm::afterGerar() {
  QList<Condition> conditions;
  // The conditions are rebuilt from the current inputs, so the totals follow the same filters as
  // the listing. A filter that is not set gives no condition.
  for (const Filter& f : description().filters)
    if (auto c = conditionOf(f, filterInput(f.name))) conditions << *c;
  const Statement s = buildStatement(kTotalLines, conditions, kTotalGroup);
  // The statement text is set before its parameters, and the dataset is opened only after both.
  total_->setSelectSql(s.text());
  for (const auto& [name, value] : s.params.items()) total_->setParam(name, value);
  total_->open();
}

QString TEncerrantesListFrm::shown(const QString& filter) const {
  // Index 0 counts as not set, giving an empty text that the memo leaves out. A date counts only
  // when the input holds a valid date.
  if (auto* box = filterList(filter)) return box->currentIndex() > 0 ? box->currentText() : QString();
  return filterInput(filter).date ? filterEdit(filter)->text() : QString();
}

EncerrantesPrintout TEncerrantesListFrm::printout() const {
  EncerrantesPrintout p;
  p.station = context().LogoLabel();
  // The order follows EncerrantesFilters: pump, nozzle, attendant, tank, product, from, to.
  p.memo =
      encerrantesMemo({shown("DBLookupComboBox1"), shown("DBLookupComboBox2"), shown("DBLookupComboBox3"),
                       shown("DBLookupComboBox4"), shown("DBLookupComboBox5"), shown("DateEdit1"), shown("DateEdit2")});
  data::Dataset* q = mainQuery();
  // A listing not yet generated prints no lines.
  if (q->isActive())
    q->forEachRow([&](int row) {
      p.lines.push_back({data::displayText(q->fieldAt(row, "PRODUTOS_DESC")),
                         data::displayText(q->fieldAt(row, "LITROS"), "###,##0.000"),
                         data::displayText(q->fieldAt(row, "PRECO"), "###,##0.000"),
                         data::displayText(q->fieldAt(row, "DINHEIRO"), "###,##0.00")});
    });
  // An empty or closed totals dataset leaves the total unset. Rows with a NULL GRANA add nothing,
  // and the sum is printed at two places.
  if (total_->isActive() && !total_->isEmpty()) {
    Decimal sum(0, 3);
    total_->forEachRow([&](int row) {
      if (const db::Value v = total_->fieldAt(row, "GRANA"); !v.isNull()) sum += v.toDecimal();
    });
    p.total = text::formatNumber(sum, u"###,##0.00");
  }
  return p;
}

std::optional<report::Report> TEncerrantesListFrm::report() { return encerrantesReport(printout()); }

}  // namespace vexo::fiscal
