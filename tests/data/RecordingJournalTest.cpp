// The recording journal on real files in a temporary folder: what it replays, what it drops,
// what it refuses, and which journals count as left by a run that is gone.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <filesystem>
#include <random>

#include "base/FileIo.h"
#include "base/UtcInstant.h"
#include "data/RecordingJournal.h"
#include "data/TrackStore.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace {

constexpr size_t kHeaderOf(size_t pathLength) {
  return 8 + 4 + 2 + sizeof kJournalProgram - 1 + 2 + pathLength + 4;
}

TrackPoint Point(int32_t i) {
  TrackPoint p;
  // 2023-11-14 22:13 UTC onwards.
  p.time = InstantOfUtcFields(2023, 11, 14, 22, 13) + 10 * i;
  p.latitude = 128400.0 + i * 0.25;
  p.longitude = 502800.0 - i * 0.5;
  p.altitude = 30.0 + i;
  p.reserved[0] = static_cast<uint8_t>(i);  // carried like the track file carries it
  return p;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  return ReadWholeFile(path).value_or(std::vector<uint8_t>{});
}

void ExpectSameTrack(const TrackFileImage& image, const TrackStore& track) {
  ASSERT_EQ(image.count, track.trackCount);
  for (int32_t i = 0; i < track.trackCount; ++i) {
    const TrackPoint& a = image.records[static_cast<size_t>(i)];
    const TrackPoint& b = track.points[static_cast<size_t>(i)];
    EXPECT_EQ(a.time, b.time) << "point " << i;
    EXPECT_EQ(a.latitude, b.latitude) << "point " << i;
    EXPECT_EQ(a.longitude, b.longitude) << "point " << i;
    EXPECT_EQ(a.altitude, b.altitude) << "point " << i;
    EXPECT_EQ(a.reserved[0], b.reserved[0]) << "point " << i;
  }
}

class Journal : public ::testing::Test {
 protected:
  // The device's store of 3000 slots, whose replacements of the last slot the journal
  // replays too; the tests of longer tracks switch the cap off.
  Journal() { track.capped = true; }
  std::string Folder() const { return temp.File("state/pkurevo"); }
  // Appends points first..last-1 the way the recording does.
  void Record(RecordingJournal& journal, int32_t first, int32_t last) {
    for (int32_t i = first; i < last; ++i) {
      const int32_t slot = track.NextSlot();
      track.AppendPoint(Point(i));
      track.points[static_cast<size_t>(slot)].reserved[0] = static_cast<uint8_t>(i);
      ASSERT_TRUE(journal.Append(slot, track)) << journal.lastError();
    }
  }
  JournalContents Replay(const std::string& path) {
    std::string error;
    auto contents = ParseJournal(FileBytes(path), &error);
    EXPECT_TRUE(contents) << error;
    return contents.value_or(JournalContents{});
  }

  TempDir temp;
  TrackStore track;
};

TEST_F(Journal, AppendedPointsReplayAsTheTrackWithItsDocument) {
  for (int32_t i = 0; i < 5; ++i) track.AppendPoint(Point(i));  // an opened file's points
  RecordingJournal journal(Folder());
  EXPECT_FALSE(journal.active());
  ASSERT_TRUE(journal.Rewrite("/home/u/Documents/walk.mmm", track)) << journal.lastError();
  EXPECT_TRUE(journal.active());
  Record(journal, 5, 12);

  const JournalContents contents = Replay(journal.path());
  EXPECT_EQ(contents.documentPath, "/home/u/Documents/walk.mmm");
  EXPECT_EQ(contents.program, kJournalProgram);
  EXPECT_EQ(contents.records, 12u);
  EXPECT_EQ(contents.droppedBytes, 0u);
  ExpectSameTrack(contents.track, track);
  EXPECT_EQ(FileBytes(journal.path()).size(),
            kHeaderOf(std::string("/home/u/Documents/walk.mmm").size()) + 12 * kJournalRecordSize);
  struct stat info {};
  ASSERT_EQ(::stat(journal.path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);  // where the user went is the user's own
}

// The store's limit: recording keeps 2999 points and overwrites slot 2999 uncounted, a pass
// fills slot 2999 (3000 points), further passes replace it, and the next recording drops
// the pass point again (3000 -> 2999). The journal follows each of these.
TEST_F(Journal, FullStoreReplacementsReplayExactly) {
  for (int32_t i = 0; i < 2999; ++i) track.AppendPoint(Point(i));
  RecordingJournal journal(Folder());
  ASSERT_TRUE(journal.Rewrite("", track));
  struct Step {
    const char* name;
    int32_t countAfter;
  };
  const Step steps[] = {{"recorded, not counted", 2999},
                        {"pass fills the last slot", 3000},
                        {"pass replaces the last slot", 3000},
                        {"recording drops the pass point", 2999}};
  int32_t n = 3000;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    track.points[2999] = Point(n++);
    track.trackCount = step.countAfter;
    ASSERT_TRUE(journal.Append(2999, track));
    const JournalContents contents = Replay(journal.path());
    ExpectSameTrack(contents.track, track);
    EXPECT_EQ(contents.track.records[2999].time, track.points[2999].time);
  }
  EXPECT_EQ(Replay(journal.path()).track.count, 2999);
}

