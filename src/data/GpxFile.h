#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/TrackZone.h"
#include "data/Landmark.h"
#include "data/TrackPoint.h"
#include "data/TrackStore.h"

class TrackStore;

// Tracks and landmarks as GPX 1.1, the exchange format of other GPS programs. Beside the
// device's own files, never in place of them.
//
// A track is one <trk> with a <trkseg> per segment of <trkpt lat lon> with <ele> and <time>
// (UTC, "Z"), a route segment a <trk> of its own typed "route"; landmarks are <wpt lat lon> with
// <time> (the last pass, when there was one), <name> and <desc> (the spoken text), and the
// landmark's own fields in an extension of the program's own namespace, so that a landmark file
// read back from its GPX is the same file byte for byte. Positions are decimal degrees that read
// back as the very same seconds of arc; times are UTC.
//
// Reading takes any GPX 1.0 or 1.1 file: every <trkpt> of every <trkseg> of every <trk> and
// every <rtept> of every <rte>, in order, each <trkseg> and <rte> a segment of its own (a
// route's marked so), every <wpt>. A point without a valid position on the earth is dropped,
// an <ele> or <time> that does not read is dropped from its point, and both are counted. A plain
// waypoint of another program becomes a landmark with the defaults of a new one (range 1.2, shown,
// flag and range drawn, announcement type 0). Files that are not XML, or whose root is not <gpx>,
// are refused with a clear error.

inline constexpr char kGpxNamespace[] = "http://www.topografix.com/GPX/1/1";
inline constexpr char kGpx10Namespace[] = "http://www.topografix.com/GPX/1/0";
inline constexpr char kPkurevoGpxNamespace[] = "urn:jek:pkurevo:gpx:1";

// The GPX text of the track's points, in one segment or in the segments given.
std::string EncodeGpxTrack(std::span<const TrackPoint> points);
std::string EncodeGpxTrack(std::span<const TrackPoint> points,
                           std::span<const TrackSegment> segments);

struct GpxTrack {
  std::vector<TrackPoint> points;      // every point of the file, in file order
  std::vector<TrackSegment> segments;  // where its segments after the first begin
  size_t pointsInFile = 0;             // the points read
  size_t droppedPoints = 0;            // points without a valid position, left out
  size_t droppedValues = 0;            // <ele> and <time> values that did not read, left out
  size_t routes = 0;                   // <rte> elements read
};
std::optional<GpxTrack> DecodeGpxTrack(std::string_view text, std::string* error = nullptr);

// The GPX text of landmarks 0..count-1 of the table.
std::string EncodeGpxLandmarks(int32_t count, const LandmarkSlots& slots);
// Every waypoint of the file as a landmark (possibly more than a table holds).
std::optional<std::vector<Landmark>> DecodeGpxLandmarks(std::string_view text,
                                                        std::string* error = nullptr);
// A landmark with the defaults of a new one, as a plain waypoint gives.
Landmark DefaultGpxLandmark();

// Files: written atomically, gzip-compressed when the name ends in ".gz"; read whole (at most
// 256 MB, unpacked when gzip-compressed).
bool WriteGpxTrack(const std::string& path, const TrackStore& store, std::string* error = nullptr);
std::optional<GpxTrack> ReadGpxTrack(const std::string& path, std::string* error = nullptr);
bool WriteGpxLandmarks(const std::string& path, int32_t count, const LandmarkSlots& slots,
                       std::string* error = nullptr);
std::optional<std::vector<Landmark>> ReadGpxLandmarks(const std::string& path,
                                                      std::string* error = nullptr);

// The track store takes the file's points and segments (a capped store the last 3000):
// trackCount becomes their number; the slots after them keep what they held.
void TakeGpxTrack(const GpxTrack& track, TrackStore& store);

// "追加で開く..." of a GPX file: its points go onto the end of the track with AppendPoint (a
// full capped track keeps 3000 points), each of its segments one of the track's, and what is
// recorded after them another.
void AppendGpxTrack(const GpxTrack& track, TrackStore& store);

// Whether a track file of this name is GPX (".gpx", ".gpx.gz", any case).
bool IsGpxName(const std::string& path);
// The track as its file name says: GPX, or else the device's ".mmm" (a longer track then
// keeps its last 3000 points; the caller asks first).
bool SaveTrackByName(const std::string& path, const TrackStore& store, std::string* error = nullptr,
                     const TrackZone& mmmZone = {});
