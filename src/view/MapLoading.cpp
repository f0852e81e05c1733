// Loading the map, and the calibration file beside each map.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/FileIo.h"
#include "base/Text.h"
#include "data/LandmarkExchange.h"
#include "geo/AffineFit.h"
#include "maps/GeoMapReader.h"
#include "maps/OziMapWriter.h"
#include "maps/PictureReader.h"
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"

std::string CMyKurevoView::LocalPath(const std::u16string& path) const {
  // Paths chosen on this machine are absolute; only the device's own form is translated.
  if (!path.empty() && path.front() == u'/') return Utf8FromUtf16(path);
  return folders_.Translate(std::u16string_view(path));
}

void CMyKurevoView::SaveCalibrationFile() {
  if (!map.mapSurface.IsValid() || map.calibrationPath.empty()) return;
  const auto bytes = map.calibration.ToBytes();
  WriteFileAtomically(LocalPath(map.calibrationPath), bytes);
}

namespace {

FitPoint FitPointOf(const ReferencePoint& p) {
  return FitPoint{p.latitude, p.longitude, static_cast<double>(p.x), static_cast<double>(p.y)};
}

bool SamePoint(const FitPoint& a, const ReferencePoint& b) {
  return a.x == b.x && a.y == b.y && std::fabs(a.latitude - b.latitude) < 1e-3 &&
         std::fabs(a.longitude - b.longitude) < 1e-3;
}

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool CMyKurevoView::FitReferencePoints(bool save, std::vector<double>* residualMetres,
                                       std::string* error) {
  if (map.ownGeoreferenceFile) return false;
  map.georeference.reset();
  if (map.morePoints.empty() || !map.calibration.IsValid()) return false;
  std::vector<FitPoint> points{FitPointOf(map.calibration.ref1), FitPointOf(map.calibration.ref2)};
  for (const ReferencePoint& p : map.morePoints) points.push_back(FitPointOf(p));
  std::string why;
  const std::optional<AffineFit> fit = FitAffine(points, why);
  std::unique_ptr<ProjectedGeoreference> georeference =
      fit ? ProjectedGeoreference::Make(fit->affine, "EPSG:4326", why) : nullptr;
  if (!georeference) {
    if (error) *error = why;
    return false;
  }
  map.georeference = std::move(georeference);
  if (residualMetres) *residualMetres = fit->residualMetres;
  if (save && map.mapSurface.IsValid()) {
    const std::string picture = LocalPath(map.mapPath);
    const std::string text =
        OziMapWriter::Text(FileName(picture), map.Width(), map.Height(), points);
    WriteFileAtomically(picture + ".map",
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  return true;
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

// The last map restored at start-up cannot be read: asked, not told, since the same message
// at every start would help nobody. Yes forgets it, so the next start restores nothing.
void CMyKurevoView::AskAboutTheLastMap(const std::string& path) {
  std::u16string reason = FileReadProblem(path);
  if (reason.empty()) reason = u"地図の画像として読み取れません";
  if (ui_.MessageBox(u"前回の地図 " + map.mapPath + u" を読み取れません（" + reason +
                         u"）。\n次回から読み込みませんか?",
                     kMessageCaption, MessageButtons::YesNo,
                     MessageIcon::Question) == MessageResult::Yes) {
    WriteText(settings_, setting::kBmpLast, u"");
  }
}

void CMyKurevoView::LoadMapBitmap() { LoadMapBitmap(false); }

void CMyKurevoView::LoadMapBitmap(bool lastOfTheRun) {
  mapLoading_ = true;
  struct Done {
    bool& loading;
    ~Done() { loading = false; }
  } done{mapLoading_};
  const std::string path = LocalPath(map.mapPath);
  if (GeoMapReader::IsGeoMap(path)) {
    LoadGeoMap(path, lastOfTheRun);
    return;
  }
  int32_t width = 0, height = 0;
  if (!ReadMapSize(path, width, height) || !CheckMapData(path)) {
    // The previous map, its calibration and its paths stay as they were.
    if (lastOfTheRun) {
      AskAboutTheLastMap(path);
    } else {
      ui_.MessageBox(u"読取に失敗しました", kMessageCaption, MessageButtons::Ok, MessageIcon::None);
    }
    return;
  }
  // Only now, with the new picture known to read, is the previous map given up: the
  // allocator keeps its memory for the new one where the sizes allow, and frees it when a
  // surface cannot be had, so a smaller one may be tried.
  //
  // Smaller and smaller surfaces until one can be had: the picture is then cut, not scaled,
  // so a calibration made on the whole picture still applies to what is shown.
  bool made = mapSurfaces_.Create(map.mapSurface, width, height);
  for (int32_t step = 1; !made && step <= 200; ++step) {
    made = mapSurfaces_.Create(map.mapSurface, width - 10 * step, height - 10 * step);
  }
  if (!made) {
    ui_.MessageBox(u"取込に失敗しました", kMessageCaption, MessageButtons::Ok, MessageIcon::None);
    return;
  }
  if (map.mapSurface.width() != width) {
    ui_.MessageBox(u"ビットマップサイズが大きすぎます。\n横:" + Number(width) + u"->" +
                       Number(map.mapSurface.width()) + u"\n縦:" + Number(height) + u"->" +
                       Number(map.mapSurface.height()) + u"\nで読み取りました",
                   kMessageCaption, MessageButtons::Ok, MessageIcon::Information);
  }
  map.georeference.reset();  // converted through the calibration read below
  map.mapWindow.reset();
  if (!DecodeMapOver(path, map.mapSurface)) {
    // Changed since it was checked: a black map, never a mix with the previous one.
    ui_.MessageBox(u"取込に失敗しました", kMessageCaption, MessageButtons::Ok, MessageIcon::None);
  }
  UpdateScrollRange();

  map.calibrationPath = map.mapPath + u".fix";
  // A missing file leaves the record all zero (not calibrated), a short one fills its part.
  const auto bytes = ReadFilePrefix(LocalPath(map.calibrationPath), Calibration::kFileSize);
  map.calibration = bytes ? Calibration::FromBytes(*bytes) : Calibration{};
  // Further reference points from the OziExplorer file beside the picture, read by GDAL: the
  // points that are not the two of the calibration file.
  map.ownGeoreferenceFile = false;
  map.morePoints.clear();
  GeoMapInfo sidecar;
  std::string unread;  // a sidecar GDAL cannot read leaves the two points alone
  if (FileExists(path + ".map") && GeoMapReader::Describe(path + ".map", sidecar, unread)) {
    for (const FitPoint& p : sidecar.points) {
      if (SamePoint(p, map.calibration.ref1) || SamePoint(p, map.calibration.ref2)) continue;
      map.morePoints.push_back(ReferencePoint{.latitude = p.latitude,
                                              .longitude = p.longitude,
                                              .y = static_cast<int32_t>(p.y),
                                              .x = static_cast<int32_t>(p.x)});
    }
  }
  FitReferencePoints(false);

  if (!map.mapMode) {
    map.mapMode = true;
    UpdateScrollRange();
  }
  if (cursor.trackCursor > 1) CenterOnPoint(cursor.trackCursor - 1);
  Refresh(true);
}

// A map with its own georeference: read whole by GeoMapReader (which touches nothing of the
// view), then shown as a picture map is. It has no calibration file: the reference point
// commands are off for it, and nothing is written beside it.
void CMyKurevoView::LoadGeoMap(const std::string& path, bool lastOfTheRun) {
  GeoMap loaded;
  std::string error;
  const int32_t megabytes = std::clamp(ReadInt(settings_, setting::kTileCacheMb), 16, 65536);
  map.tiles->SetLimit(size_t(megabytes) << 20);
  if (!GeoMapReader::Load(path, loaded, error, GeoMapReader::kMaxSurfaceBytes, map.tiles)) {
    // The previous map, its georeference and its paths stay as they were.
    if (lastOfTheRun) {
      AskAboutTheLastMap(path);
    } else {
      ui_.MessageBox(u"読取に失敗しました\n" + Utf16FromUtf8(error), kMessageCaption,
                     MessageButtons::Ok, MessageIcon::None);
    }
    return;
  }
  map.mapSurface = std::move(loaded.surface);
  map.georeference = std::move(loaded.info.georeference);
  map.mapWindow = std::move(loaded.window);
  map.ownGeoreferenceFile = true;
  map.morePoints.clear();
  map.calibrationPath.clear();
  map.calibration = Calibration{};
  UpdateScrollRange();
  if (!map.mapMode) {
    map.mapMode = true;
    UpdateScrollRange();
  }
  if (cursor.trackCursor > 1) CenterOnPoint(cursor.trackCursor - 1);
  Refresh(true);
}
