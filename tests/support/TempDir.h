#pragma once

#include <cstdint>
#include <string>

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Small file helpers for tests.
std::string ReadFileText(const std::string& path);  // empty when missing
void WriteFileText(const std::string& path, const std::string& bytes);
// A file's modification time in seconds (-1 when missing), and setting it to kLongAgo, so a
// test can tell whether a file was written again.
inline constexpr int64_t kLongAgo = 1000000000;
int64_t ModifiedSeconds(const std::string& path);
bool SetModifiedLongAgo(const std::string& path);
