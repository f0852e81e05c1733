/*
 * Checks text files in both directions: CP932 bytes become UTF-16 lines on reading, and UTF-16
 * text becomes CP932 bytes on writing. ReadLine advances a position that ResetReading puts back to
 * the start, while written text collects in the object until SaveAs or AppendTo puts it on disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/TextFile.h"
#include "support/TempDir.h"

namespace {

std::vector<std::u16string> AllLines(TextFile& file) {
  std::vector<std::u16string> lines;
  std::u16string line;
  file.ResetReading();
  while (file.ReadLine(line)) lines.push_back(line);
  // The call that returns false must also clear the string, so that the last line is not left
  // there looking like another one.
  EXPECT_EQ(line, u"");
  return lines;
}

TEST(TextFile, ReadLineSplitsAtLineFeeds) {
  using Lines = std::vector<std::u16string>;
  struct Case {
    const char* name;
    std::string bytes;
    Lines expected;
  } cases[] = {
      {"empty file", "", {}},
      {"CR LF", "1\r\nNAM=A\r\n", {u"1", u"NAM=A"}},
      {"LF alone", "1\nNAM=A\n", {u"1", u"NAM=A"}},
      {"no final line end", "a\r\nb", {u"a", u"b"}},
      {"empty lines", "\r\n\n\r\n", {u"", u"", u""}},
      {"a CR inside cuts the line", "ab\rcd\r\nx", {u"ab", u"x"}},
      {"CP932", "\x8E\xA9\x91\xEE\r\n\xB1\xB2\n", {u"自宅", u"ｱｲ"}},
      {"trail byte like a backslash", "\x95\x5C\r\n", {u"表"}},
      {"bad bytes", "\x81\r\n\xFF", {u"\uFFFD", u"\uFFFD"}},
      {"NUL bytes are kept", std::string("a\0b\n", 4), {std::u16string(u"a\0b", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextFile file(c.bytes);
    EXPECT_EQ(AllLines(file), c.expected);
  }
}

TEST(TextFile, ResetReadingStartsAgain) {
  TextFile file("a\nb\n");
  std::u16string line;
  ASSERT_TRUE(file.ReadLine(line));
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_FALSE(file.ReadLine(line));
  file.ResetReading();
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, u"a");
}

TEST(TextFile, WrittenTextIsCp932) {
  TempDir dir;
  TextFile file;
  file.WriteText(u"自宅\r\n");
  // ¥ takes the code page's own byte 5C; é and the emoji have no mapping.
  file.WriteText(u"~\\¥é😀\r\n");
  // ¥ adds a second byte 5C. The emoji gives one question mark, although it takes two UTF-16
  // units.
  std::string expected = "\x8E\xA9\x91\xEE\r\n~\\\\??\r\n";
  EXPECT_EQ(file.written(), expected);
  ASSERT_TRUE(file.SaveAs(dir.File("a.txt")));
  EXPECT_EQ(ReadFileText(dir.File("a.txt")), expected);
  ASSERT_TRUE(file.AppendTo(dir.File("a.txt")));
  EXPECT_EQ(ReadFileText(dir.File("a.txt")), expected + expected);

  TextFile read;
  ASSERT_TRUE(read.Open(dir.File("a.txt")));
  // Two lines saved and the same two appended make four. The failed Open that follows must drop
  // them, not leave them readable.
  EXPECT_EQ(AllLines(read).size(), 4u);
  EXPECT_FALSE(read.Open(dir.File("missing.txt")));
  EXPECT_TRUE(AllLines(read).empty());
}

}  // namespace
