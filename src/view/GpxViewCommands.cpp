/*
 * Binds three GPX commands to functions that work on the view's document, fetched anew at each
 * run.
 */
#include "view/GpxViewCommands.h"

#include "base/CommandIds.h"
#include "data/GpxCommands.h"
#include "view/CMyKurevoView.h"

GpxViewCommands::GpxViewCommands(CMyKurevoView& view, CommandTable& table, Ui& ui)
    : view_(view), ui_(ui) {
  table.Add(command::kExportTrackGpx, [this] { ExportTrackGpx(view_.document(), ui_); });
  table.Add(command::kExportLandmarksGpx, [this] { ExportLandmarksGpx(view_.document(), ui_); });
  table.Add(command::kImportLandmarksGpx, [this] {
    // With nothing added, the view needs no redraw.
    if (ImportLandmarksGpx(view_.document(), ui_).added > 0) view_.Refresh(true);
  });
}
