#pragma once
// TClasseCadFrm, "Cadastro :: Classes Cadastral": the classes of the
// companies and persons (CLASSE). Deleting a class leaves its customers,
// in the deletion's own unit, without a class.
#include "retaguarda/core/registration/registration_window.h"

namespace vexo::retaguarda {

class TClasseCadFrm : public SearchableRegistrationWindow {
  Q_OBJECT
 public:
  explicit TClasseCadFrm(ChildContext& context, QWidget* parent = nullptr);
  Q_INVOKABLE void Abilita() { arrange(); }
};

}  // namespace vexo::retaguarda
