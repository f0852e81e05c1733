// Makes the demo maps and landmarks that go with resources/demo/walk.nmea:
//   demo-area.bmp + .fix     the whole walk, 10 pixels per second of arc
//   demo-centre.bmp + .fix   the middle of the walk in more detail, 30 pixels per second
//   Kurevo_LM.mm4            four landmarks along the way
// The pictures are drawn here (paper, blocks, streets, a river, parks, the street the walk
// follows), so they are the project's own. Every byte follows from the walk log alone.
//
//   make-demo-maps WALK.nmea OUTPUT_FOLDER

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "base/LittleEndian.h"
#include "data/Landmark.h"
#include "data/LandmarkFile.h"
#include "geo/Calibration.h"
#include "gps/MemoryByteSource.h"
#include "gps/ReceiverReplay.h"
#include "gps/ReceiverState.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kPaper{240, 236, 222};
constexpr Rgb kBlock{226, 218, 200};
constexpr Rgb kBuilding{205, 196, 178};
constexpr Rgb kPark{196, 222, 176};
constexpr Rgb kWater{160, 196, 228};
constexpr Rgb kStreet{255, 255, 255};
constexpr Rgb kStreetEdge{150, 146, 136};
constexpr Rgb kMainStreet{250, 224, 150};
constexpr Rgb kGrid{120, 150, 200};

// Both are in seconds of arc, growing to the north and the east: 35°40' is 128400. The margins,
// scales and grid steps below count in the same unit.
struct Position {
  double latitude;
  double longitude;
};

// A picture of a rectangle of the earth: row 0 is the north edge.
class MapPicture {
 public:
  // The north and west arguments place the outer corner of pixel (0, 0). One scale serves both
  // axes, so away from the equator a pixel spans less ground from west to east than from north to
  // south.
  MapPicture(double north, double west, double pixelsPerArcsec, int width, int height)
      : north_(north),
        west_(west),
        scale_(pixelsPerArcsec),
        width_(width),
        height_(height),
        pixels_(static_cast<size_t>(width) * height, kPaper) {}

  int width() const { return width_; }
  int height() const { return height_; }
  double pixelsPerArcsec() const { return scale_; }
  // X and Y do not clamp, so a position beyond the edges gives a coordinate outside the picture.
  // Fill and Disc clip, which lets the whole walk be drawn on a map that covers only part of it.
  double X(double longitude) const { return (longitude - west_) * scale_; }
  double Y(double latitude) const { return (north_ - latitude) * scale_; }
  double Latitude(int y) const { return north_ - y / scale_; }
  double Longitude(int x) const { return west_ + x / scale_; }

