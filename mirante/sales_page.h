#pragma once
// TVendasListFrm: the items sold in a period (PEDIDOS_ITENS, fiscal
// coupons and invoices alike), grouped by product, with their total.
#include <vector>

#include "mirante/list_page.h"
#include "shared/db/value.h"

namespace vexo::mirante {

class TVendasListFrm final : public TListPage {
 public:
  using TListPage::TListPage;

  std::string_view name() const override { return "vendas"; }
  QString render(const TUserSession& session) const override;

  // The statement, with the parameters DATA_INI and DATA_FIM: the rows by
  // product, the period's total beside each.
  static const QString QryPorProduto;
  // The totals row (VALOR) beside its rows.
  static db::Row totalsOf(const std::vector<db::Row>& rows);

  // The last result: the rows by product and the total (VALOR, NULL for a
  // period without sales).
  std::vector<db::Row> rows;
  db::Value total;

 protected:
  Search search(const Period& period) override;
  int dateLength() const override { return 10; }
};

}  // namespace vexo::mirante
