#pragma once
// TBomba: one pump, its nozzles by number, its state, its last sale and the
// commands the monitor sends it.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <map>
#include <memory>

#include "monitoria/forecourt/bico.h"

namespace vexo::monitoria {

class FuelingRecorder;
class ResultCheck;
class ZeltApi;

struct PumpSetup {
  int pump = 0;           // ID_BOMBA
  int nozzleCount = 0;    // QNT_BICO
  int attendantCode = 0;  // COD_FRENTISTA; 0: none
  QString attendantName;
  bool autoAuthorise = true;
};

class TBomba : public QObject {
  Q_OBJECT
 public:
  TBomba(ZeltApi& zelt, FuelingRecorder& recorder, ResultCheck& check, PumpSetup setup, QObject* parent = nullptr);
  ~TBomba() override;

  int number() const { return setup_.pump; }
  int nozzleCount() const { return setup_.nozzleCount; }
  void SetNumBicos(int count) { setup_.nozzleCount = count; }
  int attendantCode() const { return setup_.attendantCode; }
  const QString& attendantName() const { return setup_.attendantName; }
  bool autoAuthorise() const { return setup_.autoAuthorise; }
  void setAutoAuthorise(bool on) { setup_.autoAuthorise = on; }

  // The nozzles in number order; numbers may have gaps.
  const std::map<int, std::unique_ptr<TBico>>& nozzles() const { return nozzles_; }
  TBico* nozzle(int number) const;
  // Adds (or replaces) the nozzle with the setup's number.
  TBico* addNozzle(const NozzleSetup& setup);

  // Last stored state character and its text ('7', "Desconhecido" at first).
  char state() const { return state_; }
  const QString& stateText() const { return stateText_; }
  void SetEstado(char state);

  // The last sale read: millilitres, cents, thousandths; the price level is
  // -1 until the first sale of the run is read.
  int currentNozzle() const { return currentNozzle_; }
  int priceLevel() const { return priceLevel_; }
  int salePrice() const { return salePrice_; }
  int saleVolume() const { return saleVolume_; }
  int saleAmount() const { return saleAmount_; }
  const QDateTime& saleTime() const { return saleTime_; }
  const QString& saleProductName() const { return saleProductName_; }

  // The amount of the fueling in progress, read only while watched.
  int runningAmount() const { return runningAmount_; }
  bool watchRunningAmount() const { return watch_; }
  void setWatchRunningAmount(bool watch) { watch_ = watch; }

  // Time of the last automatic authorisation (null: none yet).
  const QDateTime& lastAuthorisation() const { return lastAuthorisation_; }
  void setLastAuthorisation(const QDateTime& time) { lastAuthorisation_ = time; }

  // Reads the finished sale and the closing totals of every nozzle that
  // sold its product, and hands them to the recorder; the reading is
  // confirmed once they are recorded, on this pass or a later one
  // (finishSale). True when the sale is read and handed over; false when it
  // must be read again on a later pass (a failed read, told as its result
  // check says).
  // A recorder that cannot take the sale throws, with nothing written and
  // nothing confirmed.
  bool LerVenda();
  // A sale handed over and not yet confirmed: the pump's passes only
  // finish it, they read no other sale.
  bool salePending() const { return pending_ != Pending::None; }
  // Confirms the pending sale once it is recorded and the pump (in `state`)
  // still waits at "Fim de Venda"; a failed confirmation is tried again on
  // the next pass. A pump that moved on without the confirmation (another
  // program confirmed it) is done with once its sale is recorded, and is
  // never confirmed for a sale it finished meanwhile: that one is left to
  // be read (saleUnread).
  void finishSale(char state);
  // The pump waits at "Fim de Venda" with a sale not read yet, although its
  // state shows no change: it finished it while the sale before waited.
  bool saleUnread() const { return saleUnread_; }
  // A finished sale of a product that no nozzle of the pump sells (0 too,
  // a concentrator nozzle mapped to none): read, never recorded nor
  // confirmed, it waits at the concentrator while the pump stays at "Fim de
  // Venda". Its product, 0 when none waits.
  bool unmappedSaleWaits() const { return unmappedSaleWaits_; }
  int unmappedProduct() const { return unmappedProduct_; }
  bool LerRTM();
  bool ConfirmarLeituraVenda();
  bool ContinuarAbastecimento();
  bool AbrirBomba();
  bool FecharBomba();
  bool AutorizarBomba();
  // Switches automatic authorisation off first; also pauses a fueling.
  bool DesautorizarBomba();
  bool PresetDinheiro(int cents);
  bool PresetLitros(int hundredthsOfLitre);  // always on nozzle 1

 signals:
  void OnStatus(vexo::monitoria::TBomba* sender, char state, const QString& text);
  void OnLerVenda(vexo::monitoria::TBomba* sender, int product, int priceLevel, int millilitres, int cents, int price,
                  const QString& productName);
  void OnLerRTM(vexo::monitoria::TBomba* sender, int cents);

 private:
  // Presets need a level the library takes: before the first sale, level 1.
  int presetLevel() const { return priceLevel_ >= 1 ? priceLevel_ : 1; }

  ZeltApi& zelt_;
  FuelingRecorder& recorder_;
  ResultCheck& check_;
  PumpSetup setup_;
  std::map<int, std::unique_ptr<TBico>> nozzles_;
  int currentNozzle_ = -1;
  int salePrice_ = 0;
  int priceLevel_ = -1;
  int saleVolume_ = 0;
  int saleAmount_ = 0;
  int runningAmount_ = 0;
  QDateTime saleTime_;
  QDateTime lastAuthorisation_;
  char state_;
  enum class Pending { None, Recording, Confirming };
  Pending pending_ = Pending::None;
  // The sale at "Fim de Venda" may be recorded already: by an earlier run
  // (until the first state read shows otherwise), or by this one since its
  // recording was tried. Leaving "Fim de Venda" ends it.
  bool saleMayBeRecorded_ = true;
  // The pump left "Fim de Venda" while its sale was pending.
  bool movedOnMeanwhile_ = false;
  bool saleUnread_ = false;
  bool unmappedSaleWaits_ = false;
  int unmappedProduct_ = 0;
  bool watch_ = false;
  QString stateText_;
  QString saleProductName_;
};

}  // namespace vexo::monitoria
