// The journal behind the document: what the recording puts into it, which document changes
// write it anew or end it, and start-up's offer of what a run that died left behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/CommandIds.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "base/UtcInstant.h"
#include "data/RecordingJournal.h"
#include "data/TrackFile.h"
#include "dialogs/TrackRangeDialog.h"
#include "support/CycleHarness.h"
#include "view/DocumentCommands.h"
#include "view/JournalRecovery.h"
#include "view/ViewTimers.h"

namespace {

// Where the recorded walk begins, in seconds of arc: 35°40′ north, 139°40′ east. Record moves
// south and east from here.
constexpr double kTop = 128400.0;
constexpr double kLeft = 502800.0;

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  // Passing an error code makes a folder that does not exist yield an empty list instead of an
  // exception, so "no folder" and "empty folder" look alike to the tests.
  std::error_code ignored;
  for (const auto& e : std::filesystem::directory_iterator(folder, ignored)) {
    names.push_back(e.path().filename().string());
  }
  // Directory iteration has no defined order.
  std::sort(names.begin(), names.end());
  return names;
}

// Runs an untitled document with a journal attached and the receiver started. Record feeds fixes
// through the track timer into the document's track, from where they reach the journal; OnDisk
// then parses the file itself, so the tests judge what a restart could recover and not what the
// journal object believes.
class JournalledDocument : public ::testing::Test, protected CycleHarness {
 protected:
  // temp belongs to a base class and so exists before journal is built. The constructor does not
  // create the folder: one test later puts a plain file at that very path.
  JournalledDocument() : journal(temp.File("state")) {}
  void SetUp() override {
    // Attached before StartDocument, so the document has its journal from the first document on.
    document.AttachJournal(&journal);
    view = MakeCycleView();
    commands = std::make_unique<DocumentCommands>(*view, settings, ui, clock);
    commands->StartDocument("");
    StartReceiver();
  }
  void TearDown() override {
    // The commands hold a reference to the view and must go first.
    commands.reset();
    view.reset();
  }
  // Both helpers send the same toggling command. The names hold only if the caller knows the
  // present state; calling StartReceiver while it runs would stop it.
  void StartReceiver() { view->commands().Execute(command::kStartReceiver); }
  void StopReceiver() { view->commands().Execute(command::kStartReceiver); }
  // n recording steps, each with a fix one second of arc further on.
  void Record(int n) {
    for (int i = 0; i < n; ++i) {
      // fixes carries on across calls, so a second Record continues the walk instead of repeating
      // positions. Step 0 is at (kTop, kLeft), step 1 at (kTop - 1, kLeft + 1).
      SetFix(view->receiver->state, kTop - fixes, kLeft + fixes, 1000 + 10 * fixes);
      ++fixes;
      view->OnTimer(view_timer::kTrack);
    }
  }
  // The journal as a restart would find it.
  std::optional<JournalContents> OnDisk() {
    // No path yet and no file at the path both mean that there is nothing to recover.
    if (journal.path().empty() || !FileExists(journal.path())) return std::nullopt;
    std::string error;
    auto contents = ParseJournal(ReadWholeFile(journal.path()).value(), &error);
    // A file that exists but cannot be parsed fails the test here, so the empty result that
    // follows cannot pass for a journal that was properly ended.
    EXPECT_TRUE(contents) << error;
    return contents;
  }
  void ExpectJournalHoldsTheTrack(const std::string& documentPath) {
    auto contents = OnDisk();
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->documentPath, documentPath);
    // The counts must match before the loop indexes the records. Latitude alone tells the points
    // apart, since it changes with each recorded step.
    ASSERT_EQ(contents->track.count, document.track.trackCount);
    for (int32_t i = 0; i < document.track.trackCount; ++i) {
      EXPECT_EQ(contents->track.records[static_cast<size_t>(i)].latitude,
                document.track.points[static_cast<size_t>(i)].latitude)
          << "point " << i;
    }
  }
  std::string TrackFileOf(const std::string& name, int32_t n) {
    std::vector<TrackPoint> points(static_cast<size_t>(n));
    // Latitudes 1, 2, 3 and so on lie far from the recorded ones near 128400, so appended and
    // recorded points cannot be confused.
    for (int32_t i = 0; i < n; ++i) points[static_cast<size_t>(i)].latitude = 1.0 + i;
    const std::string path = temp.File(name);
    EXPECT_TRUE(WriteTrackFile(path, n, points));
    return path;
  }
  bool Run(int id) { return commands->commands().Execute(id); }

  RecordingJournal journal;
  std::unique_ptr<CMyKurevoView> view;
  std::unique_ptr<DocumentCommands> commands;
  int fixes = 0;
};

