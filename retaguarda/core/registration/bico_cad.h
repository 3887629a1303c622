#pragma once
// TBicoCadFrm, "Cadastro de Bicos": the nozzles of the pump chosen above the
// grid (BICO). A nozzle takes a free number from 1 to 4 of its pump and a
// fuel that no other nozzle of the pump has, and the tank of that fuel it
// draws from (none only while no tank holds the fuel). Every change
// recounts the pump's QNT_BICO in its own unit.
#include "retaguarda/core/registration/registration_window.h"

namespace vexo::retaguarda {

class TBicoCadFrm : public RegistrationWindow {
  Q_OBJECT
 public:
  explicit TBicoCadFrm(ChildContext& context, QWidget* parent = nullptr);
  Q_INVOKABLE void Habilita() { arrange(); }

 protected:
  bool canNew() override;
  void setDefaults() override;
  void prepareEdit() override;
  bool checkAfterMandatory() override;
  void changeWork(db::Transaction& transaction, bool inserted) override;
  void deleteWork(db::Transaction& transaction, const db::Value& key) override;
  void arrangeExtra(data::DatasetState state) override;

 private:
  // The product list offers the fuels (never a shop product nor the
  // placeholder row: the monitor could not map them), less those on the
  // chosen pump's other nozzles.
  void offerFuels(const QString& condition, const db::Params& params);
  db::Value pumpKey() const;
};

}  // namespace vexo::retaguarda
