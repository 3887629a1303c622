#pragma once
// TBombaCadFrm, "Cadastro de Bombas": the forecourt's pumps (BOMBA). A pump
// takes a free number from 1 to 20; its nozzle count belongs to the nozzle
// window; deleting it deletes its nozzles (the database's cascade).
#include "retaguarda/core/registration/registration_window.h"

namespace vexo::retaguarda {

class TBombaCadFrm : public RegistrationWindow {
  Q_OBJECT
 public:
  explicit TBombaCadFrm(ChildContext& context, QWidget* parent = nullptr);
  Q_INVOKABLE void Habilita() { arrange(); }
};

}  // namespace vexo::retaguarda
