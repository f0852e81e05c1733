// The GPX commands of the "ﾂｰﾙ" menu and the "目印ファイル" sub-menu: the document's, with
// the view redrawn after an import. Importing a track replaces the document's track and so
// belongs to the document's file commands (DocumentCommands).
#include "data/GpxCommands.h"
#include "view/CMyKurevoView.h"
#include "view/MenuTables.h"

// The menus show the items under the same ids.
static_assert(menu::kGpxExportTrack == gpx_command::kExportTrackGpx);
static_assert(menu::kGpxImportTrack == gpx_command::kImportTrackGpx);
static_assert(menu::kGpxExportLandmarks == gpx_command::kExportLandmarksGpx);
static_assert(menu::kGpxImportLandmarks == gpx_command::kImportLandmarksGpx);

void CMyKurevoView::AddGpxCommands() {
  commands_.Add(gpx_command::kExportTrackGpx, [this] { ExportTrackGpx(document_, ui_); });
  commands_.Add(gpx_command::kExportLandmarksGpx, [this] { ExportLandmarksGpx(document_, ui_); });
  commands_.Add(gpx_command::kImportLandmarksGpx, [this] {
    if (ImportLandmarksGpx(document_, ui_).added > 0) Refresh(true);
  });
}