TEST_F(JournalledDocument, NothingIsJournalledUntilThereIsSomethingToLose) {
  view->OnTimer(view_timer::kTrack);  // no fix: no point
  EXPECT_FALSE(journal.active());
  // An attached journal leaves no trace on disk until the first point arrives.
  EXPECT_TRUE(FilesIn(temp.File("state")).empty());
  Record(3);
  EXPECT_TRUE(journal.active());
  ExpectJournalHoldsTheTrack("");
}

TEST_F(JournalledDocument, APassPointIsJournalledLikeARecordedOne) {
  view->map.mapPath = WriteMap("map.bmp", 400, 300, CalibrationAt(kTop, kLeft, 400, 300));
  view->LoadMapBitmap();
  Landmark& l = document.landmarks[0];
  document.landmarkCount = 1;
  // Exactly on the fix set below, 150 seconds south and 100 east of the map's corner, so the
  // landmark counts as reached.
  l.latitude = kTop - 150;
  l.longitude = kLeft + 100;
  l.range = 10;
  l.type = 1;
  l.visible = 1;
  l.name = u"目印";
  l.text = u"自宅";
  SetFix(view->receiver->state, kTop - 150, kLeft + 100, 2000);
  // The sample timer is fired and the track timer is not, so the single point can only come from
  // passing the landmark.
  view->OnTimer(view_timer::kSample);
  ASSERT_EQ(document.track.trackCount, 1);
  ExpectJournalHoldsTheTrack("");
}

TEST_F(JournalledDocument, ASaveThatLandsEndsItAndTheNextPointStartsItUnderTheSavedName) {
  Record(3);
  const std::string path = temp.File("walk.mmm");
  // Answers are queued before the command runs, because the harness hands them out while the
  // command is executing.
  ui.fileAnswers.push_back(Utf16FromUtf8(path));
  ASSERT_TRUE(Run(command::kFileSaveAs));
  EXPECT_FALSE(journal.active());
  EXPECT_FALSE(OnDisk());
  Record(1);
  ExpectJournalHoldsTheTrack(path);
  // Three saved points plus the new one: the journal begun after a save holds the whole track, not
  // just what was added since.
  EXPECT_EQ(OnDisk()->track.count, 4);
}

TEST_F(JournalledDocument, AFailedSaveKeepsIt) {
  Record(2);
  // The folder does not exist, so the write fails. The journal then stays under its former empty
  // name and does not take the path that failed.
  ui.fileAnswers.push_back(Utf16FromUtf8(temp.File("no/such/folder/walk.mmm")));
  Run(command::kFileSaveAs);
  EXPECT_TRUE(journal.active());
  ExpectJournalHoldsTheTrack("");
}

TEST_F(JournalledDocument, NewOrOpenAfterTheQuestionEndsIt) {
  const std::string other = TrackFileOf("other.mmm", 4);
  struct Case {
    const char* name;
    int command;
  };
  for (const Case& c : {Case{"new", command::kFileNew}, Case{"open", command::kFileOpen}}) {
    SCOPED_TRACE(c.name);
    Record(2);
    ASSERT_TRUE(OnDisk());
    ui.answers.push_back(MessageResult::No);  // do not save the changes
    // Only open needs a file. Both rounds queue the same path, so an answer left over from the
    // first makes no difference to the second.
    ui.fileAnswers.push_back(Utf16FromUtf8(other));
    Run(c.command);
    EXPECT_FALSE(OnDisk());
  }
}

TEST_F(JournalledDocument, ARangeCutWritesItAnew) {
  Record(6);
  StopReceiver();
  // Start 2 and end 5 with both deletions leave three of the six points. The receiver is already
  // stopped, which shows that the journal outlives it and still follows edits of the track.
  dialogs.trackRange = [](TrackRangeDialog& d) {
    d.start = 2;
    d.end = 5;
    d.deleteBefore = true;
    d.deleteAfter = true;
    return true;
  };
  view->commands().Execute(command::kTrackRange);
  ASSERT_EQ(document.track.trackCount, 3);
  ExpectJournalHoldsTheTrack("");
}

