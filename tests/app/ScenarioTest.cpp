// A user's session in the real window: a track opened, a map loaded through the file
// chooser, two zoom steps, scrolling by keys, "軌跡表示" switched, and the receiver started
// and stopped on a pty standing in for the GPS, its check mark following.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "AppTestSupport.h"
#include "app/CMainFrame.h"
#include "app/MapWidget.h"
#include "app/MenuBuilder.h"
#include "base/CommandIds.h"
#include "base/Text.h"
#include "data/TrackFile.h"
#include "settings/Settings.h"
#include "support/NmeaText.h"
#include "support/PtyReceiver.h"
#include "view/CMyKurevoView.h"
#include "view/ViewTimers.h"

namespace {

class Scenario : public ::testing::Test, public AppFixture {
 protected:
  QAction* Action(int id) { return app->frame().actions()->Find(id); }
  QMenu* Menu(const char16_t* title) {
    for (QAction* action : app->frame().menuBar()->actions()) {
      if (action->text() == QString::fromUtf16(title)) return action->menu();
    }
    return nullptr;
  }
  // The check mark as the menu shows it when it opens.
  bool CheckedInMenu(const char16_t* menu, int id) {
    emit Menu(menu)->aboutToShow();
    return Action(id)->isChecked();
  }
  QToolButton* Button(int id) {
    return qobject_cast<QToolButton*>(app->frame().commandBar()->widgetForAction(Action(id)));
  }
  Point ScrollPosition() { return app->view().scroll().position(); }
  void ExpectScrollBarsShowThePosition() {
    MapWidget* map = app->frame().mapWidget();
    EXPECT_EQ(map->horizontalScrollBar()->value(), ScrollPosition().x);
    EXPECT_EQ(map->verticalScrollBar()->value(), ScrollPosition().y);
  }
};

// A walk of 60 points across the demo map, ten seconds apart.
std::string WalkFile(const std::string& path) {
  std::vector<TrackPoint> points(60);
  for (size_t i = 0; i < points.size(); ++i) {
    points[i].time = 1715475600 + static_cast<int32_t>(10 * i);
    points[i].latitude = 128440.0 - 1.0 * static_cast<double>(i);
    points[i].longitude = 503130.0 + 1.5 * static_cast<double>(i);
  }
  EXPECT_TRUE(WriteTrackFile(path, static_cast<int32_t>(points.size()), points));
  return path;
}

}  // namespace

TEST_F(Scenario, TrackMapZoomKeysTrackDisplayAndGps) {
  PtyReceiver pty;
  ASSERT_TRUE(pty.ok());
  WriteText(*settings, setting::kCommDevice[3], Utf16FromUtf8(pty.SlavePath()));  // COM4:
  const std::string map = PK_BINARY_DIR "/share/pkurevo/demo/demo-area.bmp";

  Start(WalkFile(temp.File("walk.mmm")));
  ASSERT_TRUE(app->InitInstance());
  CMyKurevoView& view = app->view();
  EXPECT_EQ(view.document().track.trackCount, 60);
  ASSERT_TRUE(ProcessUntil([&] { return view.backBuffer.IsValid(); }));

  // The map, through the file chooser; a load always leaves the view in map mode.
  OnNextModal([&](QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(chooser, nullptr);
    AcceptChooser(chooser, map);
  });
  Action(command::kLoadMap)->trigger();
  // Read beside the window, which answers meanwhile.
  ASSERT_TRUE(ProcessUntil([&] { return !view.MapLoadPending(); }));
  ASSERT_TRUE(view.map.mapSurface.IsValid());
  EXPECT_TRUE(view.map.mapMode);
  EXPECT_TRUE(CheckedInMenu(u"表示", command::kShowTrack));
  ExpectScrollBarsShowThePosition();
  EXPECT_EQ(PixelsUnlikeTheBackBuffer(*app), 0);  // the map as the core drew it

  // Two zoom steps: 100 -> 200 -> 300; the scroll range grows with them.
  const int rangeAt100 = app->frame().mapWidget()->horizontalScrollBar()->maximum();
  Action(command::kZoomIn)->trigger();
  EXPECT_EQ(view.display.zoomPercent, 200);
  Action(command::kZoomIn)->trigger();
  EXPECT_EQ(view.display.zoomPercent, 300);
  EXPECT_GT(app->frame().mapWidget()->horizontalScrollBar()->maximum(), rangeAt100);
  ExpectScrollBarsShowThePosition();

  // Keys scroll the map; the scroll bars follow.
  app->frame().mapWidget()->setFocus();
  const Point before = ScrollPosition();
  QTest::keyClick(app->frame().mapWidget(), Qt::Key_Right);
  QTest::keyClick(app->frame().mapWidget(), Qt::Key_Down);
  EXPECT_GT(ScrollPosition().x, before.x);
  EXPECT_GT(ScrollPosition().y, before.y);
  ExpectScrollBarsShowThePosition();
  EXPECT_EQ(PixelsUnlikeTheBackBuffer(*app), 0);
  // And the scroll bars move the map.
  const Point moved = ScrollPosition();
  app->frame().mapWidget()->horizontalScrollBar()->setValue(moved.x - 40);
  EXPECT_EQ(ScrollPosition().x, moved.x - 40);

  // "軌跡表示" switches to the status panels and back.
  Action(command::kShowTrack)->trigger();
  EXPECT_FALSE(view.map.mapMode);
  EXPECT_FALSE(CheckedInMenu(u"表示", command::kShowTrack));
  Action(command::kShowTrack)->trigger();
  EXPECT_TRUE(view.map.mapMode);
  EXPECT_TRUE(CheckedInMenu(u"表示", command::kShowTrack));

  // "GPS開始" from the command bar: the receiver opens the pty, its timers run, and the menu
  // and the button show the check mark.
  EXPECT_FALSE(CheckedInMenu(u"ﾂｰﾙ", command::kStartReceiver));
  QTest::mouseClick(Button(command::kStartReceiver), Qt::LeftButton);
  ASSERT_NE(view.receiver, nullptr);
  EXPECT_TRUE(CheckedInMenu(u"ﾂｰﾙ", command::kStartReceiver));
  EXPECT_TRUE(Button(command::kStartReceiver)->isChecked());
  EXPECT_TRUE(app->ui().TimerRunning(view_timer::kSample));
  EXPECT_TRUE(app->ui().TimerRunning(view_timer::kStatus));
  // The receiver greets the GPS with the start commands and takes its sentences.
  EXPECT_NE(pty.Receive(10, std::chrono::seconds(10)).find("$PSRF"), std::string::npos);
  const std::string rmc = Sentence("GPRMC,010000.00,A,3540.0000,N,13945.5000,E,1.0,90.0,120524,,");
  const std::string gga =
      Sentence("GPGGA,010000.00,3540.0000,N,13945.5000,E,1,08,1.0,10.0,M,39.0,M,,");
  const std::string gsa = Sentence("GPGSA,A,3,04,05,09,12,,,,,,,,,2.5,1.3,2.1");
  QElapsedTimer sent;
  ASSERT_TRUE(ProcessUntil(
      [&] {
        // One epoch a second, as a receiver sends them.
        if (!sent.isValid() || sent.elapsed() > 1000) {
          pty.Send(gga + gsa + rmc);
          sent.start();
        }
        FixSnapshot fix;
        return view.receiver->state.TakeSnapshot(fix) && fix.latitude > 128399.0;
      },
      15000));

  // Stopping: the receiver goes, with its timers and the check mark.
  Action(command::kStartReceiver)->trigger();
  EXPECT_EQ(view.receiver, nullptr);
  EXPECT_FALSE(app->ui().TimerRunning(view_timer::kSample));
  EXPECT_FALSE(CheckedInMenu(u"ﾂｰﾙ", command::kStartReceiver));
  EXPECT_FALSE(Button(command::kStartReceiver)->isChecked());
}

