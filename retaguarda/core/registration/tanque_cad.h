#pragma once
// TTanqueCadFrm, "Cadastro de Tanques": the fuel tanks (TANQUE), with their
// capacity and current volume in litres. The volume (LITROS_ATUAL) is written
// only when the operator changed it, since the forecourt monitor lowers it
// with every fueling.
#include "retaguarda/core/registration/registration_window.h"

namespace vexo::retaguarda {

class TTanqueCadFrm : public RegistrationWindow {
  Q_OBJECT
 public:
  explicit TTanqueCadFrm(ChildContext& context, QWidget* parent = nullptr);
  Q_INVOKABLE void Habilita() { arrange(); }

 protected:
  bool checkBeforeMandatory() override;
  void deleteWork(db::Transaction& transaction, const db::Value& key) override;
};

// The volume fits the capacity when, both rounded to whole litres (halves to
// even), it is not above it. The typed values are stored as typed.
bool volumeFits(const Decimal& volume, const Decimal& capacity);

}  // namespace vexo::retaguarda
