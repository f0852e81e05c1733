// GPX exchange of tracks and landmarks: exact round trips through the program's own files,
// files of other programs, and refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "base/Text.h"
#include "base/UtcInstant.h"
#include "data/CMyKurevoDoc.h"
#include "data/GpxCommands.h"
#include "data/GpxFile.h"
#include "data/GpxValues.h"
#include "data/LandmarkFile.h"
#include "data/TrackFile.h"
#include "data/TrackStore.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "support/RunProgram.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace {

// Builds the path from the source directory fixed at compile time, so the tests find their
// fixtures from whatever directory they are started in.
std::string Fixture(const char* name) {
  return std::string(PK_SOURCE_DIR) + "/tests/fixtures/data/" + name;
}

// Seconds since 1970 of a UTC date and time.
int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
  return UtcSecondsOfFields(year, month, day, hour, minute, second);
}

// A track point's time: the UTC instant of the receiver's fields.
CalendarTime FixTime(int year, int month, int day, int hour, int minute, int second) {
  return InstantOfUtcFields(year, month, day, hour, minute, second);
}

// Positions are held in seconds of arc but written in degrees, and the division by 3600 is rarely
// exact in binary. The text must carry enough digits for ParseDegrees to return the identical
// double, which is why the comparison is ASSERT_EQ and not a tolerance.
TEST(GpxValues, DegreesReadBackAsTheVerySameSecondsOfArc) {
  std::vector<double> values = {
      0.0,      128400.0,  128400.001, -0.001,    503100.123456789, 648000.0,    -648000.0,
      324000.0, -324000.0, 1e-9,       0.1 + 0.2, 503999.999,       128412.3456, -151.2153 * 3600};
  uint64_t seed = 12345;
  for (int i = 0; i < 5000; ++i) {
    // A linear congruential step on 64 bits; the unsigned overflow is well defined. With the fixed
    // seed each run tests the same values, so a failure can be repeated.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // Dropping 11 bits leaves 53, what a double holds exactly. Dividing by 2^53 gives a value from
    // 0 up to but not including 1, and the rest maps that to -648000 up to 648000 seconds, or -180
    // to 180 degrees.
    values.push_back((static_cast<double>(seed >> 11) / 9007199254740992.0 - 0.5) * 1296000.0);
  }
  for (double arcsec : values) {
    const std::string text = gpx::FormatDegrees(arcsec);
    const auto back = gpx::ParseDegrees(text);
    ASSERT_TRUE(back) << text;
    ASSERT_EQ(*back, arcsec) << text;
    // At least 7 decimals, and any other program's plain reading is as close as that.
    const size_t point = text.find('.');
    ASSERT_NE(point, std::string::npos) << text;
    ASSERT_GE(text.size() - point - 1, 7u) << text;
    ASSERT_NEAR(std::strtod(text.c_str(), nullptr) * 3600.0, arcsec, 1e-6) << text;
  }
  // Some of these would pass strtod: it accepts nan and inf, and reads 1e as 1 with text left
  // over. The last two are proper numbers, refused for being far outside the range of degrees.
  for (const char* bad : {"", "abc", "35.6x", "1e", "--1", "nan", "inf", "1e300", "-2000000"}) {
    EXPECT_FALSE(gpx::ParseDegrees(bad)) << bad;
  }
  // Surrounding spaces and a plus sign are accepted: 35.5 * 3600 = 127800.
  EXPECT_EQ(gpx::ParseDegrees(" +35.5 "), 127800.0);
}

