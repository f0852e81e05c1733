/*
 * Turns a recorded track into the figures and texts a dialog shows. The constructor reads the
 * moving speed from the settings and measures the whole track and its segments, and a newly typed
 * speed runs the same measurement again so that the cached figures agree with it. A selection is
 * kept as an ordered pair of point indices, both inclusive, with figures of its own. It can be
 * handed on as a start and an end that the caller reads from public fields.
 */
#include "dialogs/TrackInfoDialog.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "base/Clock.h"
#include "base/Text.h"
#include "base/UtcInstant.h"
#include "dialogs/FieldNumbers.h"
#include "geo/Geodesic.h"
#include "geo/LocalOffset.h"
#include "settings/Settings.h"

namespace {

std::u16string Fixed(double value, int decimals) { return FormatFixed(value, 0, decimals); }

// "3:04:05": hours, minutes and seconds.
std::u16string Duration(int64_t seconds) {
  // Hours are not wrapped at a day: 11045 s gives 3:04:05 and 90000 s gives 25:00:00.
  return FormatInt(seconds / 3600) + u":" + FormatInt(seconds / 60 % 60, 2, true) + u":" +
         FormatInt(seconds % 60, 2, true);
}

std::u16string Kmh(double metresPerSecond) { return Fixed(metresPerSecond * 3.6, 1) + u" km/h"; }

std::u16string Distance(double metres) {
  return metres < 1000.0 ? Fixed(metres, 0) + u" m" : Fixed(metres / 1000.0, 2) + u" km";
}

}  // namespace

TrackInfoDialog::TrackInfoDialog(std::span<const TrackPoint> points,
                                 std::span<const size_t> segmentStarts, SettingsStore& settings,
                                 const Clock& clock)
    : points_(points), segmentStarts_(segmentStarts), settings_(settings), clock_(clock) {
  // A damaged setting reads as the nearest sound value.
  const int32_t tenths = std::clamp(ReadInt(settings_, setting::kTrackMovingSpeed), 0, 1000);
  // The setting counts tenths of a km/h, and 10 x 3.6 = 36 turns them into m/s: 10 is 1.0 km/h,
  // about 0.278 m/s.
  options_.movingSpeedMps = tenths / 36.0;
  Measure();
}

void TrackInfoDialog::Measure() {
  whole_ = MeasureTrack(points_, segmentStarts_, 0, points_.size(), options_);
  segments_ = MeasureSegments(points_, segmentStarts_, options_);
  // The selection's figures depend on the moving speed too, so they would go stale if only the
  // track and segments were measured again.
  if (selection_) {
    selectionFigures_ =
        MeasureTrack(points_, segmentStarts_, selection_->first, selection_->second + 1, options_);
  }
}

std::vector<std::pair<std::u16string, std::u16string>> TrackInfoDialog::FigureLines(
    const TrackFigures& f) {
  std::vector<std::pair<std::u16string, std::u16string>> lines{
      {u"距離", Distance(f.distanceM)},
      {u"所要時間", Duration(f.durationS)},
      {u"移動時間", Duration(f.movingS)},
      {u"平均速度", Kmh(f.averageSpeedMps)},
      {u"移動中の平均速度", Kmh(f.movingSpeedMps)},
      {u"最高速度", Kmh(f.maxSpeedMps)},
      {u"累積上昇", Fixed(f.ascentM, 0) + u" m"},
      {u"累積下降", Fixed(f.descentM, 0) + u" m"},
      {u"最低点", f.hasAltitude ? Fixed(f.lowestM, 1) + u" m" : u"-"},
      {u"最高点", f.hasAltitude ? Fixed(f.highestM, 1) + u" m" : u"-"},
      {u"点数", FormatInt(static_cast<int64_t>(f.points))},
  };
  return lines;
}

std::u16string TrackInfoDialog::SegmentTitle(size_t segment) const {
  // An index past the last segment is titled with 0 points instead of reading outside the vector.
  const size_t count = segment < segments_.size() ? segments_[segment].points : 0;
  return u"区間 " + FormatInt(static_cast<int64_t>(segment + 1)) + u" (" +
         FormatInt(static_cast<int64_t>(count)) + u" 点)";
}

