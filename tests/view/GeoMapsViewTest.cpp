// Maps with their own georeference in the view: catalogued beside the device's maps, chosen
// automatically when most detailed, offered by the map search with their kind, converted
// through their own georeference, and refused with a message when they cannot be read.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "base/CommandIds.h"
#include "base/Text.h"
#include "settings/Settings.h"
#include "support/CycleHarness.h"
#include "support/GeoMapWriter.h"
#include "view/CMyKurevoView.h"
#include "view/ViewTimers.h"

namespace {

constexpr double kTop = 128400.0;
constexpr double kLeft = 502800.0;

class GeoMapsInTheView : public ::testing::Test, protected CycleHarness {
 protected:
  void TearDown() override { view.reset(); }

  // A WGS 84 GeoTIFF whose top-left corner is at (kTop, kLeft), `scale` pixels per second.
  std::u16string Tiff(const std::string& name, int32_t width, int32_t height, double scale) {
    const std::string path = temp.File(name);
    geomapwriter::WriteGeoTiff(
        path, width, height,
        {kLeft / 3600, 1.0 / scale / 3600, 0, kTop / 3600, 0, -1.0 / scale / 3600}, "EPSG:4326");
    return Utf16FromUtf8(path);
  }
  void StartWithFolder() {
    WriteText(settings, setting::kBmpFolder, Utf16FromUtf8(temp.path()));
    view = MakeCycleView();
    view->OnInitialUpdate();
  }

