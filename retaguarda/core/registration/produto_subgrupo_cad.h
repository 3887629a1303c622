#pragma once
// TProdutoSubgrupoCadFrm, "Cadastro :: Sub-Grupo de Produto": the subgroups
// (SUBGRUPOP) of the group chosen above the grid. Deleting a subgroup leaves
// its products without subgroup; LOCALIZAR searches every group's subgroups
// and a pick moves both the group and the subgroup.
#include "retaguarda/core/registration/registration_window.h"

namespace vexo::retaguarda {

class TProdutoSubgrupoCadFrm : public SearchableRegistrationWindow {
  Q_OBJECT
 public:
  explicit TProdutoSubgrupoCadFrm(ChildContext& context, QWidget* parent = nullptr);
  Q_INVOKABLE void Abilita() { arrange(); }

 protected:
  bool canNew() override;
};

}  // namespace vexo::retaguarda
