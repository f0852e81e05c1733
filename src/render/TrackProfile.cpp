/*
 * Turns a track into a chart of elevation and speed over distance or time gone by, and maps
 * between window columns and track points. The constructor works out one distance, elapsed time,
 * elevation and speed per point, with not-a-number standing for a missing value. Draw then
 * squeezes these into one Column per pixel, so that the lines drawn for the curves depend on the
 * width and not on the number of points. ColumnOf, PointAt and Draw share PlotArea and Places(),
 * which keeps the mark, the selection and a picked point in step with the curves.
 */
#include "render/TrackProfile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Text.h"
#include "base/UiText.h"
#include "data/TrackStatistics.h"
#include "render/DrawingContext.h"

namespace {

// Room for the scales' numbers and titles around the curves (a 9-point font).
constexpr int32_t kLeftMargin = 52;
constexpr int32_t kRightMargin = 58;
constexpr int32_t kTopMargin = 22;
constexpr int32_t kBottomMargin = 36;

constexpr Colour kBackground = Rgb(255, 255, 255);
constexpr Colour kPlotBackground = Rgb(250, 250, 246);
constexpr Colour kGrid = Rgb(222, 222, 222);
constexpr Colour kFrame = Rgb(128, 128, 128);
constexpr Colour kText = Rgb(40, 40, 40);
constexpr Colour kAreaFill = Rgb(190, 226, 180);
constexpr Colour kAreaLine = Rgb(46, 125, 50);
constexpr Colour kSpeedLine = Rgb(30, 90, 220);
constexpr Colour kSelection = Rgb(255, 236, 170);
constexpr Colour kSelectedAreaFill = Rgb(222, 222, 140);  // the area's green under the selection
constexpr Colour kMark = Rgb(220, 30, 30);

// 1, 2 or 5 times a power of ten, giving about `count` steps over the span.
double NiceStep(double span, double count) {
  // A span of 37 in 5 steps: raw 7.4, magnitude 1, norm 7.4, so the step is 5; a span of 40 gives
  // norm 8 and a step of 10. A zero, negative or not-a-number span gives 1, so that loops adding
  // the step still move on.
  const double raw = span / count;
  if (!(raw > 0.0) || !std::isfinite(raw)) return 1.0;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double norm = raw / magnitude;
  return (norm < 1.5 ? 1.0 : norm < 3.5 ? 2.0 : norm < 7.5 ? 5.0 : 10.0) * magnitude;
}

// Steps of the time axis that read as a clock's: minutes, quarter hours, hours, days.
double NiceTimeStep(double spanS) {
  static constexpr double kSteps[] = {60,     120,    300,    600,     900,     1800,
                                      3600,   7200,   10800,  21600,   43200,   86400,
                                      172800, 432000, 864000, 2592000, 7776000, 31536000};
  // Takes the first step that fits at most 8 times. For two hours (7200 s), 600 would fit 12 times
  // and 900 fits exactly 8 times, so the labels stand a quarter hour apart. Spans too long for the
  // last entry fall through to NiceStep.
  for (double step : kSteps) {
    if (spanS / step <= 8.0) return step;
  }
  return NiceStep(spanS, 6.0);
}

// The lowest and highest value, and the first and last, of the points in one pixel column.
struct Column {
  float low = 0.0f, high = 0.0f, first = 0.0f, last = 0.0f;
  bool used = false;
  bool joins = false;  // continues from the last used column before it
};

void Take(Column& c, float value, bool continues) {
  if (!c.used) {
    c.used = true;
    c.low = c.high = c.first = c.last = value;
    // Only the column's first value decides whether it joins; a segment that starts later within
    // the same column is merged into it.
    c.joins = continues;
    return;
  }
  c.low = std::min(c.low, value);
  c.high = std::max(c.high, value);
  c.last = value;
}

// Scale from a value to a pixel row.
struct Scale {
  double bottom, top;  // values at the plot's bottom and top
  Rect plot;
  // Larger values lie higher up, at smaller row numbers. With plot rows 22 to 122 and a scale from
  // 100 to 200, the value 150 gives f = 0.5 and row 72. Values off the scale are held at the
  // plot's edge.
  int32_t Row(double value) const {
    const double f = (value - bottom) / (top - bottom);
    const double y = plot.bottom - 1 - f * (plot.bottom - 1 - plot.top);
    // Equal ends of the scale or a not-a-number value end up here. The test has to come before
    // lround, which has no defined result for them, and clamp would let not-a-number through.
    if (!std::isfinite(y)) return plot.bottom - 1;
    return static_cast<int32_t>(std::lround(std::clamp(y, double(plot.top), plot.bottom - 1.0)));
  }
};

// Each used column becomes a vertical stroke from its highest to its lowest value, linked to the
// used column before it from that one's last value to its own first. Peaks between two pixels
// therefore survive however many points share a column.
void DrawSeries(DrawingContext& dc, const std::vector<Column>& columns, const Scale& scale,
                int32_t left) {
  int32_t previous = -1;
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    if (!c.used) continue;
    const int32_t x = left + static_cast<int32_t>(i);
    if (c.joins && previous >= 0) {
      dc.MoveTo(left + previous, scale.Row(columns[static_cast<size_t>(previous)].last));
      dc.LineTo(x, scale.Row(c.first));
    }
    dc.MoveTo(x, scale.Row(c.high));
    // One row further than the lowest value, so that a column holding a single value still gets a
    // stroke of some length.
    dc.LineTo(x, scale.Row(c.low) + 1);
    previous = static_cast<int32_t>(i);
  }
}

