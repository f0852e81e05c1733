// A recording killed with SIGKILL at random moments of a simulated walk, recovered from its
// journal with pkurevo-tool: the real binaries, real files, a real kill.
//
// What "the last completed point" means here: simulate prints a point's line only after its
// record is synced to the journal, and each line leaves the process at once. Of the P point
// lines the killed run printed, all P are therefore in the journal; one more may be, when the
// kill came after that point's sync but before its line. So the recovered track holds R points
// with P <= R <= P + 1, and they are the first R points of the same walk run to its end.
//
// Passes the same way: the landmark file is replaced with the new pass state before the pass
// is announced, so after A printed announcements the file holds A or A + 1 new passes.
//
// PK_JOURNAL_KILLS sets the number of kills (20 by default).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/LandmarkFile.h"
#include "data/TrackFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

const std::string kDemo = PK_BINARY_DIR "/share/pkurevo/demo/";
// Real milliseconds after each point: the walk then lasts long enough to be cut part way.
constexpr int kPaceMs = 3;

std::vector<std::string> WalkArgs() {
  return {"simulate", kDemo + "walk.nmea", "--map",       kDemo + "demo-area.bmp", "--map-folder",
          kDemo,      "--auto-map",        "--landmarks", kDemo + "Kurevo_LM.mm4"};
}

size_t Lines(const std::string& text, const std::string& kind) {
  const std::string start = "{\"event\":\"" + kind + "\"";
  size_t n = 0;
  for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
    // Only whole lines count: a line cut by the kill was not printed.
    if (text.find('\n', at) != std::string::npos) ++n;
  }
  return n;
}

size_t PointLines(const std::string& text) { return Lines(text, "point"); }

// The passes a landmark file has counted; nothing when there is none (no pass written yet).
std::optional<int32_t> Passes(const std::string& landmarkFile) {
  int32_t count = 0;
  LandmarkSlots slots;
  if (ReadLandmarkFileAt(landmarkFile, count, slots) != LandmarkReadResult::Read) {
    return std::nullopt;
  }
  int32_t passes = 0;
  for (int32_t i = 0; i < count; ++i) passes += slots[static_cast<size_t>(i)].passCount;
  return passes;
}

