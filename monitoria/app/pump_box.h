#pragma once
// The box of one pump in the main window: its caption " Bomba NN:", the
// state picture and text, and the volume and amount of its last sale. Every
// part of it reports a click and a double click with the pump's number.
#include <QGroupBox>
#include <QLabel>
#include <QPoint>
#include <optional>

#include "monitoria/app/state_pictures.h"

namespace vexo::monitoria {

class PumpBox : public QGroupBox {
  Q_OBJECT
 public:
  // The design of the box, twice the size the monitor was first drawn at so
  // that it reads from across the office.
  static constexpr int kScale = 2;
  static constexpr int kWidth = 81 * kScale, kHeight = 97 * kScale;
  static constexpr int kColumnStep = 88 * kScale, kRowStep = 104 * kScale;
  static constexpr int kPerRow = 4;
  static constexpr int kPictureSize = 32 * kScale;

  // Where the k-th box created (from 0) stands: four boxes a row.
  static QPoint placeOf(int k) { return {(k % kPerRow) * kColumnStep, (k / kPerRow) * kRowStep}; }
  // " Bomba 07:"
  static QString captionFor(int pump);

  PumpBox(int pump, QWidget* parent);

  int number() const { return number_; }  // the Tag of the box and of its parts

  void showState(const QString& text, char state);
  QString stateText() const { return Status->text(); }
  std::optional<StatePicture> picture() const { return picture_; }
  void showSale(const QString& litres, const QString& amount);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }

  QLabel* Status;
  QLabel* Litros;
  QLabel* TotalPagar;
  QLabel* Produto;
  QLabel* Estado;

 signals:
  void clicked(int pump);
  void doubleClicked(int pump);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void restyle();

  int number_;
  std::optional<StatePicture> picture_;
  bool selected_ = false;
};

}  // namespace vexo::monitoria
