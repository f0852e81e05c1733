#pragma once

#include <cstdint>

// The view's window timers, set and killed through Ui::SetTimer by these ids. They are no
// command ids: the window hands them back to CMyKurevoView::OnTimer.
namespace view_timer {

inline constexpr int kSample = 888;   // the sampling cycle, one-shot 1 s, re-armed
inline constexpr int kTrack = 777;    // track recording and power, every 10 s (5 s)
inline constexpr int kStatus = 4132;  // status panels, every 800 ms
inline constexpr int kScroll = 998;   // scroll restore and redraw, one-shot
inline constexpr int kStroke = 999;   // the scrolling of a pen stroke, one-shot

// kTrack's period: 5 s with the five-second track (GPS/TRACE5), else 10 s.
inline constexpr int32_t TrackPeriodMs(int32_t fiveSecondTrack) {
  return fiveSecondTrack != 0 ? 5000 : 10000;
}

}  // namespace view_timer
