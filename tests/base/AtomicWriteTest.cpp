// The temporaries of atomic writes: what a killed writer left is removed by the next write of
// the same file; a live writer's temporary and everything else in the folder stay.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "support/TempDir.h"

namespace {

enum class Kind { DeadFile, LockedFile, Folder, Link };

struct Entry {
  const char* name;
  Kind kind;
  bool kept;
};

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

TEST(AtomicWrite, RemovesOnlyTheDeadTemporariesOfTheSameFile) {
  const std::vector<Entry> entries = {
      {"track.mmm.tmp-Ab3xZ9", Kind::DeadFile, false},  // a killed writer's
      {"track.mmm.tmp-000000", Kind::DeadFile, false},
      {"track.mmm.tmp-Live01", Kind::LockedFile, true},  // a writer still at work
      {"track.mmm.tmp-Ab3xZ", Kind::DeadFile, true},     // not mkstemp's six characters
      {"track.mmm.tmp-Ab3xZ90", Kind::DeadFile, true},
      {"track.mmm.tmp-Ab_x.9", Kind::DeadFile, true},
      {"other.mmm.tmp-Ab3xZ9", Kind::DeadFile, true},  // another file's
      {"track.mmm.tmp-Folder", Kind::Folder, true},
      {"track.mmm.tmp-Link01", Kind::Link, true},  // points at the user's own file
      {"track.mmm.bak", Kind::DeadFile, true},
  };
  TempDir dir;
  WriteFileText(dir.File("precious.txt"), "keep me");
  std::vector<int> locks;
  for (const Entry& e : entries) {
    const std::string path = dir.File(e.name);
    switch (e.kind) {
      case Kind::DeadFile:
        WriteFileText(path, "half a track");
        break;
      case Kind::LockedFile: {
        WriteFileText(path, "half a track");
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        locks.push_back(fd);
        break;
      }
      case Kind::Folder:
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        break;
      case Kind::Link:
        ASSERT_EQ(::symlink(dir.File("precious.txt").c_str(), path.c_str()), 0);
        break;
    }
  }

  ASSERT_TRUE(WriteFileAtomically(dir.File("track.mmm"), std::vector<uint8_t>{1, 2, 3}));

  std::set<std::string> expected{"track.mmm", "precious.txt"};
  for (const Entry& e : entries) {
    if (e.kept) expected.insert(e.name);
  }
  EXPECT_EQ(Names(dir.path()), expected);
  EXPECT_EQ(ReadFileText(dir.File("precious.txt")), "keep me");
  EXPECT_EQ(ReadFileText(dir.File("track.mmm")), "\x01\x02\x03");
  for (int fd : locks) ::close(fd);

  // Once its writer is gone, the last one goes with the next write.
  ASSERT_TRUE(WriteFileAtomically(dir.File("track.mmm"), std::vector<uint8_t>{4}));
  EXPECT_EQ(Names(dir.path()).count("track.mmm.tmp-Live01"), 0u);
}

TEST(AtomicWrite, FileInTheCurrentFolderAndANewFileAreWritten) {
  TempDir dir;
  const std::string previous = std::filesystem::current_path().string();
  std::filesystem::current_path(dir.path());
  WriteFileText("plain.txt.tmp-dead00", "left over");
  const bool ok = WriteFileAtomically("plain.txt", std::vector<uint8_t>{'o', 'k'});
  std::filesystem::current_path(previous);
  ASSERT_TRUE(ok);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"plain.txt"}));
  EXPECT_EQ(ReadFileText(dir.File("plain.txt")), "ok");
}

// The journal's replacement: the new file takes the name already locked, and the descriptor
// handed out appends after what was written.
TEST(AtomicWrite, ReplacementKeepingItsLockHandsOutTheLockedNewFile) {
  TempDir temp;
  const std::string path = temp.File("journal.pkj");
  ASSERT_TRUE(WriteFileAtomically(path, std::vector<uint8_t>{9, 9, 9, 9}));
  const std::vector<uint8_t> bytes{1, 2, 3};
  std::string error;
  const int fd = ReplaceFileKeepingLock(path, bytes, &error);
  ASSERT_GE(fd, 0) << error;
  const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);  // held by the writer
  const uint8_t more = 4;
  ASSERT_EQ(::write(fd, &more, 1), 1);
  ::close(fd);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);  // free once it is closed
  ::close(other);
  EXPECT_EQ(ReadWholeFile(path), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(ReplaceFileKeepingLock(temp.File("missing/x"), bytes, &error), -1);
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace
