#pragma once
// TProdutoListFrm, "Listagem :: Produtos": products and their stock by
// reference (a list of references and ranges), name, supplier, maker,
// group, subgroup, stock state and period of the last purchase; fuels as
// well as shop products. With "Listar Nº Serie" the serial units of the
// current product show below it, with their warranty states; "Sem
// Garantia" keeps the products and units whose manufacturer's warranty has
// ended. Enter (or a double click) opens the product in the product window;
// IMPRIMIR opens the column picker of the text printout
// (TProdutoListSelFrm).
#include "retaguarda/core/listing/listing_window.h"
#include "retaguarda/fiscal/listings/product_printout.h"

namespace vexo::fiscal {

// The reference filter: items separated by ";", each a reference or a range
// "lower-upper" (its first and last piece) compared as texts, so "20-25"
// holds "200". A range whose upper bound sorts before its lower one (in
// text order "10" before "9") is reported and bound as "0"-"0".
struct ReferenceFilter {
  retaguarda::listing::Condition condition;
  QStringList reversed;  // "9-10"
};
std::optional<ReferenceFilter> referenceFilter(const QString& text);
QString reversedRangeMessage(const QString& range);

class TProdutoListFrm : public retaguarda::listing::ListingWindow {
  Q_OBJECT
 public:
  explicit TProdutoListFrm(retaguarda::ChildContext& context, QWidget* parent = nullptr);

  data::Dataset* QryNumSerie() const { return serials_; }
  QWidget* serialPanel() const { return serialPanel_; }
  QTableView* serialGrid() const { return serialGrid_; }
  // Whether the serial units are to be listed, and only those out of warranty.
  bool listsSerials() const;
  bool onlyWithoutWarranty() const;
  // A listed product's serial units as the serial list shows them.
  std::vector<SerialUnit> serialUnits(const db::Value& product) const;

 public slots:
  // The column picker over what was generated.
  void Imprimir();
  void Seleciona_Forn();
  void Seleciona_Fabri();
  // Opens the current product in the product window.
  void openProduct();
  // Each activation starts the group and subgroup without a value.
  void FormActivate();

 protected:
  QList<retaguarda::listing::Condition> extraConditions() const override;
  bool checkFilters() override;
  void afterGerar() override;
  void afterWithdraw() override;
  data::DatasetList otherQueries() const override { return {serials_}; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static retaguarda::listing::Description description();
  void arrangeFilters();
  void buildSerialPanel();
  void linkLabels();
  void followGroup();
  void followSerialBox(bool checked);
  void showSerials();
  QString serialSql() const;

  data::Dataset* serials_ = nullptr;
  QWidget* serialPanel_ = nullptr;
  QTableView* serialGrid_ = nullptr;
};

}  // namespace vexo::fiscal
