#include "data/RecordingJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>

#include "base/Clock.h"
#include "base/FileIo.h"
#include "base/LittleEndian.h"
#include "base/UtcInstant.h"
#include "data/GpxFile.h"
#include "data/TrackStore.h"
#include "geo/LocalOffset.h"

namespace {

// A journal that keeps replacing a full track's last slot is written anew once it holds this
// many times the records the track has, so it stays a small multiple of the track's size.
constexpr size_t kRewriteAfterFactor = 2;

// The slot word's high bits: the point begins a segment, and that segment is a route.
constexpr uint32_t kBeginsSegment = 0x80000000u;
constexpr uint32_t kRouteSegment = 0x40000000u;
constexpr uint32_t kSlotMask = 0x3FFFFFFFu;

// The slot word of point slot of the track: its index and its segment marks.
uint32_t SlotWord(const TrackStore& track, int32_t slot) {
  uint32_t word = static_cast<uint32_t>(slot);
  for (const TrackSegment& s : track.segments) {
    if (s.first > slot) break;
    if (s.first == slot) word |= kBeginsSegment | (s.route ? kRouteSegment : 0u);
  }
  return word;
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  return static_cast<uint32_t>(crc32(crc, bytes.data(), static_cast<uInt>(bytes.size())));
}

void AppendCrc(LittleEndianWriter& w, size_t from) {
  const auto& bytes = w.bytes();
  w.U32(Crc32(std::span(bytes).subspan(from)));
}

void WriteText(LittleEndianWriter& w, const std::string& text) {
  // Paths longer than 65535 bytes do not exist on Linux (PATH_MAX is 4096).
  const size_t n = std::min<size_t>(text.size(), 0xFFFF);
  w.U16(static_cast<uint16_t>(n));
  w.Bytes(text.data(), n);
}

std::optional<std::string> ReadText(LittleEndianReader& r) {
  const uint16_t n = r.U16();
  std::string text(n, '\0');
  if (!r.Bytes(text.data(), n)) return std::nullopt;
  return text;
}

void WriteRecord(LittleEndianWriter& w, uint32_t slotWord, int32_t count, const TrackPoint& point) {
  const size_t from = w.bytes().size();
  w.U32(slotWord);
  w.U32(static_cast<uint32_t>(count));
  WriteTrackRecord(w, point);
  AppendCrc(w, from);
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string Errno(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool DataSync(int fd) {
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// A name no other run of this machine has: the process and a random part.
std::string NewJournalName() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  std::string name = "journal-" + std::to_string(::getpid()) + "-";
  for (int i = 0; i < 8; ++i) name += kChars[pick(device)];
  return name + kJournalExtension;
}

// Makes folder when missing; a folder made now is synced into its parent too, or a power cut
// soon after could take the first journal away with the folder's entry.
void MakeFolder(const std::string& folder) {
  if (FileExists(folder) || !MakeDirectories(folder)) return;
  const size_t slash = folder.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : folder.substr(0, slash);
  const int fd = ::open(parent.empty() ? "/" : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<uint8_t> JournalBytes(const std::string& documentPath, const TrackStore& track,
                                  const std::string& program) {
  LittleEndianWriter w;
  w.Bytes(kJournalMagic, sizeof kJournalMagic);
  w.U32(kJournalFormat);
  WriteText(w, program);
  WriteText(w, documentPath);
  AppendCrc(w, 0);
  const int32_t count = std::min<int32_t>(track.Count(), kSlotMask);
  w.Reserve(w.bytes().size() + static_cast<size_t>(count) * kJournalRecordSize);
  auto segment = track.segments.begin();
  for (int32_t i = 0; i < count; ++i) {
    uint32_t word = static_cast<uint32_t>(i);
    if (segment != track.segments.end() && segment->first == i) {
      word |= kBeginsSegment | (segment->route ? kRouteSegment : 0u);
      ++segment;
    }
    WriteRecord(w, word, i + 1, track.points[static_cast<size_t>(i)]);
  }
  return w.Take();
}

std::vector<uint8_t> JournalRecordBytes(int32_t slot, const TrackStore& track) {
  LittleEndianWriter w;
  const int32_t last = static_cast<int32_t>(std::min<size_t>(track.points.size() - 1, kSlotMask));
  const int32_t index = std::clamp(slot, 0, last);
  WriteRecord(w, SlotWord(track, index), track.trackCount,
              track.points[static_cast<size_t>(index)]);
  return w.Take();
}

std::optional<JournalContents> ParseJournal(std::span<const uint8_t> bytes, std::string* error,
                                            const std::string& program) {
  LittleEndianReader r(bytes);
  char magic[sizeof kJournalMagic];
  if (!r.Bytes(magic, sizeof magic) || std::memcmp(magic, kJournalMagic, sizeof magic) != 0) {
    SetError(error, "not a recording journal of this program");
    return std::nullopt;
  }
  const uint32_t format = r.U32();
  std::optional<std::string> writer = ReadText(r);
  std::optional<std::string> documentPath = ReadText(r);
  const size_t headerSize = r.position();
  const uint32_t headerCrc = r.U32();
  if (!r.ok() || !writer || !documentPath ||
      headerCrc != Crc32(bytes.first(std::min(headerSize, bytes.size())))) {
    SetError(error, "the journal's header is damaged");
    return std::nullopt;
  }
  if (format != kJournalFormat) {
    SetError(error, "journal format " + std::to_string(format) + ", this program reads format " +
                        std::to_string(kJournalFormat));
    return std::nullopt;
  }
  if (*writer != program) {
    SetError(error, "journal written by " + *writer + ", this is " + program);
    return std::nullopt;
  }

  JournalContents contents;
  contents.program = *writer;
  contents.documentPath = *documentPath;
  contents.track.records.resize(kTrackSlots);
  size_t sound = r.position();
  while (r.remaining() >= kJournalRecordSize) {
    const size_t from = r.position();
    const uint32_t word = r.U32();
    const uint32_t count = r.U32();
    const TrackPoint point = ReadTrackRecord(r);
    const uint32_t crc = r.U32();
    const uint32_t slot = word & kSlotMask;
    std::vector<TrackPoint>& records = contents.track.records;
    // Slots are written in order: one past the end only grows the track by one.
    if (crc != Crc32(bytes.subspan(from, kJournalRecordSize - 4)) || slot > records.size() ||
        count > std::max<size_t>(records.size(), slot + size_t{1})) {
      break;  // torn by a kill during its write; nothing after it was ever synced
    }
    if (slot == records.size()) records.push_back(point);
    records[slot] = point;
    contents.track.count = static_cast<int32_t>(count);
    // The marks of the points this write replaced go; its own comes in their place.
    std::vector<TrackSegment>& segments = contents.track.segments;
    while (!segments.empty() && segments.back().first >= static_cast<int32_t>(slot)) {
      segments.pop_back();
    }
    const bool route = (word & kRouteSegment) != 0;
    if ((word & kBeginsSegment) != 0 && (slot > 0 || route)) {
      segments.push_back(TrackSegment{static_cast<int32_t>(slot), route});
    }
    ++contents.records;
    sound = r.position();
  }
  contents.track.storedCount = contents.track.count;
  contents.droppedBytes = bytes.size() - sound;
  return contents;
}

RecordingJournal::RecordingJournal(std::string folder, std::string program)
    : folder_(std::move(folder)), program_(std::move(program)) {}

RecordingJournal::~RecordingJournal() { Close(); }

void RecordingJournal::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool RecordingJournal::Rewrite(const std::string& documentPath, const TrackStore& track) {
  // Made at every start, not only the first: a folder that could not be made then (or was
  // taken away since) would fail every later try too.
  MakeFolder(folder_);
  if (path_.empty()) path_ = folder_ + "/" + NewJournalName();
  documentPath_ = documentPath;
  lastError_.clear();
  lastErrorCode_ = 0;
  const int fd =
      ReplaceFileKeepingLock(path_, JournalBytes(documentPath, track, program_), &lastError_);
  if (fd < 0) {
    lastErrorCode_ = errno;
    ++failures_;
    // The old file (if any) still holds the track as it was; appending to it now would
    // describe a track that no longer is.
    Close();
    return false;
  }
  // Where the user has been: for the user's eyes only, like the rest of the state folder.
  ::fchmod(fd, 0600);
  // The new file was locked before it took the name, so the journal is never seen unlocked.
  Close();
  fd_ = fd;
  records_ = static_cast<size_t>(track.Count());
  trackRecords_ = records_;
  return true;
}

bool RecordingJournal::Append(int32_t slot, const TrackStore& track) {
  const size_t limit = kRewriteAfterFactor * std::max<size_t>(trackRecords_, TrackStore::kCapacity);
  if (fd_ < 0 || records_ >= limit) return Rewrite(documentPath_, track);
  const std::vector<uint8_t> record = JournalRecordBytes(slot, track);
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0 || !WriteAll(fd_, record) || !DataSync(fd_)) {
    lastErrorCode_ = errno;
    ++failures_;
    lastError_ = Errno("cannot write", path_);
    // A part-written record is cut off so the file ends on a sound record; if even that
    // fails the reader drops it as torn.
    if (end >= 0 && ::ftruncate(fd_, end) == 0) DataSync(fd_);
    Close();
    return false;
  }
  ++records_;
  trackRecords_ = std::max(trackRecords_, static_cast<size_t>(track.Count()));
  lastErrorCode_ = 0;
  return true;
}

void RecordingJournal::End() {
  // Removed while still locked, so no other instance can take it for a left one meanwhile.
  // A file that a failed write closed goes too: it holds a track that is now saved or gone.
  if (!path_.empty()) ::unlink(path_.c_str());
  Close();
}

std::vector<LeftJournal> LeftJournal::Find(const std::string& folder) {
  std::vector<std::pair<int64_t, LeftJournal>> found;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {};
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind("journal-", 0) != 0 || !EndsWith(name, kJournalExtension)) continue;
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    // A live journal is locked; one that was replaced between the open and the lock is
    // another file under the name now, and is looked at again at the next start.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) ||
        ::stat(path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
      ::close(fd);
      continue;
    }
    const int64_t written =
        static_cast<int64_t>(held.st_mtim.tv_sec) * 1000000000 + held.st_mtim.tv_nsec;
    found.emplace_back(written, LeftJournal(path, fd));
  }
  ::closedir(dir);
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<LeftJournal> journals;
  for (auto& item : found) journals.push_back(std::move(item.second));
  return journals;
}

LeftJournal::LeftJournal(LeftJournal&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_) {
  other.fd_ = -1;
}

LeftJournal& LeftJournal::operator=(LeftJournal&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

LeftJournal::~LeftJournal() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<JournalContents> LeftJournal::Read(std::string* error,
                                                 const std::string& program) const {
  // Room for some ten million points.
  auto bytes = ReadWholeFile(path_, size_t{512} << 20, error);
  if (!bytes) return std::nullopt;
  auto contents = ParseJournal(*bytes, error, program);
  if (!contents && error) *error = path_ + ": " + *error;
  return contents;
}

bool LeftJournal::Remove() {
  if (path_.empty() || ::unlink(path_.c_str()) != 0) return false;
  return true;
}

std::optional<std::string> LeftJournal::SetAside(const std::string& suffix) {
  std::string target = path_ + suffix;
  for (int n = 2; FileExists(target) && n < 1000; ++n) {
    target = path_ + suffix + "-" + std::to_string(n);
  }
  if (::rename(path_.c_str(), target.c_str()) != 0) return std::nullopt;
  path_ = target;
  return target;
}

namespace {

// The document's file name without folder and extension; "無題" for an untitled track.
std::string DocumentStem(const std::string& documentPath) {
  std::string name = documentPath.substr(documentPath.rfind('/') + 1);
  if (EndsWith(name, ".mmm")) name.resize(name.size() - 4);
  return name.empty() ? std::string("無題") : name;
}

std::string Stamp(CalendarTime fixTime, const Clock& clock) {
  CalendarTime local = DeviceTimeOfInstant(fixTime);
  AddLocalOffset(local, clock);
  const std::tm t = LocalBrokenDown(local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M", &t);
  return text;
}

}  // namespace

CalendarTime JournalLastTime(const JournalContents& contents) {
  const int32_t count =
      std::clamp(contents.track.count, 0, static_cast<int32_t>(contents.track.records.size()));
  return count > 0 ? contents.track.records[static_cast<size_t>(count - 1)].time : 0;
}

std::optional<std::string> KeepJournalAsTrackFile(const std::string& journalPath,
                                                  const JournalContents& contents,
                                                  const Clock& clock, std::string* error) {
  const std::string folder = journalPath.substr(0, journalPath.rfind('/') + 1);
  const std::string stem =
      folder + DocumentStem(contents.documentPath) + "-" + Stamp(JournalLastTime(contents), clock);
  // A track longer than the device's file holds is kept whole, as GPX.
  const TrackFileImage& track = contents.track;
  const std::string extension = track.count > TrackStore::kCapacity ? ".gpx" : ".mmm";
  std::string target = stem + extension;
  for (int n = 2; FileExists(target); ++n) {
    if (n > 999) {
      SetError(error, "no free name for " + stem + extension);
      return std::nullopt;
    }
    target = stem + "-" + std::to_string(n) + extension;
  }
  if (extension == ".gpx") {
    auto store = std::make_unique<TrackStore>();
    LoadTrackImage(track, *store);
    if (!WriteGpxTrack(target, *store, error)) return std::nullopt;
  } else if (!WriteTrackFile(target, track.count, track.records, error)) {
    return std::nullopt;
  }
  return target;
}