std::u16string Number(double value, int decimals) {
  std::u16string text = FormatFixed(value, 0, decimals);
  return text == u"-0" ? u"0" : text;
}

std::u16string ClockText(double seconds) {
  // Whole minutes gone by, as a clock shows them.
  const int64_t minutes = static_cast<int64_t>(std::floor(seconds / 60.0 + 1e-9));
  return FormatInt(minutes / 60) + u":" + FormatInt(minutes % 60, 2, true);
}

// Decimals enough to tell steps of this size apart.
int DecimalsFor(double step) {
  if (step >= 1.0) return 0;
  // A step of 0.5 needs one decimal and 0.02 needs two. The subtraction keeps an exact power of
  // ten such as 0.1 from being rounded up to one decimal too many.
  return std::min(3, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

}  // namespace

// The per-point vectors run parallel to the points. A speed stays not-a-number at the first point
// of a segment and wherever the clock did not advance, and Draw leaves such points out of the
// speed curve.
TrackProfile::TrackProfile(std::span<const TrackPoint> points,
                           std::span<const size_t> segmentStarts)
    : distance_(CumulativeDistanceM(points, segmentStarts)),
      elapsed_(points.size(), 0.0),
      altitude_(points.size()),
      speed_(points.size(), std::numeric_limits<float>::quiet_NaN()),
      startsSegment_(points.size(), 0) {
  for (size_t start : segmentStarts) {
    if (start < points.size()) startsSegment_[start] = 1;
  }
  // The first point opens a segment even if the caller did not list it. Draw counts segments from
  // 0 and relies on this to reach 1 at the first point, so that the first value has nothing to
  // join.
  if (!points.empty()) startsSegment_[0] = 1;
  bool anyAltitude = false;
  std::vector<float> speeds;
  speeds.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const double altitude = points[i].altitude;
    const bool plausible = HasAltitude(points[i]);
    altitude_[i] =
        plausible ? static_cast<float>(altitude) : std::numeric_limits<float>::quiet_NaN();
    if (plausible) {
      // The first plausible altitude is taken without a comparison, so that the members' initial
      // values never widen the range.
      lowestM_ = anyAltitude ? std::min(lowestM_, altitude) : altitude;
      highestM_ = anyAltitude ? std::max(highestM_, altitude) : altitude;
      anyAltitude = true;
    }
    if (i == 0) continue;
    // A clock that steps back holds the axis where it was.
    const double step = static_cast<double>(SecondsBetween(points[i - 1].time, points[i].time));
    // Time is added across segment starts too: the time axis includes the pauses between segments,
    // while no speed is worked out over them.
    elapsed_[i] = elapsed_[i - 1] + std::max(0.0, step);
    if (!startsSegment_[i] && step > 0.0) {
      speed_[i] = static_cast<float>((distance_[i] - distance_[i - 1]) / step);
      speeds.push_back(speed_[i]);
    }
  }
  // One wild fix must not flatten the whole curve: the scale reaches the speed that all but
  // one step in a thousand stay under, and a spike above it runs into the top.
  if (!speeds.empty()) {
    // Up to 1000 speeds this is the index of the highest one. With 5000 it is 4995, which leaves
    // four speeds above the scale's reference.
    const size_t at = std::min(speeds.size() - 1, speeds.size() * 999 / 1000);
    // Reorders the local copy only; speed_ has to keep the order of the points.
    std::nth_element(speeds.begin(), speeds.begin() + static_cast<std::ptrdiff_t>(at),
                     speeds.end());
    topSpeedMps_ = speeds[at];
  }
}

