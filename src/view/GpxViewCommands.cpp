// The GPX commands of the "ﾂｰﾙ" menu and the "目印ファイル" sub-menu: the document's, with
// the view redrawn after an import.
#include "data/GpxCommands.h"
#include "view/CMyKurevoView.h"

void CMyKurevoView::AddGpxCommands() {
  commands_.Add(gpx_command::kExportTrackGpx, [this] { ExportTrackGpx(document_, ui_); });
  commands_.Add(gpx_command::kImportTrackGpx, [this] {
    // A new track: the view starts over with it, as after opening a track file.
    if (ImportTrackGpx(document_, ui_)) OnUpdate();
  });
  commands_.Add(gpx_command::kExportLandmarksGpx, [this] { ExportLandmarksGpx(document_, ui_); });
  commands_.Add(gpx_command::kImportLandmarksGpx, [this] {
    if (ImportLandmarksGpx(document_, ui_).added > 0) Refresh(true);
  });
}
