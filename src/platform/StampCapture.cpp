/*
 * Runs one drawing over a black and a white image, so that the pixels it leaves alone differ
 * between the two and the opaque ones agree, then has PixelStamp::OfPair compare the pair.
 */
#include "platform/StampCapture.h"

#include <QImage>

std::optional<PixelStamp> CaptureStamp(QSize scratch, QPoint anchor,
                                       const std::function<void(QPainter&)>& draw) {
  if (scratch.isEmpty()) return std::nullopt;
  QImage onBlack(scratch, QImage::Format_BGR888);
  QImage onWhite(scratch, QImage::Format_BGR888);
  onBlack.fill(Qt::black);
  onWhite.fill(Qt::white);
  for (QImage* image : {&onBlack, &onWhite}) {
    // Scoped to the loop body, so painting on an image has ended before its bits are read.
    QPainter painter(image);
    draw(painter);
  }
  const auto view = [](const QImage& image) {
    return ImageView{image.constBits(), image.width(), image.height(),
                     static_cast<int32_t>(image.bytesPerLine())};
  };
  return PixelStamp::OfPair(view(onBlack), view(onWhite), Point{anchor.x(), anchor.y()});
}
