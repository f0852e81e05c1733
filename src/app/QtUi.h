#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "base/Ui.h"

class CommandRouter;
class ProgressLine;
class QMenu;
class QTimer;

// The core's Ui on Qt widgets: message boxes, file choosers, one QTimer per view timer id,
// the wait cursor and the pop-up menus, placed over the map widget's viewport.
class QtUi final : public QObject, public Ui {
  Q_OBJECT

 public:
  QtUi();
  ~QtUi() override;

  // Where dialogs and menus appear (client coordinates are the viewport's), which router
  // runs the commands of menu 125, and who receives the timers' expiries. Until then message
  // boxes have no owner and timers do not fire into anything.
  void Attach(QWidget* viewport, const CommandRouter* router, std::function<void(int)> onTimer);

  MessageResult MessageBox(const std::u16string& text, const std::u16string& caption,
                           MessageButtons buttons, MessageIcon icon) override;
  MessageResult MessageBoxWithDefault(const std::u16string& text, const std::u16string& caption,
                                      MessageButtons buttons, MessageIcon icon,
                                      MessageResult defaultButton) override;
  std::optional<std::u16string> ChooseFile(const FileChooserRequest& request) override;
  void SetTimer(int id, int periodMs) override;
  void KillTimer(int id) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void ShowPopupMenu(PopupMenu menu, int x, int y) override;
  int TrackPopupMenu(const std::vector<MenuItem>& items, int x, int y) override;

  // The status line of long work (until then work runs without one).
  void SetProgressLine(ProgressLine* line);
  void WatchProgress(std::shared_ptr<ProgressTask> task) override;
  void RunWhileResponsive(ProgressTask& task, const std::function<void()>& work) override;
  // A command waits in RunWhileResponsive: nothing else may start meanwhile.
  bool Waiting() const;

  bool TimerRunning(int id) const override;
  int TimerPeriod(int id) const;  // 0 when not running

  // Told after a pop-up menu's command ran (the window refreshes its command bar).
  std::function<void()> commandRan;

 private:
  QPoint GlobalPosition(int x, int y) const;

  QPointer<QWidget> viewport_;
  const CommandRouter* router_ = nullptr;
  std::function<void(int)> onTimer_;
  std::map<int, QTimer*> timers_;  // children of this object
  int waitDepth_ = 0;
  QPointer<ProgressLine> progressLine_;
};
