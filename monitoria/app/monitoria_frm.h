#pragma once
// TMonitoriaFrm: the forecourt monitor's main window. It builds the pump and
// nozzle objects from the station's registrations, draws a box per pump
// (four a row), keeps the poll running and shows every state change, sale
// and running amount as it comes. The user selects a pump with a click or
// F1-F12 and commands it with a double click; the buttons open the preset,
// pump information and forecourt commands windows, all modal, with the poll
// going on meanwhile.
//
//   TMonitoriaFrm main(zelt, recorder, loadStation(db), {logoPath, [&] { return readFuels(db); }});
//   main.showMaximized();
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "monitoria/app/state_pictures.h"
#include "monitoria/forecourt/station.h"

class QGroupBox;
class QLabel;
class QMenu;
class QMessageBox;
class QPushButton;
class QScrollArea;

namespace vexo::monitoria {

class FuelingRecorder;
class PumpBox;
class TBico;
class TBomba;
class TEncerrantesListMFrm;
class TPresetBicoFrm;
class TZelt;
class ZeltApi;

enum class PresetKind { Money, Volume };

struct MonitorOptions {
  QString logoPath;  // [IMAGEM] LogoPath, printed on the legend and pump reports
  // The fuels as committed now, for the price programming.
  std::function<std::vector<FuelSetup>()> committedFuels;
};

class TMonitoriaFrm : public QMainWindow {
  Q_OBJECT
 public:
  TMonitoriaFrm(ZeltApi& zelt, FuelingRecorder& recorder, const StationSetup& station, MonitorOptions options,
                QWidget* parent = nullptr);
  ~TMonitoriaFrm() override;

  static QString caption();
  static constexpr int kPanelWidth = 270;  // the right-hand panel: display, selected pump, buttons

  // ZeltMonitor: null once the window has closed.
  TZelt* monitor() const { return monitor_.get(); }
  TBomba* selected() const;
  int selectedPump() const;
  PumpBox* pumpBox(int pump) const;
  const QString& logoPath() const { return options_.logoPath; }
  std::vector<FuelSetup> committedFuels() const;

  // The selected pump's display.
  QString selectedCaption() const;
  int selectedTag() const;
  QString selectedStateText() const;
  std::optional<StatePicture> selectedPicture() const { return selectedPicture_; }

  // The notice open for the pump and kind of failure (TZelt::OnNotice; pump
  // 0: the concentrator or the database), shown without holding the poll;
  // null when none is open. Every notice shown or given a new text, in
  // order.
  QMessageBox* notice(int pump, int kind) const;
  const QStringList& noticesShown() const { return noticesShown_; }

  // The modal windows while they are open.
  TPresetBicoFrm* presetWindow() const;
  TEncerrantesListMFrm* infoWindow() const;

  QScrollArea* ScrollBox1;
  QLabel *LabelProduto, *LabelTotalPagar, *LabelLitros, *LabelPrcLitro;
  QGroupBox* GBoxBombaXX;
  QLabel *StatusImageXX, *StatusLabelXX;
  QWidget* PumpPicture;
  QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn6;
  QMenu* PopupMenu1;

 public slots:
  // Selects the pump, as a click on its box.
  void GBoxBomba1Click(int pump);
  // The command of the selected pump's state; `shown` is the number the
  // questions name.
  void GBoxBomba1DblClick(int shown);
  void FecharBombaPopMnuClick();
  void openPreset(vexo::monitoria::PresetKind kind);
  void openPumpInfo();
  void openForecourtCommands();
  void openLegend();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private slots:
  void OnStatusBombaChange(vexo::monitoria::TBomba* pump, char state, const QString& text);
  void OnLerVendaBomba(vexo::monitoria::TBomba* pump, int product, int priceLevel, int millilitres, int cents,
                       int price, const QString& productName);
  void OnLerTotaisBico(vexo::monitoria::TBico* nozzle, qint64 closingVolume, qint64 closingAmount, int unitPrice);
  void OnBombaRTM(vexo::monitoria::TBomba* pump, int cents);
  void showNotice(int pump, int kind, const QString& text);
  void clearNotice(int pump, int kind);

 private:
  QWidget* buildPanel();
  void FormCreate(const StationSetup& station);
  void FormKeyDown(int key);
  void showSelectedState(const QString& text, std::optional<StatePicture> picture);
  void showSelectedSale(const QString& product, int price, int millilitres, int cents);
  void setSaleButtons(char state, bool fiscalCoupon);

  MonitorOptions options_;
  std::unique_ptr<TZelt> monitor_;
  std::map<int, PumpBox*> boxes_;
  int selectedTag_ = 0;
  std::optional<StatePicture> selectedPicture_;
  QPointer<TPresetBicoFrm> preset_;
  QPointer<TEncerrantesListMFrm> info_;
  std::map<std::pair<int, int>, QPointer<QMessageBox>> notices_;
  QStringList noticesShown_;
};

}  // namespace vexo::monitoria
