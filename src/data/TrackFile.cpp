/*
 * Turns tracks into the fixed-size file image and back, and judges whether a file can be such an
 * image at all. Reading goes from the file's bytes through ParseTrackFile to a TrackFileImage, and
 * only a successfully parsed image reaches the store, through LoadTrackImage or AppendTrackImage;
 * that order is what leaves the track untouched on failure. Writing builds the whole image in
 * memory before it replaces the file. Both directions must use the same zone, or the times shift.
 */
#include "data/TrackFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "base/FileIo.h"
#include "base/LittleEndian.h"
#include "base/Text.h"
#include "base/UtcInstant.h"
#include "data/TrackStore.h"

// The store's capacity and the file's slot count are used interchangeably below, for example when
// the tail of a long track is cut out, so they must stay equal.
static_assert(kTrackSlots == TrackStore::kCapacity);

// The order of the fields must match ReadTrackRecord. The reserved bytes are carried along
// unchanged.
void WriteTrackRecord(LittleEndianWriter& w, const TrackPoint& p, const TrackZone& zone) {
  w.U32(zone.DeviceTimeOf(p.time));
  w.Bytes(p.reserved, sizeof p.reserved);
  w.F64(p.latitude);
  w.F64(p.longitude);
  w.F64(p.altitude);
}

TrackPoint ReadTrackRecord(LittleEndianReader& r, const TrackZone& zone) {
  TrackPoint p;
  p.time = zone.InstantOf(r.U32());
  r.Bytes(p.reserved, sizeof p.reserved);
  p.latitude = r.F64();
  p.longitude = r.F64();
  p.altitude = r.F64();
  return p;
}

std::vector<uint8_t> TrackFileBytes(int32_t count, std::span<const TrackPoint> slots,
                                    const TrackZone& zone) {
  LittleEndianWriter w;
  w.I32(count);
  const size_t written = std::min(slots.size(), kTrackSlots);
  for (size_t i = 0; i < written; ++i) WriteTrackRecord(w, slots[i], zone);
  std::vector<uint8_t> bytes = w.Take();
  // Fills up the missing slots with zeros: 10 slots make 4 + 320 = 324 bytes, which grow to 96004.
  // The count is written as given, without a check against the slots.
  bytes.resize(kTrackFileSize, 0);
  return bytes;
}

std::optional<TrackFileImage> ParseTrackFile(std::span<const uint8_t> bytes, std::string* error,
                                             const TrackZone& zone) {
  if (bytes.size() < 4) {
    if (error) *error = "track file too short: " + std::to_string(bytes.size()) + " bytes";
    return std::nullopt;
  }
  // The reader sees at most one full image, so bytes past it cannot become records.
  LittleEndianReader r(bytes.first(std::min(bytes.size(), kTrackFileSize)));
  TrackFileImage image;
  image.storedCount = r.I32();
  // A cut file fills only the slots its bytes cover; a trailing partial record is dropped.
  const size_t present = std::min(r.remaining() / kTrackRecordSize, kTrackSlots);
  image.records.reserve(present);
  for (size_t i = 0; i < present; ++i) image.records.push_back(ReadTrackRecord(r, zone));
  // A file of 110 bytes has 106 after the count, which makes 3 records with 10 bytes left over; a
  // stored count of 3000 then becomes 3, and a negative one becomes 0. storedCount keeps the raw
  // value for TrackFileDoubt to judge.
  image.count = std::clamp(image.storedCount, 0, static_cast<int32_t>(present));
  return image;
}

bool WriteTrackFile(const std::string& path, int32_t count, std::span<const TrackPoint> slots,
                    std::string* error, const TrackZone& zone) {
  return WriteFileAtomically(path, TrackFileBytes(count, slots, zone), error);
}

std::optional<TrackFileImage> ReadTrackFile(const std::string& path, std::string* error,
                                            const TrackZone& zone) {
  auto bytes = ReadFilePrefix(path, kTrackFileSize, error);
  if (!bytes) return std::nullopt;
  auto image = ParseTrackFile(*bytes, error, zone);
  if (!image && error) *error += " (" + path + ")";
  return image;
}

