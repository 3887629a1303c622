#pragma once
// TFormaContatoCadFrm, "Cadastro :: Formas de Contato": the kinds of contact
// channel (TIPOFRM: telephone, e-mail, web page), each with the action its
// channels run (ChannelAction). Deleting a kind takes its channels with it
// (the database's cascades).
#include "retaguarda/core/registration/registration_window.h"

namespace vexo::retaguarda {

class TFormaContatoCadFrm : public SearchableRegistrationWindow {
  Q_OBJECT
 public:
  explicit TFormaContatoCadFrm(ChildContext& context, QWidget* parent = nullptr);
  Q_INVOKABLE void Abilita() { arrange(); }
};

}  // namespace vexo::retaguarda
