// The track range dialog's model: the typed fields, the range test, the limit to the track
// and the cuts in their order.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "data/TrackStore.h"
#include "dialogs/TrackRangeDialog.h"

namespace {

// A track whose point i has the time 1000 + i, so the kept points say where they came from.
TrackStore TrackOf(int32_t count) {
  TrackStore track;
  for (int32_t i = 0; i < count; ++i) {
    track.points[static_cast<size_t>(i)].time = 1000 + i;
    track.points[static_cast<size_t>(i)].latitude = 128400.0 + i;
  }
  track.trackCount = count;
  return track;
}

TEST(TrackRangeDialogModel, OpensWithTheViewsRangeAndTheCount) {
  TrackRangeDialog dialog(3, 100, 100);
  EXPECT_EQ(dialog.start, 3);
  EXPECT_EQ(dialog.end, 100);
  EXPECT_FALSE(dialog.deleteBefore || dialog.deleteAfter);
  EXPECT_EQ(dialog.CountText(), u"件数:100");
}

TEST(TrackRangeDialogModel, TypedFieldsAreTakenOnlyWhenBothAreIntegers) {
  TrackRangeDialog dialog(0, 100, 100);
  auto error = dialog.TakeFields(u"abc", u"50");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->controlId, TrackRangeDialog::kStartField);
  EXPECT_EQ(error->message, kEnterIntegerMessage);
  error = dialog.TakeFields(u"10", u"5x");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->controlId, TrackRangeDialog::kEndField);
  // Nothing was taken from a refused transfer.
  EXPECT_EQ(dialog.start, 0);
  EXPECT_EQ(dialog.end, 100);
  EXPECT_FALSE(dialog.TakeFields(u" -4", u"13 "));
  EXPECT_EQ(dialog.start, -4);
  EXPECT_EQ(dialog.end, 13);
}

struct RangeCase {
  const char* name;
  int32_t count, start, end;
  bool deleteBefore, deleteAfter;
  bool valid;
  int32_t newStart, newEnd;  // the view's range afterwards
  int32_t newCount;          // points left
  int32_t firstTime;         // time of point 0 afterwards (1000 + its former index)
};

class TrackRangeApply : public ::testing::TestWithParam<RangeCase> {};

TEST_P(TrackRangeApply, Applies) {
  const RangeCase& c = GetParam();
  TrackStore track = TrackOf(c.count);
  TrackRangeDialog dialog(0, c.count, c.count);
  dialog.start = c.start;
  dialog.end = c.end;
  dialog.deleteBefore = c.deleteBefore;
  dialog.deleteAfter = c.deleteAfter;
  const TrackRangeDialog::Outcome outcome = dialog.ApplyTo(track);
  EXPECT_EQ(outcome.valid, c.valid);
  if (c.valid) {
    EXPECT_EQ(outcome.start, c.newStart);
    EXPECT_EQ(outcome.end, c.newEnd);
  }
  EXPECT_EQ(track.trackCount, c.newCount);
  if (track.trackCount > 0) {
    EXPECT_EQ(track.points[0].time, c.firstTime);
    // The kept points stay in order behind the first.
    const int32_t last = track.trackCount - 1;
    EXPECT_EQ(track.points[static_cast<size_t>(last)].time, c.firstTime + last);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, TrackRangeApply,
    ::testing::Values(
        RangeCase{"two_steps_refused", 100, 10, 12, false, false, false, 0, 0, 100, 1000},
        RangeCase{"three_steps_accepted", 100, 10, 13, false, false, true, 10, 13, 100, 1000},
        RangeCase{"refused_range_cuts_nothing", 100, 10, 12, true, true, false, 0, 0, 100, 1000},
        RangeCase{"end_limited_to_the_track", 100, 10, 500, false, false, true, 10, 100, 100, 1000},
        RangeCase{"after_the_end_deleted", 100, 10, 50, false, true, true, 10, 50, 50, 1000},
        // Points 10..49 become 0..39; the end keeps its number.
        RangeCase{"both_ends_deleted", 100, 10, 50, true, true, true, 0, 50, 40, 1010},
        RangeCase{"before_the_start_deleted", 100, 10, 50, true, false, true, 0, 50, 90, 1010},
        RangeCase{"limited_end_then_cut", 100, 10, 500, true, true, true, 0, 100, 90, 1010},
        RangeCase{"untouched_range_kept_as_typed", 100, -5, 200, false, false, true, -5, 100, 100,
                  1000},
        // A start below 0 has nothing before it.
        RangeCase{"negative_start_trims_nothing", 100, -5, 50, true, false, true, 0, 50, 100, 1000},
        // Cutting before a start at or past the remaining points would empty the track.
        RangeCase{"start_at_the_count_refused", 100, 100, 500, true, false, false, 0, 0, 100, 1000},
        RangeCase{"start_beyond_the_track_refused", 100, 200, 500, true, true, false, 0, 0, 100,
                  1000},
        RangeCase{"last_point_kept", 100, 99, 500, true, false, true, 0, 100, 1, 1099},
        // An end at or below 0 keeps nothing after it.
        RangeCase{"end_at_zero_refused", 100, -10, 0, false, true, false, 0, 0, 100, 1000},
        RangeCase{"end_one_keeps_one", 100, -10, 1, false, true, true, -10, 1, 1, 1000},
        RangeCase{"start_far_up_not_wrapped", 100, 2147483646, 2147483647, false, false, false, 0,
                  0, 100, 1000}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

}  // namespace

// A track far longer than the device's store is cut as any other, its segments with it.
TEST(TrackRangeDialogModel, CutsATrackOfAHundredThousandPointsWithItsSegments) {
  TrackStore track;
  for (int32_t i = 0; i < 100000; ++i) {
    if (i == 30000 || i == 60000 || i == 95000) track.BreakSegment();
    TrackPoint p;
    p.time = 1000 + static_cast<CalendarTime>(i);
    track.AppendPoint(p);
  }
  TrackRangeDialog dialog(0, track.trackCount, track.trackCount);
  EXPECT_EQ(dialog.CountText(), u"件数:100000");
  dialog.start = 40000;
  dialog.end = 90000;
  dialog.deleteBefore = true;
  dialog.deleteAfter = true;
  const TrackRangeDialog::Outcome outcome = dialog.ApplyTo(track);
  ASSERT_TRUE(outcome.valid);
  EXPECT_EQ(track.trackCount, 50000);
  EXPECT_EQ(track.points[0].time, 41000u);
  EXPECT_EQ(track.points[49999].time, 90999u);
  ASSERT_EQ(track.Segments().size(), 2u);
  EXPECT_EQ(track.Segments()[1].first, 20000);
}
