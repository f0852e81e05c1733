#include "app/MapWidget.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QTapAndHoldGesture>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "app/StallLog.h"
#include "base/CommandIds.h"
#include "view/CMyKurevoView.h"
#include "view/DroppedFile.h"
#include "view/VirtualKeys.h"

namespace {

// Blue, green, red bytes into 0xffRRGGBB: each pixel a 4-byte load (its own 3 bytes and the
// next one's first) with the top byte set; the last pixel of a row, which may end the
// memory, byte by byte.
void ToRgb32Plain(const uint8_t* in, uint32_t* out, int count) {
  for (int x = 0; x + 1 < count; ++x, in += 3) {
    uint32_t v;
    std::memcpy(&v, in, 4);
    out[x] = v | 0xff000000u;
  }
  if (count > 0) {
    out[count - 1] = 0xff000000u | uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | uint32_t{in[0]};
  }
}

#if defined(__x86_64__)
// Four pixels a step with one byte shuffle, where the processor has it (nearly all do).
__attribute__((target("ssse3"))) void ToRgb32Shuffled(const uint8_t* in, uint32_t* out, int count) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  int x = 0;
  // Each step reads 16 bytes for its 12: it stops while that stays inside the row.
  for (; x + 6 <= count; x += 4) {
    const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_or_si128(_mm_shuffle_epi8(bgr, spread), opaque));
  }
  ToRgb32Plain(in + 3 * x, out + x, count - x);
}
#endif

void ToRgb32(const uint8_t* in, uint32_t* out, int count) {
#if defined(__x86_64__)
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles) {
    ToRgb32Shuffled(in, out, count);
    return;
  }
#endif
  ToRgb32Plain(in, out, count);
}

Point ClientPoint(const QPointF& position) {
  const QPoint p = position.toPoint();
  return Point{p.x(), p.y()};
}

}  // namespace

MapWidget::MapWidget(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The back buffer covers the whole viewport: nothing to erase before a paint.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->grabGesture(Qt::TapAndHoldGesture);
  viewport()->setAcceptDrops(true);
}

std::string MapWidget::DroppedPath(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) return QFile::encodeName(url.toLocalFile()).toStdString();
  }
  return {};
}

namespace {

// Files of no kind the program takes are refused at once (the desktop shows it).
bool Takes(const QMimeData* data) {
  const std::string path = MapWidget::DroppedPath(data);
  return !path.empty() && DroppedFile::KindOf(path) != DroppedFile::Kind::None;
}

}  // namespace

void MapWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (Takes(event->mimeData())) event->acceptProposedAction();
}

void MapWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (Takes(event->mimeData())) event->acceptProposedAction();
}

void MapWidget::dropEvent(QDropEvent* event) {
  if (!Takes(event->mimeData())) return;
  const std::string path = DroppedPath(event->mimeData());
  event->acceptProposedAction();
  // The questions and messages of opening come after the drop has ended, so the program the
  // file came from is not held in its drag meanwhile.
  QMetaObject::invokeMethod(
      this,
      [this, path] {
        if (onDroppedFile) onDroppedFile(path);
      },
      Qt::QueuedConnection);
}

void MapWidget::Attach(CMyKurevoView* view) { view_ = view; }

int MapWidget::VirtualKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Left:
      return virtual_key::kLeft;
    case Qt::Key_Up:
      return virtual_key::kUp;
    case Qt::Key_Right:
      return virtual_key::kRight;
    case Qt::Key_Down:
      return virtual_key::kDown;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return virtual_key::kReturn;
    case Qt::Key_Escape:
      return virtual_key::kEscape;
    default:
      return 0;
  }
}

Extent MapWidget::ClientSize() const {
  // A window not shown yet has no client area; the view makes its buffer at the first size.
  if (!isVisible()) return Extent{};
  const QSize size = viewport()->size();
  return Extent{size.width(), size.height()};
}

void MapWidget::Invalidate(bool) {
  // The paint copies the whole back buffer, so there is never a background to erase.
  viewport()->update();
}

void MapWidget::PostCommand(int id) {
  QTimer::singleShot(0, this, [this, id] {
    if (holding_) {
      held_.push_back(id);
    } else if (onPostedCommand) {
      onPostedCommand(id);
    }
  });
}

void MapWidget::HoldPostedCommands() { holding_ = true; }

void MapWidget::ReleasePostedCommands() {
  holding_ = false;
  std::vector<int> held;
  held.swap(held_);
  for (int id : held) PostCommand(id);
}

void MapWidget::ScrollStateChanged() {
  if (!view_) return;
  const ScrollState& scroll = view_->scroll();
  const Extent client{viewport()->width(), viewport()->height()};
  mirroring_ = true;
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  h->setRange(0, std::max(0, scroll.total().width - client.width));
  v->setRange(0, std::max(0, scroll.total().height - client.height));
  h->setPageStep(std::max(1, client.width));
  v->setPageStep(std::max(1, client.height));
  h->setSingleStep(std::max(1, scroll.line().width));
  v->setSingleStep(std::max(1, scroll.line().height));
  h->setValue(scroll.position().x);
  v->setValue(scroll.position().y);
  mirroring_ = false;
  // The picture moves with the position at once, before the view draws a frame there.
  viewport()->update();
}

void MapWidget::scrollContentsBy(int, int) {
  // Steps, pages, drags and the wheel all end as the scroll bars' new values: the view takes
  // the position, limits it, redraws the frame there and reports back (quietly, through
  // ScrollStateChanged).
  if (mirroring_ || !view_) return;
  view_->OnScrollTo(Point{horizontalScrollBar()->value(), verticalScrollBar()->value()});
  viewport()->update();
}

