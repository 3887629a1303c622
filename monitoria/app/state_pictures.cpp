/*
 * Draws each StatePicture as vector shapes on a 64-unit canvas: a shaded rounded square in the
 * picture's colour, then white symbols such as a nozzle, drops, a receipt, pause bars, a padlock
 * or a plug, some with a white badge. drawStatePicture scales the canvas to the requested size on
 * a pixmap that matches the screen's pixel ratio. pictureForState maps a pump's state character to
 * a picture. pictureColour gives the colour that the picture and the state labels of the pump box
 * and the information window share.
 */
#include "monitoria/app/state_pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace vexo::monitoria {
namespace {

// Every picture is drawn on a canvas of 64 x 64 units.
constexpr double kCanvas = 64;

void background(QPainter& p, const QColor& colour) {
  QLinearGradient shade(0, 0, 0, kCanvas);
  shade.setColorAt(0, colour.lighter(125));
  shade.setColorAt(1, colour.darker(115));
  p.setPen(QPen(colour.darker(140), 1.5));
  p.setBrush(shade);
  p.drawRoundedRect(QRectF(2, 2, kCanvas - 4, kCanvas - 4), 13, 13);
}

// A fuel nozzle: grip on the left, body on top, spout to the right and down.
void nozzle(QPainter& p, const QColor& ink) {
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRoundedRect(QRectF(14, 16, 28, 9), 3, 3);   // body
  p.drawRoundedRect(QRectF(14, 20, 10, 26), 4, 4);  // grip
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ink, 5.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(41, 20.5), QPointF(51, 29));  // spout
  p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF{QPointF(24, 37), QPointF(35, 37), QPointF(35, 26)});  // trigger guard
  QPainterPath hose;
  hose.moveTo(19, 46);
  hose.cubicTo(19, 54, 12, 55, 9, 59);
  p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(hose);
}

void drop(QPainter& p, const QPointF& tip, double height, const QColor& ink) {
  // The drop is 0.62 times as wide as it is tall: a height of 13 gives a width of about 8.1.
  const double w = height * 0.62;
  QPainterPath path;
  path.moveTo(tip);
  path.cubicTo(tip + QPointF(w * 0.15, height * 0.35), tip + QPointF(w * 0.55, height * 0.5),
               tip + QPointF(w * 0.5, height * 0.72));
  // A sweep of -180 from 0 degrees runs from the right through the bottom to the left, rounding
  // the lower end; the rect's bottom lies at tip.y + height.
  path.arcTo(QRectF(tip.x() - w / 2, tip.y() + height - w, w, w), 0, -180);
  path.cubicTo(tip + QPointF(-w * 0.55, height * 0.5), tip + QPointF(-w * 0.15, height * 0.35), tip);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPath(path);
}

// A round badge in the lower right corner holding a small sign.
QRectF badge(QPainter& p, const QColor& colour) {
  // Lower right of the canvas, 37 to 61 on both axes; callers draw their sign inside the returned
  // rect.
  const QRectF r(37, 37, 24, 24);
  p.setPen(QPen(colour.darker(130), 1.5));
  p.setBrush(Qt::white);
  p.drawEllipse(r);
  return r;
}

void check(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QPointF o = r.topLeft();
  p.drawPolyline(QPolygonF{o + QPointF(6, 12.5), o + QPointF(10.5, 17), o + QPointF(18, 7.5)});
}

void exclamation(QPainter& p, const QRectF& r, const QColor& ink) {
  const QPointF o = r.topLeft();
  p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(o + QPointF(12, 6), o + QPointF(12, 13.5));
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(o + QPointF(12, 18.5), 2.3, 2.3);
}

void padlock(QPainter& p, const QRectF& r, const QColor& ink, double line) {
  // Every measure comes from r.width(), so r's height plays no part: Fechada's 30-wide rect gives
  // a body from y 23.6 to 40.4.
  const double w = r.width();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ink, line, Qt::SolidLine, Qt::FlatCap));
  // drawArc takes sixteenths of a degree; 0 to 180 * 16 draws the shackle's upper half.
  p.drawArc(QRectF(r.left() + w * 0.25, r.top(), w * 0.5, w * 0.62), 0, 180 * 16);
  p.drawLine(QPointF(r.left() + w * 0.25, r.top() + w * 0.31), QPointF(r.left() + w * 0.25, r.top() + w * 0.45));
  p.drawLine(QPointF(r.left() + w * 0.75, r.top() + w * 0.31), QPointF(r.left() + w * 0.75, r.top() + w * 0.45));
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRoundedRect(QRectF(r.left() + w * 0.12, r.top() + w * 0.42, w * 0.76, w * 0.56), w * 0.08, w * 0.08);
}

