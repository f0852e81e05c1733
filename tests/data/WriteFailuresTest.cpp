// Writes that fail on the disk (a log that points at /dev/full, a landmark file whose name a
// folder has taken, a journal folder that is a plain file or a file size cap): each failure is
// told once, naming the file and the cause in Japanese, what could not be written is kept and
// written when the disk lets it, and closing asks while something still fails.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "base/Cp932.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "data/CMyKurevoDoc.h"
#include "data/LandmarkFile.h"
#include "data/PassLog.h"
#include "data/RecordingJournal.h"
#include "settings/MemorySettingsStore.h"
#include "support/FakeClock.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

Landmark Logged(const std::u16string& name, uint16_t passCount) {
  Landmark l;
  l.name = name;
  l.logMode = 2;
  l.passCount = passCount;
  return l;
}

bool Contains(const std::u16string& text, const std::string& part) {
  return text.find(Utf16FromUtf8(part)) != std::u16string::npos;
}

bool Contains(const std::u16string& text, const std::u16string& part) {
  return text.find(part) != std::u16string::npos;
}

class WriteFailuresTest : public ::testing::Test {
 protected:
  WriteFailuresTest() {
    DeviceFolders folders;
    folders.documents = docs.path();
    folders.sounds = docs.File("sounds");
    doc = std::make_unique<CMyKurevoDoc>(folders, settings, ui);
  }
  std::string CommonLog() const { return docs.File("Kurevo/" + Utf8FromUtf16(u"目印ログ.txt")); }
  std::string LandmarkFile() const { return docs.File(kLandmarkFileName); }

  TempDir docs;
  MemorySettingsStore settings;
  ScriptedUi ui;
  std::unique_ptr<CMyKurevoDoc> doc;
};

TEST_F(WriteFailuresTest, PassLogLinesOnAFullDiskAreToldOnceKeptAndWrittenInOrderLater) {
  fs::create_directories(docs.File("Kurevo"));
  fs::create_symlink("/dev/full", CommonLog());
  const CalendarTime first = LocalTime(2005, 3, 1, 8, 5, 9);
  const CalendarTime second = first + 5440;
  EXPECT_FALSE(doc->AppendPassLog(Logged(u"自宅", 1), first));
  Landmark again = Logged(u"自宅", 2);
  again.lastPass = first;
  EXPECT_FALSE(doc->AppendPassLog(again, second));
  ASSERT_EQ(ui.shown.size(), 1u);  // once, not for every pass
  EXPECT_TRUE(Contains(ui.shown[0].text, CommonLog()));
  EXPECT_TRUE(Contains(ui.shown[0].text, u"ディスクの空きがありません"));
  EXPECT_EQ(ui.shown[0].buttons, MessageButtons::Ok);
  EXPECT_TRUE(doc->writeFailures().Failing(CommonLog()));
  EXPECT_FALSE(doc->RetryFailedWrites());  // still full
  EXPECT_EQ(ui.shown.size(), 1u);

  // Room again: both lines land behind the header of the new file, in the order of the passes.
  fs::remove(CommonLog());
  EXPECT_TRUE(doc->RetryFailedWrites());
  EXPECT_EQ(ReadFileText(CommonLog()),
            Cp932FromUtf16(u"名称,回数,日付,時刻,間隔\r\n" +
                           PassLogLine(Logged(u"自宅", 1), first) + PassLogLine(again, second)));
  EXPECT_FALSE(doc->writeFailures().any());

  // A failure after the file was written again is a new one, told anew.
  fs::remove(CommonLog());
  fs::create_symlink("/dev/full", CommonLog());
  EXPECT_FALSE(doc->AppendPassLog(Logged(u"自宅", 3), second + 60));
  EXPECT_EQ(ui.shown.size(), 2u);
}

TEST_F(WriteFailuresTest, ANameThatCannotBeAFileNameStaysUnloggedSilently) {
  Landmark odd = Logged(u"駅?北口", 1);
  odd.logMode = 1;
  EXPECT_FALSE(doc->AppendPassLog(odd, LocalTime(2005, 3, 1)));
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_TRUE(doc->RetryFailedWrites());
}