  std::unique_ptr<CMyKurevoView> view;
};

TEST_F(GeoMapsInTheView, TheMostDetailedMapIsChosenWhateverItsKind) {
  const std::u16string coarse =
      WriteMap("a-coarse.bmp", 300, 300, CalibrationAt(kTop, kLeft, 300, 300));
  const std::u16string sheet = Tiff("b-sheet.tif", 400, 200, 4.0);  // 100″ x 50″
  WriteInt(settings, setting::kAutoChoiceBmp, 1);
  StartWithFolder();
  view->commands().Execute(command::kStartReceiver);
  ASSERT_TRUE(WaitForCatalogue(*view));
  ASSERT_EQ(view->map.catalogue.count(), 2);
  CatalogEntry entry;
  ASSERT_TRUE(view->map.catalogue.CopyEntry(1, entry));
  EXPECT_EQ(entry.kind, "GeoTIFF");
  EXPECT_EQ(entry.projection, "WGS 84");
  // Detail by a pixel's area on the ground: a quarter second of arc each way is 7.7 m north
  // by 6.3 m east at this latitude, as fine as a square of 6.96 m.
  const double across = std::sqrt(std::cos(kTop / 3600 * 3.14159265358979 / 180));
  EXPECT_NEAR(entry.resolution, 4.0 / across, 0.04);  // the ellipsoid: 0.5 %
  EXPECT_NEAR(entry.latMax, kTop, 1e-6);
  EXPECT_NEAR(entry.lonMin, kLeft, 1e-6);
  EXPECT_NEAR(entry.metresPerPixel, 30.82 / 4 * across, 0.04);
  view->map.mapPath = coarse;  // the choice runs while a map is shown
  view->LoadMapBitmap();

  ui.shown.clear();
  SetFix(view->receiver->state, kTop - 20.1, kLeft + 30.1);
  view->OnTimer(view_timer::kSample);
  EXPECT_EQ(view->map.mapPath, sheet);
  ASSERT_TRUE(view->map.georeference);
  EXPECT_EQ(view->map.mapSurface.width(), 400);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(view->map.Geo().PositionToPixel(kTop - 20.1, kLeft + 30.1, x, y));
  EXPECT_EQ((Point{x, y}), (Point{120, 80}));
  // No reference points on such a map, and nothing written beside it.
  EXPECT_FALSE(view->commands().State(command::kHereToRef1).enabled);
  EXPECT_TRUE(view->map.calibrationPath.empty());

  SetFix(view->receiver->state, kTop - 120, kLeft + 30);  // below the sheet
  view->OnTimer(view_timer::kSample);
  EXPECT_EQ(view->map.mapPath, coarse);
  EXPECT_FALSE(view->map.georeference);
  ASSERT_TRUE(view->map.Geo().PositionToPixel(kTop - 120, kLeft + 30, x, y));
  EXPECT_EQ((Point{x, y}), (Point{30, 120}));
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(GeoMapsInTheView, TheMapSearchSaysWhatKindOfMapItFound) {
  WriteMap("a-coarse.bmp", 300, 300, CalibrationAt(kTop, kLeft, 300, 300));
  const std::u16string sheet = Tiff("b-sheet.tif", 400, 200, 4.0);
  StartWithFolder();
  ASSERT_TRUE(WaitForCatalogue(*view));
  view->map.mapPath = Utf16FromUtf8(temp.File("a-coarse.bmp"));
  view->LoadMapBitmap();
  view->pen.pointedPosition = Point{40, 20};  // inside the sheet too
  ui.shown.clear();
  ui.answers = {MessageResult::Yes};
  view->commands().Execute(command::kSearchMap);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text,
            u"見つけました。\n" + sheet + u"\n（GeoTIFF・WGS 84）\n切り替えますか？");
  EXPECT_EQ(view->map.mapPath, sheet);
  EXPECT_TRUE(view->map.georeference);
}

TEST_F(GeoMapsInTheView, AMapTooLargeToHoldIsShownWindowByWindow) {
  // 10000 x 9000 pixels, 270 MB whole: only a block around (5000, 4000) holds pixels.
  geomapwriter::TiffOptions options;
  options.tiled = true;
  options.written = {4864, 3840, 768, 512};
  const std::string path = temp.File("large.tif");
  geomapwriter::WriteGeoTiff(path, 10000, 9000,
                             {kLeft / 3600, 0.25 / 3600, 0, kTop / 3600, 0, -0.25 / 3600},
                             "EPSG:4326", options);
  StartWithFolder();
  WriteInt(settings, setting::kTileCacheMb, 16);
  view->map.mapPath = Utf16FromUtf8(path);
  view->LoadMapBitmap();
  ASSERT_TRUE(view->map.mapWindow);
  EXPECT_TRUE(view->map.mapSurface.IsValid());
  EXPECT_EQ(view->map.documentExtent, (Extent{10070, 9100}));
  EXPECT_EQ(view->map.tiles->limit(), size_t{16} << 20);
  view->CenterOn(5000, 4000);
  view->Refresh(true);
  // The frame shows the map pixel under each client pixel, the track layer aside.
  const Point scroll = view->scroll().position();
  for (const Point& p : {Point{10, 10}, Point{100, 120}}) {
    const auto bgr = geomapwriter::Pattern(scroll.x + p.x, scroll.y + p.y);
    EXPECT_EQ(view->backBuffer.PixelAt(p.x, p.y), Rgb(bgr[2], bgr[1], bgr[0])) << p.x << "," << p.y;
  }
  EXPECT_LE(view->map.tiles->bytes(), size_t{16} << 20);
  view->commands().Execute(command::kDiscardMap);
  EXPECT_FALSE(view->map.mapWindow);
  EXPECT_EQ(view->map.tiles->bytes(), 0u);
}

TEST_F(GeoMapsInTheView, AMapThatCannotBeReadIsToldAndThePreviousOneStays) {
  const std::u16string coarse =
      WriteMap("a-coarse.bmp", 300, 300, CalibrationAt(kTop, kLeft, 300, 300));
  WriteFileText(temp.File("broken.mbtiles"), "not a database\n");
  StartWithFolder();
  view->map.mapPath = coarse;
  view->LoadMapBitmap();
  ui.shown.clear();
  view->map.mapPath = Utf16FromUtf8(temp.File("broken.mbtiles"));
  view->LoadMapBitmap();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text.rfind(u"読取に失敗しました\n地図として読み取れません", 0), 0u)
      << ToUtf8(ui.shown[0].text);
  EXPECT_EQ(view->map.mapSurface.width(), 300);
  EXPECT_FALSE(view->map.georeference);
  EXPECT_TRUE(view->map.calibration.IsValid());
}

}  // namespace