std::u16string TrackInfoDialog::MovingSpeedText() const {
  return Fixed(options_.movingSpeedMps * 3.6, 1);
}

std::optional<std::u16string> TrackInfoDialog::TakeMovingSpeed(std::u16string_view text) {
  const std::optional<double> kmh = ParseFieldDouble(text);
  if (!kmh || *kmh < 0.0 || *kmh > 100.0) return std::u16string(kMovingSpeedMessage);
  // The typed speed is rounded to what the setting can hold, and the figures use that rounded
  // value: 4.25 becomes 43 tenths, so 4.3 km/h both now and when the setting is next read.
  const int32_t tenths = static_cast<int32_t>(std::lround(*kmh * 10.0));
  WriteInt(settings_, setting::kTrackMovingSpeed, tenths);
  options_.movingSpeedMps = tenths / 36.0;
  Measure();
  return std::nullopt;
}

void TrackInfoDialog::Select(size_t a, size_t b) {
  // Without points, size() - 1 below would wrap round to a huge index.
  if (points_.empty()) return;
  a = std::min(a, points_.size() - 1);
  b = std::min(b, points_.size() - 1);
  // Select(7, 3) is stored as 3 and 7; the measurement takes an end one past the last point, so it
  // gets 3 and 8.
  selection_ = std::pair{std::min(a, b), std::max(a, b)};
  selectionFigures_ =
      MeasureTrack(points_, segmentStarts_, selection_->first, selection_->second + 1, options_);
}

void TrackInfoDialog::ClearSelection() {
  selection_.reset();
  selectionFigures_.reset();
}

std::u16string TrackInfoDialog::PointText(size_t index) const {
  if (index >= points_.size()) return u"";
  const TrackPoint& p = points_[index];
  CalendarTime local = DeviceTimeOfInstant(p.time);
  AddLocalOffset(local, clock_);
  const std::tm t = LocalBrokenDown(local);
  std::u16string text = FormatInt(t.tm_mon + 1, 2, true) + u"/" + FormatInt(t.tm_mday, 2, true) +
                        u" " + FormatInt(t.tm_hour, 2, true) + u":" + FormatInt(t.tm_min, 2, true) +
                        u":" + FormatInt(t.tm_sec, 2, true);
  text += u"  標高 " + (HasAltitude(p) ? Fixed(p.altitude, 1) + u" m" : u"-");
  // The speed of the step that reached the point, inside its segment.
  const bool startsSegment =
      index == 0 || std::binary_search(segmentStarts_.begin(), segmentStarts_.end(), index);
  std::u16string speed = u"-";
  // The first point of a segment has no step leading to it, so its speed stays "-". The binary
  // search relies on the segment starts being in ascending order.
  if (!startsSegment) {
    const TrackPoint& q = points_[index - 1];
    const int64_t seconds = SecondsBetween(q.time, p.time);
    const double metres = StepDistanceM(q.latitude, q.longitude, p.latitude, p.longitude);
    // Two points with equal or reversed times give no speed, which also avoids dividing by zero.
    if (seconds > 0 && std::isfinite(metres)) speed = Kmh(metres / static_cast<double>(seconds));
  }
  text += u"  速度 " + speed;
  // The running distances are computed on the first request and kept, so that moving the pointer
  // does not walk the whole track each time.
  if (walked_.size() != points_.size()) walked_ = CumulativeDistanceM(points_, segmentStarts_);
  text += u"  " + Distance(walked_[index]);
  return text;
}

void TrackInfoDialog::Pointer(std::optional<size_t> index) {
  if (onPointer) onPointer(index);
}

bool TrackInfoDialog::CanHandRange() const {
  // Matches the range dialog's demand that end exceed start + 2: points 3 to 5 hand over 3 and 6,
  // which passes, while 3 to 4 would give 3 and 5, which it refuses.
  return rangeDialogAvailable && selection_ && selection_->second >= selection_->first + 2;
}

void TrackInfoDialog::HandRange() {
  if (!CanHandRange()) return;
  rangeHanded = true;
  rangeStart = static_cast<int32_t>(selection_->first);
  rangeEnd = static_cast<int32_t>(selection_->second + 1);
}
