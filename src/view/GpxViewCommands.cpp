// The GPX commands of the "ﾂｰﾙ" menu and the "目印ファイル" sub-menu: the document's, with
// the view redrawn after an import. Importing a track replaces the document's track and so
// belongs to the document's file commands (DocumentCommands).
#include "base/CommandIds.h"
#include "data/GpxCommands.h"
#include "view/CMyKurevoView.h"

void CMyKurevoView::AddGpxCommands() {
  commands_.Add(command::kExportTrackGpx, [this] { ExportTrackGpx(document_, ui_); });
  commands_.Add(command::kExportLandmarksGpx, [this] { ExportLandmarksGpx(document_, ui_); });
  commands_.Add(command::kImportLandmarksGpx, [this] {
    if (ImportLandmarksGpx(document_, ui_).added > 0) Refresh(true);
  });
}
