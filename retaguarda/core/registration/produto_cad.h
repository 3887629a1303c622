#pragma once
// TProdutoCadFrm, "Cadastro :: Produtos": the shop products (PRODUTOS with
// TIPO_PRODUTO 0). A window without a grid: the operator finds a product by
// typing part of its name (the search runs after the typing pause,
// [IBDB] TempoDigitacao) or its whole reference, and its values show in
// entries on two tabs. Most entries are the window's own: Mostrar fills
// them from the row and SalvarCampos writes them, the numbers only when the
// operator changed them (other programs move the stock meanwhile).
//
// Other windows open a product here by its reference (the product listing):
//
//   TProdutoCadFrm::openOnReference(context, "7891234567890");
#include <QGroupBox>
#include <QTableView>
#include <QTimer>

#include <optional>

#include "retaguarda/core/registration/registration_window.h"

namespace vexo::retaguarda {

class TProdutoCadFrm : public RegistrationWindow {
  Q_OBJECT
 public:
  explicit TProdutoCadFrm(ChildContext& context, QWidget* parent = nullptr);

  // Opens the window (or brings it forward) and shows the stock product
  // with this reference, as the reference search does: true when it is
  // shown; a reference that no stock product has says so. A window that is
  // editing is only brought forward (false).
  static bool openOnReference(ChildContext& context, const QString& reference);
  bool showReference(const QString& reference);

  // The search's controls.
  QLineEdit* nameEdit() const { return textEntry("NOME"); }
  QLineEdit* referenceEdit() const { return textEntry("REFERENCIA"); }
  QGroupBox* resultPanel() const { return results_; }
  QTableView* resultGrid() const { return resultGrid_; }
  data::Dataset* resultQuery() const { return found_; }
  QTimer* searchTimer() { return &timer_; }

  // The price a margin suggests, and the value of a stock: 0 unless both
  // operands are not 0.
  static Decimal suggestedPrice(const Decimal& cost, const Decimal& margin);
  static Decimal stockValue(const Decimal& quantity, const Decimal& cost);
  // The margin a price makes over a cost, in %, to two places; none without a cost.
  static std::optional<Decimal> marginOf(const Decimal& cost, const Decimal& price);

 public slots:
  void Abilita();
  void New();
  void Save();
  void Editcancel();
  void Del();
  void Sql();
  void Mostrar();
  void SalvarCampos();
  void LimparCampo();
  void Seleciona_Forn();
  void Seleciona_Fabri();
  // LOCALIZAR: the product listing, when the program has it.
  void Consulta();

 protected:
  bool canEditCancel() override;
  bool canDelete() override;
  bool CamposPreenchidos() override;
  QString computedText(const QString& column) const override;
  void arrangeExtra(data::DatasetState state) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildResults();
  void nameChanged();
  void searchTimeout();
  void nameEnter();
  void referenceChanged();
  void referenceEnter();
  bool findReference(const QString& reference);
  void pick(int row);
  void hideResults();
  void warnPromotion();
  void followPrice();
  void setQuietly(QLineEdit* edit, const QString& text);
  void clearEntries(bool withTaxRates);
  void writeEntries();
  void setStatus(int panel, const QString& text);

  QTimer timer_;
  QGroupBox* results_ = nullptr;
  QTableView* resultGrid_ = nullptr;
  data::Dataset* found_ = nullptr;
  QString rememberedReference_;
  bool quiet_ = false;             // the edits are filled by the window, not typed
  bool watchingReference_ = true;  // the reference search's first change clears the entries
  bool maximized_ = false;
};

}  // namespace vexo::retaguarda
