#pragma once
// The fiscal printer dispatcher: the only way from the island's windows to
// the printer drivers. It holds the [ECF] settings read at start and routes
// each printer operation to the driver of the configured model:
//
//   operation              model 0 (FI)   model 1 (FI II)   models 2, 3 (Zanthus, Sweda)
//   ECF_Inicializa         Inicializa     Inicializa        Inicializa
//   ECF_Abre_Porta         -              -                 AbrePorta
//   ECF_Leitura_X          Leitura_X      Leitura_X         Leitura_X
//   ECF_Reducao_Z          Reducao_Z      Reducao_Z         Reducao_Z
//   ECF_Cancela_Cupom      Cancela_Cupom  Cancela_Cupom     Cancela_Cupom
//   ECF_Status             -              Estado_ECF        Status_ECF
//   ECF_Status_Transacao   -              -                 Status_Transacao
//   ECF_Horario_Verao      -              Horario_Verao     Horario_Verao
//   ECF_Abre_Gaveta        Abre_Gaveta    Abre_Gaveta (waits while EnableGavetaTest, as the Sweda)
//
//   model 4 (GP-2000): ECF_Inicializa runs Inicializa_General_GP2000 (which
//   opens the printer's port) and ECF_Cancela_Cupom runs
//   Cancela_Cupom_General_GP2000; every other operation does nothing.
//
// A model without a driver, or an unknown number, makes every operation do
// nothing, silently. An operation a model lacks answers false. Callers may
// ignore the results: each driver reports its own failures. The FI II
// driver is always there (the start of the day asks it for the record-60
// reports whatever the model), and the coupon sequences reach each model's
// coupon routines through bematechFi1(), bematechFi2() and sweda().
#include <functional>
#include <memory>
#include <vector>

#include "ilha/printer/bematech_fi1_driver.h"
#include "ilha/printer/bematech_fi2_driver.h"
#include "ilha/printer/printer_settings.h"
#include "ilha/printer/sweda_ifs7000_driver.h"

namespace vexo::ilha {

// The makers' libraries the drivers go through (the program's own by default).
struct PrinterLibraries {
  BematechFi1Library* fi1 = &loadedBematechFi1Library();
  BematechFi2Library* fi2 = &linkedBematechFi2Library();
  SwedaLibrary* sweda = &linkedSwedaLibrary();
};

class PrinterDispatcher {
 public:
  explicit PrinterDispatcher(PrinterSettings settings, PrinterLibraries libraries = {});
  PrinterDispatcher(PrinterSettings settings, BematechFi2Library& fi2);

  // Registers the driver of the given models (one driver may serve several).
  void setDriver(std::vector<int> models, std::shared_ptr<PrinterDriver> driver);

  const PrinterSettings& settings() const { return settings_; }
  BematechFi1Driver& bematechFi1() { return *fi1_; }
  BematechFi2Driver& bematechFi2() { return *fi2_; }
  SwedaIfs7000Driver& sweda() { return *sweda_; }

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

  // Whether the model prints a coupon for each sale (models 0 to 3).
  bool printsCoupons() const;
  // The configured printer's coupon number and state (PrinterDriver).
  std::optional<CouponState> couponState();
  bool cancelOpenCoupon();
  // Every driver's cancel guard (PrinterDriver); none: the drivers cancel freely.
  void setCancelGuard(const std::function<bool()>& guard);

 private:
  PrinterDriver* driver() const;

  PrinterSettings settings_;
  std::shared_ptr<BematechFi1Driver> fi1_;
  std::shared_ptr<BematechFi2Driver> fi2_;
  std::shared_ptr<SwedaIfs7000Driver> sweda_;
  std::vector<std::pair<int, std::shared_ptr<PrinterDriver>>> drivers_;
};

}  // namespace vexo::ilha
