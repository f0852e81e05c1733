#pragma once

#include <QFrame>
#include <memory>
#include <vector>

#include "base/ProgressTask.h"

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

// The status line of long work: a strip over the bottom of the map, shown while a task has
// run a moment (kShowAfterMs) and gone when it ends, so that quick work shows nothing and the
// map keeps its size. It names the work, shows how far it is (a moving bar when the amount
// is unknown) and offers "中止" where the work can stop. While a command waits for its work
// (Hold), the window's other input is held back: the window repaints and resizes, but no
// other command runs into the waiting one.
class ProgressLine final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kShowAfterMs = 300;

  // over: the widget whose bottom the line covers (the map), a child of parent.
  ProgressLine(QWidget* over, QWidget* parent);
  ~ProgressLine() override;

  // Shown whenever it runs, for as long as it lives.
  void Watch(std::shared_ptr<ProgressTask> task);
  // The task a command waits for (null: none), shown before the watched ones; the input
  // of the rest of the window is held while it is set.
  void Hold(ProgressTask* task);

  QLabel* label() const { return label_; }
  QProgressBar* bar() const { return bar_; }
  QToolButton* cancelButton() const { return cancel_; }
  // A command waits for its work (Hold is set).
  bool Holding() const { return held_ != nullptr; }
  // The task shown now; null while the line is hidden.
  const ProgressTask* shown() const { return shown_; }

  // Brings the line up to date now (the timer does it ten times a second).
  void Update();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ProgressTask* Current();
  void Place();

  QWidget* over_;
  QLabel* label_;
  QProgressBar* bar_;
  QToolButton* cancel_;
  QTimer* timer_;
  std::vector<std::weak_ptr<ProgressTask>> watched_;
  ProgressTask* held_ = nullptr;
  ProgressTask* shown_ = nullptr;
  bool inputHeld_ = false;
};
