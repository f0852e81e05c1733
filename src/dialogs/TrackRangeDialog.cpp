#include "dialogs/TrackRangeDialog.h"

#include <algorithm>

#include "base/Text.h"
#include "data/TrackStore.h"

TrackRangeDialog::TrackRangeDialog(int32_t start, int32_t end, int32_t trackCount)
    : start(start), end(end), trackCount(trackCount) {}

std::u16string TrackRangeDialog::CountText() const { return u"件数:" + FormatFieldInt(trackCount); }

std::optional<FieldError> TrackRangeDialog::TakeFields(std::u16string_view startText,
                                                       std::u16string_view endText) {
  const std::optional<int32_t> typedStart = ParseFieldInt(startText);
  if (!typedStart) return FieldError{kStartField, kEnterIntegerMessage};
  const std::optional<int32_t> typedEnd = ParseFieldInt(endText);
  if (!typedEnd) return FieldError{kEndField, kEnterIntegerMessage};
  start = *typedStart;
  end = *typedEnd;
  return std::nullopt;
}

TrackRangeDialog::Outcome TrackRangeDialog::ApplyTo(TrackStore& track) const {
  // In 64 bits: a start near the top of the range must not wrap the test round.
  if (static_cast<int64_t>(end) <= static_cast<int64_t>(start) + 2) return Outcome{};
  const int32_t count = track.trackCount;
  const int32_t newEnd = std::min(end, count);
  // The range tested above may lie beside the track (a start at or past its end, an end
  // before its beginning): a cut to it would empty the track or reach outside it.
  const int32_t kept = deleteAfter ? newEnd : count;  // the points the cut at the end leaves
  if (deleteAfter && newEnd <= 0) return Outcome{};
  if (deleteBefore && start >= kept) return Outcome{};
  if (deleteAfter) track.Truncate(newEnd);
  int32_t newStart = start;
  if (deleteBefore) {
    // A start below 0 has no points before it.
    if (start > 0) track.TrimFront(start);
    newStart = 0;
  }
  return Outcome{true, newStart, newEnd};
}
