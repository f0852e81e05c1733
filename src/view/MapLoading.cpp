// Loading the map, and the calibration file beside each map.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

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

}  // namespace

std::vector<FitPoint> CMyKurevoView::AllReferencePoints() const {
  if (map.ownGeoreferenceFile || map.morePoints.empty() || !map.calibration.IsValid()) return {};
  std::vector<FitPoint> points{FitPointOf(map.calibration.ref1), FitPointOf(map.calibration.ref2)};
  for (const ReferencePoint& p : map.morePoints) points.push_back(FitPointOf(p));
  return points;
}

bool CMyKurevoView::ReferenceResiduals(std::vector<FitPoint>& points,
                                       std::vector<double>& residualMetres) const {
  points = AllReferencePoints();
  std::string why;
  const std::optional<AffineFit> fit = points.empty() ? std::nullopt : FitAffine(points, why);
  if (!fit) return false;
  residualMetres = fit->residualMetres;
  return true;
}

bool CMyKurevoView::FitReferencePoints(bool save, std::vector<double>* residualMetres,
                                       std::string* error) {
  if (map.ownGeoreferenceFile) return false;
  map.georeference.reset();
  const std::vector<FitPoint> points = AllReferencePoints();
  if (points.empty()) return false;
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
        OziMapWriter::Text(std::string(FileNameOf(picture)), map.Width(), map.Height(), points);
    WriteFileAtomically(picture + ".map",
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  return true;
}

namespace {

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

void CMyKurevoView::LoadMapBitmap() { LoadMapBitmap(false, nullptr); }

void CMyKurevoView::LoadMapBitmap(std::function<void()> then) {
  LoadMapBitmap(false, std::move(then));
}

void CMyKurevoView::LoadMapBitmap(bool lastOfTheRun, std::function<void()> then) {
  const uint64_t generation = ++mapLoadGeneration_;
  mapLoading_ = true;
  deferredLoad_.reset();  // a load that waited for a dialog is overtaken as well
  MapLoadRequest request;
  request.picturePath = LocalPath(map.mapPath);
  // A map with its own georeference reads only its headers, and the tiles a frame shows or a
  // picture small enough to hold; still, a large one's overviews take a while on a slow disk.
  request.ownGeoreference = GeoMapReader::IsGeoMap(request.picturePath);
  if (!request.ownGeoreference) request.calibrationPath = LocalPath(map.mapPath + u".fix");
  request.surfaces = &mapSurfaces_;
  request.tiles = map.tiles;
  // The last map of the run is waited for, as the window first shows (and paints): its
  // question comes before the other start-up questions, and the receiver starts on it.
  MapLoads& loads = lastOfTheRun ? static_cast<MapLoads&>(startLoads_) : mapLoads_;
  const bool background = loads.InBackground();
  // The status line shows a load beside the window (after a moment) and can stop it.
  if (background) map.mapLoading->Begin();
  // On this thread the new picture takes over the previous map's memory; beside it, the map
  // shown stays drawn until the new one is complete. A map with its own georeference makes
  // its surface of the size it reads at.
  if (!background && !request.ownGeoreference) request.surface = std::move(map.mapSurface);
  // Shared: a task holding it must be copyable, and the surface it gets is not.
  auto pending = std::make_shared<PendingMapLoad>();
  pending->mapPath = map.mapPath;
  pending->lastOfTheRun = lastOfTheRun;
  pending->then = std::move(then);
  pending->background = background;
  loads.Load(mapOpener, std::move(request), [this, generation, pending](LoadedMap loaded) {
    if (generation != mapLoadGeneration_) {
      // A newer load overtook it: its picture goes back off this thread, as a map given up.
      if (pending->background) mapLoads_.Release(std::move(loaded.surface));
      return;
    }
    if (pending->background) {
      const bool stopped = map.mapLoading->CancelRequested();
      map.mapLoading->End();
      if (stopped) {
        // Stopped from the status line (a decoder runs to its end): dropped as an overtaken
        // load is, the map shown stays.
        mapLoads_.Release(std::move(loaded.surface));
        mapLoading_ = false;
        return;
      }
    }
    pending->loaded = std::move(loaded);
    // The dialog's answer belongs to the map it was asked on: the new one comes once it is
    // closed.
    if (pending->background && mapChoiceHolds_ > 0) {
      deferredLoad_.emplace(std::move(*pending));
      return;
    }
    FinishMapLoad(std::move(*pending));
  });
}

void CMyKurevoView::CancelMapLoad() {
  if (!mapLoading_) return;
  ++mapLoadGeneration_;
  deferredLoad_.reset();
  mapLoading_ = false;
  map.mapLoading->End();
}

void CMyKurevoView::EndMapChoiceHold() {
  if (--mapChoiceHolds_ > 0 || !deferredLoad_) return;
  // After the dialog's own command has done what its answer asks, on the map it was about.
  const uint64_t generation = mapLoadGeneration_;
  mapLoads_.Post([this, generation] {
    if (generation != mapLoadGeneration_ || mapChoiceHolds_ > 0 || !deferredLoad_) return;
    PendingMapLoad pending = std::move(*deferredLoad_);
    deferredLoad_.reset();
    FinishMapLoad(std::move(pending));
  });
}

void CMyKurevoView::FinishMapLoad(PendingMapLoad pending) {
  PlaceLoadedMap(pending);
  mapLoading_ = false;
  if (pending.then) pending.then();
}

void CMyKurevoView::PlaceLoadedMap(PendingMapLoad& pending) {
  using Outcome = LoadedMap::Outcome;
  MapLoads& loads = pending.background ? mapLoads_ : static_cast<MapLoads&>(inlineLoads_);
  LoadedMap& loaded = pending.loaded;
  if (loaded.outcome == Outcome::NoSurface && pending.background) {
    // No memory beside the map shown: loaded again here, over the previous map's memory, as
    // a load on this thread is.
    MapLoadRequest again;
    again.picturePath = LocalPath(pending.mapPath);
    again.calibrationPath = LocalPath(pending.mapPath + u".fix");
    again.surfaces = &mapSurfaces_;
    again.surface = std::move(map.mapSurface);
    loaded = mapOpener(again);
  }
  if (loaded.outcome == Outcome::Unreadable) {
    // The previous map, its calibration and its paths stay as they were (its memory comes
    // back from a load on this thread).
    if (loaded.surface.IsValid()) map.mapSurface = std::move(loaded.surface);
    if (pending.lastOfTheRun) {
      AskAboutTheLastMap(LocalPath(pending.mapPath));
    } else if (loaded.ownGeoreference) {
      ui_.MessageBox(u"読取に失敗しました\n" + Utf16FromUtf8(loaded.error), kMessageCaption,
                     MessageButtons::Ok, MessageIcon::None);
    } else {
      ui_.MessageBox(u"読取に失敗しました", kMessageCaption, MessageButtons::Ok, MessageIcon::None);
    }
    return;
  }
  if (loaded.ownGeoreference) {
    PlaceGeoMap(loads, loaded);
    return;
  }
  // From here the previous map is gone.
  loads.Release(std::exchange(map.mapSurface, std::move(loaded.surface)));
  if (loaded.outcome == Outcome::NoSurface) {
    ui_.MessageBox(u"取込に失敗しました", kMessageCaption, MessageButtons::Ok, MessageIcon::None);
    return;
  }
  if (map.mapSurface.width() != loaded.width) {
    ui_.MessageBox(u"ビットマップサイズが大きすぎます。\n横:" + Number(loaded.width) + u"->" +
                       Number(map.mapSurface.width()) + u"\n縦:" + Number(loaded.height) + u"->" +
                       Number(map.mapSurface.height()) + u"\nで読み取りました",
                   kMessageCaption, MessageButtons::Ok, MessageIcon::Information);
  }
  map.georeference.reset();  // converted through the calibration read below
  map.mapWindow.reset();
  if (loaded.outcome == Outcome::DecodeFailed) {
    ui_.MessageBox(u"取込に失敗しました", kMessageCaption, MessageButtons::Ok, MessageIcon::None);
  }
  UpdateScrollRange();

  map.calibrationPath = pending.mapPath + u".fix";
  map.calibration = loaded.calibration;
  // Further reference points from the OziExplorer file beside the picture, read by GDAL: the
  // points that are not the two of the calibration file.
  map.ownGeoreferenceFile = false;
  map.morePoints.clear();
  for (const FitPoint& p : loaded.sidecarPoints) {
    if (SamePoint(p, map.calibration.ref1) || SamePoint(p, map.calibration.ref2)) continue;
    map.morePoints.push_back(ReferencePoint{.latitude = p.latitude,
                                            .longitude = p.longitude,
                                            .y = static_cast<int32_t>(p.y),
                                            .x = static_cast<int32_t>(p.x)});
  }
  FitReferencePoints(false);

  if (!map.mapMode) {
    map.mapMode = true;
    UpdateScrollRange();
  }
  if (cursor.trackCursor > 1) CenterOnPoint(cursor.trackCursor - 1);
  Refresh(true);
}

// A map with its own georeference, shown as a picture map is. It has no calibration file: the
// reference point commands are off for it, and nothing is written beside it.
void CMyKurevoView::PlaceGeoMap(MapLoads& loads, LoadedMap& loaded) {
  const int32_t megabytes = std::clamp(ReadInt(settings_, setting::kTileCacheMb), 16, 65536);
  map.tiles->SetLimit(size_t(megabytes) << 20);
  // From here the previous map is gone.
  loads.Release(std::exchange(map.mapSurface, std::move(loaded.surface)));
  map.georeference = std::move(loaded.georeference);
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
