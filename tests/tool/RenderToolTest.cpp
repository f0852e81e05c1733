// pkurevo-tool render, run as the real binary on files made here: the PNG it writes and its
// answers to wrong arguments and unreadable files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "data/LandmarkFile.h"
#include "data/TrackFile.h"
#include "geo/Calibration.h"
#include "maps/PictureReader.h"
#include "support/BmpWriter.h"
#include "support/GeoMapWriter.h"
#include "support/PictureWriter.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

ProgramResult Tool(const std::vector<std::string>& args) { return RunProgram(PK_TOOL, args); }

// Appends the low 16 bits of v, low byte first, as bitmap headers need them; the casts drop
// whatever stands above.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so the four bytes come out little-endian: 54 becomes 36 00 00 00 in
// hex.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

// A 24-bit bottom-up bitmap of soft colour bands.
std::vector<uint8_t> Bitmap(int32_t w, int32_t h) {
  // Bitmap rows are padded to a multiple of four bytes. Adding 3 and clearing the two low bits
  // rounds up: a width of 50 gives 150, then 152, while 500 gives 1500 and stays.
  const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  std::vector<uint8_t> out{'B', 'M'};
  // Size of the whole file, headers included: for 500 x 400 that is 54 + 1500 * 400 = 600054.
  Put32(out, 54 + stride * static_cast<uint32_t>(h));
  Put32(out, 0);
  // Offset of the first pixel: 14 bytes of file header and the 40 of the info header.
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(w));
  Put32(out, static_cast<uint32_t>(h));
  Put16(out, 1);
  Put16(out, 24);
  // Compression, image size, two resolutions and two palette counts stay zero; their 24 bytes fill
  // the info header up to the 40 it declares.
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  // A positive height in the header means the bottom row is stored first, hence the countdown.
  for (int32_t y = h - 1; y >= 0; --y) {
    for (int32_t x = 0; x < w; ++x) {
      // Bytes go blue, green, red. Green and red stay within 150 to 249, so the casts lose nothing
      // and no pixel made here has the colour that GridPixels counts.
      out.push_back(200);
      out.push_back(static_cast<uint8_t>(150 + y % 100));
      out.push_back(static_cast<uint8_t>(150 + x % 100));
    }
    for (uint32_t pad = static_cast<uint32_t>(w) * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

// Width and height from the PNG header: signature, IHDR length and type, then both sizes.
bool PngSize(const std::string& path, uint32_t& w, uint32_t& h) {
  auto bytes = ReadWholeFile(path);
  // The 24 bytes are 8 of signature, 4 of length, 4 of type and 4 for each size, so the reads
  // below stay in range. On failure w and h keep the caller's values.
  if (!bytes || bytes->size() < 24 || (*bytes)[1] != 'P' || (*bytes)[2] != 'N') return false;
  // PNG numbers are big-endian: 00 00 01 40 reads as 320. The casts come before the shifts so that
  // a high top byte is not shifted into the sign of an int.
  auto be = [&](size_t at) {
    return static_cast<uint32_t>((*bytes)[at]) << 24 |
           static_cast<uint32_t>((*bytes)[at + 1]) << 16 |
           static_cast<uint32_t>((*bytes)[at + 2]) << 8 | (*bytes)[at + 3];
  };
  w = be(16);
  h = be(20);
  return true;
}

// GoogleTest builds a new fixture for each test, so SetUp writes the whole set of files again and
// a test may overwrite or delete them, as the calibration test does with map.bmp.fix.
class RenderTool : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> bmp = Bitmap(500, 400);
    ASSERT_TRUE(WriteFileAtomically(temp.File("map.bmp"), bmp));
    Calibration c;
    // The two points lie at opposite corners of the 500 x 400 bitmap: latitude falls by 400
    // seconds of arc over 400 rows and longitude grows by 500 over 500 columns, so one pixel is
    // one second each way.
    c.ref1 = ReferencePoint{128400.0, 503100.0, 0, 0};
    c.ref2 = ReferencePoint{128000.0, 503600.0, 400, 500};
    // Runs after both points are set and before ToBytes, so the file is written from a calibration
    // that already reflects them.
    c.Recompute();
    auto fix = c.ToBytes();
    // The calibration belongs to a map by name: the map's full file name, extension included, with
    // .fix added.
    ASSERT_TRUE(WriteFileAtomically(temp.File("map.bmp.fix"), fix));
    std::vector<TrackPoint> points;
    // The track stays inside the map: with one second per pixel it starts at column 50, row 50 and
    // ends, at i = 29, at column 166, row 195.
    for (int i = 0; i < 30; ++i) {
      TrackPoint p;
      p.time = 1000000000 + 10 * i;
      p.latitude = 128350.0 - 5 * i;
      p.longitude = 503150.0 + 4 * i;
      p.altitude = 10.0 + i;
      points.push_back(p);
    }
    ASSERT_TRUE(WriteTrackFile(temp.File("walk.mmm"), 30, points));
    LandmarkSlots slots;
    // Column 100, row 100 of the map, close to the track, which crosses that row at column 90 (i =
    // 10).
    slots[0].latitude = 128300.0;
    slots[0].longitude = 503200.0;
    slots[0].range = 10.0;
    slots[0].visible = 1;
    slots[0].displayBits = 3;
    slots[0].name.assign(1, u'駅');
    ASSERT_TRUE(WriteLandmarkFileAt(temp.File("marks.mm4"), 1, slots));
    // One valid fix with satellites 04 and 05 both in use and in view, for the status picture.
    // WrongArgumentsAndUnreadableFiles also passes this log as a map, to have a file that exists
    // but is no picture.
    WriteFileText(temp.File("log.nmea"),
                  "$GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1*39\r\n"
                  "$GPGSV,1,1,02,04,75,045,42,05,40,120,35*70\r\n"
                  "$GPRMC,123519.00,A,3540.1234,N,13945.5000,E,10.5,30.0,230304,,*1A\r\n");
  }
  TempDir temp;
};

