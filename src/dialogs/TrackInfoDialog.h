#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/TrackStatistics.h"

class Clock;
class SettingsStore;

// "軌跡の情報": what the track tells, for the whole track and each segment, and for a range
// the user drags out on its profile; the point under the pointer in words; the moving speed
// that tells walking from standing (a setting, typed here); and a button that hands the
// dragged range to the track range dialog ("軌跡範囲指定").
class TrackInfoDialog {
 public:
  static constexpr char16_t kCaption[] = u"軌跡の情報";
  static constexpr char16_t kWholeTitle[] = u"軌跡全体";
  static constexpr char16_t kSelectionTitle[] = u"選択範囲";
  static constexpr char16_t kMovingSpeedLabel[] = u"停止とみなす速度 (km/h)";
  static constexpr char16_t kHandRangeText[] = u"選択範囲を軌跡範囲に...";
  static constexpr char16_t kDistanceAxisText[] = u"距離";
  static constexpr char16_t kTimeAxisText[] = u"時間";
  static constexpr char16_t kMovingSpeedMessage[] = u"0 から 100 までの数値を入力してください。";

  // The points and segment starts must outlive the dialog.
  TrackInfoDialog(std::span<const TrackPoint> points, std::span<const size_t> segmentStarts,
                  SettingsStore& settings, const Clock& clock);

  std::span<const TrackPoint> points() const { return points_; }
  std::span<const size_t> segmentStarts() const { return segmentStarts_; }
  const TrackFigures& whole() const { return whole_; }
  const std::vector<TrackFigures>& segments() const { return segments_; }

  // The figures as the dialog lists them: a label and its value with the unit.
  static std::vector<std::pair<std::u16string, std::u16string>> FigureLines(const TrackFigures& f);
  // "区間 2 (1234 点)": the title of a segment's figures.
  std::u16string SegmentTitle(size_t segment) const;

  // The moving speed field: "1.0". A number from 0 to 100 is stored in the setting and every
  // figure measured again; anything else gives the message and changes nothing.
  std::u16string MovingSpeedText() const;
  std::optional<std::u16string> TakeMovingSpeed(std::u16string_view text);

  // The range dragged on the profile, points a..b in either order; its figures.
  void Select(size_t a, size_t b);
  void ClearSelection();
  const std::optional<std::pair<size_t, size_t>>& selection() const { return selection_; }
  const std::optional<TrackFigures>& selectionFigures() const { return selectionFigures_; }

  // The point under the pointer: "05/12 10:00:06  標高 123.4 m  速度 4.5 km/h  1.23 km".
  std::u16string PointText(size_t index) const;
  // Told of the point under the pointer (none when it leaves the profile), so that the view
  // can mark it on the map.
  std::function<void(std::optional<size_t>)> onPointer;
  void Pointer(std::optional<size_t> index);

  // A selection the track range dialog takes (at least three steps, as it demands), while
  // that dialog is to be had (not while the receiver records).
  bool CanHandRange() const;
  bool rangeDialogAvailable = true;
  // The button: the dialog closes and the view opens the track range dialog on the range
  // start = first point, end = one past the last.
  void HandRange();
  bool rangeHanded = false;
  int32_t rangeStart = 0;
  int32_t rangeEnd = 0;

 private:
  void Measure();

  std::span<const TrackPoint> points_;
  std::span<const size_t> segmentStarts_;
  SettingsStore& settings_;
  const Clock& clock_;
  TrackStatisticsOptions options_;
  TrackFigures whole_;
  std::vector<TrackFigures> segments_;
  std::optional<std::pair<size_t, size_t>> selection_;
  std::optional<TrackFigures> selectionFigures_;
  mutable std::vector<double> walked_;  // the distance up to each point, once asked for
};
