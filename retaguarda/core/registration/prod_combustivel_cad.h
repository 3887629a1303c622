#pragma once
// TProdCombustivelCadFrm, "Cadastro :: Produto Combustível": the fuels
// (PRODUTOS with TIPO_PRODUTO 1). A fuel's number is its number in the pump
// concentrator, 1 to 64; its reference is unique among all products. The
// stock (EST_ATUAL) is written only when the operator changed it, since the
// forecourt monitor lowers it with every fueling.
#include "retaguarda/core/registration/registration_window.h"

namespace vexo::retaguarda {

class TProdCombustivelCadFrm : public RegistrationWindow {
  Q_OBJECT
 public:
  explicit TProdCombustivelCadFrm(ChildContext& context, QWidget* parent = nullptr);
  Q_INVOKABLE void Habilita() { arrange(); }

 protected:
  bool canNew() override;
  void beforeEditCancel() override;
  bool checkAfterMandatory() override;
  void afterSave(bool inserted) override;
  void deleteWork(db::Transaction& transaction, const db::Value& key) override;

 private:
  // The reference the row had when its edit began: its own reference is no
  // duplicate.
  QString remembered_;
};

}  // namespace vexo::retaguarda