  // The corners may come in either order. Edges are widened to whole pixels and the far one is
  // exclusive: x from 2.3 to 4.1 paints columns 2, 3 and 4. A caller that wants a line exactly one
  // pixel thick must therefore pass whole coordinates.
  void Fill(double x0, double y0, double x1, double y1, Rgb colour) {
    int left = std::max(0, static_cast<int>(std::floor(std::min(x0, x1))));
    int right = std::min(width_, static_cast<int>(std::ceil(std::max(x0, x1))));
    int top = std::max(0, static_cast<int>(std::floor(std::min(y0, y1))));
    int bottom = std::min(height_, static_cast<int>(std::ceil(std::max(y0, y1))));
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) pixels_[static_cast<size_t>(y) * width_ + x] = colour;
  }

  // A thick line with round ends.
  void Line(double x0, double y0, double x1, double y1, double width, Rgb colour) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    // Two discs per pixel of length leave no visible gaps, so a 10-pixel line takes 20 steps and
    // 21 discs. The minimum of one step keeps the division below valid when both ends coincide, as
    // when the walker stands still.
    const int steps = std::max(1, static_cast<int>(length * 2));
    const double radius = width / 2;
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, radius, colour);
    }
  }

  // Here the bounds are inclusive, unlike in Fill, and the extra 1 makes up for the cast cutting
  // off the fraction. A disc wholly outside the picture gets a first row or column beyond its
  // last, so the loops paint nothing.
  void Disc(double cx, double cy, double radius, Rgb colour) {
    int left = std::max(0, static_cast<int>(cx - radius));
    int right = std::min(width_ - 1, static_cast<int>(cx + radius) + 1);
    int top = std::max(0, static_cast<int>(cy - radius));
    int bottom = std::min(height_ - 1, static_cast<int>(cy + radius) + 1);
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
          pixels_[static_cast<size_t>(y) * width_ + x] = colour;
  }

  // 24-bit bottom-up BMP with an INFO header, rows padded to 4 bytes.
  std::vector<uint8_t> Bmp() const {
    // Rounds the row up to a multiple of 4: 841 pixels take 2523 bytes, which become 2524, so one
    // padding byte follows each row.
    const uint32_t stride = (static_cast<uint32_t>(width_) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * static_cast<uint32_t>(height_);
    LittleEndianWriter out;
    out.U8('B');
    out.U8('M');
    // The pixels start at byte 54, after the 14-byte file header and the 40-byte INFO header. The
    // fields must be written in exactly this order and width, since the writer only appends.
    out.U32(54 + imageSize);
    out.U32(0);
    out.U32(54);
    out.U32(40);
    out.I32(width_);
    out.I32(height_);
    out.U16(1);
    out.U16(24);
    out.U32(0);
    out.U32(imageSize);
    // Horizontal and vertical resolution in pixels per metre, about 72 per inch.
    out.I32(2835);
    out.I32(2835);
    out.U32(0);
    out.U32(0);
    // A positive height in the header means that the bottom row comes first, while pixels_ starts
    // with the north row, so the rows are written in reverse.
    for (int y = height_ - 1; y >= 0; --y) {
      for (int x = 0; x < width_; ++x) {
        const Rgb& p = pixels_[static_cast<size_t>(y) * width_ + x];
        // BMP stores blue first, the reverse of the order in Rgb.
        out.U8(p.b);
        out.U8(p.g);
        out.U8(p.r);
      }
      for (uint32_t pad = static_cast<uint32_t>(width_) * 3; pad < stride; ++pad) out.U8(0);
    }
    return out.Take();
  }

  // Reference points near two opposite corners, with the positions of those pixels.
  Calibration Fix() const {
    Calibration c = Calibration::Unset();
    // Both points lie 40 pixels in from their corner; for a width of 840 the columns are 40 and
    // 799. A side must be longer than 81 pixels for the second point to stay beyond the first.
    const int x1 = 40, y1 = 40, x2 = width_ - 41, y2 = height_ - 41;
    // The row goes before the column here, matching latitude before longitude. Recompute follows
    // once both points are set.
    c.ref1 = {Latitude(y1), Longitude(x1), y1, x1};
    c.ref2 = {Latitude(y2), Longitude(x2), y2, x2};
    c.Recompute();
    return c;
  }

 private:
  double north_, west_, scale_;
  int width_, height_;
  std::vector<Rgb> pixels_;
};