TEST(GpxValues, TimesAreUtcWithZAndZonesAreApplied) {
  struct Case {
    const char* text;
    std::optional<int64_t> utc;
  };
  const int64_t t = Utc(2005, 3, 1, 8, 5, 9);
  // Six spellings of one instant, then texts to refuse. 17:05:09 at +09:00 and 03:35:09 at -04:30
  // both come to 08:05:09 UTC. The fraction .750 is cut off, not rounded up to second 10. A zone
  // without its colon is refused, as are a thirteenth month and trailing junk.
  const Case cases[] = {
      {"2005-03-01T08:05:09Z", t},
      {"2005-03-01T08:05:09", t},  // no zone: UTC
      {"2005-03-01T08:05:09.750Z", t},
      {"2005-03-01T17:05:09+09:00", t},
      {"2005-03-01T03:35:09-04:30", t},
      {" 2005-03-01t08:05:09z\n", t},
      {"2005-13-01T08:05:09Z", std::nullopt},
      {"2005-03-01 08:05", std::nullopt},
      {"2005-03-01T08:05:09Zjunk", std::nullopt},
      {"2005-03-01T08:05:09+0900", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(gpx::ParseUtc(c.text), c.utc) << c.text;
  EXPECT_EQ(gpx::FormatUtc(t), "2005-03-01T08:05:09Z");

  // The device's form carries the UTC fields through the local-time conversion (TZ is
  // Asia/Tokyo).
  const CalendarTime device = LocalTime(2024, 5, 12, 1, 0, 6);
  // LocalTime reads the fields as Tokyo time, so the device's value lies nine hours before the
  // real instant. The two functions shift it there and back, and the fields read 01:00:06 on both
  // sides.
  EXPECT_EQ(InstantOfDeviceTime(device), Utc(2024, 5, 12, 1, 0, 6));
  EXPECT_EQ(DeviceTimeOfInstant(FixTime(2024, 5, 12, 1, 0, 6)), device);
}

TEST(GpxValues, ExactTextsKeepEveryUnitAndPlainTextsAreValidXml) {
  // XML 1.0 cannot carry control characters such as U+0001, lone surrogates or U+FFFE, so the
  // exact form has to escape them. The text with %41 and %u0041 checks that the percent sign is
  // escaped too; otherwise those would come back as the letter A.
  const std::u16string texts[] = {
      u"",
      u"右です\r\n注意",
      u"駅|\\My Documents\\x.wav",
      u"100% 確か %41 %u0041",
      u"tab\tand\x01control\x1f",
      std::u16string(u"lone ") + char16_t(0xD800) + u" high, " + char16_t(0xDC00) + u" low",
      u"pair 😀 ok",
      std::u16string(1, char16_t(0xFFFE)),
  };
  for (const std::u16string& text : texts) {
    EXPECT_EQ(gpx::UnescapeExactText(gpx::ExactText(text)), text) << ToUtf8(text);
  }
  // A CR LF pair and a lone CR each become a single LF.
  EXPECT_EQ(gpx::PlainText(u"右です\r\n注意\r終"), "右です\n注意\n終");
  // The literal is split because a hex escape takes as many hex digits as follow: unsplit, the b
  // would join the escape and make it \x01b. The control character is dropped, the tab stays.
  EXPECT_EQ(gpx::PlainText(u"a\x01"
                           u"b\tc"),
            "ab\tc");
  // Another program's "%" that is no escape is kept.
  EXPECT_EQ(gpx::UnescapeExactText("100%"), u"100%");
}

// Gives the same points on each call, and a shorter list is the start of a longer one. Times step
// by 10 seconds, altitudes begin below zero, and the fractional steps yield values that are not
// round in degrees.
std::vector<TrackPoint> SomePoints(int n) {
  std::vector<TrackPoint> points;
  for (int i = 0; i < n; ++i) {
    TrackPoint p;
    p.time = FixTime(2024, 5, 12, 1, 0, 6) + 10 * i;
    p.latitude = 128394.0 + 0.3137 * i;
    p.longitude = 503094.0 + 0.00071 * i * i;
    // Altitude is negative for the first five points, -3.25 to -0.45, so the sign is covered too.
    p.altitude = -3.25 + 0.7 * i;
    points.push_back(p);
  }
  return points;
}

// What every GPX file written here must hold; the GPX 1.1 schema itself ships with no
// Debian package, so these are its rules that the writer could break.
void ExpectGpxStructure(const std::string& text, const char* pointName) {
  // The ASSERT macros return from this helper only. After a fatal failure here the calling test
  // still runs on.
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(text.c_str()));
  const pugi::xml_node gpx = document.document_element();
  EXPECT_STREQ(gpx.name(), "gpx");
  EXPECT_STREQ(gpx.attribute("version").value(), "1.1");
  EXPECT_STRNE(gpx.attribute("creator").value(), "");
  EXPECT_STREQ(gpx.attribute("xmlns").value(), "http://www.topografix.com/GPX/1/1");
  // wpt before trk at the top level.
  bool sawTrack = false;
  for (pugi::xml_node child : gpx.children()) {
    const std::string name = child.name();
    // Only waypoints and tracks may stand at the top level. Routes are expected as tracks, so an
    // rte element fails here.
    ASSERT_TRUE(name == "wpt" || name == "trk") << name;
    if (name == "trk") sawTrack = true;
    if (name == "wpt") {
      ASSERT_FALSE(sawTrack) << "wpt after trk";
    }
  }
  // In a point: ele, time, name, desc in the schema's order, extensions last.
  const std::vector<std::string> order = {"ele", "time", "name", "desc", "extensions"};
  // pugixml does not resolve namespaces, so the bare element name matches although the document
  // declares a default namespace.
  const pugi::xpath_node_set points =
      document.select_nodes((std::string("//") + pointName).c_str());
  ASSERT_GT(points.size(), 0u);
  for (const pugi::xpath_node& node : points) {
    const pugi::xml_node point = node.node();
    const double lat = std::strtod(point.attribute("lat").value(), nullptr);
    const double lon = std::strtod(point.attribute("lon").value(), nullptr);
    EXPECT_TRUE(lat >= -90.0 && lat <= 90.0) << lat;
    // The longitude range is half open: -180 is valid and 180 is not, while both poles are valid
    // latitudes.
    EXPECT_TRUE(lon >= -180.0 && lon < 180.0) << lon;
    size_t last = 0;
    for (pugi::xml_node child : point.children()) {
      const auto at = std::find(order.begin(), order.end(), child.name());
      ASSERT_NE(at, order.end()) << child.name();
      const size_t index = static_cast<size_t>(at - order.begin());
      // Indexes into the order list may not go down. ele, time, extensions gives 0, 1, 4 and
      // passes; time followed by ele gives 1, 0 and fails. Elements may be missing, but one
      // outside the list fails above.
      ASSERT_GE(index, last) << child.name() << " out of order";
      last = index;
      if (std::strcmp(child.name(), "time") == 0) {
        EXPECT_EQ(std::string(child.text().get()).back(), 'Z');
      }
    }
  }
}

TEST(GpxFile, TrackFileToGpxAndBackIsTheSameFile) {
  auto store = std::make_unique<TrackStore>();
  for (const TrackPoint& p : SomePoints(250)) store->AppendPoint(p);
  // Comparing the bytes of the program's own track file covers each stored field at once, with no
  // tolerance for rounding on the way through text.
  const std::vector<uint8_t> before = TrackFileBytes(*store);
  // The span covers the store's whole buffer, which can be longer than the track, so it is cut to
  // the 250 points appended.
  const std::string text = EncodeGpxTrack(std::span(store->points).first(250));
  ExpectGpxStructure(text, "trkpt");
  std::string error;
  const auto track = DecodeGpxTrack(text, &error);
  ASSERT_TRUE(track) << error;
  EXPECT_EQ(track->pointsInFile, 250u);
  auto back = std::make_unique<TrackStore>();
  TakeGpxTrack(*track, *back);
  EXPECT_EQ(TrackFileBytes(*back), before);
}

TEST(GpxFile, ALongerTrackKeepsEveryPointAndSegmentAndACappedStoreItsLast3000) {
  const std::vector<TrackPoint> points = SomePoints(3005);
  // Two segments of one track: 1000 and 2005 points.
  std::string text = EncodeGpxTrack(points);
  const size_t cut = [&] {
    size_t at = 0;
    // Runs 1001 times, so it stops at the tag of the point with index 1000. Starting each search
    // at at + 1 keeps it from finding the same tag again.
    for (int i = 0; i <= 1000; ++i) at = text.find("<trkpt", at + 1);
    return at;
  }();
  // Put in front of that tag, this ends the first segment after 1000 points and leaves 2005 for
  // the second.
  text.insert(cut, "</trkseg>\n<trkseg>\n");
  const auto track = DecodeGpxTrack(text);
  ASSERT_TRUE(track);
  EXPECT_EQ(track->pointsInFile, 3005u);
  ASSERT_EQ(track->points.size(), 3005u);
  // A segment is stored as the index of its first point and whether it is a route. The ordinary
  // segment starting at point 0 is implied and gets no entry.
  EXPECT_EQ(track->segments, (std::vector<TrackSegment>{{1000, false}}));
  auto whole = std::make_unique<TrackStore>();
  TakeGpxTrack(*track, *whole);
  EXPECT_EQ(whole->trackCount, 3005);
  // The device's store keeps the last 3000, the break where it was among them.
  auto capped = std::make_unique<TrackStore>();
  capped->capped = true;
  // 3005 points into room for 3000 drops the first five, so the store starts at points[5] and the
  // break moves from 1000 to 995. Indexes left unshifted would put the break five points late.
  TakeGpxTrack(*track, *capped);
  ASSERT_EQ(capped->trackCount, 3000);
  EXPECT_EQ(capped->points[0].time, points[5].time);
  EXPECT_EQ(capped->points[2999].latitude, points.back().latitude);
  EXPECT_EQ(capped->segments, (std::vector<TrackSegment>{{995, false}}));
}

// A bad value in a point costs that value, a point without a position that point: never the
// file. Each is counted.
TEST(GpxFile, ABadValueCostsThatValueOrThatPointOnly) {
  const std::string head = "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">";
  struct Case {
    const char* name;
    std::string points;
    // kept counts the case's own point, 0 or 1, without the valid point that precedes it in the
    // text.
    size_t kept, droppedPoints, droppedValues;
  } cases[] = {
      {"an empty <ele/>", "<trkpt lat=\"1\" lon=\"1\"><ele/></trkpt>", 1, 0, 1},
      {"a word for <ele>", "<trkpt lat=\"1\" lon=\"1\"><ele>high</ele></trkpt>", 1, 0, 1},
      {"a time in 1901", "<trkpt lat=\"1\" lon=\"1\"><time>1901-12-13T20:45:52Z</time></trkpt>", 1,
       0, 1},
      {"a time that is no time", "<trkpt lat=\"1\" lon=\"1\"><time>yesterday</time></trkpt>", 1, 0,
       1},
      {"no lat", "<trkpt lon=\"1\"/>", 0, 1, 0},
      {"a lon off the earth", "<trkpt lat=\"1\" lon=\"180.5\"/>", 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The leading valid point keeps the file acceptable: a track in which no point has a position
    // is refused as a whole, which would hide the counts checked here.
    const std::string text = head + "<trk><trkseg><trkpt lat=\"2\" lon=\"2\"><ele>5</ele></trkpt>" +
                             c.points + "</trkseg></trk></gpx>";
    std::string error;
    const auto track = DecodeGpxTrack(text, &error);
    ASSERT_TRUE(track) << error;
    EXPECT_EQ(track->points.size(), 1 + c.kept);
    EXPECT_EQ(track->droppedPoints, c.droppedPoints);
    EXPECT_EQ(track->droppedValues, c.droppedValues);
    EXPECT_EQ(track->points[0].altitude, 5.0);
    if (c.kept == 1) {
      // One degree is 3600 seconds of arc.
      EXPECT_EQ(track->points[1].latitude, 3600.0);  // the point stays, without the value
      EXPECT_EQ(track->points[1].altitude, 0.0);
    }
  }
}

// Tracks, their segments and routes in the file's order, each its own segment; an empty
// segment marks nothing. Written back, every segment is its own <trkseg> and a route a
// <trk> typed "route", read back as one.
TEST(GpxFile, SegmentsAndRoutesComeInAndGoOutInTheirOrder) {
  // The points are numbered across the whole file: the route holds 0 and 1, the next segments 2,
  // then 3 and 4, then 5. The two empty segments hold no point and so leave no entry.
  const std::string text =
      "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
      "<rte><rtept lat=\"1\" lon=\"1\"/><rtept lat=\"1\" lon=\"2\"/></rte>"
      "<trk><trkseg><trkpt lat=\"2\" lon=\"1\"/></trkseg><trkseg/>"
      "<trkseg><trkpt lat=\"2\" lon=\"2\"/><trkpt lat=\"2\" lon=\"3\"/></trkseg></trk>"
      "<trk><trkseg><trkpt lat=\"3\" lon=\"1\"/></trkseg></trk>"
      "<trk><trkseg/></trk></gpx>";
  std::string error;
  const auto track = DecodeGpxTrack(text, &error);
  ASSERT_TRUE(track) << error;
  ASSERT_EQ(track->points.size(), 6u);
  EXPECT_EQ(track->routes, 1u);
  // Unlike an ordinary first segment, a route at point 0 needs its entry, because the entry
  // carries the route flag.
  const std::vector<TrackSegment> expected{{0, true}, {2, false}, {3, false}, {5, false}};
  EXPECT_EQ(track->segments, expected);

  const std::string written = EncodeGpxTrack(track->points, track->segments);
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(written.c_str()));
  const pugi::xml_node gpx = document.child("gpx");
  std::vector<std::string> shape;
  for (pugi::xml_node trk : gpx.children("trk")) {
    // Each trk is summed up as its type, a colon and the point count of each segment. The counts
    // can be run together because they are single digits here.
    std::string one = std::string(trk.child_value("type")) + ":";
    for (pugi::xml_node seg : trk.children("trkseg")) {
      one +=
          std::to_string(std::distance(seg.children("trkpt").begin(), seg.children("trkpt").end()));
    }
    shape.push_back(one);
  }
  // The route becomes a trk of its own. The other segments, of 1, 2 and 1 points, share one trk
  // although they came from two: the division into tracks is not kept, the division into segments
  // is.
  EXPECT_EQ(shape, (std::vector<std::string>{"route:2", ":121"}));
  const auto back = DecodeGpxTrack(written);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->segments, expected);
}

