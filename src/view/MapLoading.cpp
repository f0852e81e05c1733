// Loading, discarding and searching maps, and the calibration file beside each map.
#include <optional>
#include <string>

#include "base/FileIo.h"
#include "base/Text.h"
#include "data/LandmarkExchange.h"
#include "maps/PictureReader.h"
#include "render/ViewMath.h"
#include "settings/Settings.h"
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

namespace {

// Map pictures are read in three steps, so that a picture too large for memory can still be
// shown in part: its size from the headers, a check that the whole file decodes (without a
// surface of its size), and the decoding of its top-left part into a surface of any size.
// The reader goes by the name's extension (bitmaps, PNG, JPEG).
bool ReadMapSize(const std::string& path, int32_t& width, int32_t& height) {
  PictureReader::Size size;
  if (!PictureReader::ReadSize(path, size)) return false;
  width = size.width;
  height = size.height;
  return true;
}

bool CheckMapData(const std::string& path) { return PictureReader::Check(path); }

// Over whatever the surface held: every byte becomes the new picture's, black where it
// leaves pixels out, all black when the decoding fails.
bool DecodeMapOver(const std::string& path, DibSurface& surface) {
  return PictureReader::LoadOver(path, surface);
}

std::u16string Number(int32_t value) { return Utf16FromUtf8(std::to_string(value)); }

}  // namespace

void CMyKurevoView::LoadMapBitmap() {
  mapLoading_ = true;
  struct Done {
    bool& loading;
    ~Done() { loading = false; }
  } done{mapLoading_};
  const std::string path = LocalPath(mapPath);
  int32_t width = 0, height = 0;
  if (!ReadMapSize(path, width, height) || !CheckMapData(path)) {
    // The previous map, its calibration and its paths stay as they were.
    ui_.MessageBox(u"読取に失敗しました", kMessageCaption, MessageButtons::Ok, MessageIcon::None);
    return;
  }
  // Only now, with the new picture known to read, is the previous map given up: the
  // allocator keeps its memory for the new one where the sizes allow, and frees it when a
  // surface cannot be had, so a smaller one may be tried.
  //
  // Smaller and smaller surfaces until one can be had: the picture is then cut, not scaled,
  // so a calibration made on the whole picture still applies to what is shown.
  bool made = mapSurfaces_.Create(mapSurface, width, height);
  for (int32_t step = 1; !made && step <= 200; ++step) {
    made = mapSurfaces_.Create(mapSurface, width - 10 * step, height - 10 * step);
  }
  if (!made) {
    ui_.MessageBox(u"取込に失敗しました", kMessageCaption, MessageButtons::Ok, MessageIcon::None);
    return;
  }
  if (mapSurface.width() != width) {
    ui_.MessageBox(u"ビットマップサイズが大きすぎます。\n横:" + Number(width) + u"->" +
                       Number(mapSurface.width()) + u"\n縦:" + Number(height) + u"->" +
                       Number(mapSurface.height()) + u"\nで読み取りました",
                   kMessageCaption, MessageButtons::Ok, MessageIcon::Information);
  }
  if (!DecodeMapOver(path, mapSurface)) {
    // Changed since it was checked: a black map, never a mix with the previous one.
    ui_.MessageBox(u"取込に失敗しました", kMessageCaption, MessageButtons::Ok, MessageIcon::None);
  }
  UpdateScrollRange();

  calibrationPath = mapPath + u".fix";
  // A missing file leaves the record all zero (not calibrated), a short one fills its part.
  const auto bytes = ReadFilePrefix(LocalPath(calibrationPath), Calibration::kFileSize);
  calibration = bytes ? Calibration::FromBytes(*bytes) : Calibration{};

  if (!mapMode) {
    mapMode = true;
    UpdateScrollRange();
  }
  if (trackCursor > 1) CenterOnPoint(trackCursor - 1);
  Refresh(true);
}

void CMyKurevoView::DiscardMap() {
  mapSurface.Release();
  documentExtent = Extent{clientWidth, clientHeight};
  UpdateScrollRange();
  Refresh(true);
}

void CMyKurevoView::ChooseAndLoadMap() {
  FileChooserRequest request;
  // The device took bitmaps only; PNG and JPEG maps are read beside them.
  request.filter = u"Bitmap (*.bmp *.png *.jpg *.jpeg)";
  const std::optional<std::u16string> chosen = ui_.ChooseFile(request);
  if (!chosen) return;
  mapPath = *chosen;
  WriteText(settings_, setting::kBmpLast, mapPath);
  LoadMapBitmap();
}

void CMyKurevoView::SearchMap() {
  const int32_t n = catalogue.count();
  double latitude = 0.0, longitude = 0.0;
  FixSnapshot fix;
  if (TakeFix(fix)) {
    latitude = fix.latitude;
    longitude = fix.longitude;
  } else {
    // The point of the last press-and-hold or double tap; (0, 0) when it does not convert.
    const Point scroll = scroll_.position();
    const int32_t x = ToUnzoomed(ClampToInt32(int64_t{pointedPosition.x} + scroll.x));
    const int32_t y = ToUnzoomed(ClampToInt32(int64_t{pointedPosition.y} + scroll.y));
    if (!calibration.PixelToPosition(x, y, latitude, longitude)) latitude = longitude = 0.0;
  }
  CatalogEntry entry;
  for (int32_t i = 0; i < n; ++i) {
    if (!catalogue.CopyEntry(i, entry)) break;  // a rescan began
    const std::u16string path = entry.Path();
    if (!entry.Contains(latitude, longitude) || path == mapPath) continue;
    if (ui_.MessageBox(u"見つけました。\n" + path + u"\n切り替えますか？", kMessageCaption,
                       MessageButtons::YesNo, MessageIcon::Question) != MessageResult::Yes) {
      continue;
    }
    mapPath = path;
    LoadMapBitmap();
    WriteText(settings_, setting::kBmpLast, mapPath);
    int32_t px = 0, py = 0;
    if (calibration.PositionToPixel(latitude, longitude, px, py)) CenterOn(px, py);
    Refresh(true);
    return;
  }
  ui_.MessageBox(u"見つかりません", kMessageCaption, MessageButtons::Ok, MessageIcon::None);
}
