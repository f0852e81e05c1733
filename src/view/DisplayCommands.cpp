/*
 * Switches the view between the map and its status pages and toggles two label flags. Both mode
 * commands work on map.mapMode, so their check marks are opposite.
 */
#include "view/DisplayCommands.h"

#include <algorithm>

#include "base/CommandIds.h"
#include "view/CMyKurevoView.h"

DisplayCommands::DisplayCommands(CMyKurevoView& view, CommandTable& table) : view_(view) {
  // The handlers capture these references, which refer to the view's own objects and not to
  // locals, so they outlast the constructor.
  ViewMap& map = view_.map;
  DisplayOptions& display = view_.display;
  table.Add(
      command::kShowTrack,
      [this, &map] {
        if (map.mapMode) {
          map.mapMode = false;
          view_.Refresh(true);
        } else {
          map.mapMode = true;
          view_.UpdateScrollRange();
          view_.Refresh(true);
        }
      },
      [&map](CommandState& state) { state.checked = map.mapMode; });
  table.Add(
      command::kShowDateTime, [&display] { display.dateTimeLabel = !display.dateTimeLabel; },
      [&map, &display](CommandState& state) {
        state.checked = display.dateTimeLabel;
        state.enabled = map.mapMode && map.mapSurface.IsValid();
      });
  table.Add(
      command::kShowTrackTimes,
      [this, &display] {
        display.trackTimeLabels = !display.trackTimeLabels;
        view_.Refresh(true);
      },
      [&display](CommandState& state) { state.checked = display.trackTimeLabels; });
  table.Add(
      command::kShowSatellites,
      [this, &map, &display] {
        // From the map, the first use only leaves it and keeps statusMode; further uses step 0, 1,
        // 2 and back to 0.
        if (map.mapMode) {
          map.mapMode = false;
          view_.Refresh(true);
          return;
        }
        // The next redraw shows the new mode (within 800 ms while the receiver runs).
        display.statusMode = display.statusMode + 1 > 2 ? 0 : display.statusMode + 1;
      },
      [&map, &display](CommandState& state) {
        static constexpr const char16_t* kTexts[] = {u"衛星+経緯度", u"衛星＋高度+速度",
                                                     u"衛星＋GSV"};
        // The clamp keeps the index within the three texts: a statusMode of 5 would show the last.
        state.text = kTexts[std::clamp(display.statusMode, 0, 2)];
        state.checked = !map.mapMode;
      });
}
