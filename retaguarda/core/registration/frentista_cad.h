#pragma once
// TFrentistaCadFrm, "Cadastro :: Frentista": the station's attendants
// (FRENTISTA). Deleting one leaves the pumps that pointed to it without an
// attendant, in the deletion's own unit.
#include "retaguarda/core/registration/registration_window.h"

namespace vexo::retaguarda {

class TFrentistaCadFrm : public RegistrationWindow {
  Q_OBJECT
 public:
  explicit TFrentistaCadFrm(ChildContext& context, QWidget* parent = nullptr);
  Q_INVOKABLE void Habilita() { arrange(); }
};

}  // namespace vexo::retaguarda
