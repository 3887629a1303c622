#pragma once
// TAbastecimentosListFrm: the fuelings recorded in a period (BICOENC),
// grouped by product, by attendant or by pump, with their totals.
#include <vector>

#include "mirante/list_page.h"
#include "shared/db/value.h"

namespace vexo::mirante {

class TAbastecimentosListFrm final : public TListPage {
 public:
  // IWRadioGroup1's items, in order.
  enum Grouping { PorProduto = 0, PorFrentista = 1, PorBomba = 2 };

  using TListPage::TListPage;

  std::string_view name() const override { return "abastecimentos"; }
  QString render(const TUserSession& session) const override;

  // The statements, with the parameters DATA_INI and DATA_FIM: the rows of
  // a grouping, the period's totals beside each.
  static const QString QryPorProduto;
  static const QString QryPorFrentista;
  static const QString QryPorBomba;
  // The totals row (OPERACOES, DINHEIRO, LITROS) beside a grouping's rows.
  static db::Row totalsOf(const std::vector<db::Row>& rows);

  int IWRadioGroup1 = PorProduto;
  // The last result: the grouping it shows, its rows and the totals row
  // (OPERACOES, DINHEIRO, LITROS).
  Grouping shown = PorProduto;
  std::vector<db::Row> rows;
  db::Row totals;

 protected:
  void readFields(const FormFields& fields) override;
  void writeFields(FormFields& fields) const override;
  Search search(const Period& period) override;
};

}  // namespace vexo::mirante
