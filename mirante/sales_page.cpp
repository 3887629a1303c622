#include "mirante/sales_page.h"

#include "mirante/datamodule_unit.h"

namespace vexo::mirante {
namespace {

using html::Align;

const QString kMoney = QStringLiteral("#,###,##0.00");
const QString kQuantity = QStringLiteral("#,###,##0.000");

const std::vector<html::WebColumn>& columns() {
  static const std::vector<html::WebColumn> all = {
      {{"COD_PRODUTOS", "Código", {}}, 10, Align::Center},
      {{"OPERACOES", "Operações", {}}, 15, Align::Center},
      {{"PRODUTO", "Produto", {}}, 0, Align::Left},
      {{"PRC_VENDA", "Preço", kQuantity}, 15, Align::Right},
      {{"QUANTIDADE", "Quantidade", kQuantity}, 15, Align::Right},
      {{"VALOR", "Valor", kMoney}, 15, Align::Right},
  };
  return all;
}

}  // namespace

// Over the daily summaries (db/summaries.sql), with the rows, groups, total
// and order of the same statements over PEDIDOS_ITENS: count(COD_PRODUTOS)
// counts no item whose code is NULL. Beside every group, the period's total
// (TOTAL_VALOR): the sum of the groups' sums, in the same reading.
const QString TVendasListFrm::QryPorProduto = QStringLiteral(
    "select COD_PRODUTOS, PRODUTO, PRC_VENDA, iif(COD_PRODUTOS is null, 0, sum(ITENS)) OPERACOES, "
    "case when sum(N_QUANTIDADE) > 0 then sum(QUANTIDADE) end QUANTIDADE, "
    "case when sum(N_SUBTOTAL) > 0 then sum(SUBTOTAL) end VALOR, "
    "case when sum(sum(N_SUBTOTAL)) over () > 0 then sum(sum(SUBTOTAL)) over () end TOTAL_VALOR "
    "from RESUMO_PEDIDOS_ITENS \n"
    "where DIA between :DATA_INI and :DATA_FIM \n"
    "group by COD_PRODUTOS, PRODUTO, PRC_VENDA having sum(ITENS) > 0");

db::Row TVendasListFrm::totalsOf(const std::vector<db::Row>& rows) {
  static const db::Row none = namedRow({"VALOR"}, {db::Value()});
  return totalsBeside(rows, none);
}

TListPage::Search TVendasListFrm::search(const Period& period) {
  // The page changes only by the result, under the session's lock.
  auto* page = this;
  return [page, params = period.dayParams()](TDataModule1& dm) -> Shows {
    std::vector<db::Row> found = dm.open(QryPorProduto, params);
    return [page, found = std::move(found)]() mutable {
      page->total = totalsOf(found)["VALOR"];
      page->rows = std::move(found);
      // The region shows even for a period without sales: an empty grid and
      // an empty total.
      page->resultVisible = true;
      page->hintVisible = page->noticeVisible = false;
    };
  };
}

QString TVendasListFrm::render(const TUserSession& session) const {
  using html::escape;
  QString out = renderTop(session, QStringLiteral("Controle de Vendas"), {});
  if (resultVisible) {
    out += QStringLiteral(
               "<section id=\"resultado\"><h2>%1</h2>\n<dl><dt>em R$:</dt><dd id=\"VALOR\">%2</dd></dl>\n"
               "<h3 id=\"rotuloGrade\">por Produto:</h3>\n")
               .arg(escape(kResultHeading), escape(html::cell(total, kMoney)));
    out += html::grid(QStringLiteral("GradePorProduto"), columns(), rows);
    out += u"</section>\n";
  }
  out += u"</main>\n";
  return out;
}

}  // namespace vexo::mirante
