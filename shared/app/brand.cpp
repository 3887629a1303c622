/*
 * Draws the product emblem, a stylised fuel pump, and uses it in two places: as a widget in the
 * brand panel beside the product name and subtitles, and rendered once into a transparent pixmap
 * for the application icon. The emblem fixes its own size from its size hint, and productIcon
 * sizes the pixmap from that.
 */
#include "shared/app/brand.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vexo::app {

// The fixed size keeps layouts from stretching the emblem, since paintEvent draws at fixed pixel
// coordinates.
PumpEmblem::PumpEmblem(QWidget* parent) : QWidget(parent) { setFixedSize(sizeHint()); }

void PumpEmblem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor body(0, 102, 178), accent(255, 190, 0);
  p.setPen(Qt::NoPen);
  p.setBrush(body);
  p.drawRoundedRect(QRectF(8, 8, 40, 72), 6, 6);  // the pump
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(14, 16, 28, 18), 3, 3);  // its display
  p.setBrush(accent);
  p.drawRect(QRectF(4, 78, 48, 6));  // the island
  QPainterPath hose;
  hose.moveTo(48, 24);
  // The hose leaves the pump's right edge at x 48 and curves down to end at 56, 62, beside the
  // pump body.
  hose.cubicTo(70, 24, 66, 56, 56, 62);
  p.setPen(QPen(body, 4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(hose);
  // The pen is cleared again so the drop gets no outline from the hose's thick pen.
  p.setPen(Qt::NoPen);
  p.setBrush(accent);
  p.drawEllipse(QRectF(20, 44, 16, 16));  // a drop
}

QIcon productIcon() {
  PumpEmblem emblem;
  // A translucent widget, a pixmap filled transparent and rendering without DrawWindowBackground
  // keep the area around the rounded shapes see-through in the icon.
  emblem.setAttribute(Qt::WA_TranslucentBackground);
  QPixmap picture(emblem.size());
  picture.fill(Qt::transparent);
  emblem.render(&picture, {}, {}, QWidget::DrawChildren);
  return QIcon(picture);
}

QWidget* makeBrandPanel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  auto* row = new QHBoxLayout(panel);
  row->addWidget(new PumpEmblem(panel));
  // The text column has no parent of its own and is owned by the row once it is added, where
  // stretch 1 gives it the spare width while the stretch below keeps the labels at the top.
  auto* texts = new QVBoxLayout;
  auto* name = new QLabel("Vexo-Posto", panel);
  QFont big = name->font();
  big.setPointSize(28);
  big.setBold(true);
  name->setFont(big);
  texts->addWidget(name);
  texts->addWidget(new QLabel("Gerenciamento de Postos de Combutível", panel));
  texts->addWidget(new QLabel("Aplicativo Gerencial", panel));
  texts->addStretch();
  row->addLayout(texts, 1);
  return panel;
}

}  // namespace vexo::app
