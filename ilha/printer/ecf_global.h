#pragma once
// The fiscal printer dispatcher: the only way from the island's windows to
// the printer drivers. It holds the [ECF] settings read at start and routes
// each printer operation to the driver of the configured model:
//
//   operation              model 1 (Bematech FI II)         result
//   ECF_Inicializa         Inicializa_Bematech_Fi2           the driver's; false without a driver
//   ECF_Abre_Porta         -                                 false
//   ECF_Leitura_X          Leitura_X_Bematech_Fi2            -
//   ECF_Reducao_Z          Reducao_Z_Bematech_Fi2            -
//   ECF_Cancela_Cupom      Cancela_Cupom_Bematech_Fi2        the driver's; false without a driver
//   ECF_Status             Estado_ECF_Bematech_Fi2           the driver's; false otherwise
//   ECF_Status_Transacao   -                                 false
//   ECF_Horario_Verao      Horario_Verao_Bematech_Fi2        the driver's; false otherwise
//   ECF_Abre_Gaveta        Abre_Gaveta_Bematech_Fi2 (waits while EnableGavetaTest)
//
//   model 4 (GP-2000): ECF_Inicializa runs Inicializa_General_GP2000 (which
//   opens the printer's port) and ECF_Cancela_Cupom runs
//   Cancela_Cupom_General_GP2000; every other operation does nothing.
//
// Models 0 (Bematech FI), 2 and 3 (Zanthus and Sweda, one driver) reach
// their drivers once these are registered with setDriver;
// a model without a driver, or an unknown number, makes every operation
// do nothing, silently. Callers may ignore the results: each driver reports
// its own failures. The FI II driver is always there (the start of the day
// asks it for the record-60 reports whatever the model), and the coupon
// sequences call its coupon routines through bematechFi2().
#include <memory>
#include <vector>

#include "ilha/printer/bematech_fi2_driver.h"
#include "ilha/printer/printer_settings.h"

namespace vexo::ilha {

class PrinterDispatcher {
 public:
  explicit PrinterDispatcher(PrinterSettings settings, BematechFi2Library& fi2 = linkedBematechFi2Library());

  // Registers the driver of the given models (one driver may serve several).
  void setDriver(std::vector<int> models, std::shared_ptr<PrinterDriver> driver);

  const PrinterSettings& settings() const { return settings_; }
  BematechFi2Driver& bematechFi2() { return *fi2_; }

  bool ECF_Inicializa();
  bool ECF_Abre_Porta();
  void ECF_Leitura_X();
  void ECF_Reducao_Z();
  bool ECF_Cancela_Cupom();
  bool ECF_Status();
  bool ECF_Status_Transacao();
  bool ECF_Horario_Verao();
  // Refuses with a box while no drawer is installed; sends nothing then.
  void ECF_Abre_Gaveta();

 private:
  PrinterDriver* driver() const;

  PrinterSettings settings_;
  std::shared_ptr<BematechFi2Driver> fi2_;
  std::vector<std::pair<int, std::shared_ptr<PrinterDriver>>> drivers_;
};

}  // namespace vexo::ilha