TEST_F(WriteFailuresTest, ClosingAsksWhileTheLandmarkFileCannotBeWritten) {
  doc->landmarks[0] = Logged(u"自宅", 4);
  doc->landmarkCount = 1;
  doc->SetModifiedFlag();
  fs::create_directories(LandmarkFile());  // a folder has taken its name: the rename fails
  ui.answers = {MessageResult::No};
  EXPECT_FALSE(doc->CanCloseFrame());
  // Only the question, naming the file and why; staying is the default answer.
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(ui.shown[0].defaultButton, MessageResult::No);
  EXPECT_TRUE(Contains(ui.shown[0].text, LandmarkFile()));
  EXPECT_TRUE(Contains(ui.shown[0].text, u"同じ名前のフォルダーがあります"));
  EXPECT_TRUE(doc->LandmarksUnwritten());

  // Room again: the table is written by the next try, and closing asks nothing.
  fs::remove(LandmarkFile());
  EXPECT_TRUE(doc->RetryFailedWrites());
  int32_t count = 0;
  LandmarkSlots read;
  ASSERT_EQ(ReadLandmarkFileAt(LandmarkFile(), count, read), LandmarkReadResult::Read);
  EXPECT_EQ(read[0].passCount, 4);
  EXPECT_TRUE(doc->CanCloseFrame());
  EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(WriteFailuresTest, ClosingAnywayIsTheUsersChoice) {
  doc->SetModifiedFlag();
  fs::create_directories(LandmarkFile());
  ui.answers = {MessageResult::Yes};
  EXPECT_TRUE(doc->CanCloseFrame());
  ASSERT_EQ(ui.shown.size(), 1u);
}

TEST_F(WriteFailuresTest, ALandmarkWriteThatFailedKeepsTheTableThroughANewDocument) {
  LandmarkSlots old;
  old[0] = Logged(u"古い", 1);
  ASSERT_TRUE(WriteLandmarkFileAt(LandmarkFile(), 1, old));
  ASSERT_EQ(doc->ReadLandmarkFile(), LandmarkReadResult::Read);
  doc->landmarks[0].passCount = 9;
  doc->SetModifiedFlag();
  // A full disk: the old file still reads, the new one cannot be written.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 10;
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool made = doc->OnNewDocument();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(made);
  EXPECT_EQ(doc->landmarks[0].passCount, 9);  // not read back over the changes
  EXPECT_TRUE(doc->LandmarksUnwritten());
  EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(WriteFailuresTest, AJournalThatCannotBeWrittenIsToldOnceAndStartedAgainWhenItCan) {
  const std::string folder = docs.File("state");
  WriteFileText(folder, "a plain file where the folder should be");
  RecordingJournal journal(folder);
  doc->AttachJournal(&journal);
  for (int i = 0; i < 3; ++i) {
    TrackPoint p;
    p.time = LocalTime(2023, 11, 14, 22, 13) + 10 * i;
    p.latitude = 128400.0 + i;
    doc->track.AppendPoint(p);
    EXPECT_FALSE(doc->JournalPointStored(i));
  }
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_TRUE(Contains(ui.shown[0].text, journal.path()));
  EXPECT_TRUE(Contains(ui.shown[0].text, u"フォルダーがありません"));

  fs::remove(folder);
  TrackPoint p;
  p.time = LocalTime(2023, 11, 14, 22, 14);
  doc->track.AppendPoint(p);
  EXPECT_TRUE(doc->JournalPointStored(3));
  const auto bytes = ReadWholeFile(journal.path());
  ASSERT_TRUE(bytes);
  const auto contents = ParseJournal(*bytes);
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->track.count, 4);  // the whole track, the points it missed included
  EXPECT_FALSE(doc->writeFailures().any());

  // An append cut short by a full disk is told again: it is a new failure.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = bytes->size() + 10;
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  doc->track.AppendPoint(p);
  const bool stored = doc->JournalPointStored(4);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(stored);
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_TRUE(Contains(ui.shown[1].text, u"ファイルが大きすぎます"));
  // Saved or thrown away: what the journal missed is no longer wanted, and closing asks nothing.
  doc->EndJournal();
  EXPECT_TRUE(doc->CanCloseFrame());
  EXPECT_EQ(ui.shown.size(), 2u);
}

}  // namespace
