/*
 * Builds one pump's group box from absolutely placed labels scaled by kScale, and keeps its look
 * in step with the pump. showState and setSelected store the picture or selection and end in
 * restyle, which rebuilds the style sheets from them. An event filter on the box and every label
 * turns left presses and double clicks into signals carrying the pump number.
 */
#include "monitoria/app/pump_box.h"

#include <QMouseEvent>

#include "monitoria/forecourt/zelt_utils.h"

namespace vexo::monitoria {
namespace {

// Creates a label owned by the box at a fixed geometry; no layout is used, so the rectangle alone
// places it.
QLabel* part(QWidget* box, const QString& name, QRect rect, Qt::Alignment align, const QString& text) {
  auto* label = new QLabel(text, box);
  label->setObjectName(name);
  label->setGeometry(rect);
  label->setAlignment(align);
  return label;
}

QString colourText(const QColor& c) { return c.name(QColor::HexRgb); }

}  // namespace

QString PumpBox::captionFor(int pump) { return QString(" Bomba %1:").arg(pump, 2, 10, QChar('0')); }

PumpBox::PumpBox(int pump, QWidget* parent) : QGroupBox(captionFor(pump), parent), number_(pump) {
  // Object names count from 0 while the caption and the tag use the pump number: pump 1 gives
  // "BoxBomba0" and "Estado0".
  const QString n = QString::number(pump - 1);
  setObjectName("BoxBomba" + n);
  resize(kWidth, kHeight);
  constexpr int s = kScale;
  Estado = part(this, "Estado" + n, QRect(24 * s, 15 * s, kPictureSize, kPictureSize), Qt::AlignCenter, {});
  Status = part(this, "Status" + n, QRect(2 * s, 48 * s, 77 * s, 13 * s), Qt::AlignCenter,
                EstadoToStr(kStateBeforeFirstReading));
  Litros = part(this, "Litros" + n, QRect(8 * s, 63 * s, 65 * s, 14 * s), Qt::AlignRight | Qt::AlignVCenter, "0,000");
  TotalPagar =
      part(this, "TotalPagar" + n, QRect(8 * s, 79 * s, 65 * s, 14 * s), Qt::AlignRight | Qt::AlignVCenter, "R$ 0,00");
  Produto = part(this, "Produto" + n, QRect(64 * s, 16 * s, 9 * s, 9 * s), Qt::AlignCenter, {});
  Produto->hide();
  QFont big = font();
  big.setPointSize(13);
  big.setBold(true);
  setFont(big);  // the caption's
  Status->setFont(big);
  TotalPagar->setFont(big);
  QFont litres = big;
  litres.setBold(false);
  Litros->setFont(litres);
  // Filtering the box itself and each label means a press anywhere in the box, on a label or
  // between them, reaches eventFilter.
  installEventFilter(this);
  for (QLabel* label : {Estado, Status, Litros, TotalPagar, Produto}) {
    label->setProperty("tag", pump);
    label->installEventFilter(this);
  }
  setProperty("tag", pump);
  // With no picture yet, restyle gives the status strip its fallback colour.
  restyle();
}

void PumpBox::showState(const QString& text, char state) {
  Status->setText(text);
  // States with no picture ('4' or a non-digit) change the text but keep the previous picture and
  // colour.
  if (auto picture = pictureForState(state)) {
    picture_ = picture;
    Estado->setPixmap(drawStatePicture(*picture, kPictureSize));
  }
  restyle();
}

void PumpBox::showSale(const QString& litres, const QString& amount) {
  Litros->setText(litres);
  TotalPagar->setText(amount);
}

void PumpBox::setSelected(bool selected) {
  selected_ = selected;
  restyle();
}

void PumpBox::restyle() {
  const QColor state = picture_ ? pictureColour(*picture_) : QColor(0x6c, 0x75, 0x7d);
  const QString frame = selected_ ? "#0b5ed7" : "#b8c2cc";
  setStyleSheet(QString("QGroupBox { background: %1; border: %2px solid %3; border-radius: 8px; margin-top: 20px; }"
                        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; color: %4; }")
                    .arg(selected_ ? "#eef4ff" : "#fbfcfd")
                    .arg(selected_ ? 3 : 1)
                    .arg(frame)
                    .arg(selected_ ? "#0b5ed7" : "#2b3440"));
  Status->setStyleSheet(QString("QLabel { background: %1; color: white; border-radius: 5px; }").arg(colourText(state)));
  Litros->setStyleSheet("QLabel { color: #2b3440; background: transparent; }");
  TotalPagar->setStyleSheet("QLabel { color: #111; background: transparent; }");
}

bool PumpBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      // Qt delivers a double click as a press followed by a double-click event, so listeners get
      // clicked before doubleClicked.
      if (event->type() == QEvent::MouseButtonPress) emit clicked(number_);
      else emit doubleClicked(number_);
      // Returning true consumes the event so the labels and box do no handling of their own; other
      // buttons and events go on to QGroupBox.
      return true;
    }
  }
  return QGroupBox::eventFilter(watched, event);
}

}  // namespace vexo::monitoria