TEST_F(Journal, ALongRunOfReplacementsIsWrittenAnewAndStaysSmall) {
  for (int32_t i = 0; i < 2999; ++i) track.AppendPoint(Point(i));
  RecordingJournal journal(Folder());
  ASSERT_TRUE(journal.Rewrite("", track));
  const std::string path = journal.path();
  for (int32_t i = 0; i < 3100; ++i) {
    track.points[2999] = Point(5000 + i);
    ASSERT_TRUE(journal.Append(2999, track));
  }
  EXPECT_EQ(journal.path(), path);
  EXPECT_LT(FileBytes(path).size(), kHeaderOf(0) + 6001 * kJournalRecordSize);
  ExpectSameTrack(Replay(path).track, track);
  EXPECT_TRUE(LeftJournal::Find(Folder()).empty());  // still locked after the rewrite
}

// A kill during an append leaves part of the last record; a damaged record ends the replay.
// A disk that fills up mid-record: the part written is cut off again, the journal closes
// (the next point starts it whole), and ending it still removes what it left.
TEST_F(Journal, AFailedAppendLeavesASoundFileThatEndStillRemoves) {
  RecordingJournal journal(Folder());
  track.AppendPoint(Point(0));
  ASSERT_TRUE(journal.Rewrite("", track));
  const size_t size = FileBytes(journal.path()).size();
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = size + 10;  // room for a quarter of the next record
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  track.AppendPoint(Point(1));
  const bool appended = journal.Append(1, track);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(appended);
  EXPECT_FALSE(journal.active());
  EXPECT_NE(journal.lastError().find("cannot write"), std::string::npos) << journal.lastError();
  const JournalContents contents = Replay(journal.path());
  EXPECT_EQ(contents.track.count, 1);
  EXPECT_EQ(contents.droppedBytes, 0u);

  journal.End();
  EXPECT_FALSE(FileExists(journal.path()));
}

TEST_F(Journal, TornOrDamagedLastRecordIsDropped) {
  RecordingJournal journal(Folder());
  for (int32_t i = 0; i < 3; ++i) track.AppendPoint(Point(i));
  ASSERT_TRUE(journal.Rewrite("", track));
  const std::vector<uint8_t> whole = FileBytes(journal.path());
  const size_t lastRecord = whole.size() - kJournalRecordSize;
  struct Case {
    const char* name;
    size_t keep;       // bytes kept of the file
    size_t flip;       // a byte changed (0: none)
    int32_t expected;  // points replayed
  };
  const Case cases[] = {
      {"whole", whole.size(), 0, 3},
      {"one byte of the last record", lastRecord + 1, 0, 2},
      {"all but its check", whole.size() - 4, 0, 2},
      {"one byte short", whole.size() - 1, 0, 2},
      {"a position byte changed", whole.size(), lastRecord + 20, 2},
      {"the check changed", whole.size(), whole.size() - 1, 2},
      {"only the header", kHeaderOf(0), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(c.keep));
    if (c.flip) bytes[c.flip] ^= 0x40;
    const std::string path = temp.File("cut.pkj");
    ASSERT_TRUE(WriteFileAtomically(path, bytes));
    const JournalContents contents = Replay(path);
    EXPECT_EQ(contents.track.count, c.expected);
    EXPECT_EQ(contents.records, static_cast<size_t>(c.expected));
    EXPECT_EQ(contents.droppedBytes, c.keep - kHeaderOf(0) - c.expected * kJournalRecordSize);
  }
}

