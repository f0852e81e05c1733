// The Qt Ui: message boxes with the device's buttons, defaults and results; one QTimer per
// view timer id; menu 125's pop-ups routed like the main menu; menus made for the moment.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestSupport.h"
#include "app/MapWidget.h"
#include "app/QtUi.h"
#include "view/CommandRouter.h"

namespace {

// Acts on the pop-up menu that shows next.
void OnNextPopup(std::function<void(QMenu*)> act) {
  // The call that opens a menu does not return until the menu has closed, so a test arms this
  // timer first and the timer fires while the menu is open. The application owns it, so it
  // outlives this function.
  auto* poll = new QTimer(&TestApplication());
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // No menu is open yet; the next tick, 10 ms later, looks again.
    if (!menu) return;
    // Stopped before act runs, so that one call serves one menu even if act lets further events
    // through. The timer is in the middle of its own signal, hence deleteLater and not delete.
    poll->stop();
    poll->deleteLater();
    act(menu);
  });
  poll->start(10);
}

// Compares the whole text and looks at this menu's own level only; for an entry of a sub-menu,
// pass that sub-menu. Gives null when nothing matches.
QAction* Find(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

}  // namespace

TEST(QtUi, MessageBoxesHaveTheDeviceButtonsInJapanese) {
  TestApplication();
  struct Case {
    const char* name;
    MessageButtons buttons;
    std::vector<QString> texts;  // in order; the first is the default
    const char16_t* pressed;     // nullptr: Escape
    MessageResult result;
  };
  const QString ok = "OK", cancel = QString::fromUtf16(u"キャンセル"),
                yes = QString::fromUtf16(u"はい"), no = QString::fromUtf16(u"いいえ");
  const Case cases[] = {
      {"OK", MessageButtons::Ok, {ok}, u"OK", MessageResult::Ok},
      {"OK by Escape", MessageButtons::Ok, {ok}, nullptr, MessageResult::Ok},
      {"OK/Cancel: Cancel",
       MessageButtons::OkCancel,
       {ok, cancel},
       u"キャンセル",
       MessageResult::Cancel},
      {"Yes/No: Yes", MessageButtons::YesNo, {yes, no}, u"はい", MessageResult::Yes},
      {"Yes/No by Escape is No", MessageButtons::YesNo, {yes, no}, nullptr, MessageResult::No},
      {"Yes/No/Cancel: No",
       MessageButtons::YesNoCancel,
       {yes, no, cancel},
       u"いいえ",
       MessageResult::No},
      {"Yes/No/Cancel by Escape is Cancel",
       MessageButtons::YesNoCancel,
       {yes, no, cancel},
       nullptr,
       MessageResult::Cancel},
  };
  QtUi ui;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), QString::fromUtf16(u"Kurevo"));
      EXPECT_EQ(box->text(), QString::fromUtf16(u"地図を読み込めません。"));
      EXPECT_EQ(box->icon(), QMessageBox::Warning);
      std::vector<QString> texts;
      for (QAbstractButton* button : box->buttons()) texts.push_back(button->text());
      // The box may list its buttons in another order than the table does, so sorted copies are
      // compared. c.texts itself stays unsorted because its first entry names the default button.
      std::sort(texts.begin(), texts.end());
      std::vector<QString> expected = c.texts;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(texts, expected);
      EXPECT_EQ(box->defaultButton()->text(), c.texts.front());
      if (c.pressed) {
        for (QAbstractButton* button : box->buttons()) {
          if (button->text() == QString::fromUtf16(c.pressed)) button->click();
        }
      } else {
        // By the table, Escape answers Ok in a box with OK alone, No in a Yes/No box and Cancel in
        // a Yes/No/Cancel box.
        QTest::keyClick(box, Qt::Key_Escape);
      }
    });
    // Returns only after the handler armed above has pressed a button or Escape, so the handler's
    // checks have run by then.
    EXPECT_EQ(ui.MessageBox(u"地図を読み込めません。", u"Kurevo", c.buttons, MessageIcon::Warning),
              c.result);
  }
}

