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
#include "base/CommandIds.h"
#include "base/Text.h"
#include "data/TrackFile.h"
#include "geo/Calibration.h"
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"

namespace {

const char* const kDemoMap = PK_BINARY_DIR "/share/pkurevo/demo/demo-area.bmp";
// The neutral grey around a map smaller than the window.
constexpr Colour kBesideMap = Rgb(160, 160, 160);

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

  // Pixels of the viewport's picture, in columns x0..x1 and rows from y0 down, that differ
  // from the map at the present scroll position (100 %, nothing drawn over the map there).
  int PixelsUnlikeTheMap(int x0, int x1, int y0) {
    const QImage shown = Map().viewport()->grab().toImage();
    const ImageView map = static_cast<const DibSurface&>(app->view().map.mapSurface).View();
    const Point at = app->view().scroll().position();
    int differing = 0;
    for (int y = y0; y < shown.height(); ++y) {
      for (int x = x0; x < x1; ++x) {
        const int mx = at.x + x, my = at.y + y;
        if (mx >= map.width || my >= map.height) continue;
        const uint8_t* bgr = map.bits + static_cast<ptrdiff_t>(my) * map.stride + 3 * mx;
        const QRgb pixel = shown.pixel(x, y);
        differing += qBlue(pixel) != bgr[0] || qGreen(pixel) != bgr[1] || qRed(pixel) != bgr[2];
      }
    }
    return differing;
  }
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

TEST_F(DesktopWindow, AHeldArrowKeyScrollsThePicture) {
  // The map alone: no track drawn over it.
  WriteInt(*settings, setting::kRestoreBmp, 1);
  WriteText(*settings, setting::kBmpLast, Utf16FromUtf8(kDemoMap));
  Start();
  ASSERT_TRUE(app->InitInstance());
  CMyKurevoView& view = app->view();
  ASSERT_TRUE(ProcessUntil([&] { return view.backBuffer.IsValid(); }));
  ASSERT_TRUE(view.map.mapMode);
  // Nor the reference marks.
  view.map.calibration = Calibration::Unset();
  view.Refresh(true);
  // The window shows before the map is loaded: its scroll bars come with the map's range.
  ASSERT_TRUE(ProcessUntil([&] {
    return Map().verticalScrollBar()->isVisible() &&
           view.backBuffer.width() == Map().viewport()->width();
  }));
  const int width = Map().viewport()->width();
  ASSERT_GT(width, 300);
  // Rows below the corner text of the empty track.
  constexpr int kTop = 30;
  ASSERT_EQ(PixelsUnlikeTheMap(0, width, kTop), 0);

  // The start-up's one restore of the last scroll position is not what this is about.
  view.run.scrollRestorePending = false;
  // A key held down: the desktop repeats it every 20 ms, faster than the redraw's 70 ms.
  const Point start = view.scroll().position();
  constexpr int kRepeats = 25;
  for (int i = 0; i < kRepeats; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), i > 0);
    QApplication::sendEvent(&Map(), &press);
    ProcessUntil([] { return false; }, 20);
  }
  ASSERT_EQ(view.scroll().position().x, start.x + 6 * kRepeats);
  // Still held: the picture has moved with the keys. What the last frame did not cover yet,
  // at the right edge, is a narrow strip, since the frames went on while the key was held.
  EXPECT_EQ(PixelsUnlikeTheMap(0, width - 6 * kRepeats, kTop), 0);
  EXPECT_LT(PixelsUnlikeTheMap(width - 6 * kRepeats, width - 60, kTop), 1);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(&Map(), &release);
  ASSERT_TRUE(ProcessUntil([&] { return PixelsUnlikeTheMap(0, width, kTop) == 0; }));
}

