#pragma once
// TComandosPistaMFrm: the commands that act on the whole forecourt: the
// track map, the prices, opening, closing, authorising and deauthorising
// every pump, switching automatic authorisation for all of them, the legend
// and the closing readings of all pumps.
#include <QDialog>
#include <vector>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vexo::monitoria {

class TMonitoriaFrm;

class TComandosPistaMFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TComandosPistaMFrm(TMonitoriaFrm& main, QWidget* parent = nullptr);

  // The automatic-authorisation toggle: false again whenever the window is
  // activated (it comes up, or the user comes back from the legend or the
  // report), so its first use after that always switches it on.
  bool autoAuthoriseToggle() const { return toggle_; }

  QGroupBox* GroupBox1;
  QPlainTextEdit* Memo1;
  QLabel* StatusBar1;
  QPushButton *BitBtn01, *BitBtn02, *BitBtn03, *BitBtn04, *BitBtn05, *BitBtn06, *BitBtn07, *BitBtn08, *BitBtn09,
      *BitBtn1, *BitBtnEsc;

 public slots:
  void FormActivate();
  void BitBtn01Click();
  void BitBtn02Click();
  void BitBtn08Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPushButton* addButton(const QString& caption, const QString& name, const QString& hint);
  void showHelp(QPushButton* button);

  TMonitoriaFrm& main_;
  bool toggle_ = false;
  QObject* helpShown_;  // the control whose help was shown last
  std::vector<QPushButton*> buttons_;
};

}  // namespace vexo::monitoria
