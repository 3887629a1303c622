#pragma once
// TProdutoGrupoCadFrm, "Cadastro :: Grupo de Produto": the groups of the
// stock products (GRUPOP). Deleting a group takes its subgroups with it (the
// database's cascade) and leaves its products, in the deletion's own unit,
// without group and without a subgroup that no longer exists.
#include "retaguarda/core/registration/registration_window.h"

namespace vexo::retaguarda {

class TProdutoGrupoCadFrm : public SearchableRegistrationWindow {
  Q_OBJECT
 public:
  explicit TProdutoGrupoCadFrm(ChildContext& context, QWidget* parent = nullptr);
  Q_INVOKABLE void Abilita() { arrange(); }

 protected:
  void deleteWork(db::Transaction& transaction, const db::Value& key) override;
};

}  // namespace vexo::retaguarda
