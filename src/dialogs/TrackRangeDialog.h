#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dialogs/FieldNumbers.h"

class TrackStore;

// Dialog 131 "軌跡範囲指定": the range of the track the view shows, and the cut of the
// track down to it. The view fills it from its range, runs it and applies it to the track.
class TrackRangeDialog {
 public:
  static constexpr char16_t kCaption[] = u"軌跡範囲指定";
  static constexpr char16_t kStartLabel[] = u"開始点";
  static constexpr char16_t kDeleteBeforeText[] = u"これ以前を削除";
  static constexpr char16_t kEndLabel[] = u"終了点";
  static constexpr char16_t kDeleteAfterText[] = u"これ以降を削除";
  static constexpr char16_t kInvalidRangeMessage[] = u"無効な範囲を指定しました";
  static constexpr int kStartField = 1000;
  static constexpr int kEndField = 1001;
  static constexpr int kDeleteBeforeBox = 1030;
  static constexpr int kDeleteAfterBox = 1031;
  static constexpr int kCountLabel = 1002;

  // The dialog filled from the view's range and the track's point count; the boxes clear.
  TrackRangeDialog(int32_t start, int32_t end, int32_t trackCount);

  // Label 1002: "件数:%d" with the point count.
  std::u16string CountText() const;

  // OK's transfer of the typed fields: both are taken only when both are integers; the
  // first that is not is reported and the dialog stays open.
  std::optional<FieldError> TakeFields(std::u16string_view startText, std::u16string_view endText);

  // What the confirmed dialog did to the track.
  struct Outcome {
    bool valid = false;  // false: the range was refused and nothing changed
    int32_t start = 0;   // the view's new range
    int32_t end = 0;
  };
  // The confirmed range applied: a range of fewer than three steps is refused; the end is
  // limited to the track; the points after the end and then those before the start are
  // deleted as ticked. A cut that would leave no point (a start at or past the points that
  // remain, an end at or before 0) is refused too, so a number typed outside the track
  // never cuts the whole track away.
  Outcome ApplyTo(TrackStore& track) const;

  int32_t start;
  int32_t end;
  bool deleteBefore = false;  // 1030
  bool deleteAfter = false;   // 1031
  int32_t trackCount;
};
