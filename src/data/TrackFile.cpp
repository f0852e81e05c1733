/*
 * Converts tracks between memory and a little-endian file image: a signed count, then fixed-size
 * point records. Saving builds the complete image in memory before it replaces the file. Opening
 * and appending share one path, from ReadTrackFile through ParseTrackFile to a TrackFileImage, and
 * touch the store only after that has succeeded.
 */
#include "data/TrackFile.h"

#include <algorithm>

#include "base/FileIo.h"
#include "base/LittleEndian.h"
#include "data/TrackStore.h"

// UsableCount limits counts by kTrackSlots, and the result becomes the store's trackCount, so the
// two capacities must agree.
static_assert(kTrackSlots == TrackStore::kCapacity);

// The field order must match ReadTrackRecord. Recording journals embed the same record, so a
// change here alters both formats. The reserved bytes are carried along so that they survive a
// load and save.
void WriteTrackRecord(LittleEndianWriter& w, const TrackPoint& p) {
  w.U32(p.time);
  w.Bytes(p.reserved, sizeof p.reserved);
  w.F64(p.latitude);
  w.F64(p.longitude);
  w.F64(p.altitude);
}

TrackPoint ReadTrackRecord(LittleEndianReader& r) {
  TrackPoint p;
  p.time = r.U32();
  r.Bytes(p.reserved, sizeof p.reserved);
  p.latitude = r.F64();
  p.longitude = r.F64();
  p.altitude = r.F64();
  return p;
}

std::vector<uint8_t> TrackFileBytes(int32_t count, std::span<const TrackPoint> slots) {
  LittleEndianWriter w;
  w.I32(count);
  const size_t written = std::min(slots.size(), kTrackSlots);
  for (size_t i = 0; i < written; ++i) WriteTrackRecord(w, slots[i]);
  std::vector<uint8_t> bytes = w.Take();
  // Slots that were not supplied become zeros, which gives the file the same size however short
  // the track is.
  bytes.resize(kTrackFileSize, 0);
  return bytes;
}

std::optional<TrackFileImage> ParseTrackFile(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() < 4) {
    if (error) *error = "track file too short: " + std::to_string(bytes.size()) + " bytes";
    return std::nullopt;
  }
  LittleEndianReader r(bytes.first(std::min(bytes.size(), kTrackFileSize)));
  TrackFileImage image;
  image.storedCount = r.I32();
  // A cut file fills only the slots its bytes cover; a trailing partial record is dropped.
  const size_t present = std::min(r.remaining() / kTrackRecordSize, kTrackSlots);
  image.records.reserve(present);
  for (size_t i = 0; i < present; ++i) image.records.push_back(ReadTrackRecord(r));
  // A negative count becomes 0. In a 100-byte file, (100 - 4) / 32 leaves 3 records, so a stored
  // count of 5 becomes 3, while storedCount keeps the 5.
  image.count = std::clamp(image.storedCount, 0, static_cast<int32_t>(present));
  return image;
}

bool WriteTrackFile(const std::string& path, int32_t count, std::span<const TrackPoint> slots,
                    std::string* error) {
  return WriteFileAtomically(path, TrackFileBytes(count, slots), error);
}

std::optional<TrackFileImage> ReadTrackFile(const std::string& path, std::string* error) {
  auto bytes = ReadFilePrefix(path, kTrackFileSize, error);
  if (!bytes) return std::nullopt;
  auto image = ParseTrackFile(*bytes, error);
  // Only a parse error gets the path added here; a read error is passed on as ReadFilePrefix set
  // it.
  if (!image && error) *error += " (" + path + ")";
  return image;
}

std::vector<uint8_t> TrackFileBytes(const TrackStore& store) {
  return TrackFileBytes(store.trackCount, store.points);
}

bool SaveTrackFile(const std::string& path, const TrackStore& store, std::string* error) {
  return WriteFileAtomically(path, TrackFileBytes(store), error);
}

namespace {

// The image's count, kept inside its records and the store even for a hand-made image.
int32_t UsableCount(const TrackFileImage& image) {
  const size_t records = std::min(image.records.size(), kTrackSlots);
  return std::clamp(image.count, 0, static_cast<int32_t>(records));
}

}  // namespace

void LoadTrackImage(const TrackFileImage& image, TrackStore& store) {
  // Copies the records beyond the count too, so leftover slot contents survive a load and save.
  // Store slots past the image's records keep their old points, outside the new trackCount.
  std::copy_n(image.records.begin(), std::min(image.records.size(), store.points.size()),
              store.points.begin());
  store.trackCount = UsableCount(image);
}

bool OpenTrackFile(const std::string& path, TrackStore& store, std::string* error) {
  auto image = ReadTrackFile(path, error);
  if (!image) return false;
  LoadTrackImage(*image, store);
  return true;
}

void AppendTrackImage(const TrackFileImage& image, TrackStore& store) {
  const int32_t count = UsableCount(image);
  // Takes only the counted records, unlike LoadTrackImage, and passes them singly through
  // AppendPoint so that the store's own handling of a full track applies.
  for (int32_t i = 0; i < count; ++i) store.AppendPoint(image.records[i]);
}

bool AppendTrackFile(const std::string& path, TrackStore& store, std::string* error) {
  auto image = ReadTrackFile(path, error);
  if (!image) return false;
  AppendTrackImage(*image, store);
  return true;
}
