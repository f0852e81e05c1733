// Maps with their own georeference, made by GDAL itself, read as the view and the catalogue
// read them; positions checked against GDAL's own transformer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "maps/GeoMapReader.h"
#include "maps/OziMapWriter.h"
#include "support/GeoMapWriter.h"
#include "support/PictureWriter.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using geomapwriter::Affine;

// The plane rectangular system IX (Tokyo) in metres, 2 m pixels, turned a little.
const Affine kTurned = {-12000.0, 1.9, 0.4, -35000.0, 0.4, -1.9};

// Only these three settings are exposed; a case that needs others, such as the ground control
// points, fills a TiffOptions of its own.
geomapwriter::TiffOptions Options(bool tiled, bool overviews, bool noProjection = false) {
  geomapwriter::TiffOptions options;
  options.tiled = tiled;
  options.overviews = overviews;
  options.noProjection = noProjection;
  return options;
}

// Pixels go in row by row from the top, matching the (x, y) order in which the tests later ask
// Pattern for the expected colour. Pattern's first byte, blue, lands highest: bytes 1, 2, 3 pack
// to 0x010203.
bmpwriter::Image PatternImage(int32_t width, int32_t height) {
  bmpwriter::Image image{width, height, {}};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const auto bgr = geomapwriter::Pattern(x, y);
      image.pixels.push_back(uint32_t{bgr[0]} << 16 | uint32_t{bgr[1]} << 8 | bgr[2]);
    }
  }
  return image;
}

// The string is built from an iterator range, so its length is the vector's and a zero byte inside
// a PNG does not end it.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFileText(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The box is fixed at 0.012° by 0.010°, centred on 139.706, 35.705, and the rotation is in
// degrees, counter-clockwise. The href goes in unescaped, so it must hold no & or <.
std::string GroundOverlay(const std::string& href, double rotation) {
  std::ostringstream kml;
  kml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><GroundOverlay><name>sheet</name>"
         "<Icon><href>"
      << href
      << "</href></Icon><LatLonBox><north>35.7100</north><south>35.7000</south>"
         "<east>139.7120</east><west>139.7000</west><rotation>"
      << rotation << "</rotation></LatLonBox></GroundOverlay></kml>\n";
  return kml.str();
}

// An OziExplorer calibration of a 200 x 150 picture, 1′ of arc across and down.
std::string OziMap(const std::string& picture, const std::string& datum) {
  // The four points tie the corners of the picture: 200 pixels to 60″ across is 0.3″ a pixel, and
  // 150 pixels to 60″ down is 0.4″. The size is written into the text, so the picture named must
  // be 200 x 150. Only the picture's name and the datum vary, which lets a bad datum be tried in
  // an otherwise good file.
  std::ostringstream map;
  map << "OziExplorer Map Data File Version 2.2\r\nsheet\r\n"
      << picture << "\r\n1 ,Map Code,\r\n"
      << datum
      << ",WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\n"
         "Magnetic Variation,,,E\r\n"
         "Map Projection,Latitude/Longitude,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n"
         "Point01,xy,    0,    0,in, deg,  35, 43.0000,N, 139, 40.0000,E, grid,   ,           ,"
         "           ,N\r\n"
         "Point02,xy,  200,    0,in, deg,  35, 43.0000,N, 139, 41.0000,E, grid,   ,           ,"
         "           ,N\r\n"
         "Point03,xy,    0,  150,in, deg,  35, 42.0000,N, 139, 40.0000,E, grid,   ,           ,"
         "           ,N\r\n"
         "Point04,xy,  200,  150,in, deg,  35, 42.0000,N, 139, 41.0000,E, grid,   ,           ,"
         "           ,N\r\n"
         "Projection Setup,,,,,,,,,,\r\n"
         "Map Feature = MF ; Map Comment = MC     These follow if they exist\r\n"
         "Track File = TF      These follow if they exist\r\n"
         "Moving Map Parameters = MM?    These follow if they exist\r\n"
         "IWH,Map Image Width/Height,200,150\r\n";
  return map.str();
}