TEST(GpxFile, GzipCompressedFilesReadAndWrite) {
  TempDir dir;
  auto store = std::make_unique<TrackStore>();
  for (const TrackPoint& p : SomePoints(5000)) store->AppendPoint(p);
  // Without this call the ten points would simply continue the segment. With it the new one starts
  // at index 5000, the entry expected below.
  store->BreakSegment();
  for (const TrackPoint& p : SomePoints(10)) store->AppendPoint(p);
  // The .gz ending of the name is what asks for compression; no argument does.
  ASSERT_TRUE(WriteGpxTrack(dir.File("t.gpx.gz"), *store));
  const auto bytes = ReadWholeFile(dir.File("t.gpx.gz"));
  ASSERT_TRUE(bytes && bytes->size() > 2);
  // 1F 8B are the two bytes a gzip stream starts with, so the file really is compressed and not
  // just named so.
  EXPECT_EQ((*bytes)[0], 0x1f);
  EXPECT_EQ((*bytes)[1], 0x8b);
  std::string error;
  const auto track = ReadGpxTrack(dir.File("t.gpx.gz"), &error);
  ASSERT_TRUE(track) << error;
  ASSERT_EQ(track->points.size(), 5010u);
  EXPECT_EQ(track->points[4999].latitude, store->points[4999].latitude);
  EXPECT_EQ(track->segments, (std::vector<TrackSegment>{{5000, false}}));
  // Cut short, the file is refused with a reason and nothing else.
  std::vector<uint8_t> cut(bytes->begin(), bytes->begin() + bytes->size() / 2);
  // Half of the stream still starts with a valid gzip header, so the damage shows only while
  // unpacking.
  ASSERT_TRUE(WriteFileAtomically(dir.File("cut.gpx.gz"), cut));
  EXPECT_FALSE(ReadGpxTrack(dir.File("cut.gpx.gz"), &error));
  EXPECT_NE(error.find("damaged or cut short"), std::string::npos) << error;
}