// A long uncapped track in segments, recorded point by point into its journal, started
// whole and then grown: a journal cut at any byte of its last record (a kill during that
// write) replays exactly the points and segments before it.
TEST_F(Journal, AHundredThousandPointsWithSegmentsReplayPrefixExact) {
  track.capped = false;
  RecordingJournal journal(Folder());
  constexpr int32_t kStart = 99000, kEnd = 100000;
  for (int32_t i = 0; i < kStart; ++i) {
    if (i % 25000 == 0) track.BreakSegment(i == 50000);
    track.AppendPoint(Point(i));
  }
  ASSERT_TRUE(journal.Rewrite("/home/u/walk.gpx", track));
  for (int32_t i = kStart; i < kEnd; ++i) {
    if (i == kStart + 500) track.BreakSegment(true);
    const int32_t slot = track.NextSlot();
    track.AppendPoint(Point(i));
    ASSERT_TRUE(journal.Append(slot, track)) << journal.lastError();
  }
  const std::vector<uint8_t> whole = FileBytes(journal.path());
  // Appends, not one rewrite per point.
  EXPECT_EQ(whole.size(), kHeaderOf(16) + size_t{kEnd} * kJournalRecordSize);
  const JournalContents all = Replay(journal.path());
  ExpectSameTrack(all.track, track);
  EXPECT_EQ(all.track.segments, track.segments);
  ASSERT_EQ(track.segments.size(), 4u);
  EXPECT_EQ(track.segments[3], (TrackSegment{kStart + 500, true}));

  for (size_t cut : {size_t{1}, size_t{20}, kJournalRecordSize - 1}) {
    SCOPED_TRACE(cut);
    const std::vector<uint8_t> bytes(
        whole.begin(),
        whole.end() - static_cast<ptrdiff_t>(kJournalRecordSize) + static_cast<ptrdiff_t>(cut) - 0);
    const std::string path = temp.File("cut.pkj");
    ASSERT_TRUE(WriteFileAtomically(path, bytes));
    const JournalContents contents = Replay(path);
    EXPECT_EQ(contents.track.count, kEnd - 1);
    EXPECT_EQ(contents.droppedBytes, cut);
    EXPECT_EQ(contents.track.segments, track.segments);
    EXPECT_EQ(contents.track.records[kEnd - 2].time, track.points[kEnd - 2].time);
  }
  // Kept as a file, a track longer than the ".mmm" holds is GPX with every point.
  FakeClock clock(0, 32400);
  std::string error;
  const auto kept = KeepJournalAsTrackFile(journal.path(), all, clock, &error);
  ASSERT_TRUE(kept) << error;
  EXPECT_EQ(kept->substr(kept->size() - 4), ".gpx");
}

// A real kill (SIGKILL) of a process recording a 100,000-point track in segments: the
// journal it left holds every point it had reported synced, and at most the one after,
// exactly as recorded.
TEST_F(Journal, AKilledRecordingOfAHundredThousandPointsRecoversPrefixExact) {
  constexpr int32_t kStart = 99000, kEnd = 100000;
  const auto recorded = [](int32_t i, TrackStore& store) {
    if (i % 25000 == 0 || i == kStart + 300) store.BreakSegment(i == 50000);
    store.AppendPoint(Point(i));
  };
  std::mt19937 random(28);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::string folder = Folder() + std::to_string(round);
    const size_t killAfter = std::uniform_int_distribution<size_t>(50, 900)(random);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipeEnds[0]);
      TrackStore child;
      RecordingJournal journal(folder);
      for (int32_t i = 0; i < kStart; ++i) recorded(i, child);
      if (!journal.Rewrite("", child)) ::_exit(1);
      for (int32_t i = kStart; i < kEnd; ++i) {
        const int32_t slot = child.NextSlot();
        recorded(i, child);
        if (!journal.Append(slot, child)) ::_exit(1);
        const char synced = 'p';
        if (::write(pipeEnds[1], &synced, 1) != 1) ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(pipeEnds[1]);
    size_t reported = 0;
    char buffer[256];
    for (;;) {
      if (reported >= killAfter) {
        ::kill(pid, SIGKILL);
        break;
      }
      const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      reported += static_cast<size_t>(n);
    }
    // What the pipe still held was reported before the kill too.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
      reported += static_cast<size_t>(n);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    std::vector<LeftJournal> left = LeftJournal::Find(folder);
    ASSERT_EQ(left.size(), 1u);
    std::string error;
    const auto contents = left[0].Read(&error);
    ASSERT_TRUE(contents) << error;
    const int32_t count = contents->track.count;
    EXPECT_GE(count, kStart + static_cast<int32_t>(reported));
    EXPECT_LE(count, kStart + static_cast<int32_t>(reported) + 1);
    TrackStore expected;
    for (int32_t i = 0; i < count; ++i) recorded(i, expected);
    ExpectSameTrack(contents->track, expected);
    EXPECT_EQ(contents->track.segments, expected.segments);
  }
}