Rect TrackProfile::PlotArea(int32_t width, int32_t height) {
  // A window of 200 by 100 leaves columns 52 to 141 and rows 22 to 63, as right and bottom are
  // exclusive. In a window smaller than the margins the area becomes empty instead of having its
  // edges crossed.
  return Rect{kLeftMargin, kTopMargin, std::max(kLeftMargin, width - kRightMargin),
              std::max(kTopMargin, height - kBottomMargin)};
}

int32_t TrackProfile::ColumnOf(size_t index, int32_t width, int32_t height) const {
  const Rect plot = PlotArea(width, height);
  const std::vector<double>& places = Places();
  if (places.empty()) return plot.left;
  const double span = places.back() - places.front();
  const int32_t columns = std::max(1, plot.right - plot.left);
  if (!(span > 0.0)) return plot.left;
  const double f = (places[std::min(index, places.size() - 1)] - places.front()) / span;
  // Dividing over columns - 1 puts the first point in the first column and the last in the last
  // one. With 90 columns from 52, a point halfway gives 44.5 + 0.5 = 45 and column 97. Draw sorts
  // the points into columns with the same rounding, and the two have to stay alike.
  return plot.left + std::clamp(static_cast<int32_t>(f * (columns - 1) + 0.5), 0, columns - 1);
}

// The way back from ColumnOf. An x outside the plot is held at its edge and so gives the first or
// last point; nothing is returned only when there are no points.
std::optional<size_t> TrackProfile::PointAt(int32_t x, int32_t width, int32_t height) const {
  const std::vector<double>& places = Places();
  if (places.empty()) return std::nullopt;
  const Rect plot = PlotArea(width, height);
  const int32_t columns = std::max(1, plot.right - plot.left);
  const double span = places.back() - places.front();
  const double f = columns > 1 ? std::clamp(double(x - plot.left) / (columns - 1), 0.0, 1.0) : 0.0;
  const double place = places.front() + f * span;
  // Places never go back: the nearest of the two around it.
  auto after = std::lower_bound(places.begin(), places.end(), place);
  // Rounding can put the place slightly past the last one, and `after` must not be dereferenced
  // then.
  if (after == places.end()) return places.size() - 1;
  size_t index = static_cast<size_t>(after - places.begin());
  // Places 0, 10 and 20 with a place of 14: lower_bound finds 20, and as 14 - 10 is less than 20 -
  // 14 the index steps back to the 10. On a tie the later point stays.
  if (index > 0 && place - places[index - 1] < *after - place) --index;
  return index;
}

std::u16string TrackProfile::AxisText(size_t index) const {
  if (index >= size()) return u"";
  // Time since the first point, not the time of day.
  if (axis == Axis::Time) return ClockText(elapsed_[index]);
  return Number(distance_[index] / 1000.0, 2) + u" km";
}

