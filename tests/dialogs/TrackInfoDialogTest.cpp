/*
 * Checks the track info dialog's model against one small synthetic track whose figures can be
 * worked out by hand. Each test builds a dialog from the fixture's points, segment starts,
 * settings store and clock, then reads back texts and figures or drives a selection. The moving
 * speed goes through the settings store, so a dialog built later reads what was stored before.
 * Results leave the dialog through public fields for a handed range and through a callback for the
 * pointer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/Text.h"
#include "base/UtcInstant.h"
#include "dialogs/TrackInfoDialog.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "support/ScopedTimeZone.h"

namespace {

// Along a meridian, 10 s and about 15.4 m a step (5.5 km/h), 2 m up a step; points 10..19 stand
// still; a second segment from point 30.
std::vector<TrackPoint> Walk() {
  std::vector<TrackPoint> points(40);
  double latitude = 126000.0;
  for (size_t i = 0; i < points.size(); ++i) {
    // Latitude grows on 29 of the 39 steps: those into points 1 to 9 and 20 to 39. Time and
    // altitude grow on every step, so the rest at points 10 to 19 still climbs.
    if (i > 0 && !(i >= 10 && i < 20)) latitude += 0.5;
    points[i].time = InstantOfUtcFields(2024, 5, 12, 1, 0, 0) + static_cast<CalendarTime>(10 * i);
    points[i].latitude = latitude;
    points[i].longitude = 500400.0;
    points[i].altitude = 100.0 + 2.0 * static_cast<double>(i);
  }
  return points;
}

// The fixture is built anew for each test, so a moving speed stored in one doesn't reach the next.
// The clock's 32400 is an offset in seconds, nine hours, matching the zone.
class TrackInfo : public ::testing::Test {
 protected:
  ScopedTimeZone zone{"Asia/Tokyo"};
  std::vector<TrackPoint> points = Walk();
  std::vector<size_t> starts{30};
  MemorySettingsStore settings;
  FakeClock clock{0, 32400};
};

TEST_F(TrackInfo, ListsTheFiguresOfTheTrackAndItsSegments) {
  TrackInfoDialog dialog(points, starts, settings, clock);
  ASSERT_EQ(dialog.segments().size(), 2u);
  EXPECT_EQ(dialog.SegmentTitle(1), u"区間 2 (10 点)");
  const auto lines = TrackInfoDialog::FigureLines(dialog.whole());
  // The step from point 29 to 30 crosses the break and adds no distance, climb or moving time.
  // That leaves 28 moving steps of 15.4 m (431 m, 280 s) and 38 climbs of 2 m (76 m). The duration
  // keeps the gap: 39 steps of 10 s are 390 s, so the average is 4.0 km/h.
  const std::vector<std::pair<std::u16string, std::u16string>> expected{
      {u"距離", u"431 m"},
      {u"所要時間", u"0:06:30"},
      {u"移動時間", u"0:04:40"},
      {u"平均速度", u"4.0 km/h"},
      {u"移動中の平均速度", u"5.5 km/h"},
      {u"最高速度", u"5.5 km/h"},
      {u"累積上昇", u"76 m"},
      {u"累積下降", u"0 m"},
      {u"最低点", u"100.0 m"},
      {u"最高点", u"178.0 m"},
      {u"点数", u"40"},
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(TrackInfo, TheMovingSpeedIsASettingTypedHere) {
  TrackInfoDialog dialog(points, starts, settings, clock);
  EXPECT_EQ(dialog.MovingSpeedText(), u"1.0");
  // Faster than the walk: nothing moves any more; the setting keeps tenths of km/h.
  EXPECT_FALSE(dialog.TakeMovingSpeed(u" 6 "));
  EXPECT_EQ(ReadInt(settings, setting::kTrackMovingSpeed), 60);
  EXPECT_EQ(dialog.whole().movingS, 0);
  for (const char16_t* wrong : {u"", u"abc", u"-1", u"100.5", u"nan"}) {
    EXPECT_EQ(dialog.TakeMovingSpeed(wrong), std::u16string(TrackInfoDialog::kMovingSpeedMessage))
        << ToUtf8(wrong);
  }
  // A refused text leaves the last accepted speed in place.
  EXPECT_EQ(dialog.MovingSpeedText(), u"6.0");
  // A damaged setting reads as the nearest sound value.
  WriteInt(settings, setting::kTrackMovingSpeed, -40);
  EXPECT_EQ(TrackInfoDialog(points, starts, settings, clock).MovingSpeedText(), u"0.0");
}

TEST_F(TrackInfo, ARangeDraggedEitherWayIsMeasuredAndHandedOn) {
  TrackInfoDialog dialog(points, starts, settings, clock);
  EXPECT_FALSE(dialog.CanHandRange());
  dialog.Select(25, 35);  // across the break
  ASSERT_TRUE(dialog.selectionFigures());
  EXPECT_EQ(dialog.selectionFigures()->points, 11u);
  EXPECT_EQ(dialog.selectionFigures()->segments, 2u);
  dialog.Select(99, 38);  // beyond the track: its last point
  EXPECT_EQ(dialog.selection(), (std::pair<size_t, size_t>{38, 39}));
  EXPECT_FALSE(dialog.CanHandRange());  // two points: fewer than three steps
  dialog.HandRange();
  EXPECT_FALSE(dialog.rangeHanded);
  dialog.Select(12, 5);
  ASSERT_TRUE(dialog.CanHandRange());
  dialog.HandRange();
  EXPECT_TRUE(dialog.rangeHanded);
  // The ends are put in order, and the handed end is exclusive: points 5 to 12 become 5 and 13.
  EXPECT_EQ(dialog.rangeStart, 5);
  EXPECT_EQ(dialog.rangeEnd, 13);
  dialog.ClearSelection();
  EXPECT_FALSE(dialog.selectionFigures());
}

TEST_F(TrackInfo, ThePointerPointInWords) {
  TrackInfoDialog dialog(points, starts, settings, clock);
  // Fix times hold the receiver's UTC; the clock's offset makes them local.
  EXPECT_EQ(dialog.PointText(0), u"05/12 10:00:00  標高 100.0 m  速度 -  0 m");
  EXPECT_EQ(dialog.PointText(5), u"05/12 10:00:50  標高 110.0 m  速度 5.5 km/h  77 m");
  // Point 30 opens the second segment, so it has no speed. Its distance is the 19 moving steps
  // before the break, 19 times 15.4 m.
  EXPECT_EQ(dialog.PointText(30), u"05/12 10:05:00  標高 160.0 m  速度 -  293 m");
  EXPECT_EQ(dialog.PointText(40), u"");
  std::vector<std::optional<size_t>> told;
  dialog.Pointer(3);  // nobody listening
  dialog.onPointer = [&](std::optional<size_t> i) { told.push_back(i); };
  dialog.Pointer(3);
  dialog.Pointer(std::nullopt);
  EXPECT_EQ(told, (std::vector<std::optional<size_t>>{3, std::nullopt}));
}

}  // namespace
