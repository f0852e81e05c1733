// The map view in a desktop window, which, unlike the device's screen, is shown after the
// view's first update, takes held keys as fast repeats, can be far larger than the map and
// has a menu bar that keeps the keys after Escape.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "AppTestSupport.h"
#include "app/CMainFrame.h"
#include "app/MapWidget.h"
#include "base/Text.h"
#include "data/TrackFile.h"
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"

namespace {

const char* const kDemoMap = PK_BINARY_DIR "/share/pkurevo/demo/demo-area.bmp";

class DesktopWindow : public ::testing::Test, public AppFixture {
 protected:
  // A walk of 60 points across the demo map, ten seconds apart.
  std::string WalkFile() {
    std::vector<TrackPoint> points(60);
    for (size_t i = 0; i < points.size(); ++i) {
      points[i].time = 1715475600 + static_cast<int32_t>(10 * i);
      points[i].latitude = 128440.0 - 1.0 * static_cast<double>(i);
      points[i].longitude = 503130.0 + 1.5 * static_cast<double>(i);
    }
    const std::string path = temp.File("walk.mmm");
    EXPECT_TRUE(WriteTrackFile(path, static_cast<int32_t>(points.size()), points));
    return path;
  }
  // Starts with the walk and the last map restored at start-up (立上時に前回BMPを読取る).
  CMyKurevoView& StartOnTheMap(const char* map = kDemoMap) {
    WriteInt(*settings, setting::kRestoreBmp, 1);
    WriteText(*settings, setting::kBmpLast, Utf16FromUtf8(map));
    Start(WalkFile());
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
