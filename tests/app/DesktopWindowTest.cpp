// The map view in a desktop window, which, unlike the device's screen, is shown after the
// view's first update, takes held keys as fast repeats, can be far larger than the map and
// has a menu bar that keeps the keys after Escape.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <fstream>
#include <iterator>

#include "AppTestSupport.h"
#include "app/CMainFrame.h"
#include "app/MapWidget.h"
#include "base/Text.h"
#include "data/TrackFile.h"
#include "geo/Calibration.h"
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"

namespace {

const char* const kDemoMap = PK_BINARY_DIR "/share/pkurevo/demo/demo-area.bmp";

class DesktopWindow : public ::testing::Test, public AppFixture {
 protected:
  // A walk of 60 points on the demo map, ten seconds and a few pixels apart, ending at the
  // map pixel end.
  std::string WalkFile(Point end) {
    std::ifstream fix(std::string(kDemoMap) + ".fix", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(fix)), {});
    Calibration calibration = Calibration::FromBytes(bytes);
    std::vector<TrackPoint> points(60);
    for (int32_t i = 0; i < 60; ++i) {
      auto& p = points[static_cast<size_t>(i)];
      p.time = 1715475600 + 10 * i;
      EXPECT_TRUE(calibration.PixelToPosition(end.x - 4 * (59 - i), end.y - 2 * (59 - i),
                                              p.latitude, p.longitude));
    }
    const std::string path = temp.File("walk.mmm");
    EXPECT_TRUE(WriteTrackFile(path, static_cast<int32_t>(points.size()), points));
    return path;
  }
  // Starts with the walk and the last map restored at start-up (立上時に前回BMPを読取る).
  CMyKurevoView& StartOnTheMap(Point walkEnd = Point{505, 435}) {
    WriteInt(*settings, setting::kRestoreBmp, 1);
    WriteText(*settings, setting::kBmpLast, Utf16FromUtf8(kDemoMap));
    Start(WalkFile(walkEnd));
    EXPECT_TRUE(app->InitInstance());
    CMyKurevoView& view = app->view();
    EXPECT_TRUE(ProcessUntil([&] { return view.backBuffer.IsValid(); }));
    EXPECT_TRUE(view.map.mapSurface.IsValid());
    EXPECT_TRUE(view.map.mapMode);
    return view;
  }
  MapWidget& Map() { return *app->frame().mapWidget(); }
};

}  // namespace

TEST_F(DesktopWindow, EscapeFromAMenuGivesTheArrowKeysBackToTheMap) {
  CMyKurevoView& view = StartOnTheMap();
  app->frame().activateWindow();
  Map().setFocus();
  ASSERT_TRUE(ProcessUntil([&] { return QApplication::focusWidget() == &Map(); }));

  QMenuBar* bar = app->frame().menuBar();
  QAction* title = bar->actions().at(1);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
  ASSERT_TRUE(ProcessUntil([&] { return QApplication::activePopupWidget() != nullptr; }));
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
  ASSERT_TRUE(ProcessUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
  ProcessUntil([] { return false; }, 50);

  // The keys go where the keyboard sends them: to the window's focus widget (the offscreen
  // platform gives the window back its activation after a pop-up only in part).
  QWidget* target = app->frame().focusWidget();
  EXPECT_EQ(target, &Map());
  ASSERT_NE(target, nullptr);
  const Point before = view.scroll().position();
  ASSERT_GE(before.x, 6);
  ASSERT_GE(before.y, 6);
  QTest::keyClick(target, Qt::Key_Left);
  QTest::keyClick(target, Qt::Key_Up);
  EXPECT_EQ(view.scroll().position().x, before.x - 6);
  EXPECT_EQ(view.scroll().position().y, before.y - 6);
  EXPECT_EQ(bar->activeAction(), nullptr);
}

TEST_F(DesktopWindow, StartUpCentresTheLastPointOnceTheWindowHasItsSize) {
  // The first update runs before the window shows, with no client area yet.
  CMyKurevoView& view = StartOnTheMap();
  const TrackPoint& last = view.document().track.points[59];
  int32_t x = 0, y = 0;
  ASSERT_TRUE(view.map.calibration.PositionToPixel(last.latitude, last.longitude, x, y));
  const QSize client = Map().viewport()->size();
  ASSERT_GT(client.width(), 100);
  const Point requested{x - client.width() / 2, y - client.height() / 2};
  // Far enough inside the map that the scroll range does not hold the view back.
  ASSERT_GT(requested.x, 0);
  ASSERT_GT(requested.y, 0);
  ASSERT_LT(requested.x + client.width(), view.scroll().total().width);
  ASSERT_LT(requested.y + client.height(), view.scroll().total().height);
  EXPECT_EQ(view.scroll().position().x, requested.x);
  EXPECT_EQ(view.scroll().position().y, requested.y);
  EXPECT_EQ(Map().horizontalScrollBar()->value(), requested.x);
  EXPECT_EQ(Map().verticalScrollBar()->value(), requested.y);
  // What the timer restores three seconds later is that same centred place.
  EXPECT_EQ(ReadInt(*settings, setting::kLastScroll), PackScrollPosition(requested.x, requested.y));
  EXPECT_EQ(PixelsUnlikeTheBackBuffer(*app), 0);
}