TEST_F(Scenario, PenDoubleTapAndTapAndHoldReachTheView) {
  const std::string map = PK_BINARY_DIR "/share/pkurevo/demo/demo-area.bmp";
  WriteText(*settings, setting::kBmpLast, Utf16FromUtf8(map));
  WriteInt(*settings, setting::kRestoreBmp, 1);
  Start();
  ASSERT_TRUE(app->InitInstance());
  CMyKurevoView& view = app->view();
  ASSERT_TRUE(view.map.mapSurface.IsValid());  // restored at the first update
  QWidget* viewport = app->frame().mapWidget()->viewport();
  ASSERT_TRUE(ProcessUntil([&] { return view.backBuffer.IsValid(); }));

  QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(50, 60));
  EXPECT_EQ(view.pen.penDownPoint, (Point{50, 60}));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(70, 90));
  EXPECT_EQ(view.pen.penUpPoint, (Point{70, 90}));
  // Other buttons are not the pen.
  QTest::mousePress(viewport, Qt::MiddleButton, {}, QPoint(5, 5));
  EXPECT_EQ(view.pen.penDownPoint, (Point{50, 60}));

  // A double tap centres on the tapped point: the scroll position moves towards it.
  const Point before = view.scroll().position();
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(200, 300));
  EXPECT_EQ(view.pen.pointedPosition, (Point{200, 300}));
  EXPECT_NE(view.scroll().position(), before);

  // The right button is the tap-and-hold: the landmark menu opens at the point.
  bool menuShown = false;
  auto* poll = new QTimer(viewport);
  QObject::connect(poll, &QTimer::timeout, poll, [&menuShown, poll] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      menuShown = true;
      popup->close();
      poll->stop();
    }
  });
  poll->start(10);
  QContextMenuEvent gesture(QContextMenuEvent::Mouse, QPoint(80, 100),
                            viewport->mapToGlobal(QPoint(80, 100)));
  QApplication::sendEvent(viewport, &gesture);
  EXPECT_TRUE(menuShown);
  EXPECT_EQ(view.pen.pointedPosition, (Point{80, 100}));
}

TEST_F(Scenario, ReceiverStartedAtStartUpShowsItsCheckMark) {
  PtyReceiver pty;
  ASSERT_TRUE(pty.ok());
  WriteText(*settings, setting::kCommDevice[3], Utf16FromUtf8(pty.SlavePath()));
  WriteInt(*settings, setting::kStartGps, 1);
  Start();
  ASSERT_TRUE(app->InitInstance());
  // The start is posted by the view's first update and runs from the event queue.
  ASSERT_TRUE(ProcessUntil([&] { return app->view().receiver != nullptr; }));
  EXPECT_TRUE(CheckedInMenu(u"ﾂｰﾙ", command::kStartReceiver));
  EXPECT_TRUE(Button(command::kStartReceiver)->isChecked());
}