TEST_F(JournalledDocument, AnAppendedFileIsJournalledOnlyWhileRecordingOrJournalling) {
  const std::string other = TrackFileOf("other.mmm", 4);
  // SetUp started the receiver, so this toggle turns it off before anything was recorded.
  StopReceiver();
  ui.fileAnswers.push_back(Utf16FromUtf8(other));
  Run(command::kAppendTrack);
  EXPECT_EQ(document.track.trackCount, 4);
  EXPECT_FALSE(OnDisk());  // nothing recorded: the points are in their file

  StartReceiver();
  ui.fileAnswers.push_back(Utf16FromUtf8(other));
  Run(command::kAppendTrack);
  EXPECT_EQ(document.track.trackCount, 8);
  // The journal started by the second append holds all eight points, including the four appended
  // while nothing was being journalled.
  ExpectJournalHoldsTheTrack("");
}

TEST_F(JournalledDocument, ClosingEndsItForTheRestOfTheRun) {
  Record(2);
  ui.answers.push_back(MessageResult::No);
  ASSERT_TRUE(commands->CanCloseFrame());
  EXPECT_FALSE(OnDisk());
  Record(1);  // a timer that still fires on the way out
  // The late point must not begin a new journal, or the next start would offer a track the user
  // has just thrown away.
  EXPECT_TRUE(FilesIn(temp.File("state")).empty());
}

TEST_F(JournalledDocument, AFailedJournalIsToldOnceAndClosingAsksOnlyAboutTheTrack) {
  // A file in the folder's place makes writing fail whatever the permissions of the account
  // running the test.
  WriteFileText(temp.File("state"), "a plain file where the folder should be");
  Record(3);
  // Three points were recorded but only one message appears: the failure is not reported again at
  // each step.
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_NE(ui.shown[0].text.find(u"に書き込めません。"), std::u16string::npos);
  // Thrown away on purpose: what its journal could not take is not asked about again.
  ui.answers.push_back(MessageResult::No);
  EXPECT_TRUE(commands->CanCloseFrame());
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[1].buttons, MessageButtons::YesNoCancel);
  std::filesystem::remove(temp.File("state"));
}

TEST_F(JournalledDocument, StayingBecauseAFileCannotBeWrittenKeepsTheJournal) {
  Record(1);
  // A directory at the landmark file's path makes that save fail, and the modified flag makes
  // closing attempt it.
  std::filesystem::create_directories(document.LandmarkFilePath());
  document.SetModifiedFlag();
  ui.answers = {MessageResult::No, MessageResult::No};  // the track thrown away; but stay
  EXPECT_FALSE(commands->CanCloseFrame());
  EXPECT_EQ(ui.shown.back().buttons, MessageButtons::YesNo);
  Record(1);
  // Closing was called off, so the journal goes on with both points, although the first answer had
  // given up the track.
  auto contents = OnDisk();
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->track.count, 2);
}

// Start-up with journals that runs which died left in the state folder.
class LeftJournals : public JournalledDocument {
 protected:
  // As in the base fixture but without starting the receiver: left journals are offered before any
  // recording begins.
  void SetUp() override {
    document.AttachJournal(&journal);
    view = MakeCycleView();
    commands = std::make_unique<DocumentCommands>(*view, settings, ui, clock);
    commands->StartDocument("");
  }
  // A journal of n points for documentPath, left as a killed run leaves it.
  std::string Leave(const std::string& documentPath, int32_t n, const char* program = nullptr) {
    TrackStore track;
    for (int32_t i = 0; i < n; ++i) {
      TrackPoint p;
      // Points are ten seconds apart. Of twelve, the last is 110 seconds after 10:30:00, at
      // 10:31:50, which the question shows as 10:31.
      p.time = InstantOfUtcFields(2026, 12, 22, 1, 30) + 10 * i;  // 10:30 in Japan
      p.latitude = 128400.0 + i;
      p.longitude = 502800.0 + i;
      track.AppendPoint(p);
    }
    // The journal object ends with this function while its file stays, which makes it a dead run's
    // journal. A live one is still held by its object during the offer.
    RecordingJournal dead(temp.File("state"), program ? program : kJournalProgram);
    EXPECT_TRUE(dead.Rewrite(documentPath, track));
    return dead.path();
  }
  bool Offer() {
    return JournalRecovery::OfferLeftJournals(temp.File("state"), *commands, ui, clock);
  }
};

