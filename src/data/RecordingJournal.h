#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/CalendarTime.h"
#include "base/Version.h"
#include "data/TrackFile.h"

class Clock;
class TrackStore;

// The crash-safe copy of a recorded track that is not saved yet. While the receiver records,
// every point the track gains is appended here and synced to disk before the program goes on,
// so a kill, a crash or a power cut loses nothing that was recorded; the next start offers it
// back. The track file keeps its own format; this file lives beside it in the state folder.
//
// Layout, little-endian:
//   header   8     "pKurevoJ"
//            u32   format version (kJournalFormat)
//            u16   n, then n bytes: the program and version that wrote it (UTF-8)
//            u16   n, then n bytes: the document's path (UTF-8); n = 0: a new, untitled track
//            u32   CRC-32 of the header bytes before it
//   records  44 bytes each, one per slot write of the track, in order:
//            u32   slot index (low 30 bits; at most one past the slots written before), bit 31
//                  set when the point begins a segment, bit 30 when that segment is a route
//            u32   the track's point count after the write
//            32    the slot, in the track file's record layout
//            u32   CRC-32 of the 40 bytes before it
// Replaying the records in order (slot takes the point, the count takes the count) gives the
// track back, with its segments, including the full store's replacement of its last slot
// (a write drops the segment marks of the slots from its own on). A record that fails
// its check ends the replay: only the last one can be torn, by a kill during its write.

inline constexpr char kJournalMagic[8] = {'p', 'K', 'u', 'r', 'e', 'v', 'o', 'J'};
inline constexpr uint32_t kJournalFormat = 1;
inline constexpr char kJournalProgram[] = "pKurevo " PKUREVO_VERSION;
inline constexpr size_t kJournalRecordSize = 4 + 4 + kTrackRecordSize + 4;
inline constexpr char kJournalExtension[] = ".pkj";

// What a journal holds.
struct JournalContents {
  std::string program;       // who wrote it
  std::string documentPath;  // the document it belongs to; empty: a new, untitled track
  // The replayed track: count and at least 3000 slots (slots never written are zeros), and
  // its segments.
  TrackFileImage track;
  size_t records = 0;       // the sound records replayed
  size_t droppedBytes = 0;  // a torn last record, left out
};

// The header and one record per point of the track (the start of a journal).
std::vector<uint8_t> JournalBytes(const std::string& documentPath, const TrackStore& track,
                                  const std::string& program = kJournalProgram);
// The record of slot as the track holds it now.
std::vector<uint8_t> JournalRecordBytes(int32_t slot, const TrackStore& track);
// Reads a journal. Refused, with error set, when it is not a journal, is of another format or
// another program version (its points are not taken as ours), or its header is damaged.
std::optional<JournalContents> ParseJournal(std::span<const uint8_t> bytes,
                                            std::string* error = nullptr,
                                            const std::string& program = kJournalProgram);

// The journal of this running instance: one file in the state folder, created when the first
// point needs it, held with an exclusive flock for as long as it exists, so another instance
// that finds it knows it is alive and leaves it alone. User-interface thread only.
class RecordingJournal {
 public:
  // The journal goes into folder (made when missing).
  explicit RecordingJournal(std::string folder, std::string program = kJournalProgram);
  // Closes the file and leaves it: only End says that the track is safe elsewhere.
  ~RecordingJournal();
  RecordingJournal(const RecordingJournal&) = delete;
  RecordingJournal& operator=(const RecordingJournal&) = delete;

  // Whether a journal file is open (points are appended to it).
  bool active() const { return fd_ >= 0; }
  // Starts the journal, or starts it again, with the whole track: a new file replaces the
  // old one atomically, so a failure or a kill leaves the previous journal whole.
  bool Rewrite(const std::string& documentPath, const TrackStore& track);
  // Appends the record of one slot write, synced (fdatasync) before it returns. A journal
  // that grew long with replacements of a full track's last slot is written anew instead.
  // On failure the file is closed; the next point starts it again whole.
  bool Append(int32_t slot, const TrackStore& track);
  // The track is saved or thrown away: the file is removed (also one a failed write closed).
  void End();

  const std::string& folder() const { return folder_; }
  // The file of this instance (chosen at the first start; empty before).
  const std::string& path() const { return path_; }
  const std::string& lastError() const { return lastError_; }
  // The cause of the last failure, an errno value (0 when the last write went well).
  int lastErrorCode() const { return lastErrorCode_; }
  // How many writes failed since the journal was made.
  size_t failures() const { return failures_; }

 private:
  void Close();

  std::string folder_;
  std::string program_;
  std::string documentPath_;
  std::string path_;
  std::string lastError_;
  int fd_ = -1;
  size_t records_ = 0;
  size_t trackRecords_ = 0;  // the most points the track had since the last rewrite
  int lastErrorCode_ = 0;
  size_t failures_ = 0;
};

// A journal that a run left behind: its lock was free, so no live instance owns it. Held
// locked by this instance while it is dealt with.
class LeftJournal {
 public:
  // The left journals of folder, the most recently written first.
  static std::vector<LeftJournal> Find(const std::string& folder);

  LeftJournal(LeftJournal&& other) noexcept;
  LeftJournal& operator=(LeftJournal&& other) noexcept;
  ~LeftJournal();

  const std::string& path() const { return path_; }
  // Its contents; nothing, with error set, when it cannot be read or is refused.
  std::optional<JournalContents> Read(std::string* error = nullptr,
                                      const std::string& program = kJournalProgram) const;
  // The track is taken over (restored, or kept as a track file): the journal is removed.
  bool Remove();
  // A journal that cannot be restored is renamed to path + suffix, out of the next start's
  // way but never deleted. The new path, or nothing when it cannot be moved.
  std::optional<std::string> SetAside(const std::string& suffix);

 private:
  LeftJournal(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::string path_;
  int fd_ = -1;
};

// The fix time of the journal's last point (0 for an empty track).
CalendarTime JournalLastTime(const JournalContents& contents);

// The track a journal holds as a track file (".mmm", or ".gpx" for a track longer than the
// ".mmm" holds) next to it: named after the document,
// or "無題" for an untitled one, and the last point's local time, "NAME-YYYYMMDD-HHMM.mmm" (a
// number is added to stay clear of an existing file). The path written, or nothing with
// error set.
std::optional<std::string> KeepJournalAsTrackFile(const std::string& journalPath,
                                                  const JournalContents& contents,
                                                  const Clock& clock, std::string* error = nullptr);
