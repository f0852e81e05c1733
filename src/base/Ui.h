#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ProgressTask.h"

// What the core asks of the user interface. The Qt window implements it; tests use a
// scripted fake that answers message boxes from a list and drives timers by hand.

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageResult { Ok, Cancel, Yes, No };

// A request for the platform's file chooser.
struct FileChooserRequest {
  bool save = false;      // save under a name (else open an existing file)
  std::u16string filter;  // e.g. u"軌跡データ(*.mmm)" or u"ビットマップ(*.bmp)"
  std::u16string defaultExtension;  // without the dot, added to a typed name that has none
  std::u16string initialPath;       // folder or file to start in; empty: the chooser's own
};

// The pop-up menus of menu 125, by their index there: "popup", "popup1", "popup2".
enum class PopupMenu { ReferencePoint = 0, Landmark = 1, Commands = 2 };

// One item of a menu made for the moment: a command, a separator (id 0, no children) or a
// sub-menu (children).
struct MenuItem {
  int id = 0;
  std::u16string text;
  bool enabled = true;
  bool checked = false;
  std::vector<MenuItem> children;
};

class Ui {
 public:
  virtual ~Ui() = default;
  // A modal message box with the given buttons; returns the button pressed.
  virtual MessageResult MessageBox(const std::u16string& text, const std::u16string& caption,
                                   MessageButtons buttons, MessageIcon icon) = 0;
  // The same with another button than the first as the default one (the answer of Enter),
  // as a question whose harmless answer is No. Windows without default buttons ask as above.
  virtual MessageResult MessageBoxWithDefault(const std::u16string& text,
                                              const std::u16string& caption, MessageButtons buttons,
                                              MessageIcon icon, MessageResult defaultButton) {
    (void)defaultButton;
    return MessageBox(text, caption, buttons, icon);
  }
  // The platform's modal file chooser: the full path chosen, or nothing when cancelled.
  virtual std::optional<std::u16string> ChooseFile(const FileChooserRequest& request) = 0;
  // A window timer of the view by its id: (re)started with the period, or stopped. A
  // running timer with the same id is replaced. Expiries arrive as the view's OnTimer(id).
  virtual void SetTimer(int id, int periodMs) = 0;
  virtual void KillTimer(int id) = 0;
  // Whether the timer runs; a Ui that cannot tell says no, and its callers then restart it.
  virtual bool TimerRunning(int id) const {
    (void)id;
    return false;
  }
  // The wait cursor, shown while a long step runs on the user-interface thread. Nested
  // calls balance.
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
  // Shows one of menu 125's pop-up menus at a position in view client coordinates, its
  // items' states from their update handlers; the chosen command is routed as if chosen
  // from the main menu.
  virtual void ShowPopupMenu(PopupMenu menu, int x, int y) = 0;
  // Shows a menu made for the moment at a position in view client coordinates and returns
  // the chosen command's id, 0 when none was chosen.
  virtual int TrackPopupMenu(const std::vector<MenuItem>& items, int x, int y) = 0;

  // Long work that runs beside the window (a worker's scan, a map load on a thread): the
  // status line shows it whenever it has run a moment, for as long as the task lives. A Ui
  // without a status line shows nothing.
  virtual void WatchProgress(std::shared_ptr<ProgressTask> task) { (void)task; }
  // Long work the command waits for: work runs, and this returns when it is done. The Qt
  // window runs it on a thread of its own and keeps repainting meanwhile, the status line
  // showing task (its input held, so that no other command runs into the waiting one);
  // elsewhere it simply runs here.
  virtual void RunWhileResponsive(ProgressTask& task, const std::function<void()>& work) {
    task.Begin();
    work();
    task.End();
  }
};

// A Ui with no windows, for headless commands: message boxes are the subclass's, file
// choosers are cancelled, timers, cursors and menus do nothing.
class HeadlessUi : public Ui {
 public:
  std::optional<std::u16string> ChooseFile(const FileChooserRequest&) override {
    return std::nullopt;
  }
  void SetTimer(int, int) override {}
  void KillTimer(int) override {}
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  void ShowPopupMenu(PopupMenu, int, int) override {}
  int TrackPopupMenu(const std::vector<MenuItem>&, int, int) override { return 0; }
};
