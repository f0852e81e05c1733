// The keys a desktop user tries, beside the device's: each reaches its command in the real
// window, and the menus show them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include "AppTestSupport.h"
#include "app/CMainFrame.h"
#include "app/MapWidget.h"
#include "app/MenuBuilder.h"
#include "base/CommandIds.h"
#include "base/Text.h"
#include "data/TrackFile.h"
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"

namespace {

// Sends synthetic key clicks and wheel turns to the running main window and reads the outcome from
// the view's zoom and scroll position, the frame's state and the text of message boxes. Each test
// begins with StartOnTheMap, which brings up the application on a restored map and puts the focus
// there, since shortcuts need an active window. Effects that may come through the event loop are
// awaited with ProcessUntil. Modal boxes are answered by a handler set before the key that opens
// them.
const char* const kDemoMap = PK_BINARY_DIR "/share/pkurevo/demo/demo-area.bmp";

class DesktopKeys : public ::testing::Test, public AppFixture {
 protected:
  // The window shown on the demo map, the keys with the map.
  CMyKurevoView& StartOnTheMap() {
    // Both settings must be in the store before InitInstance, which starts the restoring of the
    // last map.
    WriteInt(*settings, setting::kRestoreBmp, 1);
    WriteText(*settings, setting::kBmpLast, Utf16FromUtf8(kDemoMap));
    Start(TrackFileOf("walk.mmm", 5));
    EXPECT_TRUE(app->InitInstance());
    CMyKurevoView& view = app->view();
    // The map may still be loading when InitInstance returns, so the wait is for its surface.
    EXPECT_TRUE(ProcessUntil([&] { return view.map.mapSurface.IsValid(); }));
    Frame().activateWindow();
    // Qt matches window shortcuts against the active window; keys sent before activation could
    // miss their commands.
    EXPECT_TRUE(ProcessUntil([&] { return Frame().isActiveWindow(); }));
    Map().setFocus();
    return view;
  }
  CMainFrame& Frame() { return app->frame(); }
  MapWidget& Map() { return *Frame().mapWidget(); }
  // A wheel turn of `delta` eighths of a degree over the map.
  void Wheel(int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF at(Map().viewport()->width() / 2.0, Map().viewport()->height() / 2.0);
    // The turn goes in as the angle delta with an empty pixel delta, as from a mouse wheel: 120
    // eighths are 15 degrees, one usual notch.
    QWheelEvent event(at, Map().viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, so the event can live on the stack; processEvents then
    // runs what the handler posted.
    QApplication::sendEvent(Map().viewport(), &event);
    QApplication::processEvents();
  }
};

TEST_F(DesktopKeys, ZoomKeysAndTheCtrlWheelZoomThroughTheZoomCommands) {
  CMyKurevoView& view = StartOnTheMap();
  ASSERT_EQ(view.display.zoomPercent, 100);
  struct Case {
    QKeyCombination key;
    int32_t zoom;
  };
  // The cases build on each other, so their order matters: from 100 the zoom goes 200, 100, 200,
  // 100, 50. Plus and Equal both zoom in, as the two signs share a key on many keyboards.
  const Case cases[] = {{Qt::CTRL | Qt::Key_Plus, 200},
                        {Qt::CTRL | Qt::Key_Minus, 100},
                        {Qt::CTRL | Qt::Key_Equal, 200},
                        {Qt::CTRL | Qt::Key_Minus, 100},
                        {Qt::CTRL | Qt::Key_Minus, 50}};
  for (const Case& c : cases) {
    QTest::keyClick(&Map(), c.key.key(), c.key.keyboardModifiers());
    QApplication::processEvents();
    EXPECT_EQ(view.display.zoomPercent, c.zoom) << QKeySequence(c.key).toString().toStdString();
  }

  // A notch with Ctrl is a step; a touchpad's small turns add up to one.
  Wheel(120, Qt::ControlModifier);
  // The keys left the zoom at 50, so one step in gives 100.
  EXPECT_TRUE(ProcessUntil([&] { return view.display.zoomPercent == 100; }));
  Wheel(60, Qt::ControlModifier);
  QApplication::processEvents();
  // Half a notch must not zoom yet; the next 60 completes 120 and takes the step to 200.
  EXPECT_EQ(view.display.zoomPercent, 100);
  Wheel(60, Qt::ControlModifier);
  EXPECT_TRUE(ProcessUntil([&] { return view.display.zoomPercent == 200; }));
  Wheel(-120, Qt::ControlModifier);
  EXPECT_TRUE(ProcessUntil([&] { return view.display.zoomPercent == 100; }));
  Wheel(-120, Qt::ControlModifier);
  EXPECT_TRUE(ProcessUntil([&] { return view.display.zoomPercent == 50; }));
}

TEST_F(DesktopKeys, ThePlainWheelScrollsTheMapAndLeavesTheZoom) {
  CMyKurevoView& view = StartOnTheMap();
  // At 200 % the map is taller than the viewport, which gives the vertical bar a range to scroll
  // in.
  QTest::keyClick(&Map(), Qt::Key_Plus, Qt::ControlModifier);
  ASSERT_TRUE(ProcessUntil([&] { return view.display.zoomPercent == 200; }));
  QScrollBar* bar = Map().verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // From the middle there is room both ways, so the end of the range cannot swallow the turn.
  bar->setValue(bar->maximum() / 2);
  QApplication::processEvents();
  const Point before = view.scroll().position();
  Wheel(-120, Qt::NoModifier);
  // A negative delta turns the wheel towards the user, which moves the view down the map: y grows.
  EXPECT_TRUE(ProcessUntil([&] { return view.scroll().position().y > before.y; }));
  EXPECT_EQ(view.scroll().position().x, before.x);
  EXPECT_EQ(view.display.zoomPercent, 200);
}

TEST_F(DesktopKeys, CtrlQAsksTheSaveQuestionOfAChangedTrack) {
  StartOnTheMap();
  TrackPoint point;
  point.time = 1715476600;
  app->document().track.AppendPoint(point);
  // The flag marks the document as changed, which is what makes quitting ask.
  app->document().SetModifiedFlag();
  QString asked;
  // The handler is set before the key click, because the box may run its own event loop and hold
  // up the lines after it.
  OnNextModal([&asked](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    // ASSERT leaves only this lambda; the text then stays empty and the wait below fails the test.
    ASSERT_NE(box, nullptr);
    asked = box->text();
    for (QAbstractButton* b : box->buttons()) {
      // Cancel is found by its label, so the check does not depend on the order of the buttons.
      if (b->text() == QString::fromUtf16(u"キャンセル")) b->click();
    }
  });
  QTest::keyClick(&Map(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(ProcessUntil([&] { return !asked.isEmpty(); }));
  EXPECT_EQ(asked, QString::fromUtf16(u"walk.mmm への変更を保存しますか?"));
  // Cancelling the question also cancels the quit: the window stays.
  EXPECT_TRUE(Frame().isVisible());
}

TEST_F(DesktopKeys, F11TogglesFullScreenEscapeGivesTheKeysToTheMapCtrlFSearchesTheMaps) {
  StartOnTheMap();
  ASSERT_FALSE(Frame().isFullScreen());
  QTest::keyClick(&Map(), Qt::Key_F11);
  EXPECT_TRUE(Frame().isFullScreen());
  QTest::keyClick(&Map(), Qt::Key_F11);
  EXPECT_FALSE(Frame().isFullScreen());

  // The command bar took the keys (as a click on it does); Escape gives them back.
  auto* bar = Frame().findChild<QToolBar*>("commandBar");
  ASSERT_NE(bar, nullptr);
  QWidget* button = bar->widgetForAction(bar->actions().front());
  ASSERT_NE(button, nullptr);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setFocus();
  // Without this the check after Escape could pass with the focus never having left the map.
  ASSERT_FALSE(Map().hasFocus());
  QTest::keyClick(button, Qt::Key_Escape);
  EXPECT_TRUE(Map().hasFocus());

  QString said;
  OnNextModal([&said](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    said = box->text();
    box->buttons().front()->click();
  });
  QTest::keyClick(&Map(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(ProcessUntil([&] { return !said.isEmpty(); }));
  // The search finds no map here and says so in a box, which shows that the key reached its
  // command.
  EXPECT_EQ(said, QString::fromUtf16(u"見つかりません"));
}

TEST_F(DesktopKeys, TheMenusShowTheKeys) {
  StartOnTheMap();
  const struct {
    int id;
    const char* keys;
  } cases[] = {{command::kAppExit, "Ctrl+Q"},
               {command::kZoomIn, "Ctrl++"},
               {command::kZoomOut, "Ctrl+-"},
               {command::kFileOpen, "Ctrl+O"}};
  for (const auto& c : cases) {
    QAction* action = Frame().actions()->Find(c.id);
    ASSERT_NE(action, nullptr) << c.id;
    // shortcut() gives an action's first key only, so zooming in shows Ctrl++ although Ctrl+=
    // works too. "Ctrl++" is Ctrl, the separator and the plus key.
    EXPECT_EQ(action->shortcut().toString().toStdString(), c.keys);
    // An action fires its shortcut only once it is added to some widget or menu.
    EXPECT_NE(action->associatedObjects().size(), 0);
  }
}

}  // namespace
