/*
 * Runs a MapCatalog over files in temporary folders and checks which pictures it lists, what
 * extent each entry gets, and how scans behave when they overlap, report progress or are stopped.
 * A map is a picture plus a calibration under the same name with .fix added, or one georeferenced
 * TIFF. The catalogue scans on a worker of its own, so a test calls Start, then Scan, which sets
 * the folder and blocks until a scan is over, before it reads entries; the test of overlapping
 * rescans calls SetFolder directly instead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "base/FileIo.h"
#include "base/LittleEndian.h"
#include "base/ProgressTask.h"
#include "base/Text.h"
#include "geo/Calibration.h"
#include "maps/MapCatalog.h"
#include "maps/PictureReader.h"
#include "support/BmpWriter.h"
#include "support/GeoMapWriter.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"

namespace {

// A picture that has a size and nothing else: an RLE8 header over an end-of-bitmap code,
// so large maps cost a few bytes.
void WritePicture(const std::string& path, int32_t width, int32_t height) {
  LittleEndianWriter w;
  w.U8('B');
  w.U8('M');
  // The file size is 14 bytes of file header, 40 of info header, 8 for two palette entries and 2
  // of data, 64 in all; the data offset below is the same sum without the data, 62. A change to
  // one part must reach both.
  w.U32(14 + 40 + 8 + 2);
  w.U32(0);
  w.U32(14 + 40 + 8);
  w.U32(40);
  w.I32(width);
  w.I32(height);
  w.U16(1);
  w.U16(8);
  w.U32(1);
  w.U32(2);
  w.U32(0);
  w.U32(0);
  w.U32(2);
  w.U32(0);
  for (int i = 0; i < 8; ++i) w.U8(0);
  w.U8(0);
  w.U8(1);
  const auto& b = w.bytes();
  WriteFileText(path, std::string(b.begin(), b.end()));
}

// Each reference point is given as latitude, longitude, y, x, with the row before the column.
// Recompute has to follow both assignments, since it works from the points.
Calibration Calibrated(double lat1, double lon1, int32_t y1, int32_t x1, double lat2, double lon2,
                       int32_t y2, int32_t x2) {
  Calibration c;
  c.ref1 = {lat1, lon1, y1, x1};
  c.ref2 = {lat2, lon2, y2, x2};
  c.Recompute();
  return c;
}

// ref1 (128400", 503100") at pixel (100, 200), ref2 (127800", 504300") at (1100, 1200).
const Calibration kNorthUp =
    Calibrated(128400.0, 503100.0, 200, 100, 127800.0, 504300.0, 1200, 1100);

void WriteCalibration(const std::string& path, const Calibration& c, size_t bytes = 80) {
  const auto form = c.ToBytes();
  WriteFileText(path, std::string(form.begin(), form.begin() + static_cast<long>(bytes)));
}

// Polls every 2 ms, for 20 s at most. Both conditions are needed: the count alone could rise while
// a further queued scan is already running, and the worker may also count as waiting before it has
// noticed the new folder.
bool WaitForScan(const MapCatalog& catalog, uint64_t before) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (catalog.completedScans() > before && catalog.IsWaiting()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void Scan(MapCatalog& catalog, std::u16string_view folder) {
  // Read before SetFolder: a small folder can be scanned so fast that a count taken afterwards
  // would already include the scan, and the wait would run into its deadline.
  const uint64_t before = catalog.completedScans();
  catalog.SetFolder(folder);
  ASSERT_TRUE(WaitForScan(catalog, before)) << "scan did not finish";
}

std::u16string U16(const std::string& s) { return Utf16FromUtf8(s); }

}  // namespace

// Only a.bmp has a calibration, so one entry remains. kNorthUp spans 1200" over 1000 columns and
// 600" over 1000 rows, 1.2" and 0.6" per pixel, so pixel (0, 0) lies at 128400 + 200 * 0.6 =
// 128520 and 503100 - 100 * 1.2 = 502980.
TEST(MapCatalog, HoldsOnlyPicturesWithACalibrationFile) {
  TempDir dir;
  WritePicture(dir.File("a.bmp"), 1300, 1500);
  WriteCalibration(dir.File("a.bmp.fix"), kNorthUp);
  WritePicture(dir.File("b.bmp"), 100, 100);
  MapCatalog catalog(DeviceFolders{dir.path(), ""});
  ASSERT_TRUE(catalog.Start());
  Scan(catalog, U16(dir.path()));
  ASSERT_EQ(catalog.count(), 1);
  CatalogEntry e;
  ASSERT_TRUE(catalog.CopyEntry(0, e));
  EXPECT_EQ(e.Path(), U16(dir.File("a.bmp")));
  // Corners (0, 0) and (1300, 1500): 128520"/502980" and 127620"/504540".
  EXPECT_DOUBLE_EQ(e.latMax, 128520.0);
  EXPECT_DOUBLE_EQ(e.latMin, 127620.0);
  EXPECT_DOUBLE_EQ(e.lonMin, 502980.0);
  EXPECT_DOUBLE_EQ(e.lonMax, 504540.0);
  // Rows per second of latitude: 1500 rows over 128520 - 127620 = 900 seconds.
  EXPECT_DOUBLE_EQ(e.resolution, 1500.0 / 900.0);
  EXPECT_TRUE(e.Contains(128000.0, 503000.0));
  EXPECT_TRUE(e.Contains(127620.0, 504540.0));  // on the bounds
  EXPECT_FALSE(e.Contains(127619.9, 503000.0));
  EXPECT_FALSE(catalog.CopyEntry(1, e));
}

// The names in left get a readable picture and a calibration too, so the name alone keeps them
// out. The files after them have a fitting name but fail otherwise: one is a folder, one lacks a
// calibration file, one has an unreadable header.
TEST(MapCatalog, MatchesTheExtensionInAnyCaseAndOnlyFiles) {
  TempDir dir;
  const char* kept[] = {"C.BMP", "d.Bmp", "e.bmp"};
  const char* left[] = {"f.bmpx", "g.bmp.bak", "h.txt", ".bmp"};
  for (const char* name : kept) {
    WritePicture(dir.File(name), 50, 60);
    WriteCalibration(dir.File(std::string(name) + ".fix"), kNorthUp);
  }
  for (const char* name : left) {
    WritePicture(dir.File(name), 50, 60);
    WriteCalibration(dir.File(std::string(name) + ".fix"), kNorthUp);
  }
  ::mkdir(dir.File("folder.bmp").c_str(), 0777);
  WriteCalibration(dir.File("folder.bmp.fix"), kNorthUp);
  WritePicture(dir.File("nofix.bmp"), 50, 60);
  ::mkdir(dir.File("nofix.bmp.fix").c_str(), 0777);  // a folder is no calibration file
  WriteFileText(dir.File("broken.bmp"), "BM not really");
  WriteCalibration(dir.File("broken.bmp.fix"), kNorthUp);
  MapCatalog catalog(DeviceFolders{dir.path(), ""});
  ASSERT_TRUE(catalog.Start());
  Scan(catalog, U16(dir.path() + "/"));
  const auto entries = catalog.Entries();
  ASSERT_EQ(entries.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(entries[i].Path(), U16(dir.File(kept[i])));
}

// In a.bmp latitude falls from 128400 at row 0 to 127400 at row 1000; in b.bmp it rises between
// the same values and longitude runs backwards. The minimum and maximum must therefore come from
// comparing corners, not from fixed ones. 1000 rows over 1000 seconds give a resolution of 1.
TEST(MapCatalog, BoundsAreOrderedWhateverWayTheMapIsCalibrated) {
  TempDir dir;
  // The same 1000 x 1000 map calibrated north-up, then upside down and mirrored: the corners
  // swap, the bounds do not.
  WritePicture(dir.File("a.bmp"), 1000, 1000);
  WriteCalibration(dir.File("a.bmp.fix"),
                   Calibrated(128400.0, 503100.0, 0, 0, 127400.0, 504100.0, 1000, 1000));
  WritePicture(dir.File("b.bmp"), 1000, 1000);
  WriteCalibration(dir.File("b.bmp.fix"),
                   Calibrated(127400.0, 504100.0, 0, 0, 128400.0, 503100.0, 1000, 1000));
  MapCatalog catalog(DeviceFolders{dir.path(), ""});
  ASSERT_TRUE(catalog.Start());
  Scan(catalog, U16(dir.path()));
  const auto entries = catalog.Entries();
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& e : entries) {
    SCOPED_TRACE(Utf8FromUtf16(e.Path()));
    EXPECT_DOUBLE_EQ(e.latMin, 127400.0);
    EXPECT_DOUBLE_EQ(e.latMax, 128400.0);
    EXPECT_DOUBLE_EQ(e.lonMin, 503100.0);
    EXPECT_DOUBLE_EQ(e.lonMax, 504100.0);
    EXPECT_DOUBLE_EQ(e.resolution, 1.0);
  }
}

// A calibration file that is cut short or empty still puts its picture in the catalogue, but with
// all four bounds at 0. The latitude span is then 0 as well, and the picture's 200 rows divided by
// it give an infinite resolution.
TEST(MapCatalog, ShortOrZeroCalibrationFilesGiveAnEmptyExtent) {
  TempDir dir;
  WritePicture(dir.File("half.bmp"), 300, 200);
  WriteCalibration(dir.File("half.bmp.fix"), kNorthUp, 40);  // reference points only
  WritePicture(dir.File("zero.bmp"), 300, 200);
  WriteFileText(dir.File("zero.bmp.fix"), "");
  MapCatalog catalog(DeviceFolders{dir.path(), ""});
  ASSERT_TRUE(catalog.Start());
  Scan(catalog, U16(dir.path()));
  const auto entries = catalog.Entries();
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& e : entries) {
    EXPECT_EQ(e.latMin, 0.0);
    EXPECT_EQ(e.latMax, 0.0);
    EXPECT_EQ(e.lonMin, 0.0);
    EXPECT_EQ(e.lonMax, 0.0);
    EXPECT_TRUE(std::isinf(e.resolution));
    EXPECT_FALSE(e.Contains(128000.0, 503000.0));
  }
}

TEST(MapCatalog, DeviceFolderTextsAreTranslatedAndGetTheirBackslash) {
  TempDir dir;
  ASSERT_TRUE(MakeDirectories(dir.File("maps")));
  WritePicture(dir.File("maps/m.bmp"), 10, 10);
  WriteCalibration(dir.File("maps/m.bmp.fix"), kNorthUp);
  WritePicture(dir.File("top.bmp"), 10, 10);
  WriteCalibration(dir.File("top.bmp.fix"), kNorthUp);
  MapCatalog catalog(DeviceFolders{dir.path(), ""});
  EXPECT_EQ(catalog.folder(), u"\\My Documents\\");
  ASSERT_TRUE(catalog.Start());
  Scan(catalog, u"\\My Documents\\");
  // maps/m.bmp exists as well, so a count of 1 shows that a scan does not descend into subfolders.
  ASSERT_EQ(catalog.count(), 1);
  EXPECT_EQ(catalog.Entries()[0].Path(), U16(dir.File("top.bmp")));
  Scan(catalog, u"\\My Documents\\maps");
  EXPECT_EQ(catalog.folder(), u"\\My Documents\\maps\\");
  ASSERT_EQ(catalog.count(), 1);
  EXPECT_EQ(catalog.Entries()[0].Path(), U16(dir.File("maps/m.bmp")));
  Scan(catalog, u"\\My Documents\\missing");
  EXPECT_EQ(catalog.count(), 0);
  Scan(catalog, u"");
  EXPECT_EQ(catalog.folder(), u"");
  EXPECT_EQ(catalog.count(), 0);
}

// Zero-padded numbers make name order equal to number order, so m000 to m119 must stay and the
// last five drop out. A folder listing comes in no promised order, so the names have to be sorted
// before the limit is applied.
TEST(MapCatalog, KeepsTheFirst120ByName) {
  TempDir dir;
  for (int i = 0; i < 125; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%03d.bmp", i);
    WritePicture(dir.File(name), 10, 10);
    WriteCalibration(dir.File(std::string(name) + ".fix"), kNorthUp);
  }
  MapCatalog catalog(DeviceFolders{dir.path(), ""});
  ASSERT_TRUE(catalog.Start());
  Scan(catalog, U16(dir.path()));
  ASSERT_EQ(catalog.count(), MapCatalog::kMaxEntries);
  const auto entries = catalog.Entries();
  EXPECT_EQ(entries.front().Path(), U16(dir.File("m000.bmp")));
  EXPECT_EQ(entries.back().Path(), U16(dir.File("m119.bmp")));
}

TEST(MapCatalog, RescansWhileReadersReadSeeOnlyWholeEntries) {
  // Two folders whose maps differ in size: every entry a reader copies must carry the
  // extent of the picture its path names, however the rescans fall.
  TempDir dir;
  std::map<std::u16string, double> latMinOf;
  for (const char* folder : {"one", "two"}) {
    ASSERT_TRUE(MakeDirectories(dir.File(folder)));
    for (int i = 0; i < 30; ++i) {
      const std::string path = dir.File(folder) + "/map" + std::to_string(i) + ".bmp";
      // Maps of the same number differ by 500 rows: map0 is 1000 rows tall in one and 1500 in two.
      // At one second per row their southern bounds are 127400 and 126900, so a path from one scan
      // joined to an extent from the other is noticed.
      const int32_t height = 1000 + i * 10 + (folder[0] == 't' ? 500 : 0);
      WritePicture(path, 1000, height);
      WriteCalibration(path + ".fix",
                       Calibrated(128400.0, 503100.0, 0, 0, 127400.0, 504100.0, 1000, 1000));
      latMinOf[U16(path)] = 128400.0 - height;
    }
  }
  MapCatalog catalog(DeviceFolders{dir.path(), ""});
  ASSERT_TRUE(catalog.Start());
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, torn{0};
  // latMinOf needs no lock, as it is filled before the thread starts and not changed after. No
  // fatal assertion may stand between here and the join: it would return from the test and destroy
  // a joinable thread, which ends the whole program.
  std::thread reader([&] {
    while (!done.load()) {
      const int32_t n = catalog.count();
      for (int32_t i = 0; i < n; ++i) {
        CatalogEntry e;
        if (!catalog.CopyEntry(i, e)) break;  // the catalogue shrank: a rescan began
        const auto it = latMinOf.find(e.Path());
        if (it == latMinOf.end() || it->second != e.latMin) ++torn;
        ++reads;
      }
      for (const auto& e : catalog.Entries()) {
        const auto it = latMinOf.find(e.Path());
        if (it == latMinOf.end() || it->second != e.latMin) ++torn;
      }
    }
  });
  for (int round = 0; round < 40; ++round) {
    catalog.SetFolder(U16(dir.File(round % 2 ? "two" : "one")));
    std::this_thread::sleep_for(std::chrono::microseconds(300 * (round % 7)));
  }
  // Wake-ups of the last rounds may still be queued behind the scan that answers this one
  // (the worker counts as waiting for a moment between them), and each empties the
  // catalogue and fills it again: wait until it has been seen full of the last folder's maps.
  catalog.SetFolder(U16(dir.File("two")));
  auto settled = [&] {
    const auto entries = catalog.Entries();
    return entries.size() == 30 &&
           std::all_of(entries.begin(), entries.end(), [](const CatalogEntry& e) {
             return Utf8FromUtf16(e.Path()).find("/two/") != std::string::npos;
           });
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool reached = false;
  while (!(reached = settled()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  // Guards against an empty pass: with no entry copied in the index loop, it could not have found
  // a torn one.
  EXPECT_GT(reads.load(), 0);
  EXPECT_TRUE(reached) << "the catalogue never held the last folder's maps";
}

TEST(MapCatalog, PathsTooLongForAnEntryAreLeftOut) {
  // An entry holds 259 units of path: a longer one would name another file if cut.
  TempDir dir;
  // The folder name is sized so that folder path, slash, name and the 6 characters of /m.bmp come
  // to 259; taking off 5 instead of 6 makes the other path 260. size() counts bytes, which equals
  // UTF-16 units as long as the path is ASCII.
  const std::string fits = dir.path() + "/" + std::string(259 - dir.path().size() - 1 - 6, 'f');
  const std::string tooLong = dir.path() + "/" + std::string(259 - dir.path().size() - 1 - 5, 'g');
  for (const std::string& folder : {fits, tooLong}) {
    ASSERT_TRUE(MakeDirectories(folder));
    WritePicture(folder + "/m.bmp", 10, 10);
    WriteCalibration(folder + "/m.bmp.fix", kNorthUp);
  }
  ASSERT_EQ((fits + "/m.bmp").size(), 259u);
  ASSERT_EQ((tooLong + "/m.bmp").size(), 260u);
  MapCatalog catalog(DeviceFolders{dir.path(), ""});
  ASSERT_TRUE(catalog.Start());
  Scan(catalog, U16(fits));
  EXPECT_EQ(catalog.count(), 1);
  Scan(catalog, U16(tooLong));
  EXPECT_EQ(catalog.count(), 0);
}

// Opening a fifo for reading normally blocks until a writer appears, and none does here, so a scan
// that simply opened what it finds would hang. One fifo takes the place of a calibration, the
// other of a picture.
TEST(MapCatalog, FifosNamedLikeMapsDoNotHoldTheScan) {
  TempDir dir;
  WritePicture(dir.File("a.bmp"), 10, 10);
  ASSERT_EQ(::mkfifo(dir.File("a.bmp.fix").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(dir.File("b.bmp").c_str(), 0600), 0);
  WriteCalibration(dir.File("b.bmp.fix"), kNorthUp);
  WritePicture(dir.File("c.bmp"), 10, 10);
  WriteCalibration(dir.File("c.bmp.fix"), kNorthUp);
  MapCatalog catalog(DeviceFolders{dir.path(), ""});
  ASSERT_TRUE(catalog.Start());
  Scan(catalog, U16(dir.path()));
  ASSERT_EQ(catalog.count(), 1);
  EXPECT_EQ(catalog.Entries()[0].Path(), U16(dir.File("c.bmp")));
  DibSurface s;
  std::string error;
  EXPECT_FALSE(PictureReader::Load(dir.File("b.bmp"), s, &error));
  PictureReader::Size size;
  EXPECT_FALSE(PictureReader::ReadSize(dir.File("b.bmp"), size, &error));
}

TEST(MapCatalog, NamesThatAreNotUtf8AreLeftOut) {
  // A name in another encoding has no UTF-16 path that opens it again.
  TempDir dir;
  // 0x93 is a continuation byte in UTF-8 and cannot begin a character, so this name has no valid
  // decoding. The second picture shows that non-ASCII names as such are accepted.
  const std::string foreign = dir.File("\x93\x8c\x8b\x9e.bmp");  // "東京" in Shift_JIS
  WritePicture(foreign, 10, 10);
  WriteCalibration(foreign + ".fix", kNorthUp);
  WritePicture(dir.File("東京.bmp"), 10, 10);
  WriteCalibration(dir.File("東京.bmp.fix"), kNorthUp);
  MapCatalog catalog(DeviceFolders{dir.path(), ""});
  ASSERT_TRUE(catalog.Start());
  Scan(catalog, U16(dir.path()));
  ASSERT_EQ(catalog.count(), 1);
  EXPECT_EQ(catalog.Entries()[0].Path(), U16(dir.File("東京.bmp")));
}

namespace {

bmpwriter::Image Plain(int32_t width, int32_t height) {
  bmpwriter::Image image{width, height, {}};
  image.pixels.assign(static_cast<size_t>(width) * height, Rgb(90, 140, 200));
  return image;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFileText(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

std::vector<uint8_t> StreamCut(const std::vector<uint8_t>& png) {
  const std::vector<uint8_t> z = picturewriter::PngImageData(png);
  return picturewriter::WithPngImageData(png, Cut(z, z.size() / 2));
}

}  // namespace

TEST(MapCatalog, TakesPngAndJpegMapsAndLeavesOutPicturesWhoseDataDoesNotDecode) {
  TempDir dir;
  const auto png = picturewriter::Png(Plain(130, 150));
  const auto jpeg = picturewriter::Jpeg(Plain(260, 300));
  // An RLE bitmap whose header reads but whose data runs past its rows.
  bmpwriter::Options rleOptions;
  rleOptions.bits = 8;
  rleOptions.coding = bmpwriter::Coding::Rle;
  rleOptions.palette = {Rgb(90, 140, 200)};
  const std::vector<uint8_t> rle = bmpwriter::Write(Plain(16, 8), rleOptions);
  struct Picture {
    const char* name;
    std::vector<uint8_t> bytes;
    bool catalogued;
    int32_t height;
  };
  // Listed in name order, the order entries come back in, so the loop below can walk both lists
  // together. Cutting 30 bytes from the PNG takes off its 12-byte end chunk and 18 bytes before
  // it.
  const Picture pictures[] = {
      {"a.png", png, true, 150},
      {"b.JPG", jpeg, true, 300},
      {"c.jpeg", jpeg, true, 300},
      {"d-cut.png", Cut(png, png.size() - 30), false, 0},
      {"e-cut.jpg", Cut(jpeg, jpeg.size() / 2), false, 0},
      {"f-cut.bmp", Cut(rle, rle.size() - 6), false, 0},
      {"g-not-a-png.png", jpeg, false, 0},
      // Whole chunks, but a compressed stream cut short: only the decoder would find it.
      {"h-stream-cut.png", StreamCut(png), false, 0},
  };
  for (const Picture& p : pictures) {
    WriteBytes(dir.File(p.name), p.bytes);
    WriteCalibration(dir.File(std::string(p.name) + ".fix"), kNorthUp);
  }
  MapCatalog catalog(DeviceFolders{dir.path(), ""});
  ASSERT_TRUE(catalog.Start());
  Scan(catalog, U16(dir.path()));
  const auto entries = catalog.Entries();
  // Moves on only for pictures that should be listed. ASSERT_LT keeps the index in range when
  // entries are missing, and the comparison after the loop catches surplus ones.
  size_t next = 0;
  for (const Picture& p : pictures) {
    if (!p.catalogued) continue;
    SCOPED_TRACE(p.name);
    ASSERT_LT(next, entries.size());
    const CatalogEntry& e = entries[next++];
    EXPECT_EQ(e.Path(), U16(dir.File(p.name)));
    // The extent comes from the picture's own size: 0.6 seconds of arc per pixel.
    EXPECT_DOUBLE_EQ(e.latMax - e.latMin, 0.6 * p.height);
    EXPECT_DOUBLE_EQ(e.resolution, p.height / (0.6 * p.height));
  }
  EXPECT_EQ(entries.size(), next);
}

// A scan reports how many pictures it looked at of those in the folder, and ends its task.
TEST(MapCatalog, ScanReportsItsProgress) {
  TempDir dir;
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
    WritePicture(dir.File(name), 50, 60);
    WriteCalibration(dir.File(std::string(name) + ".fix"), kNorthUp);
  }
  WritePicture(dir.File("nofix.bmp"), 50, 60);
  WriteFileText(dir.File("notes.txt"), "not a picture");
  MapCatalog catalog(DeviceFolders{dir.path(), ""});
  auto task = std::make_shared<ProgressTask>(u"地図フォルダを調べています", true);
  catalog.SetProgress(task);
  ASSERT_TRUE(catalog.Start());
  Scan(catalog, U16(dir.path()));
  EXPECT_EQ(catalog.count(), 3);
  EXPECT_FALSE(task->Running());
  EXPECT_EQ(task->total(), 4);  // the pictures, calibrated or not
  EXPECT_EQ(task->done(), 4);
}

// Stopped by the user, the scan ends where it is and keeps what it found; the next one
// starts afresh.
TEST(MapCatalog, AStoppedScanKeepsWhatItFound) {
  TempDir dir;
  // Maps whose check decodes every pixel (a noisy PNG), so the scan takes its time, and
  // links to one file, so the folder costs no more than that file.
  bmpwriter::Image picture{1024, 1024, std::vector<uint32_t>(1024 * 1024)};
  uint32_t noise = 12345;
  // A linear congruential generator that wraps in 32 bits; the shift keeps its upper 24 bits as
  // the colour. Noise hardly compresses, so each check has much data to work through.
  for (uint32_t& pixel : picture.pixels) pixel = (noise = noise * 1103515245u + 12345u) >> 8;
  const std::vector<uint8_t> bytes = picturewriter::Png(picture);
  WriteFileText(dir.File("m000.png"), std::string(bytes.begin(), bytes.end()));
  WriteCalibration(dir.File("m000.png.fix"), kNorthUp);
  constexpr int kMaps = 110;  // below the catalogue's limit: only the stop ends it early
  for (int i = 1; i < kMaps; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%03d.png", i);
    ASSERT_EQ(::link(dir.File("m000.png").c_str(), dir.File(name).c_str()), 0);
    ASSERT_EQ(
        ::link(dir.File("m000.png.fix").c_str(), dir.File(std::string(name) + ".fix").c_str()), 0);
  }
  MapCatalog catalog(DeviceFolders{dir.path(), ""});
  auto task = std::make_shared<ProgressTask>(u"地図フォルダを調べています", true);
  catalog.SetProgress(task);
  ASSERT_TRUE(catalog.Start());
  // Asked as soon as the first map is in, as a click of "中止" would.
  std::thread user([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits for a running task with one picture done, so the cancel cannot come before the scan
    // has found anything. It gives up after 20 s so that the join below returns even if no scan
    // starts.
    while (!(task->Running() && task->done() >= 1) && std::chrono::steady_clock::now() < deadline) {
    }
    task->RequestCancel();
  });
  Scan(catalog, U16(dir.path()));
  user.join();
  EXPECT_FALSE(task->Running());
  EXPECT_GE(catalog.count(), 1);
  EXPECT_LT(catalog.count(), kMaps);
  // Each picture here is valid and calibrated, so every one looked at became an entry and the
  // counts agree.
  EXPECT_EQ(task->done(), catalog.count());

  // The same task is still attached, so a cancel request left standing from the first scan would
  // stop this one early too.
  Scan(catalog, U16(dir.path()));
  EXPECT_EQ(catalog.count(), kMaps);
}

// No .fix file is written: the position comes from the TIFF itself. 40 pixels of 1/36000 degree
// make 4 seconds of longitude. The rewritten file has ten times the pixels, each ten times as
// wide, so the span becomes 400 seconds; an entry kept from the first scan would still say 4.
TEST(MapCatalog, AGeoreferencedMapIsReadAgainOnlyWhenItChanged) {
  TempDir dir;
  const std::string path = dir.File("sheet.tif");
  // 40 pixels of a tenth of a second of arc across.
  geomapwriter::WriteGeoTiff(path, 40, 30, {139.7, 1.0 / 36000, 0, 35.7, 0, -1.0 / 36000},
                             "EPSG:4326");
  MapCatalog catalog(DeviceFolders{dir.path(), ""});
  ASSERT_TRUE(catalog.Start());
  Scan(catalog, U16(dir.path()));
  ASSERT_EQ(catalog.count(), 1);
  CatalogEntry first;
  ASSERT_TRUE(catalog.CopyEntry(0, first));
  EXPECT_EQ(first.kind, "GeoTIFF");
  EXPECT_NEAR(first.lonMax - first.lonMin, 4.0, 1e-6);
  // Rewritten larger: the next scan sees the new extent, not the one it kept.
  geomapwriter::WriteGeoTiff(path, 400, 30, {139.7, 1.0 / 3600, 0, 35.7, 0, -1.0 / 3600},
                             "EPSG:4326");
  Scan(catalog, U16(dir.path()));
  CatalogEntry second;
  ASSERT_TRUE(catalog.CopyEntry(0, second));
  EXPECT_NEAR(second.lonMax - second.lonMin, 400.0, 1e-6);
  EXPECT_EQ(second.Path(), U16(path));
}