void TrackProfile::Draw(DrawingContext& dc, const std::shared_ptr<const Font>& font, int32_t width,
                        int32_t height) const {
  dc.FillRect(Rect{0, 0, width, height}, kBackground);
  const Rect plot = PlotArea(width, height);
  const int32_t columns = plot.right - plot.left;
  // Leaves before anything is selected into the context, so there is nothing to restore. From here
  // on columns - 1 is at least 1 and can be divided by.
  if (columns < 2 || plot.bottom - plot.top < 2) return;
  const auto previousFont = dc.SelectFont(font);
  const Background previousBackground = dc.SetBackground(Background::Transparent);
  const Colour previousText = dc.SetTextColour(kText);
  const Pen previousPen = dc.SelectPen(Pen{1, kGrid});
  dc.FillRect(plot, kPlotBackground);

  const std::vector<double>& places = Places();
  const double first = places.empty() ? 0.0 : places.front();
  const double span = places.empty() ? 0.0 : places.back() - first;

  // The selection behind everything.
  int32_t selectedFrom = 0, selectedTo = -1;
  if (selection && !places.empty()) {
    // The selection's two ends may come in either order, and ColumnOf brings an index past the end
    // back to the last point. Without a selection the range stays 0 to -1, which fillOf never
    // matches.
    selectedFrom = ColumnOf(std::min(selection->first, selection->second), width, height);
    selectedTo = ColumnOf(std::max(selection->first, selection->second), width, height);
    dc.FillRect(Rect{selectedFrom, plot.top, selectedTo + 1, plot.bottom}, kSelection);
  }
  // The area under the curve is tinted where it is selected.
  const auto fillOf = [&](int32_t x) {
    return x >= selectedFrom && x <= selectedTo ? kSelectedAreaFill : kAreaFill;
  };

  // Scales: elevation on the left over a span of at least 10 m, speed on the right from 0.
  double low = lowestM_, high = highestM_;
  // Keeps a nearly level track from being blown up into mountains: 100 to 104 m becomes 97 to 107.
  if (high - low < 10.0) {
    const double middle = 0.5 * (low + high);
    low = middle - 5.0;
    high = middle + 5.0;
  }
  const double altitudeStep = NiceStep(high - low, 5.0);
  // The ends are rounded outwards to whole steps, so that the lowest and highest labels lie on the
  // plot's edges. The range 97 to 107 has a step of 2 and becomes 96 to 108.
  const Scale altitudeScale{std::floor(low / altitudeStep) * altitudeStep,
                            std::ceil(high / altitudeStep) * altitudeStep, plot};
  // From m/s to km/h with a tenth of headroom: 10 m/s gives 39.6, a step of 10 and a scale up to
  // 40. The lower limit of 1 keeps the scale from collapsing for a track without speeds.
  const double topKmh = std::max(1.0, topSpeedMps_ * 3.6 * 1.1);
  const double speedStep = NiceStep(topKmh, 5.0);
  const Scale speedScale{0.0, std::ceil(topKmh / speedStep) * speedStep, plot};
  const int32_t textHeight = dc.TextExtent(u"0").height;

  const int altitudeDecimals = DecimalsFor(altitudeStep);
  // Repeated adding can land slightly above the top; the allowance of a millionth of a step still
  // lets the last line through.
  for (double v = altitudeScale.bottom; v <= altitudeScale.top + altitudeStep * 1e-6;
       v += altitudeStep) {
    const int32_t y = altitudeScale.Row(v);
    dc.MoveTo(plot.left, y);
    dc.LineTo(plot.right, y);
    const std::u16string text = Number(v, altitudeDecimals);
    dc.SetTextColour(kAreaLine);
    dc.TextOut(plot.left - 4 - dc.TextExtent(text).width, y - textHeight / 2, text);
  }
  const int speedDecimals = DecimalsFor(speedStep);
  dc.SetTextColour(kSpeedLine);
  // Labels only: the horizontal grid belongs to the elevation, and the speed steps need not fall
  // on its lines.
  for (double v = 0.0; v <= speedScale.top + speedStep * 1e-6; v += speedStep) {
    dc.TextOut(plot.right + 4, speedScale.Row(v) - textHeight / 2, Number(v, speedDecimals));
  }

  // The axis along the bottom: kilometres or hours:minutes gone by.
  dc.SetTextColour(kText);
  const bool byTime = axis == Axis::Time;
  const double axisSpan = byTime ? span : span / 1000.0;
  // Even a span of zero gives a positive step here, so the loop below draws the single label at
  // zero and ends.
  const double axisStep = byTime ? NiceTimeStep(std::max(span, 60.0)) : NiceStep(axisSpan, 6.0);
  const int axisDecimals = DecimalsFor(axisStep);
  for (double v = 0.0; v <= axisSpan + axisStep * 1e-6; v += axisStep) {
    const int32_t x =
        plot.left + (axisSpan > 0.0 ? static_cast<int32_t>(v / axisSpan * (columns - 1) + 0.5) : 0);
    dc.MoveTo(x, plot.top);
    dc.LineTo(x, plot.bottom);
    const std::u16string text = byTime ? ClockText(v) : Number(v, axisDecimals);
    const int32_t w = dc.TextExtent(text).width;
    // Labels at the ends are pushed inside the window. The inner max keeps the limits of clamp in
    // order when the text is wider than the window.
    dc.TextOut(std::clamp(x - w / 2, 0, std::max(0, width - w)), plot.bottom + 3, text);
  }
  const std::u16string axisTitle = UiText(byTime ? u"経過時間 (時:分)" : u"距離 (km)");
  dc.TextOut(plot.left + (columns - dc.TextExtent(axisTitle).width) / 2,
             plot.bottom + 5 + textHeight, axisTitle);
  dc.SetTextColour(kAreaLine);
  dc.TextOut(4, 4, UiText(u"標高 (m)"));
  dc.SetTextColour(kSpeedLine);
  const std::u16string speedTitle = UiText(u"速度 (km/h)");
  dc.TextOut(width - 4 - dc.TextExtent(speedTitle).width, 4, speedTitle);

  // One pass over the points into the pixel columns.
  std::vector<Column> altitude(static_cast<size_t>(columns));
  std::vector<Column> speed(static_cast<size_t>(columns));
  // With no span, every point falls into the first column.
  const double perPlace = span > 0.0 ? (columns - 1) / span : 0.0;
  size_t segment = 0, altitudeSegment = 0, speedSegment = 0;
  for (size_t i = 0; i < places.size(); ++i) {
    const size_t c = std::min(static_cast<size_t>((places[i] - first) * perPlace + 0.5),
                              static_cast<size_t>(columns - 1));
    // A curve joins on only from a value of its own segment.
    if (startsSegment_[i]) ++segment;
    if (!std::isnan(altitude_[i])) {
      // The number of the segment that last gave a value is compared, so a point without altitude
      // inside a segment does not break the curve: the next value still joins across it. Speed
      // below works the same way with its own counter.
      Take(altitude[c], altitude_[i], altitudeSegment == segment);
      altitudeSegment = segment;
    }
    if (!std::isnan(speed_[i])) {
      Take(speed[c], speed_[i] * 3.6f, speedSegment == segment);
      speedSegment = segment;
    }
  }
  // The area under the curve; columns without a point between two joined ones (a track of
  // fewer points than columns) are filled up to the line between them.
  size_t previous = altitude.size();
  for (size_t c = 0; c < altitude.size(); ++c) {
    if (!altitude[c].used) continue;
    // `previous` starts at the number of columns, so this cannot hold before a used column has
    // been passed.
    if (altitude[c].joins && previous < c) {
      const double from = altitude[previous].last, to = altitude[c].first;
      for (size_t gap = previous + 1; gap < c; ++gap) {
        // From column 10 at 100 m to column 14 at 120 m, column 11 has f = 0.25 and is filled up
        // to 105 m.
        const double f = double(gap - previous) / double(c - previous);
        const int32_t x = plot.left + static_cast<int32_t>(gap);
        dc.FillRect(Rect{x, altitudeScale.Row(from + f * (to - from)), x + 1, plot.bottom},
                    fillOf(x));
      }
    }
    const int32_t x = plot.left + static_cast<int32_t>(c);
    dc.FillRect(Rect{x, altitudeScale.Row(altitude[c].high), x + 1, plot.bottom}, fillOf(x));
    previous = c;
  }
  // The curves come after the fills, which would otherwise paint over them, and the speed lies on
  // top of the elevation.
  dc.SelectPen(Pen{1, kAreaLine});
  DrawSeries(dc, altitude, altitudeScale, plot.left);
  dc.SelectPen(Pen{1, kSpeedLine});
  DrawSeries(dc, speed, speedScale, plot.left);

  // Unlike the ends of the selection, a mark past the last point is not moved back to it but left
  // out.
  if (mark && *mark < places.size()) {
    const int32_t x = ColumnOf(*mark, width, height);
    dc.SelectPen(Pen{1, kMark});
    dc.MoveTo(x, plot.top);
    dc.LineTo(x, plot.bottom);
  }
  dc.SelectPen(Pen{1, kFrame});
  // Runs just outside the plot, whose right and bottom edges are exclusive, so that the frame
  // hides no curve pixel.
  dc.MoveTo(plot.left - 1, plot.top - 1);
  dc.LineTo(plot.right, plot.top - 1);
  dc.LineTo(plot.right, plot.bottom);
  dc.LineTo(plot.left - 1, plot.bottom);
  dc.LineTo(plot.left - 1, plot.top - 1);

  // Puts back the pen saved before the first selection; the pens selected in between were not
  // kept.
  dc.SelectPen(previousPen);
  dc.SetTextColour(previousText);
  dc.SetBackground(previousBackground);
  dc.SelectFont(previousFont);
}
