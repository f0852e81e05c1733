// Runs the real pkurevo-tool on small logs written by the test.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/NmeaText.h"
#include "support/TempDir.h"

namespace {

using namespace std::string_literals;

struct ToolRun {
  int status;
  std::string out, err;
};

// Runs the tool through a shell. popen gives only the standard output, so the error output goes to
// a file in dir, which each run overwrites. The shell splits args: callers put paths in single
// quotes and may add redirections. A status of -1 means the tool could not be started or did not
// exit normally.
ToolRun RunTool(const TempDir& dir, const std::string& args) {
  const std::string errPath = dir.File("stderr.txt");
  const std::string command = std::string("'") + PK_TOOL + "' " + args + " 2>'" + errPath + "'";
  ToolRun run{-1, "", ""};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  // pclose waits for the command to end, so the error file is complete when it is read below.
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadFileText(errPath);
  return run;
}

TEST(NmeaSnapshotsTest, PrintsOneLinePerAcceptedRmc) {
  TempDir dir;
  // The altitude and the fix mode come from GGA and GSA sentences and stay in force for later
  // RMCs. That is why the GNRMC at the end is expected with 545.4 and mode 3, though neither is
  // sent again. The first RMC has status V and still gets a line, with null for the position.
  const std::string log =
      Sentence("GPGSA,A,1,,,,,,,,,,,,,,,") + Sentence("GPRMC,235959,V,,,,,,,311203,,,N") +
      Sentence("GPGGA,123519,3540.1234,N,13945.5000,E,1,08,0.9,545.4,M,46.9,M,,") +
      Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") +
      Sentence("GPRMC,123519.00,A,3540.1234,N,13945.5000,E,10.5,270.0,230304,,") +
      Sentence("GPRMC,000000.000,A,3540.1234,N,13945.5000,E,10.5,270.0,230304,,") +  // dropped
      Sentence("GPRMC,123520,A,3540.1234,N,13945.5000,E,1.0,1.0,,,") +               // no date
      "$GPRMC,123521,A,3330.6,S,07040.2,W,0.25,359.9,240304,,*00\r\n" +              // dropped
      Sentence("GNRMC,123522,A,3540.1234,N,13945.5000,E,1,1,240304,,") +             // other talker
      Sentence("PGRMC,123523,A,3540.1234,N,13945.5000,E,1,1,240304,,");              // proprietary
  WriteFileText(dir.File("walk.nmea"), log);
  ToolRun run = RunTool(dir, "nmea-snapshots '" + dir.File("walk.nmea") + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Positions are printed in arc seconds: 3540.1234 is 35 degrees and 40.1234 minutes, so 35 *
  // 3600 + 40.1234 * 60 = 128407.404, and 13945.5000 gives 139 * 3600 + 45.5 * 60 = 503130.
  EXPECT_EQ(run.out,
            "{\"utc\":\"2003-12-31T23:59:59\",\"rmcValid\":false,\"fixMode\":1,"
            "\"snapshot\":false,\"lat\":null,\"lon\":null,\"alt\":null,\"speedKnots\":0,"
            "\"course\":0}\n"
            "{\"utc\":\"2004-03-23T12:35:19\",\"rmcValid\":true,\"fixMode\":3,"
            "\"snapshot\":true,\"lat\":128407.404,\"lon\":503130,\"alt\":545.4,"
            "\"speedKnots\":10.5,\"course\":270}\n"
            "{\"utc\":\"2004-03-24T12:35:22\",\"rmcValid\":true,\"fixMode\":3,"
            "\"snapshot\":true,\"lat\":128407.404,\"lon\":503130,\"alt\":545.4,"
            "\"speedKnots\":1,\"course\":1}\n");
}

TEST(NmeaSnapshotsTest, FileWithoutSentencesPrintsNothing) {
  TempDir dir;
  // The s suffix keeps the two leading zero bytes; a plain literal would end at the first one and
  // write an empty file. The last sentence is cut short, without checksum or line end.
  WriteFileText(dir.File("noise.nmea"), "\0\0garbage\r\n$GPRMC,1"s);
  ToolRun run = RunTool(dir, "nmea-snapshots '" + dir.File("noise.nmea") + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

TEST(NmeaSnapshotsTest, UnreadableFileAndWrongUsage) {
  TempDir dir;
  ToolRun missing = RunTool(dir, "nmea-snapshots '" + dir.File("missing.nmea") + "'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("missing.nmea"), std::string::npos) << missing.err;

  // On Linux a folder can often be opened for reading and fails only at the read itself, so this
  // reaches a different error from the missing file.
  ToolRun folder = RunTool(dir, "nmea-snapshots '" + dir.path() + "'");
  EXPECT_EQ(folder.status, 1);
  EXPECT_FALSE(folder.err.empty());

  // Output that cannot be written fails the run, whether it is short or long enough to go
  // out in several pieces.
  const std::string epoch =
      Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") +
      Sentence("GPRMC,123519.00,A,3540.1234,N,13945.5000,E,10.5,270.0,230304,,");
  struct FullCase {
    const char* name;
    int epochs;
  } full[] = {{"one line", 1}, {"many lines", 2000}};
  for (const auto& c : full) {
    SCOPED_TRACE(c.name);
    std::string log;
    for (int i = 0; i < c.epochs; ++i) log += epoch;
    WriteFileText(dir.File("full.nmea"), log);
    // Each write to /dev/full fails with ENOSPC. A single line may wait in a buffer until the
    // final flush, so the tool has to check that too, not only its writes along the way.
    ToolRun run = RunTool(dir, "nmea-snapshots '" + dir.File("full.nmea") + "' >/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
  }

  ToolRun usage = RunTool(dir, "nmea-snapshots");
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("usage"), std::string::npos);
}

}  // namespace

// A cold boot as a serial line brings it (tests/fixtures/gps/make-cold-boot.py writes it):
// half a sentence, noise of a wrong baud rate, searching RMCs, then a fix a second with ten
// sentences the line garbled. Only the sixteen whole ones the receiver gave become fixes.
TEST(NmeaSnapshotsTest, AColdBootGivesOnlyTheReceiversOwnFixes) {
  TempDir dir;
  // The log comes from the source tree; dir only receives the error output.
  ToolRun run = RunTool(
      dir, "nmea-snapshots '" + std::string(PK_SOURCE_DIR) + "/tests/fixtures/gps/cold-boot.nmea'");
  EXPECT_EQ(run.status, 0) << run.err;
  std::string expected;
  // The seconds left out are the ones that must give no line. The whole output is compared, so an
  // extra fix from a garbled sentence fails the test just as a lost one does.
  for (int second : {5, 11, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "{\"utc\":\"2024-06-15T01:02:%02d\",\"rmcValid\":true,\"fixMode\":3,"
                  "\"snapshot\":true,\"lat\":128407.404,\"lon\":503130,\"alt\":545.4,"
                  "\"speedKnots\":1.5,\"course\":90}\n",
                  second);
    expected += line;
  }
  EXPECT_EQ(run.out, expected);
}
