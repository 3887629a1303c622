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
// counts no item whose code is NULL.
const QString TVendasListFrm::QryTotais = QStringLiteral(
    "select case when sum(N_SUBTOTAL) > 0 then sum(SUBTOTAL) end Valor\n"
    "from RESUMO_PEDIDOS_ITENS \n"
    "where DIA between :DATA_INI and :DATA_FIM");
const QString TVendasListFrm::QryPorProduto = QStringLiteral(
    "select COD_PRODUTOS, PRODUTO, PRC_VENDA, iif(COD_PRODUTOS is null, 0, sum(ITENS)) OPERACOES, "
    "case when sum(N_QUANTIDADE) > 0 then sum(QUANTIDADE) end QUANTIDADE, "
    "case when sum(N_SUBTOTAL) > 0 then sum(SUBTOTAL) end VALOR from RESUMO_PEDIDOS_ITENS \n"
    "where DIA between :DATA_INI and :DATA_FIM \n"
    "group by COD_PRODUTOS, PRODUTO, PRC_VENDA having sum(ITENS) > 0");

TListPage::Search TVendasListFrm::search(const Period& period) {
  // The page changes only by the result, under the session's lock.
  auto* page = this;
  return [page, params = period.dayParams()](TDataModule1& dm) -> Shows {
    std::vector<db::Row> found = dm.open(QryPorProduto, params);
    std::vector<db::Row> sums = dm.open(QryTotais, params);
    return [page, found = std::move(found), sums = std::move(sums)]() mutable {
      page->rows = std::move(found);
      page->total = sums.empty() ? db::Value() : sums.front()["VALOR"];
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
