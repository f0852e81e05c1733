// The document's file commands on real files: new, open, save, save as, the recent files,
// "追加で開く..." and the question before a changed track is thrown away.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "alarms/SilentOutputs.h"
#include "base/CommandIds.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "data/GpxFile.h"
#include "data/TrackFile.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "support/FakeViewWindow.h"
#include "support/RecordingDrawingContext.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "view/CMyKurevoView.h"
#include "view/DocumentCommands.h"

namespace {

// Joins the real document, view and commands to scripted dialogs, a fake clock and settings held
// in memory, while track files are really written to a temporary folder. A test queues its answers
// in ui before it runs a command, then reads what was asked from ui.fileRequests and ui.shown.
class DocumentFiles : public ::testing::Test {
 protected:
  DocumentFiles()
      : document(DeviceFolders{temp.path(), temp.path()}, settings, ui),
        view(document, ViewServices{settings, ui, dialogs, drawing, window, clock, sound, speech,
                                    DeviceFolders{temp.path(), temp.path()}}),
        commands(view, settings, ui, clock) {
    commands.StartDocument("");
  }

  // A track file of n points (times 1000 + i).
  std::string TrackFileOf(const std::string& name, int32_t n) {
    std::vector<TrackPoint> points(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      points[static_cast<size_t>(i)].time = 1000 + i;
      points[static_cast<size_t>(i)].latitude = 128400.0 + i;
      points[static_cast<size_t>(i)].longitude = 502200.0 + i;
    }
    const std::string path = temp.File(name);
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot stand
    // in a function that returns a string.
    EXPECT_TRUE(WriteTrackFile(path, n, points));
    return path;
  }
  // Appends straight to the document's track, which leaves it modified. The times start at 5000,
  // apart from the 1000 of TrackFileOf, so recorded and loaded points can be told apart.
  void Record(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      TrackPoint p;
      p.time = 5000 + i;
      document.track.AppendPoint(p);
    }
  }
  // True does not mean that the command achieved anything: a cancelled chooser and an unreadable
  // file give true as well, so tests must check the state afterwards.
  bool Run(int id) { return commands.commands().Execute(id); }

  TempDir temp;
  MemorySettingsStore settings;
  ScriptedUi ui;
  ScriptedDialogs dialogs;
  RecordingDrawingFactory drawing;
  FakeWindow window;
  FakeClock clock{0, 32400};
  SilentSoundPlayer sound;
  SilentSpeechOutput speech;
  CMyKurevoDoc document;
  CMyKurevoView view;
  DocumentCommands commands;
};

}  // namespace

