// Loading, discarding and searching maps, and the calibration file beside each map.
#include "base/FileIo.h"
#include "base/Text.h"
#include "view/CMyKurevoView.h"

std::string CMyKurevoView::LocalPath(const std::u16string& path) const {
  // Paths chosen on this machine are absolute; only the device's own form is translated.
  if (!path.empty() && path.front() == u'/') return Utf8FromUtf16(path);
  return folders_.Translate(std::u16string_view(path));
}

void CMyKurevoView::SaveCalibrationFile() {
  if (!mapSurface.IsValid() || calibrationPath.empty()) return;
  const auto bytes = calibration.ToBytes();
  WriteFileAtomically(LocalPath(calibrationPath), bytes);
}