// Makes landmark i with one awkward property per index, so that ten in a row cover the hard cases
// while the modulo terms vary the small fields.
Landmark Tricky(int i) {
  Landmark l;
  l.latitude = -121881.6 + 0.001 * i;  // south and west too
  // Odd indexes land in the west: 544377.3 - 1000000 = -455622.7 seconds, about -126.6 degrees.
  l.longitude = 544377.3 - 1000000.0 * (i % 2);
  l.announced = i % 2;
  // Multiples of three have no pass time, so 0 must survive the trip as well as real times.
  l.lastPass = i % 3 == 0 ? 0
               : i == 8   ? LocalTime(2040, 7, 1, 12, 0, 0)  // past 2038
                          : LocalTime(2005, 3, 1, 8, 5, 9) + i;
  // Index 1 has a very long name. Index 9 is made of white space and a control character, which
  // XML readers and plain-text cleaning tend to lose, so it must come back from the exact copy.
  l.name = i == 1   ? std::u16string(300, u'名')
           : i == 9 ? std::u16string(u"\n \x17 ")  // white space and a control only
                    : u"目印" + Utf16FromUtf8(std::to_string(i));
  // Index 2 carries a file reference after the bar, index 3 a CR LF and a percent sign, index 4 a
  // control character and a lone surrogate. Index 9 is again white space around a control.
  l.text = i == 2   ? std::u16string(u"駅|\\My Documents\\x.wav")
           : i == 3 ? std::u16string(u"右です\r\n注意 100%")
           : i == 4 ? std::u16string(u"ctl\x01") + char16_t(0xD800)
           : i == 9 ? std::u16string(u"\n     \x17  ")
                    : std::u16string();
  l.spare = i == 5 ? u"予備" : u"";
  l.range = 0.001 * (i + 1) + 1.2;
  // 65535 is the largest value of the 16-bit field; rearmMinutes gets 255, the largest of its 8
  // bits, at index 7.
  l.passCount = static_cast<uint16_t>(i == 6 ? 65535 : i);
  l.visible = static_cast<uint8_t>(i % 2);
  l.logMode = static_cast<uint8_t>(i % 3);
  l.type = static_cast<uint8_t>(i % 9);
  l.rearmMinutes = static_cast<uint8_t>(i == 7 ? 255 : i);
  // Stays within five bits: index 7 gives 35 % 32 = 3.
  l.displayBits = static_cast<uint8_t>(i * 5 % 32);
  l.reserved = static_cast<uint8_t>(200 + i);
  return l;
}