// A journal of another format, as that program would write it: the header's check sound.
std::vector<uint8_t> WithFormat(std::vector<uint8_t> bytes, uint8_t format, size_t headerSize) {
  bytes[8] = format;
  const uint32_t crc = static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(headerSize - 4)));
  for (int i = 0; i < 4; ++i) bytes[headerSize - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
  return bytes;
}

TEST_F(Journal, ForeignOrDamagedJournalsAreRefusedWithAReason) {
  track.AppendPoint(Point(0));
  const std::vector<uint8_t> good = JournalBytes("/d/walk.mmm", track);
  const size_t header = kHeaderOf(11);
  std::vector<uint8_t> unchecked = good;
  unchecked[8] = 2;
  std::vector<uint8_t> brokenHeader = good;
  brokenHeader[20] ^= 1;  // inside the program's name
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"a track file", std::vector<uint8_t>(kTrackFileSize, 0), "not a recording journal"},
      {"empty", {}, "not a recording journal"},
      {"another program version", JournalBytes("/d/walk.mmm", track, "pKurevo 1.10"),
       "written by pKurevo 1.10, this is pKurevo 1.20"},
      {"another format", WithFormat(good, 2, header),
       "journal format 2, this program reads format 1"},
      {"a format number without its check", unchecked, "header is damaged"},
      {"a changed header", brokenHeader, "header is damaged"},
      {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 16),
       "header is damaged"},
  };
  ASSERT_TRUE(ParseJournal(good));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(ParseJournal(c.bytes, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(Journal, ALiveJournalIsNeverTakenForALeftOne) {
  track.AppendPoint(Point(0));
  auto first = std::make_unique<RecordingJournal>(Folder());
  RecordingJournal second(Folder());
  ASSERT_TRUE(first->Rewrite("", track));
  ASSERT_TRUE(second.Rewrite("", track));
  EXPECT_NE(first->path(), second.path());  // one journal per instance
  EXPECT_TRUE(LeftJournal::Find(Folder()).empty());

  // The first run dies (its file closed, not ended): its journal is left; the live one not.
  const std::string leftPath = first->path();
  first.reset();
  std::vector<LeftJournal> left = LeftJournal::Find(Folder());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].path(), leftPath);
  // Held while it is dealt with: a second look meanwhile finds nothing.
  EXPECT_TRUE(LeftJournal::Find(Folder()).empty());
  left.clear();
  EXPECT_EQ(LeftJournal::Find(Folder()).size(), 1u);

  second.End();
  EXPECT_FALSE(second.active());
  EXPECT_FALSE(FileExists(second.path()));
}

TEST_F(Journal, LeftTrackIsKeptAsATrackFileNamedAfterItsDocument) {
  for (int32_t i = 0; i < 4; ++i) track.AppendPoint(Point(i));
  FakeClock clock(0, 32400);
  JournalContents contents;
  contents.documentPath = "/home/u/Documents/散歩.mmm";
  contents.track.count = 4;
  contents.track.records.assign(track.points.begin(), track.points.end());
  const std::string journalPath = Folder() + "/journal-1-abc.pkj";
  MakeDirectories(Folder());
  // The last point, 22:13:30 UTC, is 07:13 the next day in Japan.
  const std::string expected = Folder() + "/散歩-20231115-0713.mmm";
  auto kept = KeepJournalAsTrackFile(journalPath, contents, clock);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, expected);
  EXPECT_EQ(FileBytes(*kept), TrackFileBytes(track));
  // A second one of the same minute does not replace the first.
  auto again = KeepJournalAsTrackFile(journalPath, contents, clock);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, Folder() + "/散歩-20231115-0713-2.mmm");

  contents.documentPath.clear();
  auto untitled = KeepJournalAsTrackFile(journalPath, contents, clock);
  ASSERT_TRUE(untitled);
  EXPECT_EQ(std::filesystem::path(*untitled).filename().string(), "無題-20231115-0713.mmm");
}

}  // namespace