TEST_F(DocumentFiles, SaveAsThenSaveThenOpenAgain) {
  Record(3);
  EXPECT_TRUE(commands.IsTrackModified());
  EXPECT_EQ(commands.WindowTitle(), u"Kurevo");
  // An untitled document's save asks for a name, in the documents folder, as a track file.
  const std::string path = temp.File("walk.mmm");
  ui.fileAnswers.push_back(Utf16FromUtf8(path));
  ASSERT_TRUE(Run(command::kFileSave));
  ASSERT_EQ(ui.fileRequests.size(), 1u);
  EXPECT_TRUE(ui.fileRequests[0].save);
  EXPECT_EQ(ui.fileRequests[0].filter, u"軌跡データ(*.mmm)");
  EXPECT_EQ(ui.fileRequests[0].defaultExtension, u"mmm");
  EXPECT_EQ(ui.fileRequests[0].initialPath, Utf16FromUtf8(temp.path()) + u"/無題.mmm");
  EXPECT_EQ(std::filesystem::file_size(path), kTrackFileSize);
  EXPECT_FALSE(commands.IsTrackModified());
  EXPECT_EQ(commands.WindowTitle(), u"walk.mmm - Kurevo");
  EXPECT_EQ(commands.recentFiles().entries(), (std::vector<std::u16string>{Utf16FromUtf8(path)}));

  // A titled save writes without asking.
  Record(1);
  ASSERT_TRUE(Run(command::kFileSave));
  EXPECT_EQ(ui.fileRequests.size(), 1u);
  EXPECT_EQ(ReadTrackFile(path)->count, 4);

  // New: an empty track, untitled; the recent file opens it again.
  ASSERT_TRUE(Run(command::kFileNew));
  EXPECT_EQ(document.track.trackCount, 0);
  EXPECT_EQ(commands.WindowTitle(), u"Kurevo");
  EXPECT_EQ(commands.commands().State(command::kRecentFirst).text, u"1 walk.mmm");
  EXPECT_FALSE(commands.commands().State(command::kRecentFirst + 1).enabled);
  ASSERT_TRUE(Run(command::kRecentFirst));
  EXPECT_EQ(document.track.trackCount, 4);
  EXPECT_EQ(commands.path(), path);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(DocumentFiles, QuestionBeforeAChangedTrackIsThrownAway) {
  struct Case {
    const char* name;
    MessageResult answer;
    bool chooseName;  // the save-as chooser gets a name (else it is cancelled)
    bool goesOn;      // the new document is made
    bool saved;
  };
  const Case cases[] = {
      {"Yes saves under a new name, then goes on", MessageResult::Yes, true, true, true},
      {"Yes with the name cancelled keeps the track", MessageResult::Yes, false, false, false},
      {"No throws the track away", MessageResult::No, false, true, false},
      {"Cancel keeps everything", MessageResult::Cancel, false, false, false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(command::kFileNew);
    Record(5);
    ui.shown.clear();
    ui.answers = {c.answer};
    const std::string target = temp.File("q" + std::to_string(round++) + ".mmm");
    if (c.chooseName) ui.fileAnswers.push_back(Utf16FromUtf8(target));
    ASSERT_TRUE(Run(command::kFileNew));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, u"無題 への変更を保存しますか?");
    EXPECT_EQ(ui.shown[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(document.track.trackCount, c.goesOn ? 0 : 5);
    EXPECT_EQ(std::filesystem::exists(target), c.saved);
    ui.fileAnswers.clear();
  }
  // An unchanged track is never asked about, and closing asks the same question.
  ui.answers = {MessageResult::No};
  Run(command::kFileNew);
  ui.shown.clear();
  EXPECT_TRUE(commands.CanCloseFrame());
  Record(1);
  ui.answers = {MessageResult::Cancel};
  EXPECT_FALSE(commands.CanCloseFrame());
  EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(DocumentFiles, FilesThatCannotBeReadChangeNothing) {
  Record(2);
  const std::string missing = temp.File("gone.mmm");
  const std::string tiny = temp.File("tiny.mmm");
  WriteFileText(tiny, "ab");
  for (const std::string& path : {missing, tiny}) {
    SCOPED_TRACE(path);
    ui.shown.clear();
    ui.answers = {MessageResult::No};
    ui.fileAnswers.push_back(Utf16FromUtf8(path));
    ASSERT_TRUE(Run(command::kFileOpen));
    // The question, then the failure naming the file.
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_NE(ui.shown[1].text.find(Utf16FromUtf8(path)), std::u16string::npos);
    EXPECT_EQ(document.track.trackCount, 2);
    EXPECT_TRUE(commands.path().empty());
  }
  // The command line's file: the same message, and start-up fails.
  ui.shown.clear();
  EXPECT_FALSE(commands.StartDocument(missing));
  EXPECT_EQ(ui.shown.size(), 1u);

  // A recent file that went away leaves the list.
  const std::string kept = TrackFileOf("kept.mmm", 1);
  commands.recentFiles().Add(Utf16FromUtf8(missing));
  commands.recentFiles().Add(Utf16FromUtf8(kept));
  ui.answers = {MessageResult::No};
  ASSERT_TRUE(Run(command::kRecentFirst + 1));
  EXPECT_EQ(commands.recentFiles().entries(), (std::vector<std::u16string>{Utf16FromUtf8(kept)}));
}

TEST_F(DocumentFiles, AppendAddsPointsAndRedrawsWithoutRetitling) {
  const std::string opened = TrackFileOf("a.mmm", 2);
  ASSERT_TRUE(commands.OpenDocumentFile(opened));
  const std::string more = TrackFileOf("b.mmm", 3);
  ui.fileAnswers.push_back(Utf16FromUtf8(more));
  ASSERT_TRUE(Run(command::kAppendTrack));
  EXPECT_FALSE(ui.fileRequests.back().save);
  EXPECT_EQ(ui.fileRequests.back().filter, u"軌跡データ(*.mmm)");
  EXPECT_EQ(document.track.trackCount, 5);
  EXPECT_EQ(document.track.points[4].time, 1002);
  EXPECT_EQ(commands.path(), opened);
  // The appended points are a change the user is asked about.
  EXPECT_TRUE(commands.IsTrackModified());

  // A file that cannot be read: silently nothing; a cancelled chooser: nothing.
  ui.fileAnswers.push_back(Utf16FromUtf8(temp.File("none.mmm")));
  ASSERT_TRUE(Run(command::kAppendTrack));
  ASSERT_TRUE(Run(command::kAppendTrack));
  EXPECT_EQ(document.track.trackCount, 5);
  EXPECT_TRUE(ui.shown.empty());

  // A GPX file chosen is appended with its segments, each one of the track's.
  const std::string gpx = temp.File("c.gpx");
  std::vector<TrackPoint> points(4);
  for (size_t i = 0; i < points.size(); ++i) points[i].latitude = 3600.0 * static_cast<double>(i);
  const std::vector<TrackSegment> marks{{2, false}};
  ASSERT_TRUE(WriteFileAtomically(gpx, [&] {
    const std::string text = EncodeGpxTrack(points, marks);
    return std::vector<uint8_t>(text.begin(), text.end());
  }()));
  ui.fileAnswers.push_back(Utf16FromUtf8(gpx));
  ASSERT_TRUE(Run(command::kAppendTrack));
  EXPECT_EQ(document.track.trackCount, 9);
  EXPECT_EQ(document.track.points[8].latitude, 3.0 * 3600.0);
  EXPECT_EQ(document.track.segments,
            (std::vector<TrackSegment>{{2, false}, {5, false}, {7, false}}));
  // One that does not read is told, and changes nothing.
  ASSERT_TRUE(
      WriteFileAtomically(temp.File("d.gpx"), std::vector<uint8_t>{'<', 'g', 'p', 'x', '>'}));
  ui.fileAnswers.push_back(Utf16FromUtf8(temp.File("d.gpx")));
  ASSERT_TRUE(Run(command::kAppendTrack));
  EXPECT_EQ(document.track.trackCount, 9);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text.rfind(u"GPXファイルを読み取れませんでした\n", 0), 0u);
}

TEST_F(DocumentFiles, SaveAsAlwaysAsksAndAFailedSaveSaysSo) {
  const std::string opened = TrackFileOf("a.mmm", 2);
  ASSERT_TRUE(commands.OpenDocumentFile(opened));
  ui.fileAnswers.push_back(std::nullopt);
  ASSERT_TRUE(Run(command::kFileSaveAs));
  EXPECT_EQ(ui.fileRequests.back().initialPath, Utf16FromUtf8(opened));
  EXPECT_TRUE(ui.shown.empty());

  const std::string unwritable = temp.File("no/such/folder/x.mmm");
  ui.fileAnswers.push_back(Utf16FromUtf8(unwritable));
  ASSERT_TRUE(Run(command::kFileSaveAs));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_NE(ui.shown[0].text.find(u"保存できません"), std::u16string::npos);
  EXPECT_EQ(commands.path(), opened);
}

TEST_F(DocumentFiles, SetTimeCommandsRetitleTheirItem) {
  // 3 May 2024 14:05:30 local time (the tests run in Japan's time zone).
  std::tm local{};
  local.tm_year = 124;
  local.tm_mon = 4;
  local.tm_mday = 3;
  local.tm_hour = 14;
  local.tm_min = 5;
  local.tm_sec = 30;
  local.tm_isdst = -1;
  clock.Set(static_cast<CalendarTime>(std::mktime(&local)));
  const CommandTable& table = commands.commands();
  EXPECT_EQ(table.State(command::kToggleSetTime).text, u"時間差セット");
  EXPECT_FALSE(table.State(command::kToggleSetTime).checked);
  ASSERT_TRUE(Run(command::kAddTenMinutes));  // enabled while off, and does nothing
  EXPECT_EQ(document.setTime.setTimeActive, 0);

  ASSERT_TRUE(Run(command::kToggleSetTime));
  EXPECT_EQ(table.State(command::kToggleSetTime).text, u"5月3日14時5分");
  EXPECT_TRUE(table.State(command::kToggleSetTime).checked);
  for (int i = 0; i < 3; ++i) Run(command::kAddTenMinutes);
  EXPECT_EQ(table.State(command::kToggleSetTime).text, u"5月3日14時35分");
  Run(command::kAddOneHour);
  EXPECT_EQ(table.State(command::kToggleSetTime).text, u"5月3日15時35分");
  for (int id : {command::kAddOneMinute, command::kAddFiveMinutes, command::kAddThirtyMinutes})
    EXPECT_TRUE(table.State(id).enabled);
  ASSERT_TRUE(Run(command::kToggleSetTime));
  EXPECT_FALSE(table.State(command::kToggleSetTime).checked);
}

// A track longer than a ".mmm" holds: saving it as one asks first. Yes saves every point as
// GPX (under a name chosen, offered beside the ".mmm"), No the last 3000 to the ".mmm",
// Cancel nothing; no answer drops points without a word.
TEST_F(DocumentFiles, SavingALongTrackAsMmmAsksForGpx) {
  Record(3000);
  document.track.BreakSegment();
  Record(500);
  const std::string mmm = temp.File("long.mmm");
  const std::string gpx = temp.File("long.gpx");
  const std::u16string question =
      u"軌跡が 3500 点あります。.mmm には最後の 3000 点だけ保存できます。GPX で保存しますか？";

  ui.answers = {MessageResult::Cancel};
  ui.fileAnswers.push_back(Utf16FromUtf8(mmm));
  Run(command::kFileSaveAs);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, question);
  EXPECT_EQ(ui.shown[0].buttons, MessageButtons::YesNoCancel);
  EXPECT_FALSE(std::filesystem::exists(mmm));
  EXPECT_TRUE(commands.IsTrackModified());

  ui.shown.clear();
  ui.answers = {MessageResult::Yes};
  ui.fileAnswers = {Utf16FromUtf8(mmm), Utf16FromUtf8(gpx)};
  ASSERT_TRUE(Run(command::kFileSaveAs));
  ASSERT_EQ(ui.fileRequests.size(), 3u);
  EXPECT_EQ(ui.fileRequests[2].filter, u"GPX (*.gpx)");
  EXPECT_EQ(ui.fileRequests[2].initialPath, Utf16FromUtf8(gpx));
  EXPECT_FALSE(std::filesystem::exists(mmm));
  const auto track = ReadGpxTrack(gpx);
  ASSERT_TRUE(track);
  EXPECT_EQ(track->points.size(), 3500u);
  EXPECT_EQ(track->segments, (std::vector<TrackSegment>{{3000, false}}));
  EXPECT_EQ(commands.path(), gpx);
  EXPECT_FALSE(commands.IsTrackModified());
  // Saved again under its GPX name, nothing is asked.
  ui.shown.clear();
  Record(1);
  ASSERT_TRUE(Run(command::kFileSave));
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(ReadGpxTrack(gpx)->points.size(), 3501u);

  ui.answers = {MessageResult::No};
  ui.fileAnswers = {Utf16FromUtf8(mmm)};
  ASSERT_TRUE(Run(command::kFileSaveAs));
  const auto image = ReadTrackFile(mmm);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->count, 3000);
  EXPECT_EQ(image->records[2999].time, document.track.points[3500].time);

  // A compressed GPX file opened as a track is offered as GPX, as a plain one is.
  const std::string packed = temp.File("long.gpx.gz");
  ASSERT_TRUE(WriteGpxTrack(packed, document.track));
  ui.shown.clear();
  document.track.Truncate(0);
  ui.answers = {MessageResult::No, MessageResult::Yes};  // not saved; taken as GPX
  commands.OpenAfterQuestion(packed);
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_NE(ui.shown.back().text.find(u"GPXファイルです"), std::u16string::npos);
  EXPECT_EQ(document.track.trackCount, 3501);
}
