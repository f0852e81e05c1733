#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/TrackZone.h"
#include "data/TrackPoint.h"
#include "data/TrackStore.h"

class LittleEndianReader;
class LittleEndianWriter;
class TrackStore;

// The track document ".mmm": a fixed 96004-byte image of the track store, no header.
//   0      i32   point count
//   4 + 32 i     slot i (0..2999): u32 time, 4 reserved bytes, f64 latitude, f64 longitude,
//                f64 altitude (seconds of arc, metres), little-endian
// Only slots 0..count-1 are points; the slots after them are written as the store holds them.

inline constexpr size_t kTrackSlots = 3000;
inline constexpr size_t kTrackRecordSize = 32;
inline constexpr size_t kTrackFileSize = 4 + kTrackSlots * kTrackRecordSize;

// One 32-byte slot record in the file's layout (the recording journal stores the same). The
// time is held in the device's local form of zone (every function below takes the zone last;
// the default is the machine's).
void WriteTrackRecord(LittleEndianWriter& w, const TrackPoint& p, const TrackZone& zone = {});
TrackPoint ReadTrackRecord(LittleEndianReader& r, const TrackZone& zone = {});

// What a track file holds, read defensively.
struct TrackFileImage {
  int32_t storedCount = 0;  // the count as the file says
  // The points to take: the stored count kept inside 0..3000 and inside the complete
  // records the file holds, so a damaged or cut file never turns stale slots into points.
  int32_t count = 0;
  // The complete slot records the file holds (at most 3000), reserved bytes included.
  std::vector<TrackPoint> records;
  // Where segments begin (a track file has none; a journal's track has).
  std::vector<TrackSegment> segments;
};

// The 96004-byte file of a store: count, then the slots (fewer slots are written as zeros,
// more than 3000 are not written).
std::vector<uint8_t> TrackFileBytes(int32_t count, std::span<const TrackPoint> slots,
                                    const TrackZone& zone = {});

// Reads a track file's bytes; only the first 96004 count. Nothing, with error set, for an
// input shorter than the 4-byte count.
std::optional<TrackFileImage> ParseTrackFile(std::span<const uint8_t> bytes,
                                             std::string* error = nullptr,
                                             const TrackZone& zone = {});

// Writes the file atomically: a failed save leaves the previous file as it was.
bool WriteTrackFile(const std::string& path, int32_t count, std::span<const TrackPoint> slots,
                    std::string* error = nullptr, const TrackZone& zone = {});
// Reads a track file from disk (its first 96004 bytes); nothing, with error set, when it
// cannot be opened or is shorter than 4 bytes.
std::optional<TrackFileImage> ReadTrackFile(const std::string& path, std::string* error = nullptr,
                                            const TrackZone& zone = {});

// Opening checks what it reads. The reason, in the words of the message, why a file whose
// first bytes are head (up to kTrackFileSize + 1 of them; fileSize bytes in all) cannot be a
// track the device or this program wrote; empty when it may be one. A track file is 96004
// bytes, or shorter when cut (at least its count); its count is 0..3000; its points hold
// latitudes and longitudes on the earth. Times are not judged: a GPX track brings any time
// from 1970 on, and a file saved from it must open again.
std::u16string TrackFileDoubt(std::span<const uint8_t> head, uint64_t fileSize);
// Whether the first bytes of a file are a GPX document (an XML text whose root is <gpx>),
// whatever its name.
bool LooksLikeGpx(std::span<const uint8_t> head);
// How many first bytes LooksLikeGpx wants.
inline constexpr size_t kGpxSniffBytes = 4096;

// The document's operations on its track store.

// Save and save-as: the store's count and all 3000 slots, replaced atomically. A track
// longer than 3000 points gives its last 3000 (the document asks before it saves so).
std::vector<uint8_t> TrackFileBytes(const TrackStore& store, const TrackZone& zone = {});
bool SaveTrackFile(const std::string& path, const TrackStore& store, std::string* error = nullptr,
                   const TrackZone& zone = {});

// Open: the file replaces the track. The slots the file covers take its records whole
// (reserved bytes too, so a save gives the same file back); the others keep what they held.
// The next point recorded begins a new segment.
void LoadTrackImage(const TrackFileImage& image, TrackStore& store);
// False, with the track untouched, when the file cannot be read or is shorter than 4 bytes.
bool OpenTrackFile(const std::string& path, TrackStore& store, std::string* error = nullptr,
                   const TrackZone& zone = {});
// The same for the document's "開く...": a file TrackFileDoubt refuses changes nothing either,
// and error then holds its reason.
bool OpenCheckedTrackFile(const std::string& path, TrackStore& store, std::string* error = nullptr,
                          const TrackZone& zone = {});

// "追加で開く...": the file's points go onto the end of the track with AppendPoint (a full
// capped track keeps 3000 points, each further one replacing the last), as a segment of
// their own. Time and position only.
void AppendTrackImage(const TrackFileImage& image, TrackStore& store);
// False, with the track untouched, when the file cannot be read (the command then does
// nothing, without a message).
bool AppendTrackFile(const std::string& path, TrackStore& store, std::string* error = nullptr,
                     const TrackZone& zone = {});
