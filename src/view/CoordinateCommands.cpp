/*
 * Fills the command table with handlers that change the view's fields and redraw it; the update
 * handlers read the same fields back for the check marks.
 */
#include "view/CoordinateCommands.h"

#include "base/CommandIds.h"
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"

CoordinateCommands::CoordinateCommands(CMyKurevoView& view, CommandTable& table,
                                       SettingsStore& settings)
    : view_(view), settings_(settings) {
  // Unlike the two choices below, the grid switch is not written to the settings.
  table.Add(
      command::kShowGrid,
      [this] {
        view_.display.grid = !view_.display.grid;
        view_.Refresh(true);
      },
      [this](CommandState& state) {
        state.checked = view_.display.grid;
        state.enabled = view_.map.mapMode;
      });
  // i is captured by value, so each handler keeps its own number after the loop: the id
  // kCoordinateFormatFirst + 1 stores and checks 1.
  for (int i = 0; i < command::kCoordinateFormatCount; ++i) {
    table.Add(
        command::kCoordinateFormatFirst + i,
        [this, i] {
          WriteInt(settings_, setting::kCoordinateFormat, i);
          view_.options.coordinateFormat = i;
          view_.Refresh(true);
        },
        [this, i](CommandState& state) { state.checked = view_.options.coordinateFormat == i; });
  }
  for (int i = 0; i < command::kJprSystemCount; ++i) {
    table.Add(
        command::kJprSystemFirst + i,
        [this, i] {
          WriteInt(settings_, setting::kJprSystem, i);
          view_.options.jprSystem = i;
          view_.Refresh(true);
        },
        [this, i](CommandState& state) { state.checked = view_.options.jprSystem == i; });
  }
}