TEST_F(DesktopWindow, AMapSmallerThanTheWindowStandsInItsMiddle) {
  WriteInt(*settings, setting::kRestoreBmp, 1);
  WriteText(*settings, setting::kBmpLast, Utf16FromUtf8(kDemoMap));
  Start();
  ASSERT_TRUE(app->InitInstance());
  CMyKurevoView& view = app->view();
  ASSERT_TRUE(ProcessUntil([&] { return view.backBuffer.IsValid(); }));
  app->frame().resize(1920, 1080);
  ASSERT_TRUE(ProcessUntil([&] {
    return view.backBuffer.width() == Map().viewport()->width() &&
           view.backBuffer.height() == Map().viewport()->height() &&
           Map().viewport()->width() > 1200;
  }));
  const int w = Map().viewport()->width(), h = Map().viewport()->height();
  const int mapW = view.map.mapSurface.width(), mapH = view.map.mapSurface.height();
  // The map with its scroll margins fits: nothing scrolls.
  ASSERT_GE(h, mapH + 100);
  EXPECT_EQ(Map().horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(Map().verticalScrollBar()->maximum(), 0);
  const Point offset{(w - mapW) / 2, (h - mapH) / 2};

  struct Case {
    const char* name;
    Point client;
    bool onMap;
    Point mapPixel;
  };
  const Case cases[] = {
      {"the map's top right", {offset.x + mapW - 1, offset.y}, true, {mapW - 1, 0}},
      {"its bottom right", {offset.x + mapW - 1, offset.y + mapH - 1}, true, {mapW - 1, mapH - 1}},
      {"its middle", {w / 2, h / 2}, true, {w / 2 - offset.x, h / 2 - offset.y}},
      {"left of it", {offset.x - 1, h / 2}, false, {}},
      {"right of it", {offset.x + mapW, h / 2}, false, {}},
      {"above it", {w / 2, offset.y - 1}, false, {}},
      {"below it", {w / 2, offset.y + mapH}, false, {}},
      {"the window's bottom right", {w - 1, h - 1}, false, {}},
  };
  // The unset reference marks stand at the map's top left corner and the empty track's text
  // at the window's; these points are clear of them. What the core drew is what the window
  // shows.
  ASSERT_EQ(PixelsUnlikeTheBackBuffer(*app), 0);
  const ImageView buffer = static_cast<const DibSurface&>(view.backBuffer).View();
  const ImageView map = static_cast<const DibSurface&>(view.map.mapSurface).View();
  view.map.calibration = Calibration::Unset();
  view.Refresh(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t* shown =
        buffer.bits + static_cast<ptrdiff_t>(c.client.y) * buffer.stride + 3 * c.client.x;
    const Colour shownColour = Rgb(shown[2], shown[1], shown[0]);
    if (c.onMap) {
      const uint8_t* m =
          map.bits + static_cast<ptrdiff_t>(c.mapPixel.y) * map.stride + 3 * c.mapPixel.x;
      EXPECT_EQ(shownColour, Rgb(m[2], m[1], m[0]));
      // A tap there is on that map pixel.
      view.pen.pointedPosition = c.client;
      EXPECT_EQ(view.TappedMapPixel(), c.mapPixel);
    } else {
      EXPECT_EQ(shownColour, kBesideMap);
    }
  }

  // A double click centres on the clicked map pixel: nothing to scroll, the map stays put.
  QTest::mouseDClick(Map().viewport(), Qt::LeftButton, {}, QPoint(offset.x + 10, offset.y + 20));
  EXPECT_EQ(view.pen.pointedPosition, (Point{offset.x + 10, offset.y + 20}));
  EXPECT_EQ(view.TappedMapPixel(), (Point{10, 20}));
  EXPECT_EQ(view.scroll().position(), (Point{0, 0}));

  const auto shownAt = [&](Point client) {
    const uint8_t* p =
        buffer.bits + static_cast<ptrdiff_t>(client.y) * buffer.stride + 3 * client.x;
    return Rgb(p[2], p[1], p[0]);
  };
  // Zoomed in the map is larger than the window and fills it from the scroll position.
  view.commands().Execute(command::kZoomIn);
  ASSERT_EQ(view.display.zoomPercent, 200);
  EXPECT_GT(Map().horizontalScrollBar()->maximum(), 0);
  const Point at = view.scroll().position();
  view.pen.pointedPosition = Point{0, h / 2};
  EXPECT_EQ(view.TappedMapPixel(), (Point{at.x / 2, (at.y + h / 2) / 2}));
  EXPECT_NE(shownAt(Point{0, h / 2}), kBesideMap);
  // Zoomed out it is centred at half its size.
  view.commands().Execute(command::kZoomOut);
  view.commands().Execute(command::kZoomOut);
  ASSERT_EQ(view.display.zoomPercent, 50);
  const Point half{(w - mapW / 2) / 2, (h - mapH / 2) / 2};
  view.pen.pointedPosition = Point{half.x + 10, half.y + 20};
  EXPECT_EQ(view.TappedMapPixel(), (Point{20, 40}));
  EXPECT_EQ(shownAt(Point{half.x - 1, h / 2}), kBesideMap);
  EXPECT_EQ(shownAt(Point{half.x + mapW / 2 + 1, h / 2}), kBesideMap);
  EXPECT_NE(shownAt(Point{half.x + 2, h / 2}), kBesideMap);
  EXPECT_EQ(PixelsUnlikeTheBackBuffer(*app), 0);
}
