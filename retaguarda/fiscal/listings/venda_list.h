#pragma once
// TVendaListFrm, "Listagem :: Vendas": the items sold in a period (this
// month so far by default), grouped by product, serial number, price,
// warranty dates and incoming invoice; the orders chosen by attendant,
// customer and period, the items by product group and subgroup. Island
// coupons count as well as the back office's invoices. IMPRIMIR previews
// TVendaRepFrm.
#include "retaguarda/core/listing/listing_window.h"
#include "retaguarda/fiscal/listings/venda_rep.h"

namespace vexo::fiscal {

// The printout's memo: the period, then each filter used (empty: not set).
struct VendaFilters {
  QString from, to, attendant, customer, group, subgroup;
};
QStringList vendaMemo(const VendaFilters& filters);

class TVendaListFrm : public retaguarda::listing::ListingWindow {
  Q_OBJECT
 public:
  explicit TVendaListFrm(retaguarda::ChildContext& context, QWidget* parent = nullptr);

  VendaPrintout printout() const;

 protected:
  QList<retaguarda::listing::Condition> extraConditions() const override;
  std::optional<report::Report> report() override;

 private:
  static retaguarda::listing::Description description();
  void followGroup();
  QString chosen(const QString& filter) const;
};

}  // namespace vexo::fiscal
