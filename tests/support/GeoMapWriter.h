#pragma once

#include <cpl_conv.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Writes georeferenced test maps with GDAL itself: GeoTIFF (tiled, with overviews, or tied by
// ground control points), MBTiles, and the WKT of a projection for a ".prj". Pixels follow a
// pattern the tests know: red = x % 256, green = y % 256, blue = (x + y) % 256... or what the
// caller's colour function gives.
namespace geomapwriter {

using Affine = std::array<double, 6>;

inline void Register() { GDALAllRegister(); }

inline std::string Wkt(const std::string& projection) {
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  if (OSRSetFromUserInput(srs, projection.c_str()) != OGRERR_NONE) {
    OSRDestroySpatialReference(srs);
    throw std::runtime_error("no projection " + projection);
  }
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  std::string out = wkt ? wkt : "";
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
  return out;
}

// Blue, green, red of pixel (x, y).
inline std::array<uint8_t, 3> Pattern(int32_t x, int32_t y) {
  return {static_cast<uint8_t>((x + y) % 256), static_cast<uint8_t>(y % 256),
          static_cast<uint8_t>(x % 256)};
}

struct TiffOptions {
  bool tiled = false;
  bool overviews = false;
  std::vector<GDAL_GCP> gcps;  // instead of the affine transform when given
  bool noProjection = false;
  // Only these columns and rows written (x, y, width, height; all when width is 0), the rest
  // left out of the file, which then reads black: a large map made in little time and space.
  std::array<int32_t, 4> written{};
};

inline void WriteGeoTiff(const std::string& path, int32_t width, int32_t height,
                         const Affine& affine, const std::string& projection,
                         const TiffOptions& options = {}) {
  Register();
  char** create = nullptr;
  const bool sparse = options.written[2] > 0;
  if (sparse) create = CSLSetNameValue(create, "SPARSE_OK", "TRUE");
  if (options.tiled) {
    create = CSLSetNameValue(create, "TILED", "YES");
    create = CSLSetNameValue(create, "BLOCKXSIZE", "256");
    create = CSLSetNameValue(create, "BLOCKYSIZE", "256");
  }
  GDALDatasetH ds =
      GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), width, height, 3, GDT_Byte, create);
  CSLDestroy(create);
  if (!ds) throw std::runtime_error("cannot create " + path);
  const std::string wkt = options.noProjection ? std::string() : Wkt(projection);
  if (options.gcps.empty()) {
    Affine a = affine;
    GDALSetGeoTransform(ds, a.data());
    if (!wkt.empty()) GDALSetProjection(ds, wkt.c_str());
  } else {
    GDALSetGCPs(ds, static_cast<int>(options.gcps.size()), options.gcps.data(), wkt.c_str());
  }
  const int32_t x0 = sparse ? options.written[0] : 0, y0 = sparse ? options.written[1] : 0;
  const int32_t w = sparse ? options.written[2] : width, h = sparse ? options.written[3] : height;
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  for (int32_t y = y0; y < y0 + h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const auto bgr = Pattern(x0 + x, y);
      row[3 * x] = bgr[2], row[3 * x + 1] = bgr[1], row[3 * x + 2] = bgr[0];
    }
    if (GDALDatasetRasterIO(ds, GF_Write, x0, y, w, 1, row.data(), w, 1, GDT_Byte, 3, nullptr, 3, 0,
                            1) != CE_None) {
      GDALClose(ds);
      throw std::runtime_error("cannot write " + path);
    }
  }
  if (options.overviews) {
    int levels[] = {2, 4, 8};
    if (GDALBuildOverviews(ds, "NEAREST", 3, levels, 0, nullptr, nullptr, nullptr) != CE_None) {
      GDALClose(ds);
      throw std::runtime_error("cannot build the overviews of " + path);
    }
  }
  GDALClose(ds);
}

// A copy of a GeoTIFF as an MBTiles tile pack (GDAL puts it into Web Mercator).
inline void WriteMbtiles(const std::string& tiff, const std::string& path) {
  Register();
  GDALDatasetH src = GDALOpen(tiff.c_str(), GA_ReadOnly);
  if (!src) throw std::runtime_error("cannot open " + tiff);
  char** create = CSLSetNameValue(nullptr, "TILE_FORMAT", "PNG");
  GDALDatasetH ds = GDALCreateCopy(GDALGetDriverByName("MBTiles"), path.c_str(), src, FALSE, create,
                                   nullptr, nullptr);
  CSLDestroy(create);
  GDALClose(src);
  if (!ds) throw std::runtime_error("cannot write " + path);
  GDALClose(ds);
}

// A file into a zip archive through GDAL's virtual file system (a KMZ).
inline void WriteIntoZip(const std::string& zip, const std::string& name,
                         const std::vector<uint8_t>& bytes) {
  const std::string inside = "/vsizip/" + zip + "/" + name;
  VSILFILE* f = VSIFOpenL(inside.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write into " + zip);
  VSIFWriteL(bytes.data(), 1, bytes.size(), f);
  VSIFCloseL(f);
}

}  // namespace geomapwriter