// Adds every landmark (a duplicate question is answered "No").
struct AddingUi : ScriptedUi {
  MessageResult MessageBox(const std::u16string& text, const std::u16string& caption,
                           MessageButtons buttons, MessageIcon icon) override {
    // Called so that the message is recorded in shown, where tests look for it. Its scripted
    // answer is ignored.
    ScriptedUi::MessageBox(text, caption, buttons, icon);
    // The three-button question is told from plain messages by its buttons alone. Tricky landmarks
    // two apart share a longitude and differ by 0.002 seconds in latitude, so they can count as
    // duplicates of each other.
    return buttons == MessageButtons::YesNoCancel ? MessageResult::No : MessageResult::Ok;
  }
};

TEST(GpxFile, LandmarkFileToGpxAndBackIsTheSameFileByteForByte) {
  LandmarkSlots slots;
  const int32_t count = 10;
  for (int i = 0; i < count; ++i) slots[static_cast<size_t>(i)] = Tricky(i);
  const std::vector<uint8_t> before = EncodeLandmarkFile(count, slots);
  const std::string text = EncodeGpxLandmarks(count, slots);
  ExpectGpxStructure(text, "wpt");
  std::string error;
  const auto landmarks = DecodeGpxLandmarks(text, &error);
  ASSERT_TRUE(landmarks) << error;
  // The import adds to this count and these slots, so starting from none makes the result depend
  // on the GPX text alone.
  int32_t backCount = 0;
  LandmarkSlots back;
  AddingUi ui;
  const ImportResult result = AddGpxLandmarks(*landmarks, backCount, back, ui);
  EXPECT_EQ(result.added, count);
  // Byte equality takes in the spare text and the reserved byte too, which have no element of
  // their own in plain GPX.
  EXPECT_EQ(EncodeLandmarkFile(backCount, back), before);
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.shown.back().text, u"10件追加しました");
}

// The GPX text holds a landmark twice: as plain elements that other programs edit, and as exact
// values in the extensions. Where the two disagree the plain element is taken; the rest comes from
// the extensions.
TEST(GpxFile, WhatAnotherProgramChangedWinsOverTheProgramsOwnCopy) {
  LandmarkSlots slots;
  slots[0] = Tricky(2);  // text with a file reference
  slots[0].name = u"駅";
  std::string text = EncodeGpxLandmarks(1, slots);
  // Replaces the first occurrence and fails if there is none, so a change in the written form
  // cannot turn the edits into silent no-ops.
  auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("<name>駅</name>", "<name>中央駅</name>");
  // The description holds just the part of the text before the bar. That is why the file reference
  // can be put back after the edited words in the result.
  replace("<desc>駅</desc>", "<desc>中央駅です</desc>");
  {
    // Five is the length of lat=" so at is the first character of the value, and the search for
    // the closing quote gives its length.
    const size_t at = text.find("lat=\"") + 5;
    text.replace(at, text.find('"', at) - at, "36.0");  // moved
  }
  const auto landmarks = DecodeGpxLandmarks(text);
  ASSERT_TRUE(landmarks);
  ASSERT_EQ(landmarks->size(), 1u);
  const Landmark& l = landmarks->front();
  EXPECT_EQ(l.name, u"中央駅");
  EXPECT_EQ(l.text, u"中央駅です|\\My Documents\\x.wav");  // the file reference stays
  // 36 * 3600 = 129600, from the edited attribute and not from the exact copy.
  EXPECT_EQ(l.latitude, 129600.0);
  EXPECT_EQ(l.reserved, slots[0].reserved);
}

TEST(GpxFile, TimesPast2038GoBothWays) {
  // A track across the end of the signed count and up to the last calendar time (UTC
  // instants: 2038-01-19 03:14:08 is 2^31).
  auto store = std::make_unique<TrackStore>();
  // The times sit on both sides of two limits: 2^31 - 1 and 2^31, where a signed 32-bit count
  // would turn negative, and the last two values an unsigned one can hold.
  const CalendarTime times[] = {FixTime(2038, 1, 19, 3, 14, 7), FixTime(2038, 1, 19, 3, 14, 8),
                                FixTime(2106, 2, 7, 6, 28, 14), FixTime(2106, 2, 7, 6, 28, 15)};
  for (CalendarTime t : times) {
    TrackPoint p;
    p.time = t;
    p.latitude = 128400.0;
    p.longitude = 503100.0;
    store->AppendPoint(p);
  }
  const std::string text = EncodeGpxTrack(std::span(store->points).first(4));
  for (const char* utc : {"2038-01-19T03:14:07Z", "2038-01-19T03:14:08Z", "2106-02-07T06:28:14Z",
                          "2106-02-07T06:28:15Z"}) {
    EXPECT_NE(text.find(std::string("<time>") + utc + "</time>"), std::string::npos) << utc;
  }
  const auto track = DecodeGpxTrack(text);
  ASSERT_TRUE(track);
  auto back = std::make_unique<TrackStore>();
  TakeGpxTrack(*track, *back);
  EXPECT_EQ(TrackFileBytes(*back), TrackFileBytes(*store));
  EXPECT_EQ(times[1], 2147483648u);
  EXPECT_EQ(times[3], kLatestCalendarTime);
  // One second later the time would pass the last calendar time: it is dropped.
  std::string later = text;
  // 20 is the length of such a timestamp. 06:28:16 is 2^32 seconds, one more than 32 bits can
  // count.
  later.replace(later.find("2106-02-07T06:28:15Z"), 20, "2106-02-07T06:28:16Z");
  const auto dropped = DecodeGpxTrack(later);
  ASSERT_TRUE(dropped);
  // The point stays and its time becomes 0, the value for no time. Wrapping around would also give
  // 0, so the count of dropped values is checked as well.
  EXPECT_EQ(dropped->points[3].time, 0u);
  EXPECT_EQ(dropped->droppedValues, 1u);

  // A pass time past 2038 is written as such; the negative count an older writer printed
  // for it reads as the same 32 bits.
  LandmarkSlots slots;
  slots[0] = Tricky(1);
  slots[0].lastPass = 2147483648u;
  const std::string waypoints = EncodeGpxLandmarks(1, slots);
  EXPECT_NE(waypoints.find("<time>2038-01-19T03:14:08Z</time>"), std::string::npos);
  EXPECT_NE(waypoints.find(">2147483648</"), std::string::npos);
  std::string older = waypoints;
  // The search includes both angle brackets so that it matches the whole number; 11 characters are
  // replaced, which leaves the closing bracket in place.
  older.replace(older.find(">2147483648</"), 11, ">-2147483648");
  // This date is -2^31 seconds from 1970. Read as unsigned, the same 32 bits are 2147483648. The
  // track reader drops such a date, but here it agrees with the landmark's own stored count and is
  // accepted.
  older.replace(older.find("2038-01-19T03:14:08Z"), 20, "1901-12-13T20:45:52Z");
  for (const std::string& file : {waypoints, older}) {
    const auto landmarks = DecodeGpxLandmarks(file);
    ASSERT_TRUE(landmarks);
    ASSERT_EQ(landmarks->size(), 1u);
    EXPECT_EQ(landmarks->front().lastPass, 2147483648u);
  }
}

