#pragma once
// TEncerrantesListFrm, "Listagem :: Encerrantes": the finished fuelings that the
// forecourt monitor recorded, by pump, nozzle, attendant, tank, fuel and
// period (this month so far by default), with the totals per fuel; IMPRIMIR
// previews TRepEncBicoFrm with the filters used and the total amount.
#include "retaguarda/core/listing/listing_window.h"
#include "retaguarda/fiscal/listings/encerrantes_rep.h"

namespace vexo::fiscal {

// The filters as the printout's memo names them (their shown texts; empty:
// not set). The heading "Informações:" and a blank line come first when a
// pump, nozzle, attendant, tank or date is set.
struct EncerrantesFilters {
  QString pump{}, nozzle{}, attendant{}, tank{}, product{}, from{}, to{};
};
QStringList encerrantesMemo(const EncerrantesFilters& filters);

class TEncerrantesListFrm : public retaguarda::listing::ListingWindow {
  Q_OBJECT
 public:
  explicit TEncerrantesListFrm(retaguarda::ChildContext& context, QWidget* parent = nullptr);

  // The totals per fuel of what Gerar listed.
  data::Dataset* QryTotal_Litros() const { return total_; }
  EncerrantesPrintout printout() const;

 protected:
  void afterGerar() override;
  std::optional<report::Report> report() override;
  data::DatasetList resultQueries() const override { return {total_}; }

 private:
  static retaguarda::listing::Description description();
  void followPump();
  QString shown(const QString& filter) const;

  data::Dataset* total_ = nullptr;
};

}  // namespace vexo::fiscal