std::vector<uint8_t> TrackFileBytes(const TrackStore& store, const TrackZone& zone) {
  const int32_t count = store.Count();
  // Up to the capacity, the slots after the last point are written too, as they stand in the
  // store.
  if (count <= TrackStore::kCapacity) return TrackFileBytes(store.trackCount, store.points, zone);
  // The file has 3000 slots: a longer track keeps its last 3000 points there.
  return TrackFileBytes(
      TrackStore::kCapacity,
      std::span(store.points).subspan(static_cast<size_t>(count) - kTrackSlots, kTrackSlots), zone);
}

bool SaveTrackFile(const std::string& path, const TrackStore& store, std::string* error,
                   const TrackZone& zone) {
  return WriteFileAtomically(path, TrackFileBytes(store, zone), error);
}

namespace {

// The image's count, kept inside its records even for a hand-made image.
int32_t UsableCount(const TrackFileImage& image) {
  // The size is capped before the cast, so a huge vector cannot turn into a negative upper bound
  // for clamp.
  const size_t records = std::min<size_t>(image.records.size(), INT32_MAX);
  return std::clamp(image.count, 0, static_cast<int32_t>(records));
}

}  // namespace

void LoadTrackImage(const TrackFileImage& image, TrackStore& store) {
  // The slots only ever grow here: a shorter image must not cut off the slots behind its records.
  if (store.points.size() < image.records.size()) {
    store.points.reserve(image.records.size());
    store.points.resize(image.records.size());
  }
  std::copy(image.records.begin(), image.records.end(), store.points.begin());
  store.trackCount = UsableCount(image);
  store.segments.clear();
  for (const TrackSegment& s : image.segments) {
    // Keeps the store's segments strictly ascending and inside the track, which is why trackCount
    // is set first. With 10 points, starts at 0, 4, 4 and 12 leave 0 and 4.
    if (s.first >= 0 && s.first < store.trackCount &&
        (store.segments.empty() || store.segments.back().first < s.first)) {
      store.segments.push_back(s);
    }
  }
  // What is recorded next does not join the file's last point.
  store.BreakSegment();
}

bool OpenTrackFile(const std::string& path, TrackStore& store, std::string* error,
                   const TrackZone& zone) {
  auto image = ReadTrackFile(path, error, zone);
  if (!image) return false;
  LoadTrackImage(*image, store);
  return true;
}

void AppendTrackImage(const TrackFileImage& image, TrackStore& store) {
  const int32_t count = UsableCount(image);
  // Returning before the first BreakSegment keeps an empty file from splitting the track. The
  // image's own segment marks are not used here.
  if (count == 0) return;
  // The appended points are a segment of their own, and so is what is recorded after them.
  store.BreakSegment();
  for (int32_t i = 0; i < count; ++i) store.AppendPoint(image.records[static_cast<size_t>(i)]);
  store.BreakSegment();
}

bool AppendTrackFile(const std::string& path, TrackStore& store, std::string* error,
                     const TrackZone& zone) {
  auto image = ReadTrackFile(path, error, zone);
  if (!image) return false;
  AppendTrackImage(*image, store);
  return true;
}

namespace {

// The limits are in seconds of arc like the stored coordinates: 324000 for latitude and 648000 for
// longitude.
constexpr double kMaxLatitudeArcsec = 90.0 * 3600.0;
constexpr double kMaxLongitudeArcsec = 180.0 * 3600.0;

// Returns an empty text for a plausible point. The isfinite test is needed because a NaN compares
// false with the limit and would pass. Points are numbered from 1 in the message.
std::u16string PointDoubt(const TrackPoint& p, int32_t index) {
  const std::u16string which = FormatInt(int64_t{index} + 1) + u"点目の";
  if (!std::isfinite(p.latitude) || std::fabs(p.latitude) > kMaxLatitudeArcsec) {
    return which + u"緯度が地球上の値ではありません";
  }
  if (!std::isfinite(p.longitude) || std::fabs(p.longitude) > kMaxLongitudeArcsec) {
    return which + u"経度が地球上の値ではありません";
  }
  return {};
}

}  // namespace