TEST(GpxFile, AnotherProgramsFileGivesItsTrackInOrderAndDefaultLandmarks) {
  const auto bytes = ReadWholeFile(Fixture("foreign.gpx"));
  ASSERT_TRUE(bytes);
  const std::string text(bytes->begin(), bytes->end());
  std::string error;
  const auto track = DecodeGpxTrack(text, &error);
  ASSERT_TRUE(track) << error;
  // Both segments of the first track, then the second track.
  ASSERT_EQ(track->points.size(), 5u);
  // Degrees, in the order the points must come out; the fifth value belongs to the second track.
  const double lat[] = {35.665, 35.665087, 35.666, 35.6661, 35.667};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(track->points[i].latitude, lat[i] * 3600, 1e-6) << i;
  EXPECT_NEAR(track->points[0].longitude, 139.748333 * 3600, 1e-6);
  EXPECT_EQ(track->points[0].time, FixTime(2024, 5, 12, 1, 0, 6));
  EXPECT_EQ(track->points[1].time, FixTime(2024, 5, 12, 1, 0, 16));
  EXPECT_EQ(track->points[2].time, FixTime(2024, 5, 12, 1, 10, 0));  // +09:00
  EXPECT_DOUBLE_EQ(track->points[2].altitude, 22.0);
  EXPECT_DOUBLE_EQ(track->points[3].altitude, 0.0);  // no <ele>
  EXPECT_EQ(track->points[4].time, 0);               // no <time>
  EXPECT_DOUBLE_EQ(track->points[4].altitude, -2.5);

  const auto landmarks = DecodeGpxLandmarks(text, &error);
  ASSERT_TRUE(landmarks) << error;
  ASSERT_EQ(landmarks->size(), 2u);
  // Starting from the default and filling in just what the file supplies makes the full comparison
  // below prove that the other fields were left at their defaults.
  Landmark expected = DefaultGpxLandmark();
  // The position is taken over from the result, because the exact double is not the point here; it
  // is checked with a tolerance further down.
  expected.latitude = (*landmarks)[0].latitude;
  expected.longitude = (*landmarks)[0].longitude;
  expected.name = u"駅前";
  expected.text = u"駅前の広場";
  expected.lastPass = static_cast<CalendarTime>(Utc(2024, 5, 12, 1, 5, 0));
  EXPECT_EQ((*landmarks)[0], expected);
  EXPECT_NEAR(expected.latitude, 35.665 * 3600, 1e-6);
  // Pins the defaults themselves. Without these lines a changed default would alter both sides of
  // the comparison and go unnoticed.
  EXPECT_DOUBLE_EQ(expected.range, 1.2);
  EXPECT_EQ(expected.visible, 1);
  EXPECT_EQ(expected.displayBits, 3);
  EXPECT_EQ(expected.type, 0);
  // No name: numbered as a new landmark would be; the zone of its time applied.
  EXPECT_EQ((*landmarks)[1].name, u"目印2");
  EXPECT_EQ((*landmarks)[1].text, u"");
  EXPECT_EQ((*landmarks)[1].lastPass, static_cast<CalendarTime>(Utc(2024, 5, 12, 1, 5, 0)));
  EXPECT_NEAR((*landmarks)[1].latitude, -33.8568 * 3600, 1e-6);
}