void paint(QPainter& p, StatePicture picture) {
  const QColor colour = pictureColour(picture);
  const QColor white = Qt::white;
  background(p, colour);
  switch (picture) {
    case StatePicture::NaoAutorizada:  // nozzle at rest, locked
      nozzle(p, white);
      // The badge rect narrowed to 12 x 14 units fits the small padlock inside the circle.
      padlock(p, badge(p, colour).adjusted(6, 4.5, -6, -5.5), colour, 2.6);
      break;
    case StatePicture::BicoFora:  // nozzle lifted, waiting for authorisation
      // save and restore keep the rotation, about the canvas centre (32, 32), off the badge drawn
      // after it.
      p.save();
      p.translate(32, 32);
      p.rotate(-18);
      p.translate(-32, -32);
      nozzle(p, white);
      p.restore();
      exclamation(p, badge(p, colour), colour);
      break;
    case StatePicture::Autorizada:
      nozzle(p, white);
      check(p, badge(p, colour), colour);
      break;
    case StatePicture::Abastecendo:  // nozzle pouring
      p.save();
      // Shifted up and left by 4 units so the drops fit below the spout.
      p.translate(-4, -4);
      nozzle(p, white);
      p.restore();
      drop(p, QPointF(49, 32), 13, white);
      drop(p, QPointF(52, 47), 11, white.darker(108));
      break;
    case StatePicture::Pausa:
      p.setPen(Qt::NoPen);
      p.setBrush(white);
      p.drawRoundedRect(QRectF(19, 17, 9, 30), 2.5, 2.5);
      p.drawRoundedRect(QRectF(36, 17, 9, 30), 2.5, 2.5);
      break;
    case StatePicture::FimDeVenda: {  // the receipt of the sale
      QPainterPath paper;
      paper.moveTo(18, 12);
      paper.lineTo(46, 12);
      paper.lineTo(46, 52);
      // Each pass adds one tooth of the torn edge, 7 units wide; the last tooth ends at x 18, the
      // left edge, so closeSubpath goes straight up to (18, 12).
      for (int i = 0; i < 4; ++i) {
        paper.lineTo(46 - 3.5 - i * 7, 48);
        paper.lineTo(46 - 7 - i * 7, 52);
      }
      paper.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(white);
      p.drawPath(paper);
      // Lines in the background colour read as cut out of the paper.
      p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
      for (double y : {21.0, 29.0}) p.drawLine(QPointF(23, y), QPointF(41, y));
      p.drawLine(QPointF(30, 38), QPointF(41, 38));
      break;
    }
    case StatePicture::Fechada:
      padlock(p, QRectF(17, 11, 30, 44), white, 5);
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      p.drawEllipse(QPointF(32, 38), 3.2, 3.2);
      break;
    case StatePicture::ForaDoAr: {  // a plug pulled out
      p.setPen(QPen(white, 4.5, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      p.drawLine(QPointF(24, 12), QPointF(24, 20));
      p.drawLine(QPointF(40, 12), QPointF(40, 20));
      p.setPen(Qt::NoPen);
      p.setBrush(white);
      QPainterPath plug;
      plug.moveTo(16, 20);
      plug.lineTo(48, 20);
      plug.lineTo(48, 30);
      plug.cubicTo(48, 38, 40, 42, 36, 42);
      plug.lineTo(28, 42);
      plug.cubicTo(24, 42, 16, 38, 16, 30);
      plug.closeSubpath();
      p.drawPath(plug);
      p.drawRect(QRectF(29, 42, 6, 10));
      // The slash is stroked twice, wide and dark and then narrow and white, so it stands out
      // against the plug it crosses.
      p.setPen(QPen(colour.darker(150), 9, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(12, 52), QPointF(52, 12));
      p.setPen(QPen(white, 4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(12, 52), QPointF(52, 12));
      break;
    }
  }
}

}  // namespace

std::optional<StatePicture> pictureForState(char state) {
  switch (state) {
    case '0':
    // '0' and '7' share one picture; '4' and any other character have none, and a pump box then
    // keeps its previous picture.
    case '7':
      return StatePicture::ForaDoAr;
    case '1':
      return StatePicture::NaoAutorizada;
    case '2':
      return StatePicture::Abastecendo;
    case '3':
      return StatePicture::FimDeVenda;
    case '5':
      return StatePicture::BicoFora;
    case '6':
      return StatePicture::Fechada;
    case '8':
      return StatePicture::Pausa;
    case '9':
      return StatePicture::Autorizada;
  }
  return std::nullopt;
}

QColor pictureColour(StatePicture picture) {
  switch (picture) {
    case StatePicture::ForaDoAr:
      return QColor(0x6c, 0x75, 0x7d);
    case StatePicture::NaoAutorizada:
      return QColor(0xe6, 0x9c, 0x00);
    case StatePicture::Abastecendo:
      return QColor(0x2b, 0x9a, 0x48);
    case StatePicture::FimDeVenda:
      return QColor(0x0b, 0x7a, 0x8a);
    case StatePicture::BicoFora:
      return QColor(0xe0, 0x4f, 0x0b);
    case StatePicture::Fechada:
      return QColor(0xc0, 0x26, 0x2d);
    case StatePicture::Pausa:
      return QColor(0x74, 0x4c, 0xd9);
    case StatePicture::Autorizada:
      return QColor(0x19, 0x71, 0xc2);
  }
  return Qt::gray;
}

QPixmap drawStatePicture(StatePicture picture, int size) {
  // Without a QGuiApplication the ratio falls back to 1.
  const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(QSize(size, size) * ratio);
  // The pixmap holds size times ratio device pixels but lays out at size: size 64 on a ratio-2
  // screen gives 128 x 128 pixels.
  pixmap.setDevicePixelRatio(ratio);
  // Transparent so the rounded corners show what lies beneath.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Maps the 64-unit canvas onto size logical pixels: size 64 draws at 1:1, and 32 at half scale.
  p.scale(size / kCanvas, size / kCanvas);
  paint(p, picture);
  return pixmap;
}

}  // namespace vexo::monitoria