TEST_F(LeftJournals, YesRestoresTheUnsavedDocumentUnderItsName) {
  const std::string walk = temp.File("walk.mmm");
  const std::string left = Leave(walk, 12);
  ui.answers.push_back(MessageResult::Yes);
  EXPECT_TRUE(Offer());
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text,
            u"前回保存されなかった軌跡（12点、2026/12/22 10:31 まで）があります。復元しますか？");
  EXPECT_EQ(ui.shown[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(document.track.trackCount, 12);
  EXPECT_EQ(document.track.points[11].latitude, 128411.0);
  EXPECT_EQ(commands->path(), walk);
  EXPECT_EQ(commands->WindowTitle(), u"walk.mmm - Kurevo");
  // The restored points were never saved, so the document must count as modified even though it
  // has a path.
  EXPECT_TRUE(commands->IsTrackModified());
  // This run's journal holds it now; the old one is gone.
  EXPECT_FALSE(FileExists(left));
  ExpectJournalHoldsTheTrack(walk);
  // Thrown away at the question: nothing is left to offer.
  ui.answers.push_back(MessageResult::No);
  ASSERT_TRUE(Run(command::kFileNew));
  EXPECT_TRUE(FilesIn(temp.File("state")).empty());
}

TEST_F(LeftJournals, NoKeepsItAsATrackFileAndSaysWhere) {
  const std::string left = Leave("", 3);
  ui.answers.push_back(MessageResult::No);
  EXPECT_FALSE(Offer());
  EXPECT_EQ(document.track.trackCount, 0);
  // The name joins 無題, for a document without a path, with the track's time in Japan. All three
  // points fall within the minute 10:30.
  const std::string kept = temp.File("state") + "/無題-20261222-1030.mmm";
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[1].text,
            u"保存されなかった軌跡をファイル " + Utf16FromUtf8(kept) + u" に残しました。");
  EXPECT_FALSE(FileExists(left));
  // Read back with the ordinary track reader, which shows that the kept file is a normal track and
  // not a renamed journal.
  auto image = ReadTrackFile(kept);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->count, 3);
  EXPECT_EQ(image->records[2].latitude, 128402.0);
  EXPECT_FALSE(journal.active());
}

TEST_F(LeftJournals, OnlyOneIsRestoredAndTheOthersAreKept) {
  Leave(temp.File("a.mmm"), 2);
  Leave(temp.File("b.mmm"), 3);
  ui.answers.push_back(MessageResult::Yes);
  EXPECT_TRUE(Offer());
  ASSERT_EQ(ui.shown.size(), 2u);  // one question, one note of the kept file
  EXPECT_EQ(ui.shown[1].icon, MessageIcon::Information);
  const auto files = FilesIn(temp.File("state"));
  // Which of the two is restored is left open; the test only requires one journal and one track
  // file.
  EXPECT_EQ(files.size(), 2u);  // this run's journal and the kept track
  EXPECT_EQ(std::count_if(files.begin(), files.end(),
                          [](const std::string& f) { return f.ends_with(".mmm"); }),
            1);
}

TEST_F(LeftJournals, ARefusedOneIsSetAsideNotDeletedAndAnEmptyOneGoes) {
  // A different program string is what makes this journal unacceptable. Its points may still
  // matter, so it is renamed; the one with no points has nothing to lose and is deleted without a
  // word.
  const std::string foreign = Leave("", 2, "pKurevo 9.99");
  const std::string empty = Leave("", 0);
  EXPECT_FALSE(Offer());
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].icon, MessageIcon::Warning);
  const std::u16string text = ui.shown[0].text;
  EXPECT_NE(text.find(u"は復元できません。"), std::u16string::npos);
  EXPECT_NE(text.find(u"pKurevo 9.99"), std::u16string::npos);
  EXPECT_FALSE(FileExists(empty));
  EXPECT_TRUE(FileExists(foreign + ".refused"));
  ui.shown.clear();
  // The ".refused" suffix takes the file out of the next search.
  EXPECT_FALSE(Offer());  // not asked about again
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(LeftJournals, ALiveOneIsLeftAlone) {
  TrackStore track;
  track.AppendPoint(TrackPoint{});
  // Stays in scope through the offer, so its journal is in use and must be neither offered nor
  // removed, although it holds a point.
  RecordingJournal live(temp.File("state"));
  ASSERT_TRUE(live.Rewrite("", track));
  EXPECT_FALSE(Offer());
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_TRUE(FileExists(live.path()));
}

}  // namespace