TEST(GpxFile, RefusesWhatIsNotAGpxFileOrHoldsBrokenValues) {
  const std::string head = "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">";
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
    // Chooses the decoder to run, as each has its own reasons to refuse a file.
    bool asTrack;
  };
  // The last row binds the program's namespace to the prefix q and is still read as a landmark:
  // the namespace counts, not the prefix, and the message names the field with pk regardless. 300
  // does not fit the 8-bit type. Unlike a bad value in a track point, this refuses the file.
  const Case cases[] = {
      {"empty file", "", "not a GPX file", true},
      {"plain text", "hello", "not a GPX file", true},
      {"broken XML", head + "<trk><trkseg>", "not a GPX file", true},
      {"a KML file", "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document/></kml>",
       "root element is <kml>", false},
      {"gpx in another namespace", "<gpx xmlns=\"urn:other\"><wpt lat=\"1\" lon=\"2\"/></gpx>",
       "not a GPX file", false},
      {"a track without points", head + "<trk><trkseg/></trk></gpx>", "no track points", true},
      {"no point with a position",
       head + "<trk><trkseg><trkpt lon=\"1\"/><trkpt lat=\"1\" lon=\"180.5\"/></trkseg></trk>"
              "</gpx>",
       "2 track points, none with a valid lat and lon", true},
      {"a waypoint without lon", head + "<wpt lat=\"1\"/></gpx>", "waypoint 1 has no valid", false},
      {"an own field out of range",
       head + "<wpt lat=\"1\" lon=\"1\" xmlns:q=\"urn:jek:pkurevo:gpx:1\"><extensions>"
              "<q:landmark><q:type>300</q:type></q:landmark></extensions></wpt></gpx>",
       "invalid pk:type", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    if (c.asTrack) {
      EXPECT_FALSE(DecodeGpxTrack(c.text, &error));
    } else {
      EXPECT_FALSE(DecodeGpxLandmarks(c.text, &error));
    }
    // Looks for a part of the message, so wording around the reason may change freely.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // A GPX file without waypoints is no error: it adds nothing.
  const auto none = DecodeGpxLandmarks(head + "</gpx>");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

class GpxCommandsTest : public ::testing::Test {
 protected:
  TempDir dir;
  MemorySettingsStore settings;
  ScriptedUi ui;
  // Declared last because its initialiser uses the members above. Members are destroyed in reverse
  // order, so the document goes first, while the settings its destructor writes to still exist.
  std::unique_ptr<CMyKurevoDoc> document =
      std::make_unique<CMyKurevoDoc>(DeviceFolders{dir.path(), dir.path()}, settings, ui);
};

TEST_F(GpxCommandsTest, TrackExportAndImportGoThroughTheFileChooser) {
  for (const TrackPoint& p : SomePoints(12)) document->track.AppendPoint(p);
  const std::vector<uint8_t> before = TrackFileBytes(document->track);
  // Each chooser call uses up one queued answer. An empty queue acts as a cancelled dialog, which
  // the second import below relies on.
  ui.fileAnswers.push_back(Utf16FromUtf8(dir.File("walk.gpx")));
  EXPECT_TRUE(ExportTrackGpx(*document, ui));
  ASSERT_EQ(ui.fileRequests.size(), 1u);
  EXPECT_TRUE(ui.fileRequests[0].save);
  EXPECT_EQ(ui.fileRequests[0].filter, u"GPX (*.gpx)");
  EXPECT_EQ(ui.fileRequests[0].defaultExtension, u"gpx");
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"書き出しました");

  // Emptied first, so that the equal bytes afterwards can only come from the imported file.
  document->track.Truncate(0);
  ui.fileAnswers.push_back(Utf16FromUtf8(dir.File("walk.gpx")));
  EXPECT_TRUE(ImportTrackGpx(*document, ui));
  EXPECT_FALSE(ui.fileRequests[1].save);
  // Import also offers compressed files, while the export filter above names plain .gpx.
  EXPECT_EQ(ui.fileRequests[1].filter, u"GPX (*.gpx *.gpx.gz)");
  EXPECT_EQ(TrackFileBytes(document->track), before);
  EXPECT_EQ(ui.shown.size(), 1u);  // no message for a track that fits

  // Cancelled: nothing happens; a file that is not GPX: reported, the track kept.
  EXPECT_FALSE(ImportTrackGpx(*document, ui));
  WriteFileText(dir.File("notes.gpx"), "just notes");
  ui.fileAnswers.push_back(Utf16FromUtf8(dir.File("notes.gpx")));
  EXPECT_FALSE(ImportTrackGpx(*document, ui));
  ASSERT_EQ(ui.shown.size(), 2u);
  // rfind with position 0 is a test for the beginning: the fixed sentence comes first, and the
  // reason follows on the next line.
  EXPECT_EQ(ui.shown[1].text.rfind(u"GPXファイルを読み取れませんでした\n", 0), 0u);
  EXPECT_EQ(TrackFileBytes(document->track), before);
  // A file that cannot be written is reported.
  ui.fileAnswers.push_back(Utf16FromUtf8(dir.File("no/such/folder/x.gpx")));
  EXPECT_FALSE(ExportTrackGpx(*document, ui));
  EXPECT_EQ(ui.shown.back().text, u"GPXファイルを書き出せませんでした");
}

TEST_F(GpxCommandsTest, ALongTrackIsCutWithAMessage) {
  WriteInt(settings, setting::kTrack3000, 1);
  // The document was built before the setting was written, so it has to be told to read the mode
  // again.
  document->ReadTrackMode();
  WriteFileText(dir.File("long.gpx"), EncodeGpxTrack(SomePoints(3001)));
  ui.fileAnswers.push_back(Utf16FromUtf8(dir.File("long.gpx")));
  EXPECT_TRUE(ImportTrackGpx(*document, ui));
  // One point too many: the first is dropped, the last 3000 stay, and the message says so.
  EXPECT_EQ(document->track.trackCount, 3000);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"軌跡の点が3000を超えるため、最後の3000点を読み込みました");
}

