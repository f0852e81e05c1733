/*
 * Draws the profile into a pixel surface, copies that to the widget, and turns mouse columns into
 * point indexes. The mouse handlers write mark and selection straight into the shared
 * TrackProfile, then call whichever callbacks are set and ask for a repaint. A drag lives in
 * dragFrom_ and dragX_ from press to release.
 */
#include "app/TrackProfileWidget.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>

#include "render/TrackProfile.h"

TrackProfileWidget::TrackProfileWidget(TrackProfile& profile, QWidget* parent)
    : QWidget(parent),
      profile_(profile),
      font_(drawing_.CreateFont(kProfileFontFace, kProfileFontPoints)) {
  // Without tracking, moves would arrive only while a button is held, and the mark would not
  // follow the pointer.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
}

std::optional<size_t> TrackProfileWidget::PointAt(int x) const {
  return profile_.PointAt(x, width(), height());
}

void TrackProfileWidget::paintEvent(QPaintEvent*) {
  if (surface_.width() != width() || surface_.height() != height()) {
    if (!surface_.Create(width(), height())) return;
  }
  {
    // The inner block ends the drawing context before the pixels are read below.
    auto dc = drawing_.Attach(surface_.View());
    profile_.Draw(*dc, font_, width(), height());
    dc->Flush();
  }
  // The image wraps the surface's memory without copying it, so the surface must stay unchanged
  // until drawImage is done.
  const QImage image(surface_.bits(), surface_.width(), surface_.height(), surface_.stride(),
                     QImage::Format_BGR888);
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}

void TrackProfileWidget::mouseMoveEvent(QMouseEvent* event) {
  const int x = event->position().toPoint().x();
  const std::optional<size_t> at = PointAt(x);
  profile_.mark = at;
  // Less than 3 pixels still counts as a click: pressed at 100, a move to 102 selects nothing, 103
  // does.
  if (dragFrom_ && at && std::abs(x - dragX_) >= 3) {
    profile_.selection = std::pair{*dragFrom_, *at};
    if (onSelect) onSelect(*dragFrom_, *at);
  }
  if (onPointer) onPointer(at);
  update();
}

void TrackProfileWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragX_ = event->position().toPoint().x();
  dragFrom_ = PointAt(dragX_);
}

void TrackProfileWidget::mouseReleaseEvent(QMouseEvent* event) {
  // A press that hit no point left dragFrom_ empty, so its release neither selects nor clears.
  if (event->button() != Qt::LeftButton || !dragFrom_) return;
  const int x = event->position().toPoint().x();
  if (std::abs(x - dragX_) < 3) {
    profile_.selection.reset();
    if (onClearSelection) onClearSelection();
  } else if (const std::optional<size_t> at = PointAt(x)) {
    profile_.selection = std::pair{*dragFrom_, *at};
    if (onSelect) onSelect(*dragFrom_, *at);
  }
  dragFrom_.reset();
  update();
}

void TrackProfileWidget::leaveEvent(QEvent*) {
  profile_.mark.reset();
  if (onPointer) onPointer(std::nullopt);
  update();
}