// The zoom must change only what is drawn, not the picture's size: every value has to give the 320
// x 240 asked for.
TEST_F(RenderTool, MapModeFramesAtEveryZoom) {
  const std::vector<std::string> zooms{"25", "50", "100", "200", "300"};
  for (const std::string& zoom : zooms) {
    SCOPED_TRACE(zoom);
    std::string name = "frame";
    name.append(zoom);
    name.append(".png");
    const std::string out = temp.File(name);
    ProgramResult r = Tool({"render", "--map", temp.File("map.bmp"), "--track",
                            temp.File("walk.mmm"), "--landmarks", temp.File("marks.mm4"), "--zoom",
                            zoom, "--scroll", "10,20", "--size", "320x240", "--out", out});
    // Checked before the PNG is opened, so a failed run shows the tool's own message instead of a
    // missing file.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(PngSize(out, w, h));
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);
  }
}

// The bitmap is decoded with PictureReader and encoded again in the two other formats, so all
// three maps start from the same pixels.
TEST_F(RenderTool, PngAndJpegMapsDrawAsTheBitmapDoes) {
  DibSurface surface;
  ASSERT_TRUE(PictureReader::Load(temp.File("map.bmp"), surface));
  bmpwriter::Image image{surface.width(), surface.height(), {}};
  // Rows from the top, left to right within each, is the order in which the image's pixels are
  // appended.
  for (int32_t y = 0; y < surface.height(); ++y)
    for (int32_t x = 0; x < surface.width(); ++x) image.pixels.push_back(surface.PixelAt(x, y));
  ASSERT_TRUE(WriteFileAtomically(temp.File("map.png"), picturewriter::Png(image)));
  ASSERT_TRUE(WriteFileAtomically(temp.File("map.jpg"), picturewriter::Jpeg(image)));
  // Each copy needs a calibration file under its own name; otherwise it would be drawn
  // uncalibrated and could not match the bitmap's frame.
  const auto fix = ReadWholeFile(temp.File("map.bmp.fix"));
  ASSERT_TRUE(fix);
  for (const char* name : {"map.png.fix", "map.jpg.fix"}) {
    ASSERT_TRUE(WriteFileAtomically(temp.File(name), *fix));
  }
  // The JPEG run is checked for its exit code alone, since lossy compression may alter pixels. The
  // PNG's frame is compared with the bitmap's byte for byte.
  for (const char* map : {"map.bmp", "map.png", "map.jpg"}) {
    ProgramResult r =
        Tool({"render", "--map", temp.File(map), "--track", temp.File("walk.mmm"), "--size",
              "320x240", "--out", temp.File(std::string(map) + ".out.png")});
    ASSERT_EQ(r.exitCode, 0) << map << ": " << r.err;
  }
  // PNG keeps every pixel: the very same frame.
  EXPECT_EQ(ReadFileText(temp.File("map.png.out.png")), ReadFileText(temp.File("map.bmp.out.png")));
}

