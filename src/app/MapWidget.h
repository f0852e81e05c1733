#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "view/ViewWindow.h"

class CMyKurevoView;
class QGestureEvent;
class QMimeData;

// The map view's window: a scroll area whose viewport shows the view's back buffer. Paint,
// size, keys, pen (mouse or touch), the tap-and-hold gesture (right button, context-menu key
// or a long press) and the scroll bars go to the view; the view's scroll state shows in the
// scroll bars. The view draws at the viewport's logical size, one back-buffer pixel per
// device-independent pixel, so a scaled screen shows it as large as on a plain one.
class MapWidget final : public QAbstractScrollArea, public ViewWindow {
  Q_OBJECT

 public:
  // A key the window took as a shortcut, handed on to the view as a press of it.
  void KeyPressed(int qtKey);
  explicit MapWidget(QWidget* parent = nullptr);

  // The view this window shows; events before it reach nothing. view must outlive the
  // widget's use of it (Detach before destroying the view).
  void Attach(CMyKurevoView* view);
  void Detach() { Attach(nullptr); }

  // ViewWindow
  Extent ClientSize() const override;
  void Invalidate(bool erase) override;
  void PostCommand(int id) override;
  void ScrollStateChanged() override;

  // Where posted commands go (the frame's router).
  std::function<void(int)> onPostedCommand;
  // While held, posted commands wait, in order, until released: a start-up question's own
  // event loop must not run what the view posted meanwhile (the receiver's start).
  void HoldPostedCommands();
  void ReleasePostedCommands();
  // Told after input that may have changed what the command bar shows.
  std::function<void()> afterInput;
  // A local file dropped onto the window, by its path, after the drop has ended. Only the
  // first file of a drop of several is passed.
  std::function<void(const std::string&)> onDroppedFile;
  // The local file path a drop's data gives: its first local file URL; empty for none.
  static std::string DroppedPath(const QMimeData* data);

  // Virtual-key code of a Qt key, 0 for keys the view does not take.
  static int VirtualKey(int qtKey);

 protected:
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void GestureEvent(QGestureEvent* event);
  void AfterInput();

  CMyKurevoView* view_ = nullptr;
  QImage band_;             // rows of the back buffer on their way to the screen, as 32-bit pixels
  bool mirroring_ = false;  // the scroll bars are being set from the view
  bool holding_ = false;
  int wheelZoom_ = 0;  // the Ctrl wheel's turn not yet a zoom step, in eighths of a degree
  std::vector<int> held_;
};
