#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_minixml.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/FileIo.h"
#include "base/Text.h"
#include "maps/GeoMapModule.h"
#include "maps/GeoMapWindow.h"
#include "maps/PictureReader.h"

namespace {

void RegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    GDALAllRegister();
    // Nothing is fetched from the network on a map's behalf, and GDAL's complaints go to the
    // messages, not to the terminal.
    CPLSetConfigOption("GDAL_HTTP_TIMEOUT", "1");
    CPLSetConfigOption("CPL_VSIL_CURL_ALLOWED_EXTENSIONS", "none");
    CPLSetErrorHandler(CPLQuietErrorHandler);
    // The tile cache is the memory kept for the maps' pixels; GDAL's own cache of blocks
    // (5 % of the memory by default) only smooths its reading of one tile.
    GDALSetCacheMax64(int64_t{32} << 20);
  });
}

// GDAL's last complaint on this thread, quiet meanwhile.
class QuietErrors {
 public:
  QuietErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~QuietErrors() { CPLPopErrorHandler(); }
  std::string Last() const {
    const char* text = CPLGetLastErrorMsg();
    return text && *text ? std::string(text).substr(0, 300) : std::string();
  }
};

struct DatasetCloser {
  void operator()(void* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

bool Fail(std::string& error, const std::string& text, const std::string& detail = {}) {
  error = detail.empty() ? text : text + "（" + detail + "）";
  return false;
}

// A path inside an archive that leads out of it, or anywhere but a file beside the overlay.
bool LeadsOut(std::string_view href) {
  if (href.empty()) return false;
  if (href.front() == '/' || href.front() == '\\' || href.find("://") != std::string_view::npos ||
      href.find(':') == 1) {
    return true;
  }
  size_t start = 0;
  while (start <= href.size()) {
    size_t end = href.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = href.size();
    if (href.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// Every Icon href of an overlay's KML text, and the rotation of its box (degrees, counter-
// clockwise), which GDAL's overlay reader leaves out.
void ReadOverlay(const CPLXMLNode* node, bool inBox, std::vector<std::string>& hrefs,
                 double& rotation) {
  for (; node; node = node->psNext) {
    if (node->eType != CXT_Element) continue;
    const char* name = node->pszValue;
    if (const char* colon = std::strchr(name, ':')) name = colon + 1;
    if (EQUAL(name, "href")) hrefs.emplace_back(CPLGetXMLValue(node, nullptr, ""));
    if (inBox && EQUAL(name, "rotation")) rotation = CPLAtof(CPLGetXMLValue(node, nullptr, "0"));
    ReadOverlay(node->psChild, EQUAL(name, "LatLonBox"), hrefs, rotation);
  }
}

// A KML or KMZ whose picture is named by a path leading out of its archive (or to the
// network) is refused before GDAL follows it.
bool ReadOverlayFile(const std::string& path, double& rotation, std::string& error) {
  rotation = 0.0;
  const bool kmz = HasExtension(path, ".kmz");
  std::string kml = path;
  if (kmz) {
    const std::string archive = "/vsizip/{" + path + "}";
    char** names = VSIReadDir(archive.c_str());
    std::string found;
    for (char** n = names; n && *n; ++n) {
      if (HasExtension(*n, ".kml")) {
        found = *n;
        if (EQUAL(*n, "doc.kml")) break;
      }
    }
    CSLDestroy(names);
    if (found.empty()) return Fail(error, "KMZ の中に KML がありません");
    kml = archive + "/" + found;
  }
  VSILFILE* file = VSIFOpenL(kml.c_str(), "rb");
  if (!file) return Fail(error, "KML を読み取れません");
  std::string text;
  char buffer[65536];
  size_t got = 0;
  while ((got = VSIFReadL(buffer, 1, sizeof buffer, file)) > 0 &&
         text.size() < (size_t{16} << 20)) {
    text.append(buffer, got);
  }
  VSIFCloseL(file);
  CPLXMLNode* root = CPLParseXMLString(text.c_str());
  if (!root) return Fail(error, "KML を読み取れません");
  std::vector<std::string> hrefs;
  ReadOverlay(root, false, hrefs, rotation);
  CPLDestroyXMLNode(root);
  for (const std::string& href : hrefs) {
    if (LeadsOut(href)) return Fail(error, "地図の外を指すパスがあります", href.substr(0, 200));
  }
  if (!std::isfinite(rotation)) return Fail(error, "KML の回転角が数ではありません");
  return true;
}

// The box's affine turned about its centre, as the overlay's rotation asks.
void Rotate(ProjectedGeoreference::Affine& g, double degrees, int32_t width, int32_t height) {
  const double t = degrees * 3.14159265358979323846 / 180.0;
  const double c = std::cos(t), s = std::sin(t);
  const double w = width / 2.0, h = height / 2.0;
  const double cx = g[0] + w * g[1] + h * g[2], cy = g[3] + w * g[4] + h * g[5];
  const ProjectedGeoreference::Affine in = g;
  g[1] = c * in[1] - s * in[4];
  g[2] = c * in[2] - s * in[5];
  g[4] = s * in[1] + c * in[4];
  g[5] = s * in[2] + c * in[5];
  g[0] = cx - g[1] * w - g[2] * h;
  g[3] = cy - g[4] * w - g[5] * h;
}

std::string KindOf(const std::string& path, GDALDatasetH dataset) {
  // A single overlay comes back as GDAL's virtual raster over its picture.
  if (HasExtension(path, ".kml") || HasExtension(path, ".kmz")) return "KML";
  const std::string driver = GDALGetDriverShortName(GDALGetDatasetDriver(dataset));
  if (driver == "GTiff")
    return HasExtension(path, ".tif") || HasExtension(path, ".tiff") ? "GeoTIFF"
                                                                     : "ワールドファイル";
  if (driver == "MAP") return "OziExplorer";
  if (driver == "KMLSUPEROVERLAY") return "KML";
  if (driver == "MBTiles") return "MBTiles";
  if (driver == "JPEG" || driver == "PNG" || driver == "BMP" || driver == "GIF") {
    return "ワールドファイル";
  }
  return driver;
}

Dataset Open(const std::string& path, double& rotation, std::string& error,
             const QuietErrors& quiet) {
  rotation = 0.0;
  RegisterOnce();
  if (!FileExists(path)) {
    Fail(error, "ファイルがありません");
    return nullptr;
  }
  if ((HasExtension(path, ".kml") || HasExtension(path, ".kmz")) &&
      !ReadOverlayFile(path, rotation, error)) {
    return nullptr;
  }
  const char* const drivers[] = {
      "GTiff", "MAP", "KMLSUPEROVERLAY", "MBTiles", "JPEG", "PNG", "BMP", "GIF", nullptr};
  Dataset dataset(
      GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr));
  if (!dataset) Fail(error, "地図として読み取れません", quiet.Last());
  return dataset;
}

// The ".prj" beside a picture with a world file (GDAL's picture drivers read only an
// ".aux.xml"): its WKT goes to PROJ as it stands.
std::string ProjectionFile(const std::string& path) {
  for (const char* e : {".prj", ".PRJ"}) {
    const auto bytes = ReadFilePrefix(PathWithoutExtension(path) + e, size_t{64} << 10);
    if (bytes && !bytes->empty()) return std::string(bytes->begin(), bytes->end());
  }
  return {};
}

bool GeoreferenceOf(const std::string& path, GDALDatasetH dataset, double rotation,
                    GeoMapInfo& info, std::string& error) {
  std::array<double, 6> affine{};
  std::string projection;
  if (GDALGetGeoTransform(dataset, affine.data()) == CE_None) {
    projection = GDALGetProjectionRef(dataset);
  } else if (const int n = GDALGetGCPCount(dataset); n >= 3) {
    // Ground control points: their least-squares affine fit, which is what GDAL's own
    // transformer uses for fewer than six points.
    if (!GDALGCPsToGeoTransform(n, GDALGetGCPs(dataset), affine.data(), TRUE)) {
      return Fail(error, "地図の基準点から位置を求められません");
    }
    projection = GDALGetGCPProjection(dataset);
    if (OGRSpatialReferenceH srs = GDALGetGCPSpatialRef(dataset); srs && OSRIsGeographic(srs)) {
      const GDAL_GCP* gcps = GDALGetGCPs(dataset);
      for (int i = 0; i < n; ++i) {
        info.points.push_back(FitPoint{gcps[i].dfGCPY * 3600, gcps[i].dfGCPX * 3600,
                                       gcps[i].dfGCPPixel, gcps[i].dfGCPLine});
      }
    }
  } else {
    // GDAL leaves out a world file whose pixel size is zero, as one it cannot read.
    return Fail(
        error,
        info.kind == "ワールドファイル"
            ? "地図の位置情報がありません（ワールドファイルが読めないか、画素の大きさが 0 です）"
            : "地図の位置情報がありません");
  }
  if (projection.empty()) projection = ProjectionFile(path);
  if (rotation != 0.0) Rotate(affine, rotation, info.width, info.height);
  if (projection.empty()) {
    // A world file's picture names its projection in a ".prj" beside it; the other kinds in
    // themselves, where GDAL leaves it out when it knows not the datum named.
    return Fail(error, info.kind == "ワールドファイル"
                           ? "地図の投影法がありません（.prj ファイルがありません）"
                           : "地図の投影法がありません（測地系が分からないか、記されていません）");
  }
  std::string why;
  info.georeference = ProjectedGeoreference::Make(affine, projection, why);
  if (!info.georeference) {
    if (why.find("pixel size") != std::string::npos) {
      return Fail(error, "地図の画素の大きさが 0 です");
    }
    return Fail(error, "地図の投影法・測地系が分かりません", why);
  }
  info.projection = info.georeference->projectionName();
  return true;
}

bool Describe(const std::string& path, GDALDatasetH dataset, double rotation, GeoMapInfo& info,
              std::string& error) {
  info = GeoMapInfo{};
  info.kind = KindOf(path, dataset);
  info.width = GDALGetRasterXSize(dataset);
  info.height = GDALGetRasterYSize(dataset);
  const int bands = GDALGetRasterCount(dataset);
  if (info.width <= 0 || info.height <= 0 || bands < 1)
    return Fail(error, "地図の画像がありません");
  return GeoreferenceOf(path, dataset, rotation, info, error);
}

// The picture into the surface, blue, green, red; a palette picture through its colours.
bool ReadPixels(GDALDatasetH dataset, DibSurface& surface, std::string& error,
                const QuietErrors& quiet) {
  const int bands = GDALGetRasterCount(dataset);
  const int width = GDALGetRasterXSize(dataset), height = GDALGetRasterYSize(dataset);
  GDALRasterBandH first = GDALGetRasterBand(dataset, 1);
  const GDALColorTableH palette = GDALGetRasterColorInterpretation(first) == GCI_PaletteIndex
                                      ? GDALGetRasterColorTable(first)
                                      : nullptr;
  const int w = surface.width(), h = surface.height();
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg = GRIORA_NearestNeighbour;
  if (palette) {
    std::vector<uint8_t> index(static_cast<size_t>(w) * h);
    if (GDALRasterIOEx(first, GF_Read, 0, 0, width, height, index.data(), w, h, GDT_Byte, 1, w,
                       &extra) != CE_None) {
      return Fail(error, "地図の画像データを読み取れません", quiet.Last());
    }
    std::array<std::array<uint8_t, 3>, 256> colours{};
    for (int i = 0; i < std::min(256, GDALGetColorEntryCount(palette)); ++i) {
      const GDALColorEntry* e = GDALGetColorEntry(palette, i);
      colours[static_cast<size_t>(i)] = {static_cast<uint8_t>(e->c3), static_cast<uint8_t>(e->c2),
                                         static_cast<uint8_t>(e->c1)};
    }
    for (int y = 0; y < h; ++y) {
      uint8_t* row = surface.Row(y);
      const uint8_t* in = index.data() + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) std::copy_n(colours[in[x]].data(), 3, row + 3 * x);
    }
    return true;
  }
  int map[3] = {1, 1, 1};
  if (bands >= 3) map[0] = 3, map[1] = 2, map[2] = 1;
  if (GDALDatasetRasterIOEx(dataset, GF_Read, 0, 0, width, height, surface.bits(), w, h, GDT_Byte,
                            3, map, 3, surface.stride(), 1, &extra) != CE_None) {
    return Fail(error, "地図の画像データを読み取れません", quiet.Last());
  }
  return true;
}

bool DescribeMap(const std::string& path, GeoMapInfo& info, std::string& error) {
  const QuietErrors quiet;
  double rotation = 0.0;
  Dataset dataset = Open(path, rotation, error, quiet);
  return dataset && Describe(path, dataset.get(), rotation, info, error);
}

bool LoadMap(const std::string& path, GeoMap& map, std::string& error, int64_t maxSurfaceBytes,
             std::shared_ptr<TileCache> tiles) {
  map.surface.Release();
  const QuietErrors quiet;
  double rotation = 0.0;
  Dataset dataset = Open(path, rotation, error, quiet);
  if (!dataset || !Describe(path, dataset.get(), rotation, map.info, error)) return false;
  map.window.reset();
  const bool fits = DibSurface::StrideFor(map.info.width) * map.info.height <= maxSurfaceBytes;
  if (!fits && tiles) {
    std::unique_ptr<GeoMapWindow> window = GeoMapWindow::Make(dataset.release(), std::move(tiles));
    if (!window) return Fail(error, "地図の画像がありません");
    // The window's first tile read tells a map whose data cannot be read at all.
    DibSurface probe;
    if (!probe.Create(1, 1) || !window->Draw(probe.View(), Rect{0, 0, 1, 1}, Rect{0, 0, 1, 1})) {
      return Fail(error, "地図の画像データを読み取れません", quiet.Last());
    }
    map.window = std::move(window);
    map.surface = std::move(probe);
    return true;
  }
  // The finest level whose surface fits: each coarser one halves both sides, as overviews do.
  int32_t step = 1;
  auto side = [&](int32_t n) { return static_cast<int32_t>((int64_t{n} + step - 1) / step); };
  while (DibSurface::StrideFor(side(map.info.width)) * side(map.info.height) > maxSurfaceBytes) {
    step *= 2;
  }
  if (!map.surface.Create(side(map.info.width), side(map.info.height))) {
    return Fail(error, "地図の画像に足りるメモリがありません");
  }
  map.step = step;
  if (!ReadPixels(dataset.get(), map.surface, error, quiet)) {
    map.surface.Release();
    return false;
  }
  if (step > 1) {
    // The georeference of the surface's coarser pixels.
    const double sx = static_cast<double>(map.info.width) / map.surface.width();
    const double sy = static_cast<double>(map.info.height) / map.surface.height();
    ProjectedGeoreference::Affine a = map.info.georeference->affine();
    a[1] *= sx, a[4] *= sx, a[2] *= sy, a[5] *= sy;
    std::string why;
    std::string projection = GDALGetProjectionRef(dataset.get());
    if (projection.empty()) projection = GDALGetGCPProjection(dataset.get());
    if (projection.empty()) projection = ProjectionFile(path);
    auto scaled = ProjectedGeoreference::Make(a, projection, why);
    if (!scaled) return Fail(error, "地図の投影法・測地系が分かりません", why);
    map.info.georeference = std::move(scaled);
  }
  return true;
}

}  // namespace

extern "C" const GeoMapModule* pkurevo_gdal_module() {
  static const GeoMapModule module{kGeoMapModuleVersion, DescribeMap, LoadMap};
  return &module;
}
