#pragma once

#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "maps/DibSurface.h"
#include "platform/QtDrawingContext.h"

class TrackProfile;

// The track's profile on the screen: the core draws it into the widget's own pixel memory;
// the pointer's column is the point it is over, a drag from one column to another selects the
// points between them. The widget only tells; the dialog decides.
class TrackProfileWidget final : public QWidget {
  Q_OBJECT

 public:
  TrackProfileWidget(TrackProfile& profile, QWidget* parent = nullptr);

  // The point under the pointer; none once it leaves.
  std::function<void(std::optional<size_t>)> onPointer;
  // A drag selected points a..b (in the order dragged); a click without a drag clears it.
  std::function<void(size_t a, size_t b)> onSelect;
  std::function<void()> onClearSelection;

  QSize sizeHint() const override { return QSize(720, 260); }
  QSize minimumSizeHint() const override { return QSize(360, 180); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::optional<size_t> PointAt(int x) const;

  TrackProfile& profile_;
  QtDrawingContextFactory drawing_;
  std::shared_ptr<const Font> font_;
  DibSurface surface_;
  std::optional<size_t> dragFrom_;
  int dragX_ = 0;
};
