/*
 * Runs the tool's landmark conversions, mm4 to mm5 and back, as a separate process and judges them
 * by exit status, printed text and the file left behind. Make supplies repeatable records;
 * WriteMm4 and Mm5Of build input files from the same records, and Mm5Of also serves as the
 * expected export. Converted mm4 files are read back with ReadLandmarkFileAt, so tests compare
 * records and counts, not raw bytes. Status 0 goes with a written file, 1 with a file that cannot
 * be used, 2 with wrong arguments.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/Cp932.h"
#include "base/FileIo.h"
#include "data/LandmarkExchange.h"
#include "data/LandmarkFile.h"
#include "support/FakeClock.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

ProgramResult Tool(const std::vector<std::string>& args) { return RunProgram(PK_TOOL, args); }

// Depends on i alone, so a test can rebuild a record and compare it with what came back. Latitude
// moves by 100 with each i, which keeps positions distinct, while the letter in the name starts
// again after 26: Make(26) is named like Make(0). The line break inside text has to survive the
// exchange format.
Landmark Make(int i) {
  Landmark l;
  l.name = u"目印" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
  l.text = u"右です\r\n注意";
  l.spare = u"予備";
  l.latitude = 128400.0 + 100.0 * i;
  l.longitude = 503700.0;
  l.range = 30.0;
  l.announced = i % 2;
  l.lastPass = LocalTime(2005, 3, 1, 8, 5, 9) + i;
  l.passCount = static_cast<uint16_t>(i);
  l.visible = 1;
  l.logMode = 2;
  l.type = 3;
  l.rearmMinutes = 10;
  l.displayBits = 3;
  l.reserved = 42;
  return l;
}

// count must fit the slot table, since i indexes it directly. A failed ASSERT here leaves only
// this helper; the calling test goes on.
void WriteMm4(const std::string& path, int count) {
  LandmarkSlots slots;
  for (int i = 0; i < count; ++i) slots[static_cast<size_t>(i)] = Make(i);
  ASSERT_TRUE(WriteLandmarkFileAt(path, count, slots));
}

// With sharedPosition at 0 or more, the records all get that latitude; their longitude is equal
// already, so they coincide. The default -1 keeps the spread positions. A count above 120 gives a
// file that promises and holds more records than the table can.
std::string Mm5Of(int count, int sharedPosition = -1) {
  LandmarkSlots slots;
  for (int i = 0; i < count && i < kLandmarkSlots; ++i) {
    slots[static_cast<size_t>(i)] = Make(i);
    if (sharedPosition >= 0) slots[static_cast<size_t>(i)].latitude = sharedPosition;
  }
  // The encoder is asked for 120 records at most; the surplus is added as text below.
  std::string file = EncodeLandmarkExchange(count < 120 ? count : 120, slots).written();
  if (count > 120) {
    // Past the table: the count line says more and the records repeat.
    std::string body = file.substr(file.find("\r\n") + 2);
    // The first line holds the count, so it is swapped while the encoded records stay: for 125 the
    // file says 125 and still has 120 records here.
    file = std::to_string(count) + "\r\n" + body;
    // Adds the missing records, numbers 120 to 124 for a count of 125, so that the count line is
    // true.
    for (int i = 120; i < count; ++i) {
      file += Cp932FromUtf16(u"NAM=x\r\nLAT=-1\r\n");
    }
  }
  return file;
}

TEST(LandmarkTool, ToMm5WritesTheExport) {
  TempDir dir;
  WriteMm4(dir.File("in.mm4"), 3);
  ProgramResult r = Tool({"landmarks", "to-mm5", dir.File("in.mm4"), dir.File("out.mm5")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "書き出しました\n");
  EXPECT_EQ(ReadFileText(dir.File("out.mm5")), Mm5Of(3));
}

TEST(LandmarkTool, ToMm4AddsEveryRecordAndPrintsTheSummary) {
  TempDir dir;
  WriteFileText(dir.File("in.mm5"), Mm5Of(4, 0));  // all at one position: "No" adds them
  ProgramResult r = Tool({"landmarks", "to-mm4", dir.File("in.mm5"), dir.File("out.mm4")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "4件追加しました\n");
  int32_t count = 0;
  LandmarkSlots slots;
  ASSERT_EQ(ReadLandmarkFileAt(dir.File("out.mm4"), count, slots), LandmarkReadResult::Read);
  EXPECT_EQ(count, 4);
  // Slot 3 holds the fourth record, whose letter is 'A' + 3, so file order is kept.
  EXPECT_EQ(slots[3].name, u"目印D");
}

// Goes mm4 to mm5 to mm4 and compares whole records. The exchange does not carry spare, hence the
// expected copy clears it before comparing.
TEST(LandmarkTool, RoundTripKeepsEveryFieldButSpare) {
  TempDir dir;
  WriteMm4(dir.File("a.mm4"), 7);
  ASSERT_EQ(Tool({"landmarks", "to-mm5", dir.File("a.mm4"), dir.File("b.mm5")}).exitCode, 0);
  ASSERT_EQ(Tool({"landmarks", "to-mm4", dir.File("b.mm5"), dir.File("c.mm4")}).exitCode, 0);
  int32_t count = 0;
  LandmarkSlots slots;
  ASSERT_EQ(ReadLandmarkFileAt(dir.File("c.mm4"), count, slots), LandmarkReadResult::Read);
  ASSERT_EQ(count, 7);
  for (int i = 0; i < 7; ++i) {
    Landmark expected = Make(i);
    expected.spare.clear();
    EXPECT_EQ(slots[static_cast<size_t>(i)], expected) << i;
  }
}

// Reaching the limit is no failure: the status stays 0, the first 120 records are written and only
// the message differs.
TEST(LandmarkTool, ToMm4StopsAt120) {
  TempDir dir;
  WriteFileText(dir.File("in.mm5"), Mm5Of(125));
  ProgramResult r = Tool({"landmarks", "to-mm4", dir.File("in.mm5"), dir.File("out.mm4")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "120件以上を登録しようとしました\n");
  int32_t count = 0;
  LandmarkSlots slots;
  ASSERT_EQ(ReadLandmarkFileAt(dir.File("out.mm4"), count, slots), LandmarkReadResult::Read);
  EXPECT_EQ(count, 120);
}

TEST(LandmarkTool, BadInputsFailWithoutOutput) {
  TempDir dir;
  WriteMm4(dir.File("good.mm4"), 2);
  std::string good = ReadFileText(dir.File("good.mm4"));
  WriteFileText(dir.File("short.mm4"), good.substr(0, good.size() - 5));
  WriteFileText(dir.File("count.mm4"), good.substr(0, 2));
  std::string damaged = good;
  damaged[4] = 'x';  // no record form starts with 0x78
  WriteFileText(dir.File("damaged.mm4"), damaged);
  WriteFileText(dir.File("empty.mm5"), "");
  WriteFileText(dir.File("nocount.mm5"), "NAM=a\r\nLAT=1\r\n");
  WriteFileText(dir.File("negative.mm5"), "-2\r\n");
  std::string mm5 = Mm5Of(3);
  // Keeps the count line of 3 but cuts the records at two thirds of the file.
  WriteFileText(dir.File("short.mm5"), mm5.substr(0, mm5.size() * 2 / 3));
  ASSERT_TRUE(MakeDirectories(dir.File("folder.mm4")));
  // No writer ever opens this FIFO, so a plain blocking open for reading would hang; the tool has
  // to refuse it instead.
  ASSERT_EQ(::mkfifo(dir.File("fifo.mm5").c_str(), 0644), 0);
  for (const char* big : {"big.mm4", "big.mm5"}) {  // sparse: larger than any such file
    WriteFileText(dir.File(big), "");
    // 300 << 20 is 314572800 bytes, above both limits quoted in the reasons below, 67108864 and
    // 268435456.
    ASSERT_EQ(::truncate(dir.File(big).c_str(), off_t{300} << 20), 0);
  }

  // Each failure names its path once, with one reason.
  struct Case {
    const char* name;
    const char* command;
    std::string in;
    std::string out;
    std::string reason;  // the message with the path taken out as "@"
  } cases[] = {
      {"missing mm4", "to-mm5", dir.File("none.mm4"), dir.File("o.mm5"),
       "cannot open @: No such file or directory"},
      {"folder as mm4", "to-mm5", dir.File("folder.mm4"), dir.File("o.mm5"),
       "cannot read @: is a folder"},
      {"far too large mm4", "to-mm5", dir.File("big.mm4"), dir.File("o.mm5"),
       "cannot read @: larger than 67108864 bytes"},
      {"short mm4", "to-mm5", dir.File("short.mm4"), dir.File("o.mm5"), ""},
      {"cut count", "to-mm5", dir.File("count.mm4"), dir.File("o.mm5"), ""},
      {"damaged mm4", "to-mm5", dir.File("damaged.mm4"), dir.File("o.mm5"), ""},
      {"unwritable mm5", "to-mm5", dir.File("good.mm4"), dir.File("no/o.mm5"), ""},
      {"missing mm5", "to-mm4", dir.File("none.mm5"), dir.File("o.mm4"),
       "cannot open @: No such file or directory"},
      {"folder as mm5", "to-mm4", dir.File("folder.mm4"), dir.File("o.mm4"),
       "cannot read @: is a folder"},
      {"FIFO as mm5", "to-mm4", dir.File("fifo.mm5"), dir.File("o.mm4"),
       "cannot read @: not a regular file"},
      {"far too large mm5", "to-mm4", dir.File("big.mm5"), dir.File("o.mm4"),
       "cannot read @: larger than 268435456 bytes"},
      {"empty mm5", "to-mm4", dir.File("empty.mm5"), dir.File("o.mm4"), "@: empty file"},
      {"no count line", "to-mm4", dir.File("nocount.mm5"), dir.File("o.mm4"),
       "@: no landmark count on the first line"},
      {"negative count", "to-mm4", dir.File("negative.mm5"), dir.File("o.mm4"),
       "@: negative landmark count"},
      {"short mm5", "to-mm4", dir.File("short.mm5"), dir.File("o.mm4"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramResult r = Tool({"landmarks", c.command, c.in, c.out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(FileExists(c.out));
    // Only the unwritable case fails on its output, so there the message must name that path.
    // Comparing with a std::string compares the text, not the pointers.
    const std::string& named = c.name == std::string("unwritable mm5") ? c.out : c.in;
    size_t mentions = 0;
    for (size_t at = r.err.find(named); at != std::string::npos; at = r.err.find(named, at + 1)) {
      ++mentions;
    }
    EXPECT_EQ(mentions, 1u) << r.err;
    if (!c.reason.empty()) {
      std::string expected = c.reason;
      // The marker stands for the input path, which is enough because the cases with a reason all
      // fail on their input.
      expected.replace(expected.find('@'), 1, c.in);
      EXPECT_EQ(r.err, "pkurevo-tool: " + expected + "\n");
    }
  }
}

TEST(LandmarkTool, WrongArgumentsShowTheUsage) {
  ProgramResult r = Tool({"landmarks", "to-mm4", "only-one"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("landmarks to-mm4 IN.mm5 OUT.mm4"), std::string::npos);
}

}  // namespace
