/*
 * Checks how a document keeps its landmarks, track and set time in step with files and settings.
 * The fixture gives each test a fresh temporary folder, an in-memory settings store and a scripted
 * message box, and MakeDoc builds the document on top of them. Tests put files or settings in
 * place, drive the document, then read the landmark file or the store back on their own. The
 * modified flag ties many cases together: it decides whether closing writes the landmark file, and
 * a write clears it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "base/FileIo.h"
#include "data/CMyKurevoDoc.h"
#include "data/TrackFile.h"
#include "settings/MemorySettingsStore.h"
#include "support/FakeClock.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace {

// Positions are in seconds of arc: 128400 / 3600 is 35 degrees 40 minutes north, 503700 / 3600 is
// 139 degrees 55 minutes east.
Landmark Named(const std::u16string& name) {
  Landmark l;
  l.name = name;
  l.latitude = 128400.0;
  l.longitude = 503700.0;
  l.range = 30.0;
  l.visible = 1;
  l.displayBits = landmark_display::kDefault;
  return l;
}

class DocTest : public ::testing::Test {
 protected:
  // Reads the fixture's state at the time of the call, so settings and files a test wants seen by
  // the constructor must be written before it.
  std::unique_ptr<CMyKurevoDoc> MakeDoc() {
    DeviceFolders folders;
    folders.documents = docs.path();
    folders.sounds = docs.File("sounds");
    return std::make_unique<CMyKurevoDoc>(folders, settings, ui);
  }
  std::string LandmarkFile() const { return docs.File("Kurevo_LM.mm4"); }

  // These outlive the document a test holds in a local variable, which matters because its
  // destructor still writes to the settings.
  TempDir docs;
  MemorySettingsStore settings;
  ScriptedUi ui;
};

TEST_F(DocTest, ConstructionStartsEmptyWithTheStoredSetTime) {
  settings.WriteSettingInt("BASE", "TIME", 1);
  settings.WriteSettingInt("BASE", "TIME_YY", 2005);
  settings.WriteSettingInt("BASE", "TIME_MM", 3);
  auto doc = MakeDoc();
  EXPECT_EQ(doc->landmarkCount, 0);
  // A slot far beyond the count is compared as well: the unused slots must hold default landmarks,
  // not leftovers.
  EXPECT_EQ(doc->landmarks[119], Landmark{});
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->setTime.setTimeActive, 1);
  // No day was stored, so the date falls back to the first of the month.
  EXPECT_EQ(doc->setTime.setTime, LocalTime(2005, 3, 1));
  EXPECT_FALSE(FileExists(LandmarkFile()));  // constructing writes nothing
}

// The inner block ends the document's life before the settings are read, since it is the
// destructor that stores the time.
TEST_F(DocTest, DestructionStoresTheSetTime) {
  {
    auto doc = MakeDoc();
    doc->setTime.setTimeActive = 1;
    doc->setTime.setTime = LocalTime(2010, 7, 8, 9, 10, 11);
  }
  EXPECT_EQ(settings.ReadSettingInt("BASE", "TIME", 0), 1);
  EXPECT_EQ(settings.ReadSettingInt("BASE", "TIME_YY", 0), 2010);
  EXPECT_EQ(settings.ReadSettingInt("BASE", "TIME_S", 0), 11);
}

TEST_F(DocTest, NewDocumentReadsTheLandmarkFileAndEmptiesTheTrack) {
  LandmarkSlots slots;
  slots[0] = Named(u"自宅");
  slots[1] = Named(u"駅");
  ASSERT_TRUE(WriteLandmarkFileAt(LandmarkFile(), 2, slots));
  auto doc = MakeDoc();
  doc->track.trackCount = 5;
  doc->track.points[3].altitude = 77.0;
  ASSERT_TRUE(doc->OnNewDocument());
  EXPECT_EQ(doc->landmarkCount, 2);
  EXPECT_EQ(doc->landmarks[1].name, u"駅");
  EXPECT_EQ(doc->track.trackCount, 0);
  EXPECT_EQ(doc->track.points[3].altitude, 77.0);  // the slots keep their old contents
  EXPECT_TRUE(ui.shown.empty());
}

// A missing landmark file is no error: the landmarks in memory stay, no message appears and no
// file is made. The track is emptied all the same.
TEST_F(DocTest, NewDocumentWithoutAFileKeepsTheLandmarks) {
  auto doc = MakeDoc();
  doc->landmarks[0] = Named(u"自宅");
  doc->landmarkCount = 1;
  doc->track.trackCount = 9;
  ASSERT_TRUE(doc->OnNewDocument());
  EXPECT_EQ(doc->landmarkCount, 1);
  EXPECT_EQ(doc->landmarks[0].name, u"自宅");
  EXPECT_EQ(doc->track.trackCount, 0);
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_FALSE(FileExists(LandmarkFile()));
}

TEST_F(DocTest, DamagedLandmarkFileIsReportedAndChangesNothing) {
  LandmarkSlots slots;
  slots[0] = Named(u"自宅");
  std::vector<uint8_t> bytes = EncodeLandmarkFile(1, slots);
  // The file still announces one landmark but is three bytes too short to hold it.
  bytes.resize(bytes.size() - 3);
  WriteFileText(LandmarkFile(), std::string(bytes.begin(), bytes.end()));
  auto doc = MakeDoc();
  // Memory holds another name than the damaged file, so a partly applied read would show up in the
  // checks below.
  doc->landmarks[0] = Named(u"前から");
  doc->landmarkCount = 1;
  ASSERT_TRUE(doc->OnNewDocument());
  EXPECT_EQ(doc->landmarkCount, 1);
  EXPECT_EQ(doc->landmarks[0].name, u"前から");
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"目印ファイル Kurevo_LM.mm4 が壊れているため読み込めませんでした。");
  EXPECT_FALSE(doc->lastError().empty());
  // The damaged file stays as it was for the user to rescue.
  EXPECT_EQ(ReadFileText(LandmarkFile()).size(), bytes.size());
}

TEST_F(DocTest, WriteLandmarkFileSetsTheCountAndClearsTheFlag) {
  auto doc = MakeDoc();
  doc->landmarks[0] = Named(u"A");
  doc->landmarks[1] = Named(u"B");
  doc->landmarkCount = 2;
  doc->SetModifiedFlag();
  // The argument, not the current count, says how many slots are saved: two are in memory, one is
  // written, and the count follows.
  ASSERT_TRUE(doc->WriteLandmarkFile(1));
  EXPECT_EQ(doc->landmarkCount, 1);
  EXPECT_FALSE(doc->IsModified());
  LandmarkSlots read;
  int32_t count = 0;
  ASSERT_EQ(ReadLandmarkFileAt(LandmarkFile(), count, read), LandmarkReadResult::Read);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(read[0], doc->landmarks[0]);

  ASSERT_TRUE(doc->WriteLandmarkFile(0));
  // With no landmarks the file is just its 32-bit count, four zero bytes.
  EXPECT_EQ(ReadFileText(LandmarkFile()), std::string(4, '\0'));
  EXPECT_EQ(doc->landmarkCount, 0);
}

TEST_F(DocTest, MissingDocumentsFolderIsCreatedForTheLandmarkFile) {
  DeviceFolders folders;
  folders.documents = docs.File("home/Documents");
  auto doc = std::make_unique<CMyKurevoDoc>(folders, settings, ui);
  // The slot is filled but landmarkCount stays 0. The close therefore writes a file with a count
  // of 0, and the landmark reaches the disk when WriteLandmarkFile(1) names it.
  doc->landmarks[0] = Named(u"自宅");
  doc->SetModifiedFlag();
  EXPECT_TRUE(doc->CanCloseFrame());
  LandmarkSlots read;
  int32_t count = 0;
  ASSERT_EQ(ReadLandmarkFileAt(docs.File("home/Documents/Kurevo_LM.mm4"), count, read),
            LandmarkReadResult::Read);
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(doc->WriteLandmarkFile(1));
  ASSERT_EQ(ReadLandmarkFileAt(docs.File("home/Documents/Kurevo_LM.mm4"), count, read),
            LandmarkReadResult::Read);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(read[0].name, u"自宅");
}

// Count and flag change whether or not the write succeeds, so a caller learns of the failure from
// the return value and lastError, not from IsModified.
TEST_F(DocTest, FailedWriteStillSetsTheCountAndClearsTheFlag) {
  // A documents folder that cannot be made: its parent is a plain file.
  WriteFileText(docs.File("plain"), "x");
  DeviceFolders folders;
  folders.documents = docs.File("plain/Documents");
  auto doc = std::make_unique<CMyKurevoDoc>(folders, settings, ui);
  doc->SetModifiedFlag();
  EXPECT_FALSE(doc->WriteLandmarkFile(3));
  EXPECT_EQ(doc->landmarkCount, 3);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_FALSE(doc->lastError().empty());
}

// The flag alone decides. The landmark added first is not flagged, so the close leaves it
// unwritten although memory and disk differ.
TEST_F(DocTest, ClosingWritesOnlyAfterChanges) {
  auto doc = MakeDoc();
  doc->landmarks[0] = Named(u"A");
  doc->landmarkCount = 1;
  EXPECT_TRUE(doc->CanCloseFrame());
  EXPECT_FALSE(FileExists(LandmarkFile()));  // no change: nothing written

  doc->landmarks[0].passCount = 3;
  doc->SetModifiedFlag();
  EXPECT_TRUE(doc->CanCloseFrame());
  EXPECT_FALSE(doc->IsModified());
  LandmarkSlots read;
  int32_t count = 0;
  ASSERT_EQ(ReadLandmarkFileAt(LandmarkFile(), count, read), LandmarkReadResult::Read);
  EXPECT_EQ(read[0].passCount, 3);

  // A second close writes nothing more.
  WriteFileText(LandmarkFile(), "marker");
  EXPECT_TRUE(doc->CanCloseFrame());
  EXPECT_EQ(ReadFileText(LandmarkFile()), "marker");
}

// Opening, saving and making a new track would clear the flag: pass changes are written
// first so that they never get lost.
TEST_F(DocTest, TrackCommandsKeepLandmarkChanges) {
  // Lambdas without captures convert to plain function pointers, which gives the three commands
  // one signature. The entry for a new document ignores the track path.
  struct Case {
    const char* name;
    bool (*run)(CMyKurevoDoc& doc, const std::string& track);
  } cases[] = {
      {"save", [](CMyKurevoDoc& d, const std::string& t) { return d.OnSaveDocument(t); }},
      {"open", [](CMyKurevoDoc& d, const std::string& t) { return d.OnOpenDocument(t); }},
      {"new", [](CMyKurevoDoc& d, const std::string&) { return d.OnNewDocument(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string track = dir.File("a.mmm");
    TrackStore empty;
    // The open command needs a valid track file to succeed, even one without points.
    ASSERT_TRUE(SaveTrackFile(track, empty));
    ::unlink(LandmarkFile().c_str());
    // The landmark folder is shared by the cases, hence the unlink above: a file left by the
    // previous case would satisfy the read below even if this command wrote nothing.
    auto doc = MakeDoc();
    doc->landmarks[0] = Named(u"A");
    doc->landmarkCount = 1;
    doc->landmarks[0].passCount = 7;
    doc->SetModifiedFlag();
    ASSERT_TRUE(c.run(*doc, track));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->landmarkCount, 1);
    // For a new document this is the strictest check, because that command reads the landmark file
    // again: 7 survives only if it was written before the read.
    EXPECT_EQ(doc->landmarks[0].passCount, 7);
    LandmarkSlots read;
    int32_t count = 0;
    ASSERT_EQ(ReadLandmarkFileAt(LandmarkFile(), count, read), LandmarkReadResult::Read);
    EXPECT_EQ(read[0].passCount, 7);
  }
}

TEST_F(DocTest, OpeningATrackLeavesTheLandmarks) {
  TrackStore stored;
  TrackPoint p;
  p.time = 1000;
  p.latitude = 1.5;
  stored.AppendPoint(p);
  stored.AppendPoint(p);
  ASSERT_TRUE(SaveTrackFile(docs.File("t.mmm"), stored));
  auto doc = MakeDoc();
  doc->landmarks[0] = Named(u"A");
  doc->landmarkCount = 1;
  ASSERT_TRUE(doc->OnOpenDocument(docs.File("t.mmm")));
  EXPECT_EQ(doc->track.trackCount, 2);
  EXPECT_EQ(doc->track.points[1].latitude, 1.5);
  EXPECT_EQ(doc->landmarkCount, 1);
  // Appending adds to the points already there, 2 + 2 = 4, while opening replaced them. The failed
  // open that follows must leave those four alone.
  ASSERT_TRUE(doc->AppendTrack(docs.File("t.mmm")));
  EXPECT_EQ(doc->track.trackCount, 4);
  EXPECT_FALSE(doc->OnOpenDocument(docs.File("none.mmm")));
  EXPECT_EQ(doc->track.trackCount, 4);
  // The landmark was set without raising the flag, so neither opening nor appending has a reason
  // to write.
  EXPECT_FALSE(FileExists(LandmarkFile()));
}

TEST_F(DocTest, ExchangeAndPassLogGoThroughTheDocumentsFolder) {
  auto doc = MakeDoc();
  doc->landmarks[0] = Named(u"自宅");
  doc->landmarks[0].logMode = 2;
  doc->landmarks[0].passCount = 1;
  doc->landmarkCount = 1;
  ASSERT_TRUE(doc->ExportLandmarks(docs.File("x.mm5")));
  EXPECT_EQ(ui.shown.back().text, u"書き出しました");
  // The imported landmark lies where the one in memory does, which raises the duplicate question.
  // No means add it anyway, so the count goes from 1 to 2.
  ui.answers = {MessageResult::No};
  ImportResult result = doc->ImportLandmarks(docs.File("x.mm5"));
  EXPECT_EQ(result.added, 1);
  EXPECT_EQ(doc->landmarkCount, 2);
  // The added landmark is written at once, and nothing is left for the close to write.
  EXPECT_FALSE(doc->IsModified());
  int32_t stored = 0;
  auto slots = std::make_unique<LandmarkSlots>();
  ASSERT_EQ(ReadLandmarkFileAt(LandmarkFile(), stored, *slots), LandmarkReadResult::Read);
  EXPECT_EQ(stored, 2);

  ASSERT_TRUE(doc->AppendPassLog(doc->landmarks[0], LocalTime(2005, 3, 1, 8, 5, 9)));
  EXPECT_TRUE(FileExists(docs.File("Kurevo/目印ログ.txt")));
}

}  // namespace
