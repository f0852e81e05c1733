// A scanned map calibrated with more than its two reference points: each further point from
// the reference point dialog, the affine fit of all of them with each point's residual told,
// the points kept in an OziExplorer file beside the picture and read back at the next load.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "base/CommandIds.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "dialogs/ReferencePointDialog.h"
#include "support/BmpWriter.h"
#include "support/ViewHarness.h"
#include "view/CMyKurevoView.h"

namespace {

class MoreReferencePoints : public ::testing::Test, protected ViewHarness {
 protected:
  void SetUp() override {
    path = temp.File("scan.bmp");
    bmpwriter::Image image{1000, 800, std::vector<uint32_t>(1000 * 800, 0x606060)};
    ASSERT_TRUE(WriteFileAtomically(path, bmpwriter::Write(image, {})));
    // A second of arc per pixel both ways from 35°40′ N 139°45′ E.
    Calibration c = Calibration::Unset();
    c.ref1 = ReferencePoint{128400.0, 503100.0, 0, 0};
    c.ref2 = ReferencePoint{127600.0, 504100.0, 800, 1000};
    c.Recompute();
    ASSERT_TRUE(WriteFileAtomically(path + ".fix", c.ToBytes()));
    view = MakeView();
    view->OnInitialUpdate();
    Load();
  }
  void Load() {
    view->map.mapPath = Utf16FromUtf8(path);
    view->LoadMapBitmap();
  }
  // The dialog answers OK with the pixel and the WGS 84 position (seconds of arc) given.
  void Answer(int32_t x, int32_t y, double latitude, double longitude) {
    dialogs.referencePoint = [=](ReferencePointDialog& d) {
      d.SetFieldText(ReferencePointDialog::kPixelX, Utf16FromUtf8(std::to_string(x)));
      d.SetFieldText(ReferencePointDialog::kPixelY, Utf16FromUtf8(std::to_string(y)));
      auto put = [&d](double v, int deg, int min, int sec) {
        const int dd = static_cast<int>(v / 3600), mm = static_cast<int>((v - dd * 3600) / 60);
        d.SetFieldText(deg, Utf16FromUtf8(std::to_string(dd)));
        d.SetFieldText(min, Utf16FromUtf8(std::to_string(mm)));
        d.SetFieldText(sec, Utf16FromUtf8(std::to_string(v - dd * 3600 - mm * 60)));
      };
      put(latitude, ReferencePointDialog::kWgsLatDeg, ReferencePointDialog::kWgsLatMin,
          ReferencePointDialog::kWgsLatSec);
      put(longitude, ReferencePointDialog::kWgsLonDeg, ReferencePointDialog::kWgsLonMin,
          ReferencePointDialog::kWgsLonSec);
      return d.Press(ReferencePointDialog::kOkButton).action ==
             ReferencePointDialog::Outcome::Action::CloseOk;
    };
  }

  std::unique_ptr<CMyKurevoView> view;
  std::string path;
};

TEST_F(MoreReferencePoints, AThirdPointFitsTheMapAndIsKeptBesideIt) {
  ASSERT_TRUE(view->map.mapSurface.IsValid());
  EXPECT_FALSE(view->map.georeference);
  EXPECT_TRUE(view->commands().State(command::kHereToMoreRef).enabled);
  const auto fixBefore = ReadWholeFile(path + ".fix");

  ui.shown.clear();
  Answer(1000, 0, 128400.0, 504100.0);  // the north-east corner, right
  view->commands().Execute(command::kHereToMoreRef);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"基点の残差（m）\n1: 0.0\n2: 0.0\n3: 0.0");
  ASSERT_TRUE(view->map.georeference);
  EXPECT_TRUE(FileExists(path + ".map"));
  EXPECT_EQ(ReadWholeFile(path + ".fix"), fixBefore);  // the device's file as it was

  // A fourth point typed 20″ (617 m) too far north: its residual, told, is about a quarter.
  ui.shown.clear();
  Answer(0, 800, 127620.0, 503100.0);
  view->commands().Execute(command::kHereToMoreRef);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_NE(ui.shown[0].text.find(u"\n4: 15"), std::u16string::npos) << ToUtf8(ui.shown[0].text);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(view->map.Geo().PositionToPixel(128000.5, 503600.5, x, y));

  // Loaded again: the further points and the fit come back from the file beside the picture.
  view->map.georeference.reset();
  Load();
  EXPECT_EQ(view->map.morePoints.size(), 2u);
  ASSERT_TRUE(view->map.georeference);
  int32_t again = 0, againY = 0;
  ASSERT_TRUE(view->map.Geo().PositionToPixel(128000.5, 503600.5, again, againY));
  EXPECT_EQ((Point{again, againY}), (Point{x, y}));
}

TEST_F(MoreReferencePoints, APointOnTheLineOfTheOthersIsRefusedAndForgotten) {
  ui.shown.clear();
  Answer(500, 400, 128000.0, 503600.0);  // midway between the two points
  view->commands().Execute(command::kHereToMoreRef);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"基点が一直線に並んでいます");
  EXPECT_TRUE(view->map.morePoints.empty());
  EXPECT_FALSE(view->map.georeference);
  EXPECT_FALSE(FileExists(path + ".map"));
}

// The dialog itself lists the points of a map fitted with more than two and how far each
// lies from the fit; on a map with only its two it is the device's dialog.
TEST_F(MoreReferencePoints, TheDialogListsEachPointsResidualOnceThereAreThree) {
  std::vector<ReferencePointDialog::FittedPoint> listed;
  bool asked = false;
  const auto look = [&](ReferencePointDialog& d) {
    asked = true;
    listed = d.fittedPoints;
    return false;  // Cancel
  };
  dialogs.referencePoint = look;
  view->pen.pointedPosition = Point{10, 10};
  view->commands().Execute(command::kHereToMoreRef);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(listed.empty());

  Answer(1000, 0, 128400.0, 504100.0);
  view->commands().Execute(command::kHereToMoreRef);
  Answer(0, 800, 127620.0, 503100.0);  // 20″ too far north
  view->commands().Execute(command::kHereToMoreRef);
  const uint64_t serial = view->map.Geo().Serial();
  dialogs.referencePoint = look;
  view->commands().Execute(command::kHereToRef1);
  ASSERT_EQ(listed.size(), 4u);
  const std::vector<std::pair<int32_t, int32_t>> pixels{{0, 0}, {1000, 800}, {1000, 0}, {0, 800}};
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(std::make_pair(listed[i].x, listed[i].y), pixels[i]) << i;
  }
  ReferencePointDialog d;
  d.fittedPoints = listed;
  ASSERT_GE(d.LargestResidual(), 0);
  EXPECT_GT(listed[static_cast<size_t>(d.LargestResidual())].residualMetres, 150.0);
  EXPECT_EQ(view->map.Geo().Serial(), serial);  // only looked at: the map converts as before
}

}  // namespace
