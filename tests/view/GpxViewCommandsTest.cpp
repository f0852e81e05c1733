// The GPX commands: routed by their ids; the view follows an imported track, which is the
// document's file command.

#include <gtest/gtest.h>

#include "alarms/SilentOutputs.h"
#include "base/Text.h"
#include "data/GpxCommands.h"
#include "data/GpxFile.h"
#include "settings/MemorySettingsStore.h"
#include "support/FakeClock.h"
#include "support/FakeViewWindow.h"
#include "support/RecordingDrawingContext.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "view/CMyKurevoView.h"
#include "view/DocumentCommands.h"

namespace {

TEST(GpxViewCommands, ImportedTrackIsShownAndLandmarksReachTheTable) {
  TempDir temp;
  MemorySettingsStore settings;
  ScriptedUi ui;
  ScriptedDialogs dialogs;
  const DeviceFolders folders{temp.path(), temp.path()};
  CMyKurevoDoc document(folders, settings, ui);
  RecordingDrawingFactory drawing;
  FakeWindow window;
  FakeClock clock{0, 32400};
  SilentSoundPlayer sound;
  SilentSpeechOutput speech;
  CMyKurevoView view(document, ViewServices{settings, ui, dialogs, drawing, window, clock, sound,
                                            speech, folders});
  view.OnInitialUpdate();
  DocumentCommands files(view, settings, ui, clock);
  files.StartDocument("");
  for (int id :
       {command::kExportTrackGpx, command::kExportLandmarksGpx, command::kImportLandmarksGpx}) {
    EXPECT_TRUE(view.commands().Has(id)) << id;
    EXPECT_TRUE(view.commands().State(id).enabled) << id;
  }
  EXPECT_TRUE(files.commands().Has(command::kImportTrackGpx));

  std::vector<TrackPoint> points(7);
  for (size_t i = 0; i < points.size(); ++i) points[i].latitude = 128400.0 + double(i);
  WriteFileText(temp.File("walk.gpx"), EncodeGpxTrack(points));
  ui.fileAnswers.push_back(Utf16FromUtf8(temp.File("walk.gpx")));
  ASSERT_TRUE(files.commands().Execute(command::kImportTrackGpx));
  EXPECT_EQ(document.track.trackCount, 7);
  EXPECT_EQ(view.cursor.trackCursor, 7);  // the view shows the whole new track
  EXPECT_TRUE(files.path().empty());
  EXPECT_TRUE(files.IsTrackModified());

  // Over a track file: a changed track is asked about first (Cancel keeps it), and after the
  // import the file opened before is no longer the document's, so a save asks for a name.
  const std::string mmm = temp.File("walk.mmm");
  ASSERT_TRUE(files.DoSave(mmm));
  document.track.AppendPoint(TrackPoint{});
  ui.answers = {MessageResult::Cancel};
  ui.fileAnswers.push_back(Utf16FromUtf8(temp.File("walk.gpx")));
  ASSERT_TRUE(files.commands().Execute(command::kImportTrackGpx));
  EXPECT_EQ(document.track.trackCount, 8);
  EXPECT_EQ(files.path(), mmm);
  ui.answers = {MessageResult::No};
  ASSERT_TRUE(files.commands().Execute(command::kImportTrackGpx));
  EXPECT_EQ(document.track.trackCount, 7);
  EXPECT_TRUE(files.path().empty());
  ui.fileAnswers.clear();  // the save-as chooser is cancelled: nothing is written
  EXPECT_FALSE(files.DoSave(files.path()));

  WriteFileText(temp.File("marks.gpx"),
                "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                "<wpt lat=\"35.5\" lon=\"139.5\"><name>駅</name></wpt></gpx>");
  ui.fileAnswers.push_back(Utf16FromUtf8(temp.File("marks.gpx")));
  ASSERT_TRUE(view.commands().Execute(command::kImportLandmarksGpx));
  EXPECT_EQ(document.landmarkCount, 1);
  EXPECT_EQ(ToUtf8(document.landmarks[0].name), "駅");
}

}  // namespace
