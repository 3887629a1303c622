#pragma once
// TZelt: the concentrator as the monitor sees it. It holds the pumps by
// number and polls them: 100 ms after a pass ends the next one reads the
// states of all pumps in one command, reads the running amount of the
// watched pump, authorises pumps with automatic authorisation (at most once
// every 3 seconds each), reads, records and confirms finished sales, and
// reports every state change (TBomba::OnStatus).
//
//   TZelt zelt(library, recorder);
//   addStation(zelt, loadStation(database));   // station.h
//   zelt.selectPump(zelt.pumps().begin()->first);
//   zelt.Start();
//
// Everything runs on the thread of the Qt event loop; a pass blocks it for
// the concentrator's replies only. A failure of the poll's own steps is
// told in a notice (OnNotice) that never holds it; a failure of a command
// the user gave (authorise, preset, price, open, close, ...) in
// TestNoError's box, while which the poll goes on.
#include <QObject>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "monitoria/forecourt/bomba.h"
#include "monitoria/forecourt/poll_notices.h"
#include "monitoria/forecourt/zelt_utils.h"

namespace vexo::monitoria {

class FuelingRecorder;
class ZeltApi;

class TZelt : public QObject, public ResultCheck {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kPollInterval{100};
  static constexpr std::chrono::seconds kAuthorisationInterval{3};

  TZelt(ZeltApi& zelt, FuelingRecorder& recorder, QObject* parent = nullptr);
  ~TZelt() override;

  // Adds (or replaces) the pump with the setup's number.
  TBomba* AddBomba(const PumpSetup& setup);
  // Adds the nozzle to its pump; null when that pump was not added.
  TBico* AddBico(const NozzleSetup& setup);

  // The pumps in number order; numbers may have gaps.
  const std::map<int, std::unique_ptr<TBomba>>& pumps() const { return pumps_; }
  TBomba* pump(int number) const;
  int pumpCount() const { return int(pumps_.size()); }

  // The pump selected in the main window: the only one whose running amount
  // is read. Selecting another moves the watch; false (nothing changes) for
  // a number without a pump. 0 while none is selected.
  int selectedPump() const { return selected_; }
  bool selectPump(int number);

  bool Active() const { return active_; }
  // A pass is to come: the timer runs (or a pass is under way).
  bool polling() const { return timer_.isActive() || inPass_; }
  void SetActive(bool active);  // starts or stops the poll; fires OnActive
  void Start();

  bool ProgramarPreco(int product, int priceLevel, int price);
  // Switches automatic authorisation off on every pump and deauthorises all
  // in one command.
  bool DesautorizarTodasBombas();
  // One command per pump, in pump order; each failure shows its own box.
  void AutorizarTodasBombas();
  void FecharTodasBombas();
  void AbrirTodasBombas();

  bool LerEstadoTodasBomba(std::string& states);

  // One pass of the poll, and the timer's handler around it. A pump whose
  // step throws (a sale the recorder cannot take) ends that step only; the
  // pass goes on with the next pumps. Its failures, the concentrator's and
  // the recorder's are told through OnNotice at the end of the pass (see
  // PollNotices), never in a box that holds it. The next pass follows
  // 100 ms after the pass ended, however it ended.
  void TimerHandler();
  void TimerTick();

 signals:
  void OnActive(vexo::monitoria::TZelt* sender);
  // A failure to show without holding the poll, or a new text for the one
  // shown: of a pump's step (`kind`: the operation, or a NoticeKind), or of
  // the concentrator or the database as a whole (pump 0).
  void OnNotice(int pump, int kind, const QString& text);
  // The failure is over: the pump (0: the concentrator) answers again.
  void OnNoticeCleared(int pump, int kind);

 private:
  bool check(int pump, int code, int result) override;
  void endPass();
  void pollPump(TBomba& pump, char state);
  bool authorisationDue(const TBomba& pump) const;

  ZeltApi& zelt_;
  FuelingRecorder& recorder_;
  std::map<int, std::unique_ptr<TBomba>> pumps_;
  QTimer timer_;
  bool active_ = false;
  bool inPass_ = false;     // a box's event loop (a report's, ...) must not start another pass
  bool pollSteps_ = false;  // the calls under way are the poll's own steps
  PollNotices notices_;
  int selected_ = 0;
};

}  // namespace vexo::monitoria
