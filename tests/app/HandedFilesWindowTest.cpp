// Files a later start hands to the running window: taken once no dialog is open, one by
// one, as the start takes its file.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>
#include <atomic>
#include <thread>

#include "AppTestSupport.h"
#include "app/CMainFrame.h"
#include "base/CommandIds.h"
#include "view/CMyKurevoView.h"

namespace {

// Hands track files to a running application while something else has its attention: an open
// dialog, an unsaved track or a command waiting for its work. The number of points in the document
// tells which file is open, so the files are given different lengths. Where nothing may happen,
// the event loop runs for 300 ms first, to give a premature opening time to show.
class HandedFiles : public ::testing::Test, public AppFixture {};

}  // namespace

TEST_F(HandedFiles, WaitForTheOpenDialogThenOpenInTurn) {
  const std::string track = TrackFileOf("walk.mmm", 3);
  const std::string longer = TrackFileOf("longer.mmm", 5);
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  // Set before the command, as the dialog it answers opens inside ExecuteCommand.
  OnNextModal([&](QWidget* modal) {
    app.OpenHandedFiles({track, longer});
    ProcessUntil([] { return false; }, 300);
    // Not behind the dialog's back.
    EXPECT_EQ(app.document().track.trackCount, 0);
    static_cast<QDialog*>(modal)->reject();
  });
  app.ExecuteCommand(command::kAppAbout);
  // Both in turn: the last one is the document.
  EXPECT_TRUE(ProcessUntil([&] { return app.document().track.trackCount == 5; }));
  EXPECT_TRUE(app.frame().windowTitle().contains("longer"));
}

TEST_F(HandedFiles, AChangedTrackIsAskedAboutFirst) {
  const std::string track = TrackFileOf("walk.mmm", 3);
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  TrackPoint point;
  point.time = 1715475600;
  // One point against the file's three: a count of 1 at the end means that the changed track was
  // kept.
  app.document().track.AppendPoint(point);
  app.document().SetModifiedFlag();
  bool asked = false;
  OnNextModal([&](QWidget* modal) {
    asked = true;
    static_cast<QDialog*>(modal)->reject();  // cancel: the changed track stays
  });
  app.OpenHandedFiles({track});
  EXPECT_TRUE(ProcessUntil([&] { return asked; }));
  ProcessUntil([] { return false; }, 300);
  EXPECT_EQ(app.document().track.trackCount, 1);
}

TEST_F(HandedFiles, WaitWhileACommandWaitsForItsWork) {
  const std::string track = TrackFileOf("walk.mmm", 3);
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  // Atomic because the waiting work and the timer's handler run on different threads.
  std::atomic<bool> release{false};
  // Starts at -1 so that a handler that never ran is not taken for an empty document.
  int32_t pointsMeanwhile = -1;
  // Fires while RunWhileResponsive keeps handling events. The work ends only when this handler
  // sets release, so the files surely arrive during the wait.
  QTimer::singleShot(50, [&] {
    app.OpenHandedFiles({track});
    ProcessUntil([] { return false; }, 300);
    pointsMeanwhile = app.document().track.trackCount;
    release = true;
  });
  ProgressTask task(u"GPXファイルを読み込んでいます", false);
  app.ui().RunWhileResponsive(task, [&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  EXPECT_EQ(pointsMeanwhile, 0);
  // Once the work is done the held-back file opens without a further call.
  EXPECT_TRUE(ProcessUntil([&] { return app.document().track.trackCount == 3; }));
}
