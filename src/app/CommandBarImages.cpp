/*
 * Draws the command bar's button pictures and the application icon with QPainter at run time.
 * CommandBarImage picks a draw function by command id and runs it on one blank image per screen
 * scale. The draw functions work in the same 32 x 30 units whatever the scale, and paint from back
 * to front, so later shapes cover earlier ones. The application icon has a grid of 48 units
 * instead, stretched to the wanted size.
 */
#include "app/CommandBarImages.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "base/CommandIds.h"

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 30;

const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);

// The receiver: a dish on a mast with waves.
void DrawReceiver(QPainter& p) {
  p.setPen(QPen(kInk, 2));
  p.setBrush(QColor(70, 130, 200));
  // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock: this
  // chord starts at 45 degrees and spans 180, which fills the upper left half of the disc.
  p.drawChord(QRectF(5, 9, 16, 16), 45 * 16, 180 * 16);
  p.drawLine(QPointF(13, 20), QPointF(13, 27));
  p.drawLine(QPointF(8, 27), QPointF(18, 27));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(200, 60, 40), 2));
  p.drawArc(QRectF(17, 2, 10, 10), 300 * 16, 150 * 16);
  p.drawArc(QRectF(19, -1, 12, 14), 300 * 16, 150 * 16);
}

// An open folder.
void DrawOpen(QPainter& p) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(QColor(230, 190, 80));
  p.drawRect(QRectF(4, 8, 20, 16));
  QPainterPath flap;
  flap.moveTo(4, 24);
  flap.lineTo(10, 13);
  flap.lineTo(29, 13);
  flap.lineTo(24, 24);
  flap.closeSubpath();
  p.setBrush(QColor(250, 215, 110));
  p.drawPath(flap);
}

// A folded map with a red route.
void DrawMap(QPainter& p) {
  p.setPen(QPen(kInk, 1.5));
  const QColor panels[] = {QColor(170, 215, 150), QColor(200, 230, 180), QColor(170, 215, 150)};
  for (int i = 0; i < 3; ++i) {
    p.setBrush(panels[i]);
    const qreal x = 4 + i * 8;
    const qreal top = i % 2 ? 7 : 4;
    QPolygonF panel;
    // 11 - top swaps 4 and 7, so neighbouring panels meet at the top: the first runs from (4, 4)
    // to (12, 7), the second from (12, 7) to (20, 4).
    panel << QPointF(x, top) << QPointF(x + 8, 11 - top) << QPointF(x + 8, 33 - top - 6)
          << QPointF(x, top + 20);
    p.drawPolygon(panel);
  }
  p.setPen(QPen(QColor(210, 40, 40), 2));
  p.drawLine(QPointF(7, 20), QPointF(15, 12));
  p.drawLine(QPointF(15, 12), QPointF(24, 18));
}

// A floppy disk.
void DrawSave(QPainter& p) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(QColor(60, 90, 160));
  p.drawRect(QRectF(6, 4, 20, 22));
  p.setBrush(kPaper);
  p.drawRect(QRectF(10, 4, 12, 8));
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(QRectF(10, 17, 12, 9));
}

// A blank page with a folded corner.
void DrawNew(QPainter& p) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kPaper);
  QPolygonF page;
  page << QPointF(8, 3) << QPointF(20, 3) << QPointF(25, 8) << QPointF(25, 27) << QPointF(8, 27);
  p.drawPolygon(page);
  p.drawLine(QPointF(20, 3), QPointF(20, 8));
  p.drawLine(QPointF(20, 8), QPointF(25, 8));
}

// A question mark in a circle.
void DrawAbout(QPainter& p) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(QColor(255, 240, 150));
  p.drawEllipse(QRectF(5, 3, 23, 23));
  QFont font = p.font();
  font.setBold(true);
  // The size is in the picture's units, so the mark grows with the circle on the doubled image.
  font.setPixelSize(17);
  p.setFont(font);
  p.setPen(kInk);
  p.drawText(QRectF(5, 3, 23, 23), Qt::AlignCenter, "?");
}

// Makes a transparent image whose device pixel ratio is the scale: at 2 it holds 64 x 60 pixels,
// yet a painter on it still works in 32 x 30 units.
QImage Blank(int scale) {
  QImage image(kWidth * scale, kHeight * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  return image;
}

}  // namespace

QIcon CommandBarImage(int id) {
  void (*draw)(QPainter&) = nullptr;
  switch (id) {
    case command::kStartReceiver:
      draw = DrawReceiver;
      break;
    case command::kFileOpen:
      draw = DrawOpen;
      break;
    case command::kLoadMap:
      draw = DrawMap;
      break;
    case command::kFileSave:
      draw = DrawSave;
      break;
    case command::kFileNew:
      draw = DrawNew;
      break;
    case command::kAppAbout:
      draw = DrawAbout;
      break;
    default:
      // Leaving here keeps draw from being null in the loop below.
      return QIcon();
  }
  // Drawn for plain and doubled screens, so a scaled screen shows sharp buttons.
  QIcon icon;
  for (int scale : {1, 2}) {
    QImage image = Blank(scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

QImage ApplicationIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The divisor is floating point because 16 / 48 and 32 / 48 would be 0 as integers; at size 16
  // the grid shrinks to a third, pen widths included.
  p.scale(size / 48.0, size / 48.0);
  p.setPen(QPen(QColor(40, 60, 40), 2));
  p.setBrush(QColor(190, 225, 170));
  p.drawRoundedRect(QRectF(3, 3, 42, 42), 8, 8);
  p.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath route;
  route.moveTo(10, 38);
  route.cubicTo(16, 20, 26, 34, 36, 14);
  // With the square's brush still set, the open route would be filled with green.
  p.setBrush(Qt::NoBrush);
  p.drawPath(route);
  p.setPen(QPen(QColor(30, 30, 30), 2));
  p.setBrush(QColor(255, 220, 60));
  QPolygonF arrow;
  arrow << QPointF(36, 6) << QPointF(42, 20) << QPointF(36, 16) << QPointF(30, 20);
  p.drawPolygon(arrow);
  return image;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(ApplicationIconImage(size)));
  return icon;
}
