#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/PixelTypes.h"
#include "data/TrackPoint.h"

class DrawingContext;
class Font;

// The profile's font, as the factory names it.
inline constexpr char16_t kProfileFontFace[] = u"MS ゴシック";
inline constexpr int32_t kProfileFontPoints = 9;

// The elevation and speed of a track against the distance walked or the time gone by, drawn
// with the view's drawing calls. However long the track, a drawing costs one pass over the
// points and two short lines per pixel column: each column shows the lowest and highest
// value of the points that fall in it, joined to its neighbours, so a spike is never lost
// and a million points draw as fast as a few thousand. Breaks between segments stay open.
//
// Elevation is the green area against the left scale (m), speed the blue line against the
// right one (km/h). The speed of a point is that of the step that reached it; the first point
// of a segment, and one whose clock did not move on, has none (not a number).
class TrackProfile {
 public:
  enum class Axis { Distance, Time };

  // The points and segment starts are copied into what the drawing needs; they need not
  // outlive the profile.
  TrackProfile(std::span<const TrackPoint> points, std::span<const size_t> segmentStarts);

  Axis axis = Axis::Distance;
  // Drawn shaded behind the curves: points first..last.
  std::optional<std::pair<size_t, size_t>> selection;
  // A red line through this point (the one under the pointer).
  std::optional<size_t> mark;

  size_t size() const { return altitude_.size(); }

  // Draws the whole width x height area at (0, 0): background, scales with their labels,
  // the curves, the selection and the mark.
  void Draw(DrawingContext& dc, const std::shared_ptr<const Font>& font, int32_t width,
            int32_t height) const;

  // The area of the curves inside the scales.
  static Rect PlotArea(int32_t width, int32_t height);
  // The point whose place on the axis is nearest pixel column x (clamped to the plot);
  // nothing for an empty track.
  std::optional<size_t> PointAt(int32_t x, int32_t width, int32_t height) const;
  // The pixel column of a point.
  int32_t ColumnOf(size_t index, int32_t width, int32_t height) const;

  double DistanceM(size_t index) const { return distance_[index]; }
  double SpeedMps(size_t index) const { return speed_[index]; }
  // Seconds from the first point, never going back.
  double ElapsedS(size_t index) const { return elapsed_[index]; }

  // "1.23 km", "12:05" (hours:minutes gone by), the axis's label of a point.
  std::u16string AxisText(size_t index) const;

 private:
  const std::vector<double>& Places() const {
    return axis == Axis::Distance ? distance_ : elapsed_;
  }

  std::vector<double> distance_;  // metres walked up to each point
  std::vector<double> elapsed_;   // seconds from the first point
  std::vector<float> altitude_;   // metres; not a number where the point has none
  std::vector<float> speed_;      // metres per second, or not a number
  std::vector<uint8_t> startsSegment_;
  double lowestM_ = 0.0, highestM_ = 0.0;
  double topSpeedMps_ = 0.0;  // the scale's top: the fastest but the rarest spikes
};