// A small deterministic generator, so the same build draws the same map.
class Lcg {
 public:
  uint32_t Next() {
    // Unsigned overflow wraps modulo 2^32, which is the generator's modulus. The lowest bits of
    // such a generator repeat after very few steps, so the low 8 are dropped.
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // The result is at least 0 and below 1; the largest value is 65535/65536.
  double Unit() { return (Next() & 0xFFFF) / 65536.0; }

 private:
  uint32_t state_ = 20240512u;
};

// Replays the log through the real receiver code and collects its fixes in order. An unreadable
// file gives an empty walk, which main then rejects as too short.
std::vector<Position> WalkPositions(const std::string& logPath) {
  std::string error;
  auto bytes = ReadWholeFile(logPath, size_t{1} << 28, &error);
  if (!bytes) {
    std::fprintf(stderr, "make-demo-maps: %s\n", error.c_str());
    return {};
  }
  MemoryByteSource source(std::string(bytes->begin(), bytes->end()),
                          MemoryByteSource::kSerialBytesPerCycle);
  auto state = std::make_unique<ReceiverState>();
  std::vector<Position> walk;
  CalendarTime lastTime = 0;
  ReplayReceiver(*state, source, [&](ReceiverState& s) {
    FixSnapshot fix;
    // The callback can see the same fix again, so a position is added only when the time differs
    // from the last one kept. Steps without a snapshot add nothing.
    if (s.TakeSnapshot(fix) && fix.time != lastTime) {
      lastTime = fix.time;
      walk.push_back({fix.latitude, fix.longitude});
    }
  });
  return walk;
}

// Streets every 200 m or so, blocks with buildings between them, a river across the south,
// two parks, and the streets the walk follows drawn as main streets.
void DrawTown(MapPicture& map, const std::vector<Position>& walk) {
  // The generator starts afresh for each map. Blocks, streets, parks and river are laid out in
  // pixels from the picture's corner, so they differ between the two maps; only the walk and the
  // grid are placed by coordinates.
  Lcg random;
  const double metresPerPixelLat = 30.87 / map.pixelsPerArcsec();
  // At 10 pixels per second a pixel is about 3.09 m high, giving streets 65 pixels apart and 3.9
  // wide; at 30 it is 194 and 11.7. The minimum of 3 would matter only for coarser maps.
  const double streetSpacing = 200.0 / metresPerPixelLat;  // pixels
  const double streetWidth = std::max(3.0, 12.0 / metresPerPixelLat);

  // Blocks and buildings.
  for (double by = 0; by < map.height(); by += streetSpacing) {
    for (double bx = 0; bx < map.width(); bx += streetSpacing) {
      map.Fill(bx, by, bx + streetSpacing, by + streetSpacing, kBlock);
      const int buildings = 6 + static_cast<int>(random.Next() % 6);
      for (int i = 0; i < buildings; ++i) {
        // Each random number is drawn in its own statement, which fixes the order of the draws.
        // Merging or reordering these lines changes the picture.
        const double w = streetSpacing * (0.12 + 0.18 * random.Unit());
        const double h = streetSpacing * (0.12 + 0.18 * random.Unit());
        // The building keeps a full street width from every side of its block, so the streets
        // drawn later, which reach in by half a width and an edge pixel, do not cut it. Buildings
        // may overlap each other.
        const double x = bx + streetWidth + (streetSpacing - 2 * streetWidth - w) * random.Unit();
        const double y = by + streetWidth + (streetSpacing - 2 * streetWidth - h) * random.Unit();
        map.Fill(x, y, x + w, y + h, kBuilding);
      }
    }
  }
  // Parks.
  map.Fill(map.width() * 0.08, map.height() * 0.10, map.width() * 0.30, map.height() * 0.32, kPark);
  map.Fill(map.width() * 0.66, map.height() * 0.52, map.width() * 0.86, map.height() * 0.70, kPark);
  // Streets.
  for (double y = 0; y < map.height(); y += streetSpacing) {
    map.Fill(0, y - streetWidth / 2 - 1, map.width(), y + streetWidth / 2 + 1, kStreetEdge);
    map.Fill(0, y - streetWidth / 2, map.width(), y + streetWidth / 2, kStreet);
  }
  for (double x = 0; x < map.width(); x += streetSpacing) {
    map.Fill(x - streetWidth / 2 - 1, 0, x + streetWidth / 2 + 1, map.height(), kStreetEdge);
    map.Fill(x - streetWidth / 2, 0, x + streetWidth / 2, map.height(), kStreet);
  }
  // A river winding across the south.
  for (int x = 0; x < map.width(); ++x) {
    // The middle line swings between 84% and 92% of the height, one full wave across the picture.
    // The river covers the streets beneath it, while the walk, drawn afterwards, crosses on top.
    const double centre = map.height() * (0.88 + 0.04 * std::sin(x * 6.2831853 / map.width()));
    map.Fill(x, centre - streetWidth * 1.6, x + 1, centre + streetWidth * 1.6, kWater);
  }
  // The streets of the walk.
  for (size_t i = 1; i < walk.size(); ++i) {
    map.Line(map.X(walk[i - 1].longitude), map.Y(walk[i - 1].latitude), map.X(walk[i].longitude),
             map.Y(walk[i].latitude), streetWidth + 2, kStreetEdge);
  }
  for (size_t i = 1; i < walk.size(); ++i) {
    map.Line(map.X(walk[i - 1].longitude), map.Y(walk[i - 1].latitude), map.X(walk[i].longitude),
             map.Y(walk[i].latitude), streetWidth, kMainStreet);
  }
  // A thin grid every 10 seconds of arc, as printed on the paper map.
  const double south = map.Latitude(map.height()), east = map.Longitude(map.width());
  // Starts at the first multiple of 10 at or north of the south edge, so the lines mark the same
  // latitudes on both maps.
  for (double lat = std::ceil(south / 10) * 10; lat <= map.Latitude(0); lat += 10) {
    // Without rounding, Fill would widen the line: 12.4 to 13.4 covers rows 12 and 13.
    const double y = std::round(map.Y(lat));
    map.Fill(0, y, map.width(), y + 1, kGrid);
  }
  for (double lon = std::ceil(map.Longitude(0) / 10) * 10; lon <= east; lon += 10) {
    const double x = std::round(map.X(lon));
    map.Fill(x, 0, x + 1, map.height(), kGrid);
  }
}

bool WriteMap(const MapPicture& map, const std::string& path) {
  std::string error;
  const std::vector<uint8_t> bmp = map.Bmp();
  const auto fix = map.Fix().ToBytes();
  // The calibration is written only after its picture succeeded, and its name is the full picture
  // name plus ".fix", as in demo-area.bmp.fix.
  if (!WriteFileAtomically(path, bmp, &error) || !WriteFileAtomically(path + ".fix", fix, &error)) {
    std::fprintf(stderr, "make-demo-maps: %s\n", error.c_str());
    return false;
  }
  return true;
}

Landmark DemoLandmark(const Position& at, const char16_t* name, const char16_t* text,
                      uint8_t type) {
  Landmark l;
  l.latitude = at.latitude;
  l.longitude = at.longitude;
  l.name = name;
  l.text = text;
  l.range = 2.0;
  l.visible = 1;
  l.logMode = 2;
  l.type = type;
  l.rearmMinutes = 10;
  l.displayBits = landmark_display::kDefault | landmark_display::kPassTime;
  return l;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-demo-maps WALK.nmea OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[2];
  const std::vector<Position> walk = WalkPositions(argv[1]);
  // This also guards the code below, where an empty walk would leave the starting limits in place
  // and make the landmark indices invalid.
  if (walk.size() < 100) {
    std::fprintf(stderr, "make-demo-maps: the walk log holds too few fixes\n");
    return 1;
  }
  if (!MakeDirectories(folder)) {
    std::fprintf(stderr, "make-demo-maps: cannot make %s\n", folder.c_str());
    return 1;
  }

  double north = -1e9, south = 1e9, west = 1e9, east = -1e9;
  for (const auto& p : walk) {
    north = std::max(north, p.latitude);
    south = std::min(south, p.latitude);
    west = std::min(west, p.longitude);
    east = std::max(east, p.longitude);
  }
  // The whole walk with a margin of about 600 m, on whole seconds of arc.
  const double areaNorth = std::ceil(north + 20), areaWest = std::floor(west - 25);
  const double areaSouth = std::floor(south - 20), areaEast = std::ceil(east + 25);
  MapPicture area(areaNorth, areaWest, 10.0, static_cast<int>((areaEast - areaWest) * 10),
                  static_cast<int>((areaNorth - areaSouth) * 10));
  DrawTown(area, walk);

  // The middle third of the walk, three times as detailed.
  const double midLat = (north + south) / 2, midLon = (west + east) / 2;
  // The size is fixed at 28 by 24 seconds, or 840 by 720 pixels, whatever the extent of the walk.
  MapPicture centre(std::ceil(midLat + 12), std::floor(midLon - 14), 30.0, 28 * 30, 24 * 30);
  DrawTown(centre, walk);

  LandmarkSlots slots{};
  const size_t n = walk.size();
  // Each landmark sits exactly on a recorded fix: with 600 fixes the indices are 100, 200, 300 and
  // 500. The count of 4 passed to the writer below must match the slots filled here.
  slots[0] = DemoLandmark(walk[n / 6], u"公園入口", u"公園の入口です", 0);
  slots[1] = DemoLandmark(walk[n / 3], u"交差点", u"交差点を右です", 3);
  slots[2] = DemoLandmark(walk[n / 2], u"橋", u"橋を渡ります", 2);
  slots[3] = DemoLandmark(walk[(n * 5) / 6], u"自宅", u"自宅", 0);
  std::string error;
  if (!WriteMap(area, folder + "/demo-area.bmp") ||
      !WriteMap(centre, folder + "/demo-centre.bmp") ||
      !WriteLandmarkFileAt(folder + "/Kurevo_LM.mm4", 4, slots, &error)) {
    // WriteMap prints its own message and leaves this string empty, so only a failed landmark file
    // is reported here.
    if (!error.empty()) std::fprintf(stderr, "make-demo-maps: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