TEST(QtUi, AQuestionMayNameItsDefaultButton) {
  TestApplication();
  QtUi ui;
  QString byDefault;
  OnNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    byDefault = box->defaultButton()->text();
    // Return presses the default button. In the test above a Yes/No box has Yes as its default, so
    // the result No can only come from the default named in the call.
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(ui.MessageBoxWithDefault(u"駅 を削除しますか", u"Kurevo", MessageButtons::YesNo,
                                     MessageIcon::Question, MessageResult::No),
            MessageResult::No);
  EXPECT_EQ(byDefault, QString::fromUtf16(u"いいえ"));
}

TEST(QtUi, TheFileChooserStartsWhereTheRequestSays) {
  TestApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromUtf16(u"地図")));
  const QString maps = dir.filePath(QString::fromUtf16(u"地図"));
  QtUi ui;
  struct Case {
    const char* name;
    QString initialPath;
    QString directory, selected;  // selected: the name offered, empty for none
  };
  const Case cases[] = {
      {"a folder", maps, maps, QString()},
      {"a file", dir.filePath("a.mmm"), QDir(dir.path()).absolutePath(), "a.mmm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString directory, selected;
    OnNextModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      directory = dialog->directory().absolutePath();
      const QStringList files = dialog->selectedFiles();
      // With no file offered, the dialog may report the folder itself as selected, which must not
      // count as a name. The file a.mmm is never created, but isDir is false for a missing path,
      // so its name is still taken.
      if (!files.isEmpty() && !QFileInfo(files.front()).isDir()) {
        selected = QFileInfo(files.front()).fileName();
      }
      // Closing without a choice is what makes ChooseFile return no value below.
      dialog->reject();
    });
    FileChooserRequest request;
    request.initialPath = c.initialPath.toStdU16String();
    EXPECT_FALSE(ui.ChooseFile(request).has_value());
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(selected, c.selected);
  }
}

TEST(QtUi, OneTimerPerIdUntilKilled) {
  TestApplication();
  QtUi ui;
  std::vector<int> fired;
  // Timers need neither a widget nor a router, so only the callback is given.
  ui.Attach(nullptr, nullptr, [&](int id) { fired.push_back(id); });
  ui.SetTimer(888, 5);
  // A minute is far longer than the test runs, so this timer shows that ids are kept apart without
  // ever firing itself.
  ui.SetTimer(4132, 60000);
  ui.SetTimer(888, 10);  // the same id again replaces it
  EXPECT_EQ(ui.TimerPeriod(888), 10);
  EXPECT_EQ(ui.TimerPeriod(4132), 60000);
  // A window timer repeats until it is killed, as the device's do.
  ASSERT_TRUE(ProcessUntil([&] { return fired.size() >= 2; }));
  ui.KillTimer(888);
  EXPECT_FALSE(ui.TimerRunning(888));
  EXPECT_TRUE(ui.TimerRunning(4132));
  const size_t count = fired.size();
  // 50 ms is five periods of the killed 10 ms timer, so a timer still alive would have added to
  // the list.
  QTest::qWait(50);
  EXPECT_EQ(fired.size(), count);
  for (int id : fired) EXPECT_EQ(id, 888);
  ui.KillTimer(999);  // never set: nothing happens
}

