// A user ties an uncalibrated copy of the demo map to the earth: reference point mode, a
// tap-and-hold on two places whose positions the paper map gives, the reference point
// dialog typed for each; the calibration is then that of the original map, its file lies
// beside the copy, and the track draws where the map says.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/CommandIds.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "dialogs/FieldNumbers.h"
#include "dialogs/ReferencePointDialog.h"
#include "geo/Angles.h"
#include "support/ViewHarness.h"

namespace {

using View = CMyKurevoView;
using D = ReferencePointDialog;

const std::string kDemoMap = std::string(PK_BINARY_DIR) + "/share/pkurevo/demo/demo-area.bmp";

std::vector<uint8_t> Bytes(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  EXPECT_TRUE(bytes) << path;
  return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>{};
}

// Types a position into the dialog's WGS84 fields as degrees, minutes and seconds.
void TypePosition(D& dialog, double latitude, double longitude) {
  int32_t deg = 0, min = 0;
  double sec = 0;
  SplitDms(latitude, deg, min, sec);
  dialog.SetFieldText(D::kWgsLatDeg, FormatFieldInt(deg));
  dialog.SetFieldText(D::kWgsLatMin, FormatFieldInt(min));
  dialog.SetFieldText(D::kWgsLatSec, FormatFieldDouble(sec));
  SplitDms(longitude, deg, min, sec);
  dialog.SetFieldText(D::kWgsLonDeg, FormatFieldInt(deg));
  dialog.SetFieldText(D::kWgsLonMin, FormatFieldInt(min));
  dialog.SetFieldText(D::kWgsLonSec, FormatFieldDouble(sec));
}

class CalibrationScenario : public ::testing::Test, protected ViewHarness {
 protected:
  void SetUp() override {
    const auto original = ReadWholeFile(kDemoMap + ".fix");
    ASSERT_TRUE(original) << "the demo maps are made by the build";
    truth = Calibration::FromBytes(*original);
    copy = temp.File("scan.bmp");
    const std::vector<uint8_t> picture = Bytes(kDemoMap);
    ASSERT_TRUE(WriteFileAtomically(copy, picture));
    view = MakeView();
    view->OnInitialUpdate();
    view->map.mapPath = Utf16FromUtf8(copy);
    view->LoadMapBitmap();
    ASSERT_TRUE(view->map.mapSurface.IsValid());
    ASSERT_FALSE(view->map.calibration.IsValid());
  }

  // Tap-and-hold at a client point in reference point mode, then the chosen command; the
  // dialog is typed with the paper map's position of the pixel it shows.
  void SetReferenceAt(Point client, int command) {
    ui.popups.clear();
    view->OnTapAndHold(client);
    ASSERT_EQ(ui.popups.size(), 1u);
    EXPECT_EQ(ui.popups[0].menu, PopupMenu::ReferencePoint);
    ASSERT_TRUE(view->commands().State(command).enabled);
    dialogs.referencePoint = [this](D& d) {
      double latitude = 0, longitude = 0;
      EXPECT_TRUE(truth.PixelToPosition(d.pixelX, d.pixelY, latitude, longitude));
      TypePosition(d, latitude, longitude);
      return d.Press(D::kOkButton).action == D::Outcome::Action::CloseOk;
    };
    view->commands().Execute(command);
  }

  Calibration truth;
  std::string copy;
  std::unique_ptr<CMyKurevoView> view;
};

TEST_F(CalibrationScenario, TwoTapsAndTheDialogCalibrateTheMap) {
  view->commands().Execute(command::kBasePointMode);
  ASSERT_TRUE(view->switches.basePointMode);
  // Near the top-left corner, then, scrolled to it, near the bottom-right one.
  SetReferenceAt(Point{40, 40}, command::kHereToRef1);
  EXPECT_EQ(view->map.calibration.ref1.x, 40);
  EXPECT_EQ(view->map.calibration.ref1.y, 40);
  view->ScrollTo(Point{869, 729});
  const Point scroll = view->scroll().position();
  SetReferenceAt(Point{969 - scroll.x, 829 - scroll.y}, command::kHereToRef2);
  EXPECT_EQ(view->map.calibration.ref2.x, 969);
  EXPECT_EQ(view->map.calibration.ref2.y, 829);
  ASSERT_TRUE(view->map.calibration.IsValid());
  EXPECT_NEAR(view->map.calibration.ref1.latitude, truth.ref1.latitude, 1e-6);
  EXPECT_NEAR(view->map.calibration.ref2.longitude, truth.ref2.longitude, 1e-6);
  EXPECT_EQ(dialogs.referencePointRuns, 2);

  // The calibration file beside the copy holds what the view holds.
  const auto saved = ReadWholeFile(copy + ".fix");
  ASSERT_TRUE(saved);
  EXPECT_EQ(Calibration::FromBytes(*saved), view->map.calibration);

  // A track across the map, at positions the original calibration gives for known pixels.
  const Point pixels[] = {{100, 120}, {300, 400}, {620, 510}, {900, 780}};
  for (const Point& p : pixels) {
    TrackPoint point{};
    ASSERT_TRUE(truth.PixelToPosition(p.x, p.y, point.latitude, point.longitude));
    document.track.AppendPoint(point);
  }
  view->ScrollTo(Point{0, 0});
  view->OnUpdate();  // the whole track, redrawn
  // Every point after the first gets its mark at its pixel on the map, less the scroll.
  const Point at = view->scroll().position();
  for (size_t i = 1; i < std::size(pixels); ++i) {
    bool marked = false;
    for (const DrawCall& c : drawing.calls) {
      if (c.kind != DrawCall::Kind::Ellipse) continue;
      const int32_t x = c.rect.left + 2 + at.x, y = c.rect.top + 2 + at.y;
      marked |= std::abs(x - pixels[i].x) <= 1 && std::abs(y - pixels[i].y) <= 1;
    }
    EXPECT_TRUE(marked) << "point " << i;
  }
}

}  // namespace
