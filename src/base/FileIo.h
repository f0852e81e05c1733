#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Whole-file reading and the atomic replacement every written file of the system goes
// through: a temporary file in the same folder, flushed to disk, then renamed over the old
// one, so a crash or a full disk never leaves a half-written file behind.

// The file's bytes, or nothing when it cannot be opened or read. maxBytes guards against
// reading an absurdly large file whole; a larger file reads as an error.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path,
                                                  size_t maxBytes = size_t{1} << 30,
                                                  std::string* error = nullptr);

// At most the first maxBytes bytes of a regular file (fixed-size records whose readers ignore
// anything after them), or nothing when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadFilePrefix(const std::string& path, size_t maxBytes,
                                                   std::string* error = nullptr);

// A regular file read from its start in parts, for files too large to be worth holding whole
// (recorded logs). Opening turns away what ReadWholeFile turns away, with the same errors.
class FileReader {
 public:
  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();
  bool Open(const std::string& path, std::string* error = nullptr);
  // Up to count bytes into dest: how many, 0 at the end, -1 (error set) when a read fails.
  int64_t Read(uint8_t* dest, size_t count, std::string* error = nullptr);

 private:
  int fd_ = -1;
  std::string path_;
};

// Replaces path with bytes atomically, through path.tmp-XXXXXX in the same folder, and syncs
// the folder after the rename so that the new file survives a power cut. The temporaries that
// killed or crashed writes of the same path left behind are removed first (a live writer's is
// locked and kept). On failure error (when given) says why, errno holds the cause, and no
// temporary file is left; the previous file is untouched, except when only the folder's sync
// failed (the new file is in place then, but may not survive a power cut).
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string* error = nullptr);

// The same replacement, handing out the new file's descriptor (read and write, positioned at
// its end) with the exclusive flock it was written under still held, so that a file kept open
// for appending is never seen unlocked; -1, with error and errno set, on failure. The caller
// closes it.
int ReplaceFileKeepingLock(const std::string& path, std::span<const uint8_t> bytes,
                           std::string* error = nullptr);

// Appends bytes at the end of path, creating it when missing (the pass logs). All or nothing:
// an append that stops part way (a full disk) is cut off again, and a file it created is
// removed, so a log never ends in half a line. On failure errno holds the cause.
bool AppendToFile(const std::string& path, std::span<const uint8_t> bytes,
                  std::string* error = nullptr);

// Why a file could not be written or read, for the user: the cause (an errno value) in
// Japanese, without a final "。".
std::u16string FileErrorReason(int errnum);

bool FileExists(const std::string& path);
// Why path cannot be opened for reading, in the words of the program's messages (no file, a
// folder, no permission, ...); empty when it can.
std::u16string FileReadProblem(const std::string& path);
bool MakeDirectories(const std::string& path);
