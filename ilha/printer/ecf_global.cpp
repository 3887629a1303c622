/*
 * Routes the program's ECF calls to the driver registered for the configured model. The
 * constructor builds the drivers and registers them in a list of model and driver pairs. Each ECF_
 * call looks its driver up again; with no driver for the model it does nothing or answers false.
 * Coupon state and open-coupon cancellation reach only models in the coupon-printing range.
 */
#include "ilha/printer/ecf_global.h"

#include "ilha/printer/general_gp2000_driver.h"
#include "shared/ui/prompt.h"

namespace vexo::ilha {

PrinterDispatcher::PrinterDispatcher(PrinterSettings settings, PrinterLibraries libraries)
    : settings_(std::move(settings)),
      fi1_(std::make_shared<BematechFi1Driver>(settings_.serialPort, *libraries.fi1)),
      fi2_(std::make_shared<BematechFi2Driver>(*libraries.fi2)),
      sweda_(std::make_shared<SwedaIfs7000Driver>(settings_.serialPort, *libraries.sweda)) {
  setDriver({kBematechFi1}, fi1_);
  setDriver({kBematechFi2}, fi2_);
  // A single Sweda driver instance serves both of these models.
  setDriver({kZanthusQz1000, kSwedaIfs7000}, sweda_);
  setDriver({kGeneralGp2000}, std::make_shared<GeneralGp2000Driver>(settings_.serialPort));
}

namespace {

// Builds a library set with only the FI2 library filled in, for the constructor that is given the
// FI2 library alone.
PrinterLibraries withFi2(BematechFi2Library& fi2) {
  PrinterLibraries libraries;
  libraries.fi2 = &fi2;
  return libraries;
}

}  // namespace

PrinterDispatcher::PrinterDispatcher(PrinterSettings settings, BematechFi2Library& fi2)
    : PrinterDispatcher(std::move(settings), withFi2(fi2)) {}

void PrinterDispatcher::setDriver(std::vector<int> models, std::shared_ptr<PrinterDriver> driver) {
  for (int model : models) {
    // Erasing first keeps one entry per model, so registering a model again replaces its driver.
    std::erase_if(drivers_, [&](const auto& entry) { return entry.first == model; });
    drivers_.emplace_back(model, driver);
  }
}

PrinterDriver* PrinterDispatcher::driver() const {
  // The first entry whose model matches the configured one wins; none gives null.
  for (const auto& [model, d] : drivers_)
    if (model == settings_.model) return d.get();
  return nullptr;
}

bool PrinterDispatcher::ECF_Inicializa() { return driver() && driver()->initialize(); }
bool PrinterDispatcher::ECF_Abre_Porta() { return driver() && driver()->openPort(); }
void PrinterDispatcher::ECF_Leitura_X() {
  if (driver()) driver()->readingX();
}
void PrinterDispatcher::ECF_Reducao_Z() {
  if (driver()) driver()->reductionZ();
}
bool PrinterDispatcher::ECF_Cancela_Cupom() { return driver() && driver()->cancelLastCoupon(); }
bool PrinterDispatcher::ECF_Status() { return driver() && driver()->status(); }
bool PrinterDispatcher::ECF_Status_Transacao() { return driver() && driver()->transactionStatus(); }
bool PrinterDispatcher::ECF_Horario_Verao() { return driver() && driver()->daylightSaving(); }

bool PrinterDispatcher::printsCoupons() const {
  // Only models numbered from kBematechFi1 through kSwedaIfs7000 count as printing coupons.
  return settings_.model >= kBematechFi1 && settings_.model <= kSwedaIfs7000;
}
std::optional<CouponState> PrinterDispatcher::couponState() {
  // Inside that range driver() is used without a null check, so each model in it needs a
  // registered driver.
  return printsCoupons() ? driver()->couponState() : std::nullopt;
}
bool PrinterDispatcher::cancelOpenCoupon() { return printsCoupons() && driver()->cancelOpenCoupon(); }
void PrinterDispatcher::setCancelGuard(const std::function<bool()>& guard) {
  // Every registered driver gets the guard, not only the current model's; the shared Sweda driver
  // gets it once for each model it serves.
  for (const auto& [model, d] : drivers_) d->setCancelGuard(guard);
}

void PrinterDispatcher::ECF_Abre_Gaveta() {
  // The drawer setting is checked before any driver lookup, so an uninstalled drawer shows this
  // box even when the model has no driver.
  if (!settings_.drawerInstalled) {
    ui::prompt().message("Atenção",
                         "Gaveta não Instalada\nPara configurar a gaveta clique em:\nPrograma> Sistema > Configurações",
                         ui::Icon::Information);
    return;
  }
  if (driver()) driver()->openDrawer(settings_.waitForDrawerClosed);
}

}  // namespace vexo::ilha
