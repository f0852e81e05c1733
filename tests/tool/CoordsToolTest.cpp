// pkurevo-tool coords, run as the real binary: each form out and back, and refused texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace {

// No shell is involved, so the arguments need no quoting.
ProgramResult Tool(const std::vector<std::string>& args) { return RunProgram(PK_TOOL, args); }

// Prints one position in each form, compares the exact text, then feeds that text back with --from
// and expects the starting degrees.
TEST(CoordsTool, PrintsEachFormAndReadsItBack) {
  struct Case {
    const char* to;
    const char* text;
  };
  const Case cases[] = {
      {"utm", "54S 386865.384 3947697.582\n"},
      {"jpr", "IX系 X=-36978.404 Y=-7544.379\n"},
      {"dd", "35.666666700 139.750000000\n"},
      {"dm", "35度40.00000200分 139度45.00000000分\n"},
      {"dms", "35度40分0.00012秒 139度45分0.00000秒\n"},
  };
  for (const auto& c : cases) {
    const ProgramResult out = Tool({"coords", "35.6666667", "139.75", "--to", c.to});
    ASSERT_EQ(out.exitCode, 0) << c.to << out.err;
    EXPECT_EQ(out.out, c.text);
    // Drops the newline, which would otherwise become part of the last argument.
    std::string text = out.out.substr(0, out.out.size() - 1);
    std::vector<std::string> args{"coords", "--from", c.to};
    size_t start = 0;
    // Each word becomes one argument, so the utm line gives three. At the last word space is npos,
    // and substr then takes all that is left.
    while (start <= text.size()) {
      const size_t space = text.find(' ', start);
      args.push_back(text.substr(start, space - start));
      if (space == std::string::npos) break;
      start = space + 1;
    }
    const ProgramResult back = Tool(args);
    ASSERT_EQ(back.exitCode, 0) << c.to << back.err;
    // Millimetres printed give the degrees back to 1e-8 (about a millimetre).
    double lat = 0, lon = 0;
    ASSERT_EQ(std::sscanf(back.out.c_str(), "%lf %lf", &lat, &lon), 2) << back.out;
    EXPECT_NEAR(lat, 35.6666667, 1e-8) << c.to;
    EXPECT_NEAR(lon, 139.75, 1e-8) << c.to;
  }
  // Digits are cut, not rounded: the easting 386865.384 gives 8686 and the northing 3947697.582
  // gives 4769, four digits each for 10 m.
  EXPECT_EQ(Tool({"coords", "35.6666667", "139.75", "--to", "mgrs", "--precision", "10"}).out,
            "54SUE86864769\n");
  // The reference reads back as the south-west corner of its 10 m square, hence some 8 m south and
  // 5 m west of the start.
  EXPECT_EQ(Tool({"coords", "--from", "mgrs", "54SUE86864769"}).out,
            "35.666597735 139.749941594\n");
}

TEST(CoordsTool, RefusesWhatIsNoPositionWithTheReason) {
  const ProgramResult zone = Tool({"coords", "--from", "utm", "61S", "386865", "3947698"});
  EXPECT_EQ(zone.exitCode, 1);
  EXPECT_EQ(zone.err, "pkurevo-tool: UTMゾーンは1〜60です。\n");
  // UTM ends at 84 degrees north, so latitude 86 has no zone.
  const ProgramResult polar = Tool({"coords", "86", "10", "--to", "utm"});
  EXPECT_EQ(polar.exitCode, 1);
  // A missing longitude or an unknown form is a usage error, 2; a position that is refused gives
  // 1.
  EXPECT_EQ(Tool({"coords", "35"}).exitCode, 2);
  EXPECT_EQ(Tool({"coords", "35", "139", "--to", "osgb"}).exitCode, 2);
}

}  // namespace