// No .fix file is written for map.tif, so its place comes from the file itself. The six numbers
// are left edge, pixel width, row skew, top edge, column skew and pixel height in degrees: 503100
// / 3600 = 139.75 east. The height is negative because rows run south.
TEST_F(RenderTool, AMapWithItsOwnGeoreferenceDrawsAndABrokenOneIsRefused) {
  // The bitmap's place as a GeoTIFF: a second of arc per pixel from its top-left corner.
  geomapwriter::WriteGeoTiff(temp.File("map.tif"), 500, 400,
                             {503100.0 / 3600, 1.0 / 3600, 0, 128400.0 / 3600, 0, -1.0 / 3600},
                             "EPSG:4326");
  ProgramResult r = Tool({"render", "--map", temp.File("map.tif"), "--track", temp.File("walk.mmm"),
                          "--size", "320x240", "--out", temp.File("tif.png")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(PngSize(temp.File("tif.png"), w, h));
  EXPECT_EQ(w, 320u);
  // The extension promises a tile database and the content is plain text, so the map must be
  // refused with exit code 1 and a message, in Japanese, that it cannot be read as a map.
  WriteFileText(temp.File("broken.mbtiles"), "not a database\n");
  r = Tool({"render", "--map", temp.File("broken.mbtiles"), "--out", temp.File("no.png")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("地図として読み取れません"), std::string::npos) << r.err;
}

TEST_F(RenderTool, AGeoreferencedMapIsRefusedWithItsReasonWithoutTheGdalModule) {
  // GDAL's module is loaded on the first such map; missing or damaged, the map is refused.
  geomapwriter::WriteGeoTiff(temp.File("map.tif"), 50, 40,
                             {139.0, 1.0 / 3600, 0, 35.0, 0, -1.0 / 3600}, "EPSG:4326");
  WriteFileText(temp.File("damaged.so"), "not a library\n");
  // The two modules fail differently: one path does not exist and must be reported as not found,
  // the other exists but cannot be loaded, and its file name must appear in the reason.
  struct Case {
    std::string module, reason;
  } cases[] = {{temp.File("none.so"), "見つかりません"}, {temp.File("damaged.so"), "damaged.so"}};
  for (const Case& c : cases) {
    // Set in the test's own process, from which the tool inherits it. It is removed right after
    // the run, before any check, so later tests in this process do not see it.
    setenv("PKUREVO_GDAL_MODULE", c.module.c_str(), 1);
    const ProgramResult r =
        Tool({"render", "--map", temp.File("map.tif"), "--out", temp.File("no.png")});
    unsetenv("PKUREVO_GDAL_MODULE");
    EXPECT_EQ(r.exitCode, 1) << c.module;
    EXPECT_NE(r.err.find("pkurevo-gdal.so を読み込めません"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    // A refused map must leave no picture behind.
    EXPECT_FALSE(FileExists(temp.File("no.png")));
  }
}

// No size is passed, so the 240 x 268 expected below is what the tool picks for this mode by
// itself.
TEST_F(RenderTool, StatusModeFromALog) {
  const std::string out = temp.File("status.png");
  ProgramResult r = Tool({"render", "--map", temp.File("map.bmp"), "--status-mode", "2", "--nmea",
                          temp.File("log.nmea"), "--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(PngSize(out, w, h));
  EXPECT_EQ(w, 240u);
  EXPECT_EQ(h, 268u);
}

TEST_F(RenderTool, HelpPrintsTheUsageWithTheMapOptional) {
  for (const char* flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    const ProgramResult r = Tool({"render", flag});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // rfind with position 0 can match only at the start, so this asks that the output begin with
    // the usage line. The square brackets around --map mark it as optional.
    EXPECT_EQ(r.out.rfind("usage: pkurevo-tool render [--map M.bmp] [--track T.mmm]", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("--out F.png"), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
}

// A map without a calibration file is the view's before any map: its reference marks at the
// unset (-1, -1). A damaged file is drawn as it reads, and said so once, with its reason.
TEST_F(RenderTool, CalibrationFileMissingUnsetOrDamaged) {
  // With a track, so that no "no track" notice covers the top left corner; only the tool's
  // own lines of stderr count (Qt may add notes of its own).
  auto render = [&](const std::string& out) {
    ProgramResult r = Tool({"render", "--map", temp.File("map.bmp"), "--track",
                            temp.File("walk.mmm"), "--size", "64x48", "--out", temp.File(out)});
    // The stream holds its own copy of the text, so r.err can be emptied and refilled with the
    // tool's lines. getline strips each line end, which is why it is added back.
    std::istringstream in(r.err);
    r.err.clear();
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("pkurevo-tool", 0) == 0) r.err += line + "\n";
    }
    return r;
  };
  const std::string fix = temp.File("map.bmp.fix");
  // An unset calibration saved to disk draws the same frame as no file at all, but it earns a
  // warning; a missing file is normal and stays silent.
  const auto unset = Calibration::Unset().ToBytes();
  ASSERT_TRUE(WriteFileAtomically(fix, unset));
  ProgramResult r = render("unset.png");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "pkurevo-tool render: warning: " + fix +
                       ": its reference points do not tie the map to the earth; the map is drawn "
                       "uncalibrated\n");
  ::unlink(fix.c_str());
  r = render("none.png");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFileText(temp.File("none.png")), ReadFileText(temp.File("unset.png")));

  // All zeros put both reference marks at pixel (0, 0), inside the window, so this frame must
  // differ from the one whose marks stand at (-1, -1).
  std::vector<uint8_t> zeros(Calibration::kFileSize, 0);
  ASSERT_TRUE(WriteFileAtomically(fix, zeros));
  r = render("zeros.png");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(ReadFileText(temp.File("zeros.png")), ReadFileText(temp.File("none.png")))
      << "marks at (0, 0) and at (-1, -1) look alike";

  // The same two points as in SetUp, whose file the steps above have overwritten.
  Calibration good;
  good.ref1 = ReferencePoint{128400.0, 503100.0, 0, 0};
  good.ref2 = ReferencePoint{128000.0, 503600.0, 400, 500};
  good.Recompute();
  const auto goodBytes = good.ToBytes();
  std::vector<uint8_t> longer(goodBytes.begin(), goodBytes.end());
  // 80 good bytes and 20 zeros: the tool must use the first part and say that it ignores the rest.
  longer.resize(100, 0);
  const std::string prefix = "pkurevo-tool render: warning: ";
  // Each expected text is the whole of the tool's stderr, so a second warning or a repeated one
  // fails the case. None of these files stops the run: the exit code is 0 throughout.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string expected;  // on stderr
  } cases[] = {
      {"cut to 40 bytes", std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + 40),
       prefix + fix +
           ": 40 bytes, not the 80 of a calibration file; the map is drawn "
           "uncalibrated\n"},
      {"longer, the first 80 bytes good", longer,
       prefix + fix + ": longer than the 80 bytes of a calibration file (the rest is ignored)\n"},
      {"zero-filled", zeros,
       prefix + fix +
           ": its reference points do not tie the map to the earth; the map is drawn "
           "uncalibrated\n"},
      {"good", std::vector<uint8_t>(goodBytes.begin(), goodBytes.end()), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileAtomically(fix, c.bytes));
    r = render("damaged.png");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, c.expected);
  }
  ::unlink(fix.c_str());
  // The file has to be unlinked first, because mkdir fails on a name that exists. A folder in its
  // place is reported, and the frame equals the one drawn without a calibration.
  ASSERT_EQ(::mkdir(fix.c_str(), 0755), 0);
  r = render("folder.png");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err,
            prefix + "cannot read " + fix + ": is a folder; the map is drawn uncalibrated\n");
  EXPECT_EQ(ReadFileText(temp.File("folder.png")), ReadFileText(temp.File("none.png")));
}

TEST_F(RenderTool, WrongArgumentsAndUnreadableFiles) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // 2 for arguments the tool rejects, 1 for a file it cannot read or write.
    int exitCode;
  };
  // Shared by the cases that name a good output path, so the single check after the loop shows
  // that none of them wrote a picture.
  const std::string out = temp.File("x.png");
  const Case cases[] = {
      {"zoom outside the table", {"--map", temp.File("map.bmp"), "--zoom", "33", "--out", out}, 2},
      {"no output", {"--map", temp.File("map.bmp")}, 2},
      {"bad size", {"--map", temp.File("map.bmp"), "--size", "0x10", "--out", out}, 2},
      {"negative scroll", {"--map", temp.File("map.bmp"), "--scroll", "-1,0", "--out", out}, 2},
      {"status mode 3", {"--status-mode", "3", "--out", out}, 2},
      {"unknown option", {"--colour", "red", "--out", out}, 2},
      {"missing map", {"--map", temp.File("none.bmp"), "--out", out}, 1},
      {"not a bitmap", {"--map", temp.File("log.nmea"), "--out", out}, 1},
      {"missing track",
       {"--map", temp.File("map.bmp"), "--track", temp.File("no.mmm"), "--out", out},
       1},
      {"output folder missing", {"--map", temp.File("map.bmp"), "--out", temp.File("no/x.png")}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"render"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramResult r = Tool(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_FALSE(FileExists(out));
}

}  // namespace

namespace {

// Counts pixels of exactly the grid's colour. An unreadable picture gives -1, which fails both the
// test for zero and the test for more than 400.
int32_t GridPixels(const std::string& png) {
  DibSurface surface;
  if (!PictureReader::Load(png, surface)) return -1;
  int32_t count = 0;
  for (int32_t y = 0; y < surface.height(); ++y)
    for (int32_t x = 0; x < surface.width(); ++x) count += surface.PixelAt(x, y) == Rgb(0, 64, 255);
  return count;
}

TEST_F(RenderTool, GridOverTheMapInEachSystem) {
  const std::vector<std::string> base{"render",
                                      "--map",
                                      temp.File("map.bmp"),
                                      "--track",
                                      temp.File("walk.mmm"),
                                      "--size",
                                      "320x240",
                                      "--zoom",
                                      "200"};
  // The frame without a grid is the control: it must hold no pixel of that colour, or the counts
  // below would prove nothing.
  std::vector<std::string> plain = base;
  plain.insert(plain.end(), {"--out", temp.File("plain.png")});
  ASSERT_EQ(Tool(plain).exitCode, 0);
  EXPECT_EQ(GridPixels(temp.File("plain.png")), 0);
  for (const char* grid : {"utm", "mgrs", "jpr", "latlon"}) {
    SCOPED_TRACE(grid);
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--grid", grid, "--out", temp.File("grid.png")});
    const ProgramResult r = Tool(args);
    // grid.png is reused in each round; stopping on a failed run keeps the previous system's
    // picture from being counted.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Two lines or more across a 320 x 240 window.
    EXPECT_GT(GridPixels(temp.File("grid.png")), 400);
  }
  std::vector<std::string> bad = base;
  bad.insert(bad.end(), {"--grid", "osgb", "--out", temp.File("bad.png")});
  const ProgramResult r = Tool(bad);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--grid must be"), std::string::npos);
}

}  // namespace
