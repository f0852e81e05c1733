// Appends and replacements on a full disk: an RLIMIT_FSIZE cap in a child process (a real
// short write, then EFBIG) and /dev/full (ENOSPC). Nothing half-written stays behind, and the
// caller learns the cause.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// What a child's append reported: 0 written, 1 refused with EFBIG, 2 refused otherwise.
int AppendCapped(const std::string& path, const std::string& text, uint64_t cap) {
  return InChildWithFileSizeLimit(cap, [&] {
    if (AppendToFile(path, Bytes(text))) return 0;
    return errno == EFBIG ? 1 : 2;
  });
}

TEST(FullDisk, AnAppendThatStopsPartWayIsCutOffAgain) {
  const std::string line = "自宅                ,    2,2005/03/01,09:35:49, 01:30\r\n";
  struct Case {
    const char* name;
    bool exists;         // the log is there before the append
    std::string before;  // what it holds then
  };
  const std::vector<Case> cases = {
      {"a log with lines", true, "名称,回数,日付,時刻,間隔\r\nA,1\r\n"},
      {"an empty log", true, ""},
      {"no log yet", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("log.txt");
    if (c.exists) WriteFileText(path, c.before);
    // Room for ten more bytes: the line's first write comes back short, the next fails.
    EXPECT_EQ(AppendCapped(path, line, c.before.size() + 10), 1);
    EXPECT_EQ(std::filesystem::exists(path), c.exists);
    EXPECT_EQ(ReadFileText(path), c.before);
    // With room again the same append lands whole.
    EXPECT_EQ(AppendCapped(path, line, 1 << 20), 0);
    EXPECT_EQ(ReadFileText(path), c.before + line);
  }
}

TEST(FullDisk, WritesToAFullDeviceSayWhy) {
  const std::string text = "x";
  errno = 0;
  EXPECT_FALSE(AppendToFile("/dev/full", Bytes(text)));
  EXPECT_EQ(errno, ENOSPC);
  TempDir dir;
  const std::string cramped = dir.File("landmarks.mm4");
  const int replaced = InChildWithFileSizeLimit(4, [&] {
    if (WriteFileAtomically(cramped, Bytes("more than four bytes"))) return 0;
    return errno == EFBIG ? 1 : 2;
  });
  EXPECT_EQ(replaced, 1);
  EXPECT_FALSE(std::filesystem::exists(cramped));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            0);
}

TEST(FullDisk, ReasonsAreJapanese) {
  EXPECT_EQ(FileErrorReason(ENOSPC), u"ディスクの空きがありません");
  EXPECT_EQ(FileErrorReason(EFBIG), u"ファイルが大きすぎます");
  EXPECT_EQ(FileErrorReason(EROFS), u"読み取り専用の場所です");
  EXPECT_EQ(FileErrorReason(12345), u"エラー番号 12345");
}

}  // namespace