TEST(QtUi, WaitCursorNestsAndBalances) {
  TestApplication();
  {
    // The override cursor belongs to the whole application, so it is checked there and not on the
    // Ui. After two begins, the first end must leave the cursor in place and the second must
    // remove it.
    QtUi ui;
    ui.BeginWaitCursor();
    ui.BeginWaitCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.EndWaitCursor();
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    ui.EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ui.EndWaitCursor();  // one too many changes nothing
    // Left open on purpose: the end of the block destroys the Ui with one wait still running.
    ui.BeginWaitCursor();
  }
  // A Ui that goes away takes its cursor with it.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtUi, PopupMenusAreMenu125RoutedLikeTheMainMenu) {
  TestApplication();
  MapWidget widget;
  widget.resize(240, 268);
  widget.show();
  std::vector<int> ran;
  CommandTable table;
  // Flipped by command 32772 and read by its state function, so the second opening of the menu can
  // show whether states are asked for afresh.
  bool trackShown = false;
  table.Add(
      32772, [&] { ran.push_back(32772), trackShown = !trackShown; },
      [&](CommandState& s) { s.checked = trackShown; });
  // This command has a handler, but its state function disables it. A command without any entry in
  // the table is shown disabled as well, as the GPS item below checks.
  table.Add(
      32795, [&] { ran.push_back(32795); }, [](CommandState& s) { s.enabled = false; });
  CommandRouter router;
  router.AddTable(table);
  QtUi ui;
  ui.Attach(widget.viewport(), &router, nullptr);
  int afterCommands = 0;
  // Counts the calls made after a command from the menu; one command run must give exactly one.
  ui.commandRan = [&] { ++afterCommands; };

  // The command menu: its "表示" sub-menu repeats the main menu's, with the states now.
  OnNextPopup([&](QMenu* menu) {
    EXPECT_EQ(menu->actions().front()->text(), QString::fromUtf16(u"閉じる"));
    EXPECT_TRUE(menu->actions().front()->isEnabled());
    QAction* zoom = Find(menu, QString::fromUtf16(u"拡大"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_FALSE(zoom->isEnabled());
    QAction* gps = Find(menu, QString::fromUtf16(u"GPS開始"));
    ASSERT_NE(gps, nullptr);
    EXPECT_FALSE(gps->isEnabled());  // no handler in this router
    QAction* view = Find(menu, QString::fromUtf16(u"表示"));
    ASSERT_NE(view, nullptr);
    QAction* track = Find(view->menu(), QString::fromUtf16(u"軌跡表示"));
    ASSERT_NE(track, nullptr);
    EXPECT_FALSE(track->isChecked());
    track->trigger();
    // Triggering an action from code does not close the menu as a click would, and ShowPopupMenu
    // returns only once it is closed.
    menu->close();
  });
  ui.ShowPopupMenu(PopupMenu::Commands, 10, 40);
  EXPECT_EQ(ran, std::vector<int>{32772});
  EXPECT_EQ(afterCommands, 1);

  OnNextPopup([&](QMenu* menu) {
    QAction* view = Find(menu, QString::fromUtf16(u"表示"));
    ASSERT_NE(view, nullptr);
    // The first menu ran the command once, so trackShown is now true and the item must be checked.
    EXPECT_TRUE(Find(view->menu(), QString::fromUtf16(u"軌跡表示"))->isChecked());
    // "閉じる" only closes the menu.
    menu->actions().front()->trigger();
    menu->close();
  });
  ui.ShowPopupMenu(PopupMenu::Commands, 10, 40);
  // Still the single entry from the first menu, so choosing "閉じる" reached no command.
  EXPECT_EQ(ran, std::vector<int>{32772});

  // A menu made for the moment answers with the chosen id, 0 when dismissed.
  const std::vector<MenuItem> items{{32842, u"「自宅」", true, false, {}},
                                    {0, u"", true, false, {}},
                                    {32819, u"貼り付け", false, false, {}},
                                    {32820, u"コピー", true, true, {}}};
  OnNextPopup([&](QMenu* menu) {
    // The item with id 0 becomes a separator but keeps its place, so actions and items share their
    // indexes: action 3 is the item with id 32820, the answer expected below.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    EXPECT_FALSE(menu->actions()[2]->isEnabled());
    EXPECT_TRUE(menu->actions()[3]->isChecked());
    menu->actions()[3]->trigger();
    menu->close();
  });
  EXPECT_EQ(ui.TrackPopupMenu(items, 30, 30), 32820);
  OnNextPopup([](QMenu* menu) { menu->close(); });
  EXPECT_EQ(ui.TrackPopupMenu(items, 30, 30), 0);
}

TEST(MapWidget, KeysOfTheView) {
  struct Case {
    const char* name;
    int qtKey;
    int virtualKey;
  };
  // The expected values are the Windows virtual key codes: 0x25 to 0x28 for the arrows and 0x0D
  // for Return. Both Enter keys give the same code, and 0 stands for a key the view does not
  // handle.
  const Case cases[] = {
      {"left", Qt::Key_Left, 0x25},
      {"up", Qt::Key_Up, 0x26},
      {"right", Qt::Key_Right, 0x27},
      {"down", Qt::Key_Down, 0x28},
      {"return", Qt::Key_Return, 0x0D},
      {"keypad enter", Qt::Key_Enter, 0x0D},
      {"others are not the view's", Qt::Key_A, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MapWidget::VirtualKey(c.qtKey), c.virtualKey);
  }
}