TEST_F(GpxCommandsTest, ALongTrackComesInWholeAndWhatDoesNotReadIsCounted) {
  std::string text = EncodeGpxTrack(SomePoints(3001));
  // One point off the earth, one empty <ele/>, one time before 1970 in a zone.
  const auto replaceNth = [&text](const std::string& from, int n, const std::string& to,
                                  const std::string& with) {
    // Finds the nth occurrence of from, counted from 1, and replaces everything from there to the
    // end of the next to.
    size_t at = 0;
    for (int i = 0; i < n; ++i) at = text.find(from, at + 1);
    const size_t end = text.find(to, at) + to.size();
    text.replace(at, end - at, with);
  };
  // Only the opening tag is swapped, so the point keeps its children and later counts of ele and
  // time do not shift. The three edits therefore hit points 10, 20 and 30.
  replaceNth("<trkpt lat=", 10, ">", "<trkpt lat=\"91\" lon=\"1\">");
  replaceNth("<ele>", 20, "</ele>", "<ele/>");
  replaceNth("<time>", 30, "</time>", "<time>1901-05-01T00:00:00+09:00</time>");
  WriteFileText(dir.File("long.gpx"), text);
  ui.fileAnswers.push_back(Utf16FromUtf8(dir.File("long.gpx")));
  EXPECT_TRUE(ImportTrackGpx(*document, ui));
  // The store is not capped here: 3001 points less the one at latitude 91 make 3000. The empty ele
  // and the early time cost a value each, and their points stay.
  EXPECT_EQ(document->track.trackCount, 3000);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text,
            u"GPXファイルの読めない部分を除いて読み込みました\n位置の読めない点: 1点\n"
            u"読めない高度・時刻: 2個");
}

TEST_F(GpxCommandsTest, LandmarkImportAsksAboutDuplicatesAndWritesTheLandmarkFile) {
  LandmarkSlots slots;
  for (int i = 0; i < 3; ++i) {
    slots[static_cast<size_t>(i)] = Tricky(i);
    // 100 seconds of arc apart, so the three are no duplicates of each other and exactly one
    // question is asked.
    slots[static_cast<size_t>(i)].latitude = 128400.0 + 100.0 * i;
  }
  WriteFileText(dir.File("marks.gpx"), EncodeGpxLandmarks(3, slots));
  // The same landmark as the second one in the file, at latitude 128500, which makes that one the
  // duplicate.
  document->landmarks[0] = slots[1];
  document->landmarkCount = 1;
  ui.fileAnswers.push_back(Utf16FromUtf8(dir.File("marks.gpx")));
  ui.answers = {MessageResult::Yes};  // skip the one at the same position
  const ImportResult result = ImportLandmarksGpx(*document, ui);
  // Three in the file less the one skipped with Yes; with the one already there the document ends
  // up with three.
  EXPECT_EQ(result.added, 2);
  EXPECT_EQ(document->landmarkCount, 3);
  // In the landmark file at once (nothing left for the close to write).
  int32_t stored = 0;
  auto inFile = std::make_unique<LandmarkSlots>();
  ASSERT_EQ(ReadLandmarkFileAt(document->LandmarkFilePath(), stored, *inFile),
            LandmarkReadResult::Read);
  EXPECT_EQ(stored, 3);
  EXPECT_FALSE(document->IsModified());
  ASSERT_EQ(ui.shown.size(), 2u);
  // The question comes first and the summary after it, so a skipped landmark is already left out
  // of the number reported.
  EXPECT_EQ(ui.shown[0].buttons, MessageButtons::YesNoCancel);
  EXPECT_EQ(ui.shown[1].text, u"2件追加しました");

  ui.fileAnswers.push_back(Utf16FromUtf8(dir.File("out.gpx")));
  EXPECT_TRUE(ExportLandmarksGpx(*document, ui));
  const auto back = ReadGpxLandmarks(dir.File("out.gpx"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), 3u);
}

TEST(GpxFile, WrittenFilesAreWellFormedForXmllint) {
  // An outside parser is a check independent of pugixml, but it may not be installed, so its
  // absence skips the test.
  if (!FileExists("/usr/bin/xmllint")) GTEST_SKIP() << "xmllint missing";
  TempDir dir;
  LandmarkSlots slots;
  // Includes index 4 with its control character and lone surrogate, which would make the file
  // ill-formed if written unescaped.
  for (int i = 0; i < 9; ++i) slots[static_cast<size_t>(i)] = Tricky(i);
  ASSERT_TRUE(WriteGpxLandmarks(dir.File("l.gpx"), 9, slots));
  auto store = std::make_unique<TrackStore>();
  for (const TrackPoint& p : SomePoints(5)) store->AppendPoint(p);
  ASSERT_TRUE(WriteGpxTrack(dir.File("t.gpx"), *store));
  // With --noout nothing is printed for well-formed files, so the exit code is the verdict on both
  // at once.
  const ProgramResult result =
      RunProgram("/usr/bin/xmllint", {"--noout", dir.File("l.gpx"), dir.File("t.gpx")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

}  // namespace

namespace {

// The track's GPX text is what the XML document would save itself: parsed and saved again
// with the same indent, it is the same text, for every shape of segments.
TEST(GpxFile, TrackTextIsTheDocumentsOwnSavedForm) {
  const std::vector<TrackPoint> points = SomePoints(6);
  // No marks, a plain break, a route at the start followed by a track, and a route that begins
  // after ordinary points.
  const std::vector<std::vector<TrackSegment>> shapes = {
      {}, {{2, false}}, {{0, true}, {3, false}}, {{2, true}, {4, false}}};
  // With no points the marks at 2, 3 and 4 lie beyond the end, and the encoder must still produce
  // a document that saves identically.
  for (size_t n : {size_t{0}, size_t{6}}) {
    for (const auto& segments : shapes) {
      const std::string text = EncodeGpxTrack(std::span(points).first(n), segments);
      pugi::xml_document document;
      // Default parsing skips the XML declaration. It is kept here so that the saved text begins
      // with the same line.
      ASSERT_TRUE(document.load_string(text.c_str(), pugi::parse_default | pugi::parse_declaration))
          << text;
      std::ostringstream again;
      // Indent, flags and encoding must match what the encoder writes, since the comparison below
      // is for every character, line breaks included.
      document.save(again, "  ", pugi::format_indent, pugi::encoding_utf8);
      EXPECT_EQ(again.str(), text);
    }
  }
}

}  // namespace