// The helpers write into one directory, so a picture and the files that must lie beside it end up
// together. gtest builds a new fixture for each test, so nothing is carried over through it.
class GeoMaps : public ::testing::Test {
 protected:
  // The defaults give the 300 x 200 map on the turned grid, which most cases can use as it is. A
  // second call with the same name in one test would write to the same path.
  std::string Tiff(const std::string& name, const geomapwriter::TiffOptions& options = {},
                   const Affine& affine = kTurned, const std::string& projection = "EPSG:6677",
                   int32_t width = 300, int32_t height = 200) {
    const std::string path = dir.File(name);
    geomapwriter::WriteGeoTiff(path, width, height, affine, projection, options);
    return path;
  }
  std::string Png(const std::string& name, int32_t width, int32_t height) {
    const std::string path = dir.File(name);
    WriteBytes(path, picturewriter::Png(PatternImage(width, height)));
    return path;
  }

  // Every pixel of a 5 x 5 grid over the map: the position GDAL's transformer gives its
  // centre maps back to it.
  void ExpectGdalsPixels(const std::string& path, GeoMapInfo& info,
                         const std::string& options = {}) {
    // The skip returns from this helper only. The caller's loop goes on to its next case, so the
    // checks that do not need the program still run.
    if (!IsOnPath("gdaltransform")) GTEST_SKIP() << "gdaltransform is not installed";
    std::ostringstream input;
    input.precision(17);
    std::vector<std::pair<int32_t, int32_t>> pixels;
    for (int i = 0; i < 5; ++i) {
      for (int j = 0; j < 5; ++j) {
        // The integer division takes in both edges: a width of 300 gives columns 0, 74, 149, 224
        // and 299.
        pixels.emplace_back(i * (info.width - 1) / 4, j * (info.height - 1) / 4);
        // Asking for the centre leaves half a pixel on each side, so small differences between the
        // two calculations cannot tip the answer into a neighbouring pixel.
        input << pixels.back().first + 0.5 << ' ' << pixels.back().second + 0.5 << '\n';
      }
    }
    WriteFileText(dir.File("in.txt"), input.str());
    // The shell is there for the input redirection. The options stay outside the quotes so that
    // "-s_srs EPSG:6677" splits into two arguments, while the paths are in single quotes and so
    // must not contain one. With -output_xy each line holds two numbers, as the loop below reads
    // them.
    const ProgramResult r =
        RunProgram("/bin/sh", {"-c", "gdaltransform " + options + " -t_srs EPSG:4326 -output_xy '" +
                                         path + "' < '" + dir.File("in.txt") + "'"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    for (const auto& [x, y] : pixels) {
      double lon = 0, lat = 0;
      ASSERT_TRUE(lines >> lon >> lat) << r.out;
      int32_t px = -1, py = -1;
      // GDAL answers in degrees, longitude first; the georeference takes seconds of arc, latitude
      // first. So 35.7° goes in as 128520.
      ASSERT_TRUE(info.georeference->PositionToPixel(lat * 3600, lon * 3600, px, py));
      EXPECT_EQ(px, x) << "row " << y;
      EXPECT_EQ(py, y) << "column " << x;
    }
  }

  TempDir dir;
};

TEST_F(GeoMaps, EveryKindLoadsWithItsPixelsWhereGdalPutsThem) {
  struct Case {
    const char* name;
    // Writes the case's files and returns the path to open. It is called inside the loop, so a
    // failure while writing is reported under the case's name.
    std::function<std::string()> make;
    const char* kind;
    bool patternKept;              // pixels as written (not resampled by the writer)
    const char* gdalOptions = "";  // what GDAL's picture drivers do not read beside the map
    bool gdalReference = true;     // false: GDAL's transformer leaves out the overlay's rotation
  };
  // The last two fields have defaults, so a case gives them only where GDAL's transformer needs
  // help or cannot serve as the reference.
  const Case cases[] = {
      {"GeoTIFF, tiled, with overviews", [&] { return Tiff("tiled.tif", Options(true, true)); },
       "GeoTIFF", true},
      {"GeoTIFF tied by ground control points",
       [&] {
         // Four corners at 1.5 m a pixel, north up: corner (300, 200) lies at 380450, 3949700.
         std::vector<GDAL_GCP> gcps(4);
         const double at[4][2] = {{0, 0}, {300, 0}, {0, 200}, {300, 200}};
         // GDAL_GCP holds plain char pointers, which a string literal cannot initialise in C++, so
         // the empty texts are arrays.
         static char id[] = "", info[] = "";
         for (int i = 0; i < 4; ++i) {
           gcps[i] = GDAL_GCP{
               id, info, at[i][0], at[i][1], 380000.0 + 1.5 * at[i][0], 3950000.0 - 1.5 * at[i][1],
               0};
         }
         geomapwriter::TiffOptions options;
         options.gcps = gcps;
         return Tiff("gcps.tif", options, {}, "EPSG:32654");
       },
       "GeoTIFF", true},
      {"PNG with a world file and a .prj",
       [&] {
         const std::string path = Png("sheet.png", 240, 180);
         // A world file gives the step per column (x, y), the step per row (x, y), then the centre
         // of the top left pixel. The corner is half a step back both ways: x = -11999.05 - 0.95 -
         // 0.2 = -12000.2 and y = -34999.05 - 0.2 + 0.95 = -34998.3. Taking the centre for the
         // corner would shift the whole map by half a pixel.
         WriteFileText(dir.File("sheet.pgw"), "1.9\n0.4\n0.4\n-1.9\n-11999.05\n-34999.05\n");
         WriteFileText(dir.File("sheet.prj"), geomapwriter::Wkt("EPSG:6677"));
         return path;
       },
       "ワールドファイル", true, "-s_srs EPSG:6677"},
      {"OziExplorer .map",
       [&] {
         Png("ozi.png", 200, 150);
         WriteFileText(dir.File("ozi.map"), OziMap("ozi.png", "WGS 84"));
         return dir.File("ozi.map");
       },
       "OziExplorer", true},
      {"KML ground overlay, rotated",
       [&] {
         Png("overlay.png", 160, 120);
         WriteFileText(dir.File("overlay.kml"), GroundOverlay("overlay.png", 25.0));
         return dir.File("overlay.kml");
       },
       "KML", true, "", false},
      {"KMZ ground overlay",
       [&] {
         const std::string kmz = dir.File("packed.kmz");
         // Both calls name the same archive, the second adding to what the first made. The href is
         // relative to doc.kml at the archive's root, so it must match the entry name
         // files/sheet.png.
         geomapwriter::WriteIntoZip(kmz, "doc.kml", Bytes(GroundOverlay("files/sheet.png", 0.0)));
         geomapwriter::WriteIntoZip(kmz, "files/sheet.png",
                                    picturewriter::Png(PatternImage(160, 120)));
         return kmz;
       },
       "KML", true},
      {"MBTiles",
       [&] {
         // Web Mercator tiles come in fixed pixel sizes, 4.78 m and 2.39 m being the nearest to
         // these 4 m. Writing the pack therefore resamples the picture, and its colours are not
         // compared.
         const std::string tiff = Tiff("mercator.tif", {}, {15551000.0, 4.0, 0, 4260000.0, 0, -4.0},
                                       "EPSG:3857", 256, 256);
         geomapwriter::WriteMbtiles(tiff, dir.File("pack.mbtiles"));
         return dir.File("pack.mbtiles");
       },
       "MBTiles", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The files must exist before IsGeoMap is asked: a PNG counts as a map only with a world file
    // beside it.
    const std::string path = c.make();
    EXPECT_TRUE(GeoMapReader::IsGeoMap(path));
    GeoMapInfo info;
    std::string error;
    // An ASSERT ends the whole test at the first case that fails it, since the lines below use
    // what Describe and Load filled in; an EXPECT lets the other cases run.
    ASSERT_TRUE(GeoMapReader::Describe(path, info, error)) << error;
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_FALSE(info.projection.empty());
    GeoMap map;
    ASSERT_TRUE(GeoMapReader::Load(path, map, error)) << error;
    EXPECT_EQ(map.step, 1);
    EXPECT_EQ(map.surface.width(), info.width);
    EXPECT_EQ(map.surface.height(), info.height);
    if (c.patternKept) {
      // All three points lie inside the smallest picture of the table, 160 x 120.
      for (const auto& [x, y] : {std::pair{0, 0}, std::pair{37, 21}, std::pair{150, 110}}) {
        const auto bgr = geomapwriter::Pattern(x, y);
        // Pattern gives blue first and Rgb takes red first, hence the reversed indexes.
        EXPECT_EQ(map.surface.PixelAt(x, y), Rgb(bgr[2], bgr[1], bgr[0])) << x << "," << y;
      }
    }
    if (c.gdalReference) ExpectGdalsPixels(path, map.info, c.gdalOptions);
  }
}

// GDAL's transformer leaves this rotation out, so the expected corners are worked out here instead
// of being asked of it.
TEST_F(GeoMaps, AnOverlaysRotationTurnsThePictureAboutTheCentreOfItsBox) {
  Png("turned.png", 160, 120);
  WriteFileText(dir.File("turned.kml"), GroundOverlay("turned.png", 25.0));
  GeoMapInfo info;
  std::string error;
  ASSERT_TRUE(GeoMapReader::Describe(dir.File("turned.kml"), info, error)) << error;
  // The box's corners turned 25° counter-clockwise about (139.706, 35.705), in degrees.
  const double t = 25.0 * 3.14159265358979323846 / 180.0;
  // These are corner points, not pixel indexes: column 160 is the right edge of the last pixel,
  // 159.
  const struct {
    double column, row, lon, lat;
  } corners[] = {{0, 0, 139.700, 35.710},
                 {160, 0, 139.712, 35.710},
                 {0, 120, 139.700, 35.700},
                 {160, 120, 139.712, 35.700}};
  for (const auto& c : corners) {
    const double dx = c.lon - 139.706, dy = c.lat - 35.705;
    // For the top left corner dx = -0.006 and dy = 0.005, which gives 139.69845, 35.70700: it
    // moves left and down, as a counter-clockwise turn should. The turn is made in plain degrees,
    // with no scaling of longitude for the latitude.
    const double lon = 139.706 + std::cos(t) * dx - std::sin(t) * dy;
    const double lat = 35.705 + std::sin(t) * dx + std::cos(t) * dy;
    double gotLat = 0, gotLon = 0;
    ASSERT_TRUE(info.georeference->PointToPosition(c.column, c.row, gotLat, gotLon));
    // The results are in seconds of arc, so the tolerance is about 3 cm on the ground.
    EXPECT_NEAR(gotLon, lon * 3600, 1e-3);
    EXPECT_NEAR(gotLat, lat * 3600, 1e-3);
  }
}

TEST_F(GeoMaps, AMapTooLargeForItsSurfaceIsReadAtACoarserLevelWithItsGeoreference) {
  const std::string path = Tiff("big.tif", Options(true, true));
  GeoMapInfo whole;
  std::string error;
  ASSERT_TRUE(GeoMapReader::Describe(path, whole, error)) << error;
  GeoMap map;
  // The map has exactly 60,000 pixels and still must not load whole, so the limit cannot be read
  // as the number of pixels that fit. At three bytes a pixel the full picture takes 180,000 bytes
  // and the halved one 45,000.
  ASSERT_TRUE(GeoMapReader::Load(path, map, error, 300 * 200));
  EXPECT_EQ(map.step, 2);
  EXPECT_EQ(map.surface.width(), 150);
  EXPECT_EQ(map.surface.height(), 100);
  // A position lands on the coarse pixel that covers its fine one.
  double lat = 0, lon = 0;
  // Point (101.5, 61.5) is the centre of fine pixel (101, 61). At step 2 it becomes (50.75,
  // 30.75), inside coarse pixel (50, 30). The loaded map's georeference must therefore count
  // coarse pixels, while the one from Describe counts full ones.
  ASSERT_TRUE(whole.georeference->PointToPosition(101.5, 61.5, lat, lon));
  int32_t x = 0, y = 0;
  ASSERT_TRUE(map.info.georeference->PositionToPixel(lat, lon, x, y));
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 30);
}

TEST_F(GeoMaps, BadInputIsRefusedWithAMessage) {
  struct Case {
    const char* name;
    std::function<std::string()> make;
    // A phrase the message must contain, not the whole message.
    const char* says;
  };
  const Case cases[] = {
      {"a GeoTIFF whose tiles are cut off",
       [&] {
         const std::string path = Tiff("cut.tif", Options(true, false));
         std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
         return path;
       },
       "読み取れません"},
      {"a GeoTIFF with no projection",
       [&] { return Tiff("bare.tif", Options(false, false, true)); }, "投影法がありません"},
      {"a .map naming an unknown datum",
       [&] {
         // The picture exists and has the size the file states, which leaves the datum as the
         // thing to refuse.
         Png("odd.png", 200, 150);
         WriteFileText(dir.File("odd.map"), OziMap("odd.png", "Atlantis 1900"));
         return dir.File("odd.map");
       },
       "測地系が分からない"},
      {"a KMZ with a path out of the archive",
       [&] {
         // The picture really is there, beside the archive, so the refusal has to come from the
         // path and not from a file that cannot be found.
         Png("outside.png", 16, 16);
         const std::string kmz = dir.File("escape.kmz");
         geomapwriter::WriteIntoZip(kmz, "doc.kml", Bytes(GroundOverlay("../outside.png", 0)));
         return kmz;
       },
       "地図の外を指すパス"},
      {"an MBTiles file that is not SQLite",
       [&] {
         WriteFileText(dir.File("text.mbtiles"), "not a database at all\n");
         return dir.File("text.mbtiles");
       },
       "地図として読み取れません"},
      {"an MBTiles file with no tiles table",
       [&] {
         const std::string path = dir.File("empty.mbtiles");
         RunProgram("/usr/bin/sqlite3",
                    {path,
                     "CREATE TABLE metadata (name text, value text); INSERT INTO metadata "
                     "VALUES ('name', 'x'), ('format', 'png');"});
         return path;
       },
       "地図として読み取れません"},
      {"a world file with a zero pixel size",
       [&] {
         const std::string path = Png("flat.png", 20, 20);
         // With all four steps zero, every pixel falls on one position, and there is no way back
         // from a position to a pixel.
         WriteFileText(dir.File("flat.pgw"), "0\n0\n0\n0\n-12000\n-35000\n");
         WriteFileText(dir.File("flat.prj"), geomapwriter::Wkt("EPSG:6677"));
         return path;
       },
       "画素の大きさが 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.make();
    GeoMap map;
    std::string error;
    EXPECT_FALSE(GeoMapReader::Load(path, map, error));
    // A refused map must leave no usable surface behind, so a caller cannot draw a half-read one.
    EXPECT_FALSE(map.surface.IsValid());
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST_F(GeoMaps, APictureIsTheDevicesWhileItHasACalibrationFile) {
  const std::string path = Png("both.png", 20, 20);
  EXPECT_FALSE(GeoMapReader::IsGeoMap(path));  // no world file
  WriteFileText(dir.File("both.pgw"), "1\n0\n0\n-1\n0\n0\n");
  EXPECT_TRUE(GeoMapReader::IsGeoMap(path));
  // The calibration file's name is added to the full picture name, both.png.fix, whereas the world
  // file replaces the extension. With both present the calibration wins and the picture is no
  // longer a map.
  WriteFileText(path + ".fix", std::string(80, '\0'));
  EXPECT_FALSE(GeoMapReader::IsGeoMap(path));
  // IsGeoMapName judges by the name alone, in either case of letters: none of these files exists.
  EXPECT_TRUE(GeoMapReader::IsGeoMapName("A.TIF"));
  EXPECT_TRUE(GeoMapReader::IsGeoMapName("pack.mbtiles"));
  EXPECT_FALSE(GeoMapReader::IsGeoMapName("a.bmp"));
}

}  // namespace

namespace {

// The overview pixels GDAL itself gives for a window of a level: the reference for a frame
// drawn from that level.
std::vector<uint8_t> GdalWindow(const std::string& path, int overview, int x, int y, int w, int h) {
  // An overview of -1 means the full picture; otherwise x, y, w and h count that overview's own
  // pixels. The window and the buffer have the same size, so GDAL resamples nothing.
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  std::vector<uint8_t> out(size_t(w) * h * 3);
  for (int b = 0; b < 3; ++b) {
    // Bands 3, 2, 1 go to bytes 0, 1, 2 of each pixel, giving the blue, green, red order of a
    // surface row.
    GDALRasterBandH band = GDALGetRasterBand(ds, 3 - b);
    if (overview >= 0) band = GDALGetOverview(band, overview);
    EXPECT_EQ(GDALRasterIO(band, GF_Read, x, y, w, h, out.data() + b, w, h, GDT_Byte, 3, w * 3),
              CE_None);
  }
  GDALClose(ds);
  return out;
}

// Only 3 * w bytes of each row are taken, so any padding at the end of a DIB row stays out of the
// comparison. The surface must be at least w by h.
std::vector<uint8_t> Pixels(const DibSurface& s, int w, int h) {
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y) out.insert(out.end(), s.Row(y), s.Row(y) + 3 * w);
  return out;
}

TEST_F(GeoMaps, ALargeMapIsReadWindowByWindowThroughTheTileCache) {
  const std::string path = Tiff("large.tif", Options(true, true), kTurned, "EPSG:6677", 1000, 700);
  auto tiles = std::make_shared<TileCache>(size_t{64} << 20);
  GeoMap map;
  std::string error;
  // The limit is far below the map's size, as in the coarser-level test, but passing a tile cache
  // makes Load give a window at full size instead of a reduced surface.
  ASSERT_TRUE(GeoMapReader::Load(path, map, error, 100 * 100, tiles)) << error;
  ASSERT_TRUE(map.window);
  EXPECT_EQ(map.window->width(), 1000);
  EXPECT_EQ(map.window->height(), 700);
  EXPECT_EQ(map.surface.width(), 1);  // a stand-in: the map is never held whole
  // Its georeference is the whole map's.
  GeoMapInfo whole;
  ASSERT_TRUE(GeoMapReader::Describe(path, whole, error));
  EXPECT_EQ(map.info.georeference->affine(), whole.georeference->affine());

  DibSurface frame;
  ASSERT_TRUE(frame.Create(320, 240));
  // At 100 %, across tile edges: the picture's own pixels.
  ASSERT_TRUE(map.window->Draw(frame.View(), Rect{0, 0, 320, 240}, Rect{200, 150, 520, 390}));
  // With the window starting at (200, 150), frame pixels (55, 105) and (56, 106) are map pixels
  // (255, 255) and (256, 256), the two sides of a corner between 256-pixel tiles. The other two
  // are the frame's own corners.
  for (const auto& [x, y] :
       {std::pair{0, 0}, std::pair{55, 105}, std::pair{56, 106}, std::pair{319, 239}}) {
    const auto bgr = geomapwriter::Pattern(200 + x, 150 + y);
    EXPECT_EQ(frame.PixelAt(x, y), Rgb(bgr[2], bgr[1], bgr[0])) << x << "," << y;
  }
  // At 25 %: the overview of a quarter, as GDAL reads it.
  ASSERT_TRUE(map.window->Draw(frame.View(), Rect{0, 0, 200, 150}, Rect{0, 0, 800, 600}));
  // Overview 0 is the half-size level, so index 1 is the quarter: 800 x 600 map pixels become 200
  // x 150.
  const auto overview = GdalWindow(path, 1, 0, 0, 200, 150);
  DibSurface part;
  ASSERT_TRUE(part.Create(200, 150));
  // This draw covered only the top left 200 x 150 of the 320 x 240 frame, so 200 * 3 = 600 bytes
  // of each row are compared.
  for (int y = 0; y < 150; ++y) std::copy_n(frame.Row(y), 600, part.Row(y));
  EXPECT_EQ(Pixels(part, 200, 150), overview);
  // Over the map's corner: its pixels up to the edge, black beyond it.
  ASSERT_TRUE(map.window->Draw(frame.View(), Rect{0, 0, 320, 240}, Rect{900, 600, 1220, 840}));
  // The window starts at (900, 600), so the map's last pixel (999, 699) is frame pixel (99, 99).
  // Frame column 100 and row 100 are the first beyond the edge.
  const auto corner = geomapwriter::Pattern(999, 699);
  EXPECT_EQ(frame.PixelAt(99, 99), Rgb(corner[2], corner[1], corner[0]));
  EXPECT_EQ(frame.PixelAt(100, 50), 0u);
  EXPECT_EQ(frame.PixelAt(50, 100), 0u);
  // Bounded: a small cache holds no more than its limit, whatever is drawn.
  tiles->SetLimit(4 * 256 * 256 * 3);
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(map.window->Draw(frame.View(), Rect{0, 0, 320, 240},
                                 Rect{i * 60, i * 40, i * 60 + 320, i * 40 + 240}));
    EXPECT_LE(tiles->bytes(), tiles->limit());
  }
  // The cache is held by this test too and outlives the window, so its count can drop to zero only
  // if closing the window removes the tiles.
  map.window.reset();
  EXPECT_EQ(tiles->bytes(), 0u);  // a closed map's tiles are given up
}

}  // namespace

namespace {

TEST_F(GeoMaps, ReferencePointsWrittenAsAnOziExplorerFileReadBackThroughGdal) {
  Png("scan.png", 200, 150);
  // Each point is latitude and longitude in seconds of arc, then the pixel: 35 * 3600 + 43 * 60 =
  // 128580.
  const std::vector<FitPoint> points{
      {128580.0, 502800.0, 0, 0},         // 35°43′ N 139°40′ E
      {128580.0, 502860.0, 200, 0},       // 1′ east
      {128520.0, 502800.0, 0, 150},       // 1′ south
      {128520.5, 502859.25, 200, 150},    // a little off
      {-128520.25, -502800.5, 100, 75}};  // south and west, to show the hemispheres
  WriteFileText(dir.File("scan.png.map"), OziMapWriter::Text("scan.png", 200, 150, points));
  GeoMapInfo info;
  std::string error;
  ASSERT_TRUE(GeoMapReader::Describe(dir.File("scan.png.map"), info, error)) << error;
  EXPECT_EQ(info.kind, "OziExplorer");
  // The loop indexes both lists together, so the counts must agree first, and the points must come
  // back in the order they were written.
  ASSERT_EQ(info.points.size(), points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    // The file holds degrees and decimal minutes, so some rounding is allowed, but little: the
    // fifth latitude is 35°42.00417′, and four decimals, 42.0042′, would already be 0.002″ off.
    EXPECT_NEAR(info.points[i].latitude, points[i].latitude, 1e-3) << i;
    EXPECT_NEAR(info.points[i].longitude, points[i].longitude, 1e-3) << i;
    EXPECT_EQ(info.points[i].x, points[i].x);
    EXPECT_EQ(info.points[i].y, points[i].y);
  }
  // GDAL's georeference of the file is the points' least-squares fit, as ours is.
  const auto fit = FitAffine(points, error);
  ASSERT_TRUE(fit);
  // Five points give ten equations for six coefficients, and they do not agree exactly, so a
  // georeference taken from just three of them would not match this fit.
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(info.georeference->affine()[i], fit->affine[i], 1e-8) << i;
  }
}

}  // namespace