void MapWidget::wheelEvent(QWheelEvent* event) {
  // The plain wheel scrolls, as the scroll area does; with Ctrl it zooms a step a notch, as
  // "拡大" and "縮小" do (a touchpad's small turns add up to notches).
  if (!(event->modifiers() & Qt::ControlModifier)) {
    wheelZoom_ = 0;
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  event->accept();
  constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;
  wheelZoom_ += event->angleDelta().y();
  while (wheelZoom_ >= kNotch) {
    wheelZoom_ -= kNotch;
    PostCommand(command::kZoomIn);
  }
  while (wheelZoom_ <= -kNotch) {
    wheelZoom_ += kNotch;
    PostCommand(command::kZoomOut);
  }
}

bool MapWidget::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Gesture) {
    GestureEvent(static_cast<QGestureEvent*>(event));
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void MapWidget::GestureEvent(QGestureEvent* event) {
  auto* hold = static_cast<QTapAndHoldGesture*>(event->gesture(Qt::TapAndHoldGesture));
  if (!hold || hold->state() != Qt::GestureFinished || !view_) return;
  event->accept(hold);
  view_->OnTapAndHold(ClientPoint(viewport()->mapFromGlobal(hold->position())));
  AfterInput();
}

void MapWidget::paintEvent(QPaintEvent* event) {
  StallLog::WindowPainted();
  QPainter painter(viewport());
  if (!view_) {
    painter.fillRect(viewport()->rect(), Qt::white);
    return;
  }
  const CMyKurevoView::PaintSource source = view_->PaintWindow();
  if (source.size.width <= 0 || source.size.height <= 0 || !source.image.bits) {
    painter.fillRect(viewport()->rect(), Qt::white);
    return;
  }
  // The back buffer (24-bit BGR rows padded to 4 bytes) goes to the screen in bands of rows,
  // each turned here into 32-bit pixels, the form of the window's own buffer, which then
  // takes them as a plain copy. Qt's own conversion of 24-bit BGR is a slow two-pass loop
  // that costs most of a frame on a large screen, and it shares bands of 96 rows or more out
  // to its thread pool; this stays on this thread. Only the part to be painted is turned.
  // A frame drawn before the latest scrolling is shown moved by it.
  const int dx = source.offset.x, dy = source.offset.y;
  const QRect covered(-dx, -dy, source.size.width, source.size.height);
  const QRect wanted = event->rect().intersected(covered);
  if (!wanted.isEmpty()) {
    constexpr int kBandRows = 32;
    if (band_.width() < wanted.width())
      band_ = QImage(wanted.width(), kBandRows, QImage::Format_RGB32);
    for (int y = wanted.top(); y <= wanted.bottom(); y += kBandRows) {
      const int rows = std::min(kBandRows, wanted.bottom() + 1 - y);
      for (int i = 0; i < rows; ++i) {
        const uint8_t* in = source.image.bits +
                            static_cast<ptrdiff_t>(y + i + dy) * source.image.stride +
                            3 * static_cast<ptrdiff_t>(wanted.left() + dx);
        ToRgb32(in, reinterpret_cast<uint32_t*>(band_.scanLine(i)), wanted.width());
      }
      painter.drawImage(QPoint(wanted.left(), y), band_, QRect(0, 0, wanted.width(), rows));
    }
  }
  // Whatever the buffer does not cover stays white (a size not followed yet), or shows the
  // colour beside a map (a strip scrolled into view before its frame).
  const QColor uncovered =
      dx != 0 || dy != 0
          ? QColor(RedOf(kBesideMapColour), GreenOf(kBesideMapColour), BlueOf(kBesideMapColour))
          : QColor(Qt::white);
  for (const QRect& rest : QRegion(event->rect()).subtracted(QRegion(covered))) {
    painter.fillRect(rest, uncovered);
  }
  if (view_->map.mapMode && view_->map.mapSurface.IsValid()) StallLog::MapPainted();
}

void MapWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (!view_) return;
  view_->OnSize(Extent{viewport()->width(), viewport()->height()});
  ScrollStateChanged();
}

void MapWidget::keyPressEvent(QKeyEvent* event) {
  const int key = VirtualKey(event->key());
  if (key == 0 || !view_) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  view_->OnKeyDown(key, std::max(1, event->count()));
  AfterInput();
}

void MapWidget::KeyPressed(int qtKey) {
  const int key = VirtualKey(qtKey);
  if (key == 0 || !view_) return;
  view_->OnKeyDown(key, 1);
  AfterInput();
}

void MapWidget::keyReleaseEvent(QKeyEvent* event) {
  const int key = VirtualKey(event->key());
  // A held key's repeats come as releases and presses; only the last release lets it go.
  if (key == 0 || !view_ || event->isAutoRepeat()) {
    QAbstractScrollArea::keyReleaseEvent(event);
    return;
  }
  view_->OnKeyUp(key);
}

void MapWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !view_) return;
  view_->OnPenDown(ClientPoint(event->position()));
  AfterInput();
}

void MapWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !view_) return;
  view_->OnPenUp(ClientPoint(event->position()));
  AfterInput();
}

void MapWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !view_) return;
  view_->OnDoubleTap(ClientPoint(event->position()));
  AfterInput();
}

void MapWidget::contextMenuEvent(QContextMenuEvent* event) {
  if (!view_) return;
  event->accept();
  view_->OnTapAndHold(Point{event->pos().x(), event->pos().y()});
  AfterInput();
}

void MapWidget::AfterInput() {
  if (afterInput) afterInput();
}
