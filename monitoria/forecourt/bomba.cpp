#include "monitoria/forecourt/bomba.h"

#include <string_view>
#include <utility>
#include <vector>

#include "monitoria/forecourt/fueling.h"
#include "monitoria/forecourt/zelt_api.h"
#include "monitoria/forecourt/zelt_utils.h"
#include "base/clock/clock.h"

namespace vexo::monitoria {

TBomba::TBomba(ZeltApi& zelt, FuelingRecorder& recorder, ResultCheck& check, PumpSetup setup, QObject* parent)
    : QObject(parent),
      zelt_(zelt),
      recorder_(recorder),
      check_(check),
      setup_(std::move(setup)),
      state_(kStateBeforeFirstReading),
      stateText_(EstadoToStr(kStateBeforeFirstReading)) {}

TBomba::~TBomba() = default;

TBico* TBomba::nozzle(int number) const {
  auto it = nozzles_.find(number);
  return it == nozzles_.end() ? nullptr : it->second.get();
}

TBico* TBomba::addNozzle(const NozzleSetup& setup) {
  auto& slot = nozzles_[setup.nozzle];
  slot = std::make_unique<TBico>(zelt_, check_, setup);
  return slot.get();
}

void TBomba::SetEstado(char state) {
  state_ = state;
  if (state != '3') {
    saleMayBeRecorded_ = saleUnread_ = unmappedSaleWaits_ = false;
    unmappedProduct_ = 0;
  }
  stateText_ = EstadoToStr(state);
  emit OnStatus(this, state_, stateText_);
}

bool TBomba::LerVenda() {
  int product = 0, level = 0, millilitres = 0, cents = 0, price = 0;
  TraceCall("TBomba.LerVenda", "ZeltLerVenda");
  if (!check_.check(number(), kLerVenda, zelt_.lerVenda(number(), &product, &level, &millilitres, &cents, &price)))
    return false;
  saleTime_ = clock().now();
  priceLevel_ = level;
  salePrice_ = price;
  saleVolume_ = millilitres;
  saleAmount_ = cents;
  saleProductName_.clear();  // the fuel's, once a nozzle sells it; never the sale before's

  // Every nozzle that sells the product has its totals read before anything
  // is recorded: one failed reading leaves the whole sale for the next pass.
  // The concentrator tells a sale and its totals by product, not by nozzle:
  // of two nozzles of one fuel, the sale is recorded once, on the last (the
  // current nozzle), never once for each.
  std::vector<Fueling> fuelings;
  for (const auto& [number, bico] : nozzles_) {
    if (bico->product() != product) continue;
    currentNozzle_ = number;
    saleProductName_ = bico->productName();
    bico->setSale(millilitres, cents, saleTime_);
    if (!bico->LerTotais()) return false;
    fuelings.assign(1, bico->fueling(attendantCode()));
  }
  movedOnMeanwhile_ = saleUnread_ = false;
  if (fuelings.empty()) {
    // A fuel no nozzle of the pump sells: nothing to record it under. It
    // stays at the concentrator, unconfirmed, until the registrations map
    // the fuel to a nozzle (the next run of the monitor reads it then).
    unmappedSaleWaits_ = true;
    unmappedProduct_ = product;
    emit OnLerVenda(this, product, level, millilitres, cents, price, saleProductName_);
    return true;
  }
  const bool recorded = recorder_.record(fuelings, std::exchange(saleMayBeRecorded_, true));
  pending_ = recorded ? Pending::Confirming : Pending::Recording;
  emit OnLerVenda(this, product, level, millilitres, cents, price, saleProductName_);
  finishSale('3');
  return true;
}

void TBomba::finishSale(char state) {
  // Off line or unknown, the pump may come back with the sale still waiting.
  static const std::string_view movedOn = "125689";
  if (movedOn.find(state) != std::string_view::npos) movedOnMeanwhile_ = true;
  if (pending_ == Pending::Recording && recorder_.recorded(number())) pending_ = Pending::Confirming;
  if (pending_ != Pending::Confirming) return;
  if (!movedOnMeanwhile_) {
    if (state == '3' && ConfirmarLeituraVenda()) pending_ = Pending::None;
    return;
  }
  // Confirmed without the monitor: a "Fim de Venda" now is another sale,
  // never to be confirmed unread.
  pending_ = Pending::None;
  saleUnread_ = state == '3';
}

bool TBomba::LerRTM() {
  int cents = 0;
  TraceCall("TBomba.LerRTM", "ZeltLerRTM");
  if (!check_.check(number(), kLerRtm, zelt_.lerRTM(number(), &cents))) return false;
  runningAmount_ = cents;
  emit OnLerRTM(this, runningAmount_);
  return true;
}

bool TBomba::ConfirmarLeituraVenda() {
  TraceCall("TBomba.ConfirmarLeituraVenda", "ZeltConfirmarLeituraVenda");
  return check_.check(number(), kConfirmarLeituraVenda, zelt_.confirmarLeituraVenda(number()));
}

bool TBomba::ContinuarAbastecimento() {
  TraceCall("TBomba.ContinuarAbastecimento", "ZeltContinuarAbastecimento");
  return check_.check(number(), kContinuarAbastecimento, zelt_.continuarAbastecimento(number()));
}

bool TBomba::AbrirBomba() {
  TraceCall("TBomba.AbrirBomba", "ZeltAbrirBomba");
  return check_.check(number(), kAbrirBomba, zelt_.abrirBomba(number()));
}

bool TBomba::FecharBomba() {
  TraceCall("TBomba.FecharBomba", "ZeltFecharBomba");
  return check_.check(number(), kFecharBomba, zelt_.fecharBomba(number()));
}

bool TBomba::AutorizarBomba() {
  TraceCall("TBomba.AutorizarBomba", "ZeltAutorizarBomba");
  return check_.check(number(), kAutorizarBomba, zelt_.autorizarBomba(number()));
}

bool TBomba::DesautorizarBomba() {
  setAutoAuthorise(false);
  TraceCall("TBomba.DesautorizarBomba", "ZeltDesautorizarBomba");
  return check_.check(number(), kDesautorizarBomba, zelt_.desautorizarBomba(number()));
}

bool TBomba::PresetDinheiro(int cents) {
  TraceCall("TBomba.PresetDinheiro", "ZeltPresetDinheiro");
  return check_.check(number(), kPresetDinheiro, zelt_.presetDinheiro(number(), presetLevel(), cents));
}

bool TBomba::PresetLitros(int hundredthsOfLitre) {
  TraceCall("TBomba.PresetLitros", "ZeltPresetLitros");
  return check_.check(number(), kPresetLitros, zelt_.presetLitros(number(), presetLevel(), 1, hundredthsOfLitre));
}

}  // namespace vexo::monitoria
