#include "monitoria/forecourt/zelt.h"

#include <exception>

#include "monitoria/forecourt/fueling.h"
#include "monitoria/forecourt/zelt_api.h"
#include "monitoria/forecourt/zelt_utils.h"
#include "shared/log/audit_log.h"
#include "shared/log/console_log.h"
#include "shared/program.h"
#include "shared/ui/error_message.h"
#include "base/clock/clock.h"

namespace vexo::monitoria {

TZelt::TZelt(ZeltApi& zelt, FuelingRecorder& recorder, QObject* parent)
    : QObject(parent), zelt_(zelt), recorder_(recorder) {
  // Single shot, started again when a pass ends, so passes never overlap.
  timer_.setSingleShot(true);
  timer_.setInterval(kPollInterval);
  connect(&timer_, &QTimer::timeout, this, &TZelt::TimerTick);
}

TZelt::~TZelt() { timer_.stop(); }

TBomba* TZelt::AddBomba(const PumpSetup& setup) {
  auto& slot = pumps_[setup.pump];
  slot = std::make_unique<TBomba>(zelt_, recorder_, *this, setup);
  if (selected_ == setup.pump) slot->setWatchRunningAmount(true);
  return slot.get();
}

TBico* TZelt::AddBico(const NozzleSetup& setup) {
  TBomba* owner = pump(setup.pump);
  return owner ? owner->addNozzle(setup) : nullptr;
}

TBomba* TZelt::pump(int number) const {
  auto it = pumps_.find(number);
  return it == pumps_.end() ? nullptr : it->second.get();
}

bool TZelt::selectPump(int number) {
  TBomba* next = pump(number);
  if (!next) return false;
  if (TBomba* previous = pump(selected_)) previous->setWatchRunningAmount(false);
  selected_ = number;
  next->setWatchRunningAmount(true);
  return true;
}

void TZelt::SetActive(bool active) {
  active_ = active;
  if (active_ && !inPass_) timer_.start();
  else timer_.stop();
  emit OnActive(this);
}

void TZelt::Start() { SetActive(true); }

bool TZelt::ProgramarPreco(int product, int priceLevel, int price) {
  TraceCall("TZelt.ProgramarPreco", "ZeltProgramarPreco");
  return check(0, kProgramarPreco, zelt_.programarPreco(product, priceLevel, price));
}

bool TZelt::DesautorizarTodasBombas() {
  for (auto& [number, pump] : pumps_) pump->setAutoAuthorise(false);
  TraceCall("TZelt.DesautorizarTodasBombas", "ZeltDesautorizarBomba");
  return check(0, kDesautorizarBomba, zelt_.desautorizarBomba(0));
}

void TZelt::AutorizarTodasBombas() {
  for (auto& [number, pump] : pumps_) pump->AutorizarBomba();
}

void TZelt::FecharTodasBombas() {
  for (auto& [number, pump] : pumps_) pump->FecharBomba();
}

void TZelt::AbrirTodasBombas() {
  for (auto& [number, pump] : pumps_) pump->AbrirBomba();
}

bool TZelt::LerEstadoTodasBomba(std::string& states) {
  char buffer[100] = {};
  TraceCall("TZelt.LerEstadoTodasBomba", "ZeltLerEstado");
  if (!check(0, kLerEstado, zelt_.lerEstado(0, buffer))) return false;
  buffer[sizeof buffer - 1] = '\0';
  states = buffer;
  return true;
}

bool TZelt::check(int pump, int code, int result) {
  if (!pollSteps_) return TestNoError(code, result);
  if (result == 0) {
    notices_.answered(pump);
    return true;
  }
  const QString text = ZeltErrorToStr(code, result);
  WriteLog("TestNoError - " + text, true);  // every one, where the notice shows it once
  // Without a connection no pump is to blame: the concentrator's one notice.
  if (pump == 0 || result == kNoConnection) notices_.failed(0, kLerEstado, text);
  else notices_.failed(pump, code, QStringLiteral("Bomba %1: ").arg(pump, 2, 10, QChar('0')) + text);
  return false;
}

void TZelt::TimerHandler() {
  notices_.beginPass();
  pollSteps_ = true;
  std::string states;
  if (LerEstadoTodasBomba(states)) {
    // A pump whose step fails keeps its sale for a later pass; the pumps
    // after it are polled all the same.
    for (auto& [number, pump] : pumps_) {
      // Pump n has place n-1; a pump beyond the end of the text keeps its state.
      if (number < 1 || std::size_t(number) > states.size()) continue;
      try {
        pollPump(*pump, states[std::size_t(number) - 1]);
      } catch (const std::exception& error) {
        const QString text = SaleFailureToStr(number, error);
        WriteErrorLog(text, QString::fromUtf8(error.what()));
        notices_.failed(number, kSaleFailure, text, QString::fromUtf8(error.what()));
      }
    }
  }
  pollSteps_ = false;
  endPass();
}

void TZelt::endPass() {
  for (const NoticeChange& change : notices_.endPass()) {
    const char* what = change.cleared ? "aviso encerrado: " : change.replaces ? "aviso atualizado: " : "aviso: ";
    QString line = QStringLiteral("Monitoria: ") + what + QString(change.text).replace('\n', ' ');
    if (!change.detail.isEmpty()) line += " (" + change.detail + ")";
    consoleLog(line);
    if (change.cleared) emit OnNoticeCleared(change.pump, change.kind);
    else emit OnNotice(change.pump, change.kind, change.text);
  }
  for (const auto& notice : recorder_.takeNotices())
    emit OnNotice(notice.pump, notice.pump ? kRecording : kDatabase, notice.text);
}

void TZelt::pollPump(TBomba& pump, char state) {
  const bool waitedUnmapped = pump.unmappedSaleWaits();
  if (state == '2' && pump.watchRunningAmount()) pump.LerRTM();
  if (pump.autoAuthorise() && (state == '5' || state == '1') && authorisationDue(pump)) {
    pump.AutorizarBomba();
    pump.setLastAuthorisation(clock().now());  // whether it succeeded or not
  }
  if (pump.salePending()) {
    pump.finishSale(state);
  } else if (state == '3' && (state != pump.state() || pump.saleUnread()) && !pump.LerVenda()) {
    // A sale not read keeps the old state, so the next pass sees the change
    // again and reads the sale again.
    return;
  }
  if (state != pump.state()) pump.SetEstado(state);
  // Told on every pass while it waits, so the notice stands until the pump
  // moves on.
  if (pump.unmappedSaleWaits())
    notices_.failed(pump.number(), kUnmappedProduct, UnmappedProductToStr(pump.number(), pump.unmappedProduct()));
  else if (waitedUnmapped) notices_.answered(pump.number());
}

bool TZelt::authorisationDue(const TBomba& pump) const {
  const QDateTime& last = pump.lastAuthorisation();
  if (last.isNull()) return true;
  QDateTime now = clock().now();
  // A clock set back must not hold the pump until it catches up again.
  return now < last || now > last.addSecs(kAuthorisationInterval.count());
}

void TZelt::TimerTick() {
  if (inPass_) return;
  timer_.stop();
  inPass_ = true;
  try {
    TimerHandler();
  } catch (const std::exception& error) {
    pollSteps_ = false;
    const ui::ErrorText text = ui::errorText(error);
    LogFailure(QStringLiteral("Falha na leitura da pista: ") + text.message, error);
    emit OnNotice(0, kPassFailure, QStringLiteral("Falha na leitura da pista.\n") + text.message);
  }
  inPass_ = false;
  if (active_) timer_.start();
}

}  // namespace vexo::monitoria