std::u16string TrackFileDoubt(std::span<const uint8_t> head, uint64_t fileSize) {
  const std::u16string size =
      FormatInt(static_cast<int64_t>(std::min<uint64_t>(fileSize, INT64_MAX)));
  if (fileSize > kTrackFileSize) {
    return u"大きさが" + size + u"バイトあります (軌跡データは96004バイト)";
  }
  // Both sizes are tested, since the count is parsed from head and fileSize alone does not show
  // that head holds 4 bytes.
  if (fileSize < 4 || head.size() < 4) {
    return u"大きさが" + size + u"バイトしかありません (軌跡データは96004バイト)";
  }
  const auto image = ParseTrackFile(head.first(std::min(head.size(), kTrackFileSize)));
  if (!image) return u"読み取れません";
  // The raw count is tested, because the clamped one is in range by construction. A count larger
  // than a cut file's records is accepted, and only the points present are checked below.
  if (image->storedCount < 0 || image->storedCount > static_cast<int32_t>(kTrackSlots)) {
    return u"点の数が" + FormatInt(image->storedCount) + u"で、0から3000の間にありません";
  }
  for (int32_t i = 0; i < image->count; ++i) {
    std::u16string doubt = PointDoubt(image->records[static_cast<size_t>(i)], i);
    if (!doubt.empty()) return doubt;
  }
  return {};
}

bool LooksLikeGpx(std::span<const uint8_t> head) {
  std::string_view text(reinterpret_cast<const char*>(head.data()),
                        std::min(head.size(), kGpxSniffBytes));
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || text[start] != '<') return false;
  // The root element, after the XML declaration, comments and a doctype; a prefix such as
  // <gpx:gpx> counts too.
  size_t at = start;
  while ((at = text.find('<', at)) != std::string_view::npos) {
    const std::string_view tag = text.substr(at + 1);
    if (tag.starts_with("?") || tag.starts_with("!")) {
      // Steps past this '<' so that the next find moves on; without it the loop would stay on the
      // same tag.
      ++at;
      continue;
    }
    // The name ends at white space, '>' or '/'. When the head stops inside the tag, end is npos
    // and substr takes the rest. The first real element decides, so the loop never looks deeper
    // than the root.
    const size_t end = tag.find_first_of(" \t\r\n>/");
    std::string_view name = tag.substr(0, end);
    if (const size_t colon = name.find(':'); colon != std::string_view::npos) {
      name.remove_prefix(colon + 1);
    }
    return name == "gpx";
  }
  return false;
}

bool OpenCheckedTrackFile(const std::string& path, TrackStore& store, std::string* error,
                          const TrackZone& zone) {
  // One byte more than a full file is read, so that an oversized file still shows when its size
  // cannot be queried: head then holds 96005 bytes, and the fallback below reports that.
  auto head = ReadFilePrefix(path, kTrackFileSize + 1, error);
  if (!head) {
    // Said as the program's messages say it, not in the system's own words.
    const std::u16string problem = FileReadProblem(path);
    if (error) *error = Utf8FromUtf16(problem.empty() ? u"読み取れません" : problem);
    return false;
  }
  std::error_code failed;
  uint64_t size = std::filesystem::file_size(path, failed);
  if (failed) size = head->size();
  // The doubts are settled before anything is loaded, so a refused file leaves the store as it
  // was.
  const std::u16string doubt = TrackFileDoubt(*head, size);
  if (!doubt.empty()) {
    if (error) *error = Utf8FromUtf16(u"軌跡データではありません: " + doubt);
    return false;
  }
  head->resize(std::min(head->size(), kTrackFileSize));
  auto image = ParseTrackFile(*head, error, zone);
  if (!image) return false;
  LoadTrackImage(*image, store);
  return true;
}
