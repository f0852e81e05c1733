#pragma once

#include <QMainWindow>
#include <functional>

class ActionSet;
class CommandRouter;
class MapWidget;
class QToolBar;

// The main frame: the menu bar of menu 128 and the command bar's buttons, built from the
// menu tables with one QAction per command, and the map widget in the middle. Menus run
// their items' update handlers as they open; the command bar is brought up to date with
// RefreshCommandBar whenever the state may have changed.
class CMainFrame final : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  MapWidget* mapWidget() const { return map_; }
  QToolBar* commandBar() const { return commandBar_; }
  ActionSet* actions() const { return actions_; }

  // Builds the menu bar, the command bar and the shortcuts over router (which must outlive
  // the frame's menus).
  void BuildMenus(const CommandRouter& router);
  // The buttons' states from their update handlers.
  void RefreshCommandBar();
  // Brings the window to the front (a second start of the program asked for it).
  void BringToFront();

  // Asked before the window closes; false keeps it open.
  std::function<bool()> canClose;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  MapWidget* map_;
  QToolBar* commandBar_ = nullptr;
  ActionSet* actions_ = nullptr;
};
