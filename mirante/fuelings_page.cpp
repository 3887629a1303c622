#include "mirante/fuelings_page.h"

#include "mirante/datamodule_unit.h"

namespace vexo::mirante {
namespace {

using html::Align;
using html::WebColumn;

const QString kDecimal = QStringLiteral("###,###,##0.000");

// The period's totals beside every group of a grouping (see below).
const QString kTotals = QStringLiteral(
    ", sum(sum(OPERACOES)) over () TOTAL_OPERACOES, "
    "case when sum(sum(N_DINHEIRO)) over () > 0 then sum(sum(DINHEIRO)) over () end TOTAL_DINHEIRO, "
    "case when sum(sum(N_LITROS)) over () > 0 then sum(sum(LITROS)) over () end TOTAL_LITROS");

// The period's summary rows grouped by `keys` and by the product's text
// (PRODUTOS_DESC) to the byte, with their sums under the amounts' names; the
// statement then groups these few groups by the text as the raw rows are
// grouped (under its collation), which gives the same groups and sums.
// Grouped at once by the text, a month of rows costs Firebird 3 a collation
// key per row and a sort too wide for its memory. A text of up to 30 bytes
// (nearly all) is a short key of bytes; a longer one (accented letters take
// two) is grouped apart. The union with no rows makes the server sort the
// bytes rather than carry the whole text along.
QString byTextBytes(const QString& keys) {
  const QString sums = QStringLiteral(
      "sum(OPERACOES) OPERACOES, sum(LITROS) LITROS, sum(N_LITROS) N_LITROS, sum(DINHEIRO) DINHEIRO, "
      "sum(N_DINHEIRO) N_DINHEIRO");
  const QString noKeys = QStringLiteral("null, ").repeated(int(keys.count(u',')) + 1);
  return QStringLiteral(
             "select %1, cast(BYTES as type of column RESUMO_BICOENC.PRODUTOS_DESC) PRODUTOS_DESC, %2 from \n"
             "(select %1, cast(PRODUTOS_DESC as varchar(30) character set octets) BYTES, OPERACOES, LITROS, "
             "N_LITROS, DINHEIRO, N_DINHEIRO from RESUMO_BICOENC \n"
             "where DIA between :DATA_INI and :DATA_FIM and coalesce(octet_length(PRODUTOS_DESC), 0) <= 30 \n"
             "union all select %3null, null, null, null, null, null from RDB$DATABASE where 1 = 0) \n"
             "group by %1, BYTES \n"
             "union all \n"
             "select %1, PRODUTOS_DESC, %2 from RESUMO_BICOENC \n"
             "where DIA between :DATA_INI and :DATA_FIM and octet_length(PRODUTOS_DESC) > 30 \n"
             "group by %1, PRODUTOS_DESC")
      .arg(keys, sums, noKeys);
}

struct GroupingView {
  QString choice;  // the radio item
  QString label;   // above the grid
  QString gridId;
  const QString* sql;
  std::vector<WebColumn> columns;
};

const std::vector<GroupingView>& groupings() {
  static const std::vector<GroupingView> all = {
      {QStringLiteral("por Produto"),
       QStringLiteral("por Produto:"),
       QStringLiteral("GradePorProduto"),
       &TAbastecimentosListFrm::QryPorProduto,
       {{{"CODIGO", "Código", {}}, 10, Align::Center},
        {{"OPERACOES", "Operações", {}}, 15, Align::Center},
        {{"PRODUTO", "Produto", {}}, 0, Align::Left},
        {{"PRECO", "Preço", kDecimal}, 15, Align::Right},
        {{"VOLUME", "Volume", kDecimal}, 15, Align::Right},
        {{"VALOR", "Valor", kDecimal}, 15, Align::Right}}},
      {QStringLiteral("por Frentista"),
       QStringLiteral("por Frentista:"),
       QStringLiteral("GradePorFrentista"),
       &TAbastecimentosListFrm::QryPorFrentista,
       {{{"NOME", "Nome", {}}, 0, Align::Left},
        {{"OPERACOES", "Operações", {}}, 15, Align::Center},
        {{"VOLUME", "Volume", kDecimal}, 15, Align::Right},
        {{"VALOR", "Valor", kDecimal}, 15, Align::Right}}},
      {QStringLiteral("por Bomba"),
       QStringLiteral("por Bomba:"),
       QStringLiteral("GradePorBomba"),
       &TAbastecimentosListFrm::QryPorBomba,
       {{{"ID_BOMBA", "Bomba", {}}, 10, Align::Center},
        {{"OPERACOES", "Operações", {}}, 10, Align::Center},
        {{"PRODUTO", "Produto", {}}, 0, Align::Left},
        {{"PRECO", "Preço", kDecimal}, 15, Align::Right},
        {{"VOLUME", "Volume", kDecimal}, 15, Align::Right},
        {{"VALOR", "Valor", kDecimal}, 15, Align::Right}}},
  };
  return all;
}

}  // namespace

// The statements read the daily summaries that the database's triggers keep
// (db/summaries.sql) and give the rows, groups, totals and order that the
// same groupings over BICOENC give: a summary row counts its fuelings, sums
// their amounts and counts the amounts that are not NULL, so an all-NULL
// group stays NULL; a group whose fuelings were all deleted has no row.
// Beside every group they give the period's totals (TOTAL_OPERACOES,
// TOTAL_DINHEIRO, TOTAL_LITROS): the sums of the groups' sums, a group left
// out summing to nothing. One statement per search: the grid and its totals
// come from one reading of the rows, in one round trip.
const QString TAbastecimentosListFrm::QryPorProduto =
    QStringLiteral(
        "select ID_PRODUTOS CODIGO, PRODUTOS_DESC PRODUTO, sum(OPERACOES) OPERACOES, PRECO, "
        "case when sum(N_LITROS) > 0 then sum(LITROS) end VOLUME, "
        "case when sum(N_DINHEIRO) > 0 then sum(DINHEIRO) end VALOR") +
    kTotals + QStringLiteral(" from \n(") + byTextBytes(QStringLiteral("ID_PRODUTOS, PRECO")) +
    QStringLiteral(") \ngroup by ID_PRODUTOS, PRODUTOS_DESC, PRECO having sum(OPERACOES) > 0");
// The attendant's name is looked up as the page runs, as over BICOENC,
// once per attendant of the period (their sums first).
const QString TAbastecimentosListFrm::QryPorFrentista =
    QStringLiteral(
        "select FRENTISTA.NOME NOME, sum(R.OPERACOES) OPERACOES, "
        "case when sum(R.N_LITROS) > 0 then sum(R.LITROS) end VOLUME, "
        "case when sum(R.N_DINHEIRO) > 0 then sum(R.DINHEIRO) end VALOR") +
    kTotals +
    QStringLiteral(
        " from \n"
        "(select COD_FRENTISTA, sum(OPERACOES) OPERACOES, sum(LITROS) LITROS, sum(N_LITROS) N_LITROS, "
        "sum(DINHEIRO) DINHEIRO, sum(N_DINHEIRO) N_DINHEIRO from RESUMO_BICOENC \n"
        "where DIA between :DATA_INI and :DATA_FIM group by COD_FRENTISTA) R \n"
        "left outer join FRENTISTA on (FRENTISTA.COD_FRENTISTA=R.COD_FRENTISTA)\n"
        "group by FRENTISTA.NOME having sum(R.OPERACOES) > 0");
const QString TAbastecimentosListFrm::QryPorBomba =
    QStringLiteral(
        "select ID_BOMBA, sum(OPERACOES) OPERACOES, PRECO, PRODUTOS_DESC PRODUTO, "
        "case when sum(N_LITROS) > 0 then sum(LITROS) end VOLUME, "
        "case when sum(N_DINHEIRO) > 0 then sum(DINHEIRO) end VALOR") +
    kTotals + QStringLiteral(" from \n(") + byTextBytes(QStringLiteral("ID_BOMBA, PRECO")) +
    QStringLiteral(") \ngroup by ID_BOMBA, PRECO, PRODUTOS_DESC having sum(OPERACOES) > 0");

db::Row TAbastecimentosListFrm::totalsOf(const std::vector<db::Row>& rows) {
  static const db::Row none = namedRow({"OPERACOES", "DINHEIRO", "LITROS"}, {db::Value(std::int64_t(0)), {}, {}});
  return totalsBeside(rows, none);
}

void TAbastecimentosListFrm::readFields(const FormFields& fields) {
  auto found = fields.find("IWRadioGroup1");
  if (found == fields.end()) return;
  bool ok = false;
  const int index = found->second.toInt(&ok);
  if (ok && index >= PorProduto && index <= PorBomba) IWRadioGroup1 = index;
}

void TAbastecimentosListFrm::writeFields(FormFields& fields) const {
  fields["IWRadioGroup1"] = QString::number(IWRadioGroup1);
}

TListPage::Search TAbastecimentosListFrm::search(const Period& period) {
  // The page changes only by the result, under the session's lock.
  auto* page = this;
  return [page, chosen = Grouping(IWRadioGroup1), params = period.dayParams()](TDataModule1& dm) -> Shows {
    std::vector<db::Row> found = dm.open(*groupings()[chosen].sql, params);
    return [page, chosen, found = std::move(found)]() mutable {
      page->shown = chosen;
      page->totals = totalsOf(found);
      page->rows = std::move(found);
      const bool any = page->totals["OPERACOES"].toInt64() > 0;
      page->resultVisible = any;
      page->noticeVisible = !any;
      page->hintVisible = !any;
    };
  };
}

QString TAbastecimentosListFrm::render(const TUserSession& session) const {
  using html::escape;
  QString choices = QStringLiteral("<fieldset id=\"IWRadioGroup1\">");
  for (int i = 0; i < int(groupings().size()); ++i)
    choices += QStringLiteral("<label><input type=\"radio\" name=\"IWRadioGroup1\" value=\"%1\"%2>%3</label>")
                   .arg(QString::number(i), i == IWRadioGroup1 ? QStringLiteral(" checked") : QString(),
                        escape(groupings()[i].choice));
  choices += u"</fieldset>\n";
  QString out = renderTop(session, QStringLiteral("Controle de Abastecimentos"), choices);
  if (resultVisible) {
    const GroupingView& view = groupings()[shown];
    out += QStringLiteral(
               "<section id=\"resultado\"><h2>%1</h2>\n<dl>"
               "<dt>em Operações:</dt><dd id=\"OPERACOES\">%2</dd>"
               "<dt>em R$:</dt><dd id=\"DINHEIRO\">%3</dd>"
               "<dt>em Volume:</dt><dd id=\"LITROS\">%4</dd></dl>\n"
               "<h3 id=\"rotuloGrade\">%5</h3>\n")
               .arg(escape(kResultHeading), escape(html::cell(totals["OPERACOES"], {})),
                    escape(html::cell(totals["DINHEIRO"], kDecimal)), escape(html::cell(totals["LITROS"], kDecimal)),
                    escape(view.label));
    out += html::grid(view.gridId, view.columns, rows);
    out += u"</section>\n";
  }
  out += u"</main>\n";
  return out;
}

}  // namespace vexo::mirante
