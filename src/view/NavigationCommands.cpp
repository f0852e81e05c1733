/*
 * Registers the handlers that zoom the map, jump to the start of the track, answer a pen stroke
 * and switch the key modes. Each handler works on the view's own state when its command runs, and
 * the paired state callbacks read that same state back for the menu's text, check mark or
 * enabling. Both zoom commands choose the next step from the present one and pass through ZoomTo,
 * which keeps the middle of the window in place.
 */
#include "view/NavigationCommands.h"

#include <cstdlib>
#include <string>

#include "base/CommandIds.h"
#include "base/Text.h"
#include "render/ViewMath.h"
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"
#include "view/ViewTimers.h"

namespace {

// "200% 拡大中" and the like.
std::u16string ZoomText(int32_t zoomPercent, const char* what) {
  return Utf16FromUtf8(std::to_string(zoomPercent) + "% " + what);
}

// In: 300 back to 100, below 100 up to 100, 100 to 200, 200 to 300.
int32_t ZoomedIn(int32_t zoom) {
  // Any zoom below 100 goes straight to 100, so 25 does not pass through 50.
  if (zoom == 300 || zoom < 100) return 100;
  return zoom == 100 ? 200 : 300;
}

// Out: 25 back to 100, above 100 down to 100, 50 to 25, 100 to 50.
int32_t ZoomedOut(int32_t zoom) {
  if (zoom == 25 || zoom > 100) return 100;
  return zoom == 50 ? 25 : 50;
}

}  // namespace

NavigationCommands::NavigationCommands(CMyKurevoView& view, CommandTable& table,
                                       SettingsStore& settings, Ui& ui, ViewWindow& window)
    : view_(view), settings_(settings), ui_(ui), window_(window) {
  // The handlers capture this, so the object must stay at its address while the table can call
  // them.
  Add(table);
}

void NavigationCommands::ZoomIn() { ZoomTo(ZoomedIn(view_.display.zoomPercent)); }

void NavigationCommands::ZoomOut() { ZoomTo(ZoomedOut(view_.display.zoomPercent)); }

void NavigationCommands::ZoomTo(int32_t zoomPercent) {
  const Extent client = window_.ClientSize();
  // Read before the zoom changes: the pixel now in the middle must be found at the old scale.
  const Point centre = view_.MapPixelAt(Point{client.width / 2, client.height / 2});
  view_.display.zoomPercent = zoomPercent;
  view_.UpdateScrollRange();
  // Widened to 64 bits so that the subtraction cannot overflow before the clamp.
  view_.ScrollTo(Point{ClampToInt32(int64_t{view_.ToZoomed(centre.x)} - client.width / 2),
                       ClampToInt32(int64_t{view_.ToZoomed(centre.y)} - client.height / 2)});
  view_.Refresh(true);
}

void NavigationCommands::Add(CommandTable& table) {
  // Capturing this reference binds the lambdas to the view's member, not to a local, so they stay
  // valid after Add returns.
  const DisplayOptions& display = view_.display;
  table.Add(
      command::kZoomIn, [this] { ZoomIn(); },
      [&display](CommandState& state) {
        state.checked = display.zoomPercent > 100;
        state.text = state.checked ? ZoomText(display.zoomPercent, "拡大中") : u"拡大";
      });
  table.Add(
      command::kZoomOut, [this] { ZoomOut(); },
      [&display](CommandState& state) {
        state.checked = display.zoomPercent < 100;
        state.text = state.checked ? ZoomText(display.zoomPercent, "縮小中") : u"縮小";
      });
  table.Add(
      command::kFirstFivePoints,
      [this] {
        // The state callback ignores the track's length, so with 8 points or fewer the command can
        // be enabled and yet do nothing.
        if (!view_.map.mapMode || view_.receiver || view_.document().track.trackCount <= 8) {
          return;
        }
        view_.cursor.trackStart = 0;
        view_.cursor.trackCursor = 5;
        // Index 4 is the fifth point, the last one before the cursor at 5.
        view_.CenterOnPoint(4);
      },
      [this](CommandState& state) { state.enabled = view_.map.mapMode && !view_.receiver; });
  table.Add(command::kPenStroke, [this] {
    const PenState& pen = view_.pen;
    // The difference of two int32 coordinates may need 33 bits, hence the widening first.
    const int64_t dx = std::llabs(static_cast<int64_t>(pen.penUpPoint.x) - pen.penDownPoint.x);
    const int64_t dy = std::llabs(static_cast<int64_t>(pen.penUpPoint.y) - pen.penDownPoint.y);
    // A slow stroke (two clock seconds or more) and a tap of 10 pixels or less stay put.
    const bool quick = SecondsBetween(pen.penDownTime, pen.penUpTime) < 2;
    // Either axis is enough: 11 across and 0 down counts, 10 by 10 does not.
    if ((dx > 10 || dy > 10) && quick) ui_.SetTimer(view_timer::kStroke, 200);
  });
  ViewSwitches& switches = view_.switches;
  table.Add(
      command::kArrowKeyMode,
      [&switches] { switches.arrowKeysScrollMap = 1 - switches.arrowKeysScrollMap; },
      [&switches](CommandState& state) {
        state.text = switches.arrowKeysScrollMap == 1 ? u"方向キー：地図" : u"方向キー：軌跡";
      });
  table.Add(
      command::kActionKey,
      [this, &switches] {
        switches.actionKey = !switches.actionKey;
        // Stored at each toggle, unlike the arrow key mode above, which changes only in memory
        // here.
        WriteInt(settings_, setting::kKeyAction, switches.actionKey ? 1 : 0);
      },
      [&switches](CommandState& state) { state.checked = switches.actionKey; });
  table.Add(command::kActionMenu, [this] { ui_.ShowPopupMenu(PopupMenu::Commands, 10, 40); });
}