// pkurevo-tool with its output on a pipe, killed once it has printed `points` point lines
// (and a random few hundred microseconds more). Returns all it printed before it died.
std::string RunAndKill(const std::vector<std::string>& args, size_t points, std::mt19937& random) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  std::vector<std::string> argv{PK_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargs;
  for (auto& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    ::execv(PK_TOOL, cargs.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  bool killed = false;
  for (;;) {
    if (!killed && PointLines(text) >= points) {
      // Past the pause now and then, into the next point's recording and sync.
      ::usleep(std::uniform_int_distribution<useconds_t>(0, 2 * kPaceMs * 1000)(random));
      ::kill(pid, SIGKILL);
      killed = true;
    }
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return text;
}

TEST(JournalKill, EveryKilledWalkIsRecoveredToItsLastCompletedPoint) {
  TempDir temp;
  // The whole walk, uncut, as the reference.
  std::vector<std::string> full = WalkArgs();
  full.insert(full.end(), {"--track-out", temp.File("full.mmm"), "--documents", temp.File("docs")});
  const ProgramResult whole = RunProgram(PK_TOOL, full);
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  const auto reference = ReadTrackFile(temp.File("full.mmm"));
  ASSERT_TRUE(reference);
  const size_t walkPoints = PointLines(whole.out);
  ASSERT_EQ(static_cast<size_t>(reference->count), walkPoints);
  ASSERT_GT(walkPoints, 20u);
  const int32_t passesBefore = Passes(kDemo + "Kurevo_LM.mm4").value_or(-1);
  ASSERT_GE(passesBefore, 0);
  // Every pass of this walk is announced.
  ASSERT_EQ(Passes(temp.File("docs/Kurevo_LM.mm4")).value_or(-1) - passesBefore,
            static_cast<int32_t>(Lines(whole.out, "announce")));

  const char* kills = std::getenv("PK_JOURNAL_KILLS");
  const int runs = kills ? std::max(1, std::atoi(kills)) : 20;
  std::mt19937 random(std::random_device{}());
  int oneBeyond = 0, torn = 0;
  for (int run = 0; run < runs; ++run) {
    const size_t killAfter = std::uniform_int_distribution<size_t>(1, walkPoints - 1)(random);
    SCOPED_TRACE("run " + std::to_string(run) + ", killed after " + std::to_string(killAfter) +
                 " printed points");
    const std::string folder = temp.File("state-" + std::to_string(run));
    const std::string documents = folder + "/docs";
    std::vector<std::string> args = WalkArgs();
    args.insert(args.end(),
                {"--journal", folder, "--pace", std::to_string(kPaceMs), "--documents", documents});
    const std::string out = RunAndKill(args, killAfter, random);
    const size_t printed = PointLines(out);
    ASSERT_GE(printed, killAfter);
    const int32_t announced = static_cast<int32_t>(Lines(out, "announce"));
    const int32_t passes =
        Passes(documents + "/Kurevo_LM.mm4").value_or(passesBefore) - passesBefore;
    EXPECT_GE(passes, announced);
    EXPECT_LE(passes, announced + 1);

    const std::string recovered = temp.File("recovered-" + std::to_string(run) + ".mmm");
    const ProgramResult r = RunProgram(PK_TOOL, {"track", "recover", folder, recovered});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto track = ReadTrackFile(recovered);
    ASSERT_TRUE(track);
    const size_t count = static_cast<size_t>(track->count);
    EXPECT_GE(count, printed);
    EXPECT_LE(count, printed + 1);
    oneBeyond += count == printed + 1;
    torn += r.out.find("torn last record") != std::string::npos;
    ASSERT_LE(count, walkPoints);
    for (size_t i = 0; i < count; ++i) {
      const TrackPoint& a = track->records[i];
      const TrackPoint& b = reference->records[i];
      ASSERT_TRUE(a.time == b.time && a.latitude == b.latitude && a.longitude == b.longitude &&
                  a.altitude == b.altitude)
          << "point " << i << " differs";
    }
  }
  std::printf("%d kills; %d recovered one point beyond the last printed one; %d cut a record\n",
              runs, oneBeyond, torn);
}

TEST(JournalKill, AWalkRunToItsEndLeavesItsJournalUnlessItWasSaved) {
  TempDir temp;
  std::vector<std::string> left = WalkArgs();
  left.insert(left.end(), {"--journal", temp.File("left")});
  ASSERT_EQ(RunProgram(PK_TOOL, left).exitCode, 0);
  const ProgramResult r =
      RunProgram(PK_TOOL, {"track", "recover", temp.File("left"), temp.File("left.mmm")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(" points of an untitled track from "), std::string::npos) << r.out;

  std::vector<std::string> saved = WalkArgs();
  saved.insert(saved.end(),
               {"--journal", temp.File("saved"), "--track-out", temp.File("walk.mmm")});
  ASSERT_EQ(RunProgram(PK_TOOL, saved).exitCode, 0);
  EXPECT_EQ(
      RunProgram(PK_TOOL, {"track", "recover", temp.File("saved"), temp.File("x.mmm")}).exitCode,
      1);

  std::vector<std::string> badPace = WalkArgs();
  badPace.insert(badPace.end(), {"--pace", "soon"});
  const ProgramResult bad = RunProgram(PK_TOOL, badPace);
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--pace needs milliseconds"), std::string::npos) << bad.err;
}

TEST(JournalKill, RecoverSaysWhenThereIsNothingToRecover) {
  TempDir temp;
  struct Case {
    const char* name;
    std::string contents;  // of a journal file; empty: none at all
    const char* says;
  };
  const Case cases[] = {
      {"no journal", "", "no recording journal left in"},
      {"not a journal", "this is not a journal at all", "not a recording journal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = temp.File(c.name);
    ::mkdir(folder.c_str(), 0755);
    if (!c.contents.empty()) WriteFileText(folder + "/journal-1-x.pkj", c.contents);
    const ProgramResult r = RunProgram(PK_TOOL, {"track", "recover", folder, temp.File("out.mmm")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
