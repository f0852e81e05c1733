// The profile drawn with the real Qt drawing calls, compared with the golden picture kept in
// tests/fixtures/view/track_profile.png: the curves, scales, selection and mark inside the
// plot exactly, the margins (the scales' numbers and titles) loosely, since glyphs may differ
// between font versions. PK_UPDATE_GOLDEN=1 rewrites the picture from the current drawing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "maps/DibSurface.h"
#include "platform/QtDrawingContext.h"
#include "render/TrackProfile.h"

namespace {

// A walk of two segments: up a hill and down again with receiver noise, a rest, a second
// segment on the level after a break.
std::vector<TrackPoint> Walk() {
  std::vector<TrackPoint> points(3000);
  double longitude = 500400.0;
  for (size_t i = 0; i < points.size(); ++i) {
    const double t = static_cast<double>(i);
    const bool resting = i >= 1200 && i < 1400;
    longitude += resting ? 0.001 : 0.05 + 0.02 * std::sin(t / 40.0);
    points[i].time = 1700000000 + static_cast<CalendarTime>(5 * i) + (i >= 2000 ? 1800 : 0);
    points[i].latitude = 126000.0 + 20.0 * std::sin(t / 500.0);
    points[i].longitude = longitude;
    points[i].altitude =
        i < 2000 ? 120.0 + 380.0 * std::sin(t / 2000.0 * 3.14159) + 1.5 * std::sin(t * 2.3)
                 : 130.0 + 4.0 * std::sin(t / 30.0);
  }
  return points;
}

TEST(TrackProfilePixels, GoldenProfileWithSelectionAndMark) {
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives for the rest of the run
  }
  const std::vector<TrackPoint> points = Walk();
  const std::vector<size_t> starts{2000};
  TrackProfile profile(points, starts);
  profile.selection = std::pair<size_t, size_t>{600, 1100};
  profile.mark = 1500;
  constexpr int32_t kWidth = 640, kHeight = 240;
  DibSurface frame;
  ASSERT_TRUE(frame.Create(kWidth, kHeight));
  QtDrawingContextFactory drawing;
  {
    auto dc = drawing.Attach(frame.View());
    profile.Draw(*dc, drawing.CreateFont(kProfileFontFace, kProfileFontPoints), kWidth, kHeight);
    dc->Flush();
  }

  const std::string path = std::string(PK_SOURCE_DIR) + "/tests/fixtures/view/track_profile.png";
  QImage image(frame.bits(), frame.width(), frame.height(), frame.stride(), QImage::Format_BGR888);
  const char* update = std::getenv("PK_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
  }
  const QImage golden(QString::fromStdString(path));
  ASSERT_FALSE(golden.isNull()) << path << " is missing (PK_UPDATE_GOLDEN=1 makes it)";
  ASSERT_EQ(golden.width(), kWidth);
  ASSERT_EQ(golden.height(), kHeight);
  const Rect plot = TrackProfile::PlotArea(kWidth, kHeight);
  int inside = 0, margin = 0, marginPixels = 0;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const QRgb g = golden.pixel(x, y);
      const bool same = frame.PixelAt(x, y) == Rgb(qRed(g), qGreen(g), qBlue(g));
      if (x >= plot.left && x < plot.right && y >= plot.top && y < plot.bottom) {
        if (!same) ++inside;
      } else {
        ++marginPixels;
        if (!same) ++margin;
      }
    }
  }
  EXPECT_EQ(inside, 0);
  EXPECT_LE(margin, marginPixels / 10);
  // The mark runs through the plot in red; the selection is shaded above the curve and
  // tints the area below it.
  const int32_t markX = profile.ColumnOf(1500, kWidth, kHeight);
  EXPECT_EQ(frame.PixelAt(markX, plot.top + 2), Rgb(220, 30, 30));
  const int32_t selectedX = profile.ColumnOf(800, kWidth, kHeight);
  EXPECT_EQ(frame.PixelAt(selectedX, plot.top + 1), Rgb(255, 236, 170));
  EXPECT_EQ(frame.PixelAt(selectedX, plot.bottom - 2), Rgb(222, 222, 140));
  EXPECT_EQ(frame.PixelAt(profile.ColumnOf(1300, kWidth, kHeight), plot.bottom - 2),
            Rgb(190, 226, 180));
}

}  // namespace
