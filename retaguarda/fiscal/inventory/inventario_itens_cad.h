#pragma once
// TInventario_ItensCadFrm, "Cadastro :: Itens Inventário": the items of the
// inventory chosen above the grid (INVENTARIO_ITENS): product code and name
// (from the product picker, with its stock and sale price), quantity, unit
// value, total, kind of possession and, for goods held by or for another
// party, that party's CNPJ, state registration and state. The possessor's
// numbers are checked and only warned about. A pop-up menu holds three bulk
// commands on the chosen inventory.
#include <QAction>
#include <QPushButton>

#include "retaguarda/core/registration/registration_window.h"

namespace vexo::fiscal {

class TInventario_ItensCadFrm : public retaguarda::RegistrationWindow {
  Q_OBJECT
 public:
  explicit TInventario_ItensCadFrm(retaguarda::ChildContext& context, QWidget* parent = nullptr);
  Q_INVOKABLE void Abilita() { arrange(); }
  Q_INVOKABLE void LimparCampos();

  QPushButton* BitBtn1() const { return picker_; }
  QAction* bulkCommand(int index) const { return bulk_.at(index); }

 public slots:
  // The search over the items of every inventory: the pick moves the
  // inventory list to the item's inventory, then the items to the item.
  void Consulta();
  void BitBtn1Click(QChar firstLetter = {});
  void Seleciona_Produto();
  void DBLookupComboBox2Click();
  void CurrencyEdit3Exit();
  void DBGrid1TitleClick(int column);
  void ZerarcampoQuantidadeparaprodutoscomquantidadenegativa1Click();
  void EXCLUIRprodutoscomQUANTIDADEZERO1Click();
  void EXCLUIRprodutoscomSUBTOTALZERO1Click();

 protected:
  bool canNew() override;
  void setDefaults() override { LimparCampos(); }
  bool checkAfterMandatory() override;
  void arrangeExtra(data::DatasetState state) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildPicker();
  void buildBulkCommands();
  void labelInventories();
  // The possession rules for the box's value.
  void applyPossession();
  db::Value chosenInventory() const;
  void runBulk(const QString& question, void (*work)(db::Transaction&, const db::Value&));

  QPushButton* picker_ = nullptr;
  QList<QAction*> bulk_;
  bool maximised_ = false;
};

}  // namespace vexo::fiscal
