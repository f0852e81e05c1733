#include "app/CMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include "app/CommandBarImages.h"
#include "app/InterfaceLanguage.h"
#include "app/MapWidget.h"
#include "app/MenuBuilder.h"
#include "app/StallLog.h"
#include "base/CommandIds.h"
#include "view/CommandRouter.h"
#include "view/MenuTables.h"

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), map_(new MapWidget(this)) {
  setCentralWidget(map_);
  setWindowIcon(ApplicationIcon());
  // About the device's screen in its proportions, larger; the user resizes at will.
  resize(480, 640);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::BuildMenus(const CommandRouter& router) {
  actions_ = new ActionSet(router, this);
  actions_->afterCommand = [this](int) { RefreshCommandBar(); };
  for (const MenuEntry& popup : MainMenu()) {
    QMenu* menu = menuBar()->addMenu(Translated(popup.text));
    actions_->Fill(*menu, popup.children);
    menu->installEventFilter(this);
  }

  commandBar_ = addToolBar(QStringLiteral("Command bar"));
  commandBar_->setObjectName("commandBar");
  commandBar_->setMovable(false);
  commandBar_->setIconSize(QSize(32, 30));
  for (int id : CommandBarButtons()) {
    if (id == 0) {
      commandBar_->addSeparator();
      continue;
    }
    QAction* action = actions_->Action(id, Translated(MenuText(id)));
    action->setIcon(CommandBarImage(id));
    commandBar_->addAction(action);
  }

  // The device's accelerators that name commands of this program, then the keys a desktop
  // user tries beside them.
  struct Shortcut {
    int id;
    QList<QKeySequence> keys;
  };
  const Shortcut shortcuts[] = {
      {command::kFileNew, {QKeySequence(Qt::CTRL | Qt::Key_N)}},
      {command::kFileOpen, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
      {command::kFileSave, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
      {command::kAppExit, {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
      {command::kZoomIn,
       {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}},
      {command::kZoomOut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}},
      {command::kSearchMap, {QKeySequence(Qt::CTRL | Qt::Key_F)}}};
  for (const Shortcut& shortcut : shortcuts) {
    // "地図の検索" is on the map's menus only, which are made afresh each time: its key has
    // an action of its own.
    QAction* action = actions_->Find(shortcut.id);
    if (!action) action = actions_->Action(shortcut.id, Translated(MenuText(shortcut.id)));
    action->setShortcuts(shortcut.keys);
    // The shortcut works whether or not its menu was opened once.
    addAction(action);
  }

  auto* fullScreen = new QAction(this);
  fullScreen->setObjectName("fullScreen");
  fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
  connect(fullScreen, &QAction::triggered, this,
          [this] { setWindowState(windowState() ^ Qt::WindowFullScreen); });
  addAction(fullScreen);
  // Escape from the command bar or anything else of the window gives the keys back to the map.
  auto* toMap = new QAction(this);
  toMap->setObjectName("focusMap");
  toMap->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(toMap, &QAction::triggered, this, [this] {
    map_->setFocus(Qt::ShortcutFocusReason);
    // The shortcut takes Escape before the map sees it; the map's own use (ending the
    // ruler) still gets it.
    map_->KeyPressed(Qt::Key_Escape);
  });
  addAction(toMap);
  RefreshCommandBar();
}

void CMainFrame::RefreshCommandBar() {
  if (!actions_) return;
  for (int id : CommandBarButtons()) {
    if (id != 0) actions_->Update(id);
  }
  // The keys' commands are enabled or not as their menus would show them.
  for (int id : {command::kFileNew, command::kFileOpen, command::kFileSave, command::kAppExit,
                 command::kZoomIn, command::kZoomOut, command::kSearchMap}) {
    actions_->Update(id);
  }
}

void CMainFrame::BringToFront() {
  // Clears only the minimised bit, so a maximised window comes back maximised.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // Escape closing a menu of the bar leaves the bar holding the keys, so the arrow keys would
  // walk its titles; they belong to the map. Once the menu is gone the map takes them back.
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && qobject_cast<QMenu*>(watched)) {
    QTimer::singleShot(0, this, [this] {
      if (!QApplication::activePopupWidget()) map_->setFocus(Qt::OtherFocusReason);
    });
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (canClose && !canClose()) {
    event->ignore();
    return;
  }
  StallLog::CloseAccepted();
  event->accept();
}
