#include "view/MapCommands.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "base/CommandIds.h"
#include "base/Text.h"
#include "data/LandmarkExchange.h"
#include "maps/GeoMapReader.h"
#include "maps/PictureReader.h"
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"

MapCommands::MapCommands(CMyKurevoView& view, CommandTable& table, SettingsStore& settings, Ui& ui)
    : view_(view), settings_(settings), ui_(ui) {
  table.Add(command::kLoadMap, [this] { ChooseAndLoadMap(); });
  table.Add(
      command::kDiscardMap, [this] { DiscardMap(); },
      [this](CommandState& state) { state.enabled = view_.map.mapSurface.IsValid(); });
  table.Add(command::kSearchMap, [this] { SearchMap(); });
}

void MapCommands::DiscardMap() {
  // A map still loading would otherwise come after the discard.
  view_.CancelMapLoad();
  view_.map.mapSurface.Release();
  view_.map.mapWindow.reset();  // its file closed and its tiles given up
  view_.map.documentExtent = Extent{view_.clientWidth, view_.clientHeight};
  view_.UpdateScrollRange();
  view_.Refresh(true);
}

void MapCommands::ChooseAndLoadMap() {
  FileChooserRequest request;
  // The device took bitmaps only; the other picture formats are read beside them.
  // Every map first, so maps with their own georeference show without a change of filter.
  const std::u16string pictures = Utf16FromUtf8(PictureNamePatterns());
  const std::u16string geoMaps = Utf16FromUtf8(GeoMapReader::NamePatterns());
  request.filter = u"すべての地図 (" + pictures + u" " + geoMaps + u");;Bitmap (" + pictures +
                   u");;地理参照付きの地図 (" + geoMaps + u")";
  request.initialPath = Utf16FromUtf8(MapChooserFolder());
  const std::optional<std::u16string> chosen = ui_.ChooseFile(request);
  if (chosen) LoadMap(*chosen);
}

void MapCommands::LoadMap(const std::u16string& path) {
  view_.map.mapPath = path;
  WriteText(settings_, setting::kBmpLast, view_.map.mapPath);
  view_.LoadMapBitmap();
}

std::string MapCommands::MapChooserFolder() const {
  // The maps' folder, else the current map's, else the documents folder; never the working
  // folder the program happened to be started in.
  auto isFolder = [](std::string& path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
  };
  std::string folder = view_.LocalPath(view_.map.mapFolder);
  if (isFolder(folder)) return folder;
  if (!view_.map.mapPath.empty()) {
    folder = std::filesystem::path(view_.LocalPath(view_.map.mapPath)).parent_path().string();
    if (isFolder(folder)) return folder;
  }
  return view_.document().folders().documents;
}

void MapCommands::SearchMap() {
  ViewMap& map = view_.map;
  const int32_t n = map.catalogue.count();
  double latitude = 0.0, longitude = 0.0;
  view_.FixOrTappedPosition(latitude, longitude);
  CatalogEntry entry;
  for (int32_t i = 0; i < n; ++i) {
    if (!map.catalogue.CopyEntry(i, entry)) break;  // a rescan began
    const std::u16string path = entry.Path();
    if (!entry.Contains(latitude, longitude) || path == map.mapPath) continue;
    // A map with its own georeference says what it is; the device's maps as the device did.
    const std::u16string what = entry.kind.empty() ? u""
                                                   : u"（" + Utf16FromUtf8(entry.kind) + u"・" +
                                                         Utf16FromUtf8(entry.projection) + u"）\n";
    if (ui_.MessageBox(u"見つけました。\n" + path + u"\n" + what + u"切り替えますか？",
                       kMessageCaption, MessageButtons::YesNo,
                       MessageIcon::Question) != MessageResult::Yes) {
      continue;
    }
    map.mapPath = path;
    // On the new map's georeference, once it is in place.
    view_.LoadMapBitmap([this, path, latitude, longitude] {
      WriteText(settings_, setting::kBmpLast, path);
      int32_t px = 0, py = 0;
      if (view_.map.Geo().PositionToPixel(latitude, longitude, px, py)) view_.CenterOn(px, py);
      view_.Refresh(true);
    });
    return;
  }
  ui_.MessageBox(u"見つかりません", kMessageCaption, MessageButtons::Ok, MessageIcon::None);
}
