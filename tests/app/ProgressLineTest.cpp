// The status line of long work in the real window: shown once work has run a moment, with
// its amount and its stop button; a command's work on a thread with the window drawing and
// its other input held meanwhile.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <atomic>

#include "AppTestSupport.h"
#include "app/CMainFrame.h"
#include "app/MapWidget.h"
#include "app/ProgressLine.h"
#include "view/CMyKurevoView.h"

namespace {

class ProgressLineWindow : public ::testing::Test, public AppFixture {
 protected:
  ProgressLine* Line(CMyKurevoApp& app) { return app.frame().findChild<ProgressLine*>(); }
};

}  // namespace

TEST_F(ProgressLineWindow, ShowsRunningWorkWithItsAmountAndStop) {
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  ProgressLine* line = Line(app);
  ASSERT_NE(line, nullptr);
  auto task = std::make_shared<ProgressTask>(u"地図フォルダを調べています", true);
  app.ui().WatchProgress(task);

  // Quick work shows nothing.
  task->Begin(5);
  task->End();
  ProcessUntil([] { return false; }, 2 * ProgressLine::kShowAfterMs);
  EXPECT_FALSE(line->isVisible());

  task->Begin(5);
  task->Advance(2);
  ASSERT_TRUE(ProcessUntil([&] { return line->isVisible(); }));
  EXPECT_EQ(line->label()->text(), QString::fromUtf16(u"地図フォルダを調べています… 2 / 5"));
  EXPECT_EQ(line->bar()->value(), 400);
  EXPECT_TRUE(line->cancelButton()->isVisible());
  // Over the bottom of the map, as wide as it.
  MapWidget* map = app.frame().mapWidget();
  const QRect area(map->mapTo(&app.frame(), QPoint(0, 0)), map->size());
  EXPECT_EQ(line->geometry().bottom(), area.bottom());
  EXPECT_EQ(line->geometry().width(), area.width());
  EXPECT_EQ(map->size(), area.size());  // the map keeps its size

  QTest::mouseClick(line->cancelButton(), Qt::LeftButton);
  EXPECT_TRUE(task->CancelRequested());
  EXPECT_EQ(line->label()->text(), QString::fromUtf16(u"中止しています…"));
  task->End();
  EXPECT_TRUE(ProcessUntil([&] { return !line->isVisible(); }));
}

TEST_F(ProgressLineWindow, TheViewsMapLoadHookShowsInTheLine) {
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  ProgressLine* line = Line(app);
  ProgressTask& loading = *app.view().map.mapLoading;
  loading.Begin();  // as a load on a thread of its own does
  ASSERT_TRUE(ProcessUntil([&] { return line->isVisible(); }));
  EXPECT_EQ(line->label()->text(), QString::fromUtf16(u"地図を開いています…"));
  EXPECT_EQ(line->bar()->maximum(), 0);  // a moving bar: the amount is unknown
  loading.SetTotal(800);
  loading.Advance(200);
  line->Update();
  EXPECT_EQ(line->label()->text(), QString::fromUtf16(u"地図を開いています… 200 / 800"));
  loading.End();
  EXPECT_TRUE(ProcessUntil([&] { return !line->isVisible(); }));
}

TEST_F(ProgressLineWindow, WorkOnAThreadKeepsTheWindowGoingAndHoldsItsInput) {
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  ProgressLine* line = Line(app);
  std::atomic<bool> release{false};
  bool seenWhileWaiting = false;
  bool closedMeanwhile = false;
  // Runs on the window's own thread while the work waits: the window is not blocked.
  QTimer::singleShot(2 * ProgressLine::kShowAfterMs, [&] {
    seenWhileWaiting =
        line->isVisible() &&
        line->label()->text() == QString::fromUtf16(u"GPXファイルを読み込んでいます…") &&
        !line->cancelButton()->isVisible();
    // Ctrl+Q and the window's closing wait too.
    QTest::keyClick(app.frame().mapWidget(), Qt::Key_Q, Qt::ControlModifier);
    app.frame().close();
    closedMeanwhile = !app.frame().isVisible();
    release = true;
  });
  ProgressTask task(u"GPXファイルを読み込んでいます", false);
  bool worked = false;
  app.ui().RunWhileResponsive(task, [&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    worked = true;
  });
  EXPECT_TRUE(worked);
  EXPECT_TRUE(seenWhileWaiting);
  EXPECT_FALSE(closedMeanwhile);
  EXPECT_TRUE(app.frame().isVisible());
  EXPECT_FALSE(task.Running());
  EXPECT_TRUE(ProcessUntil([&] { return !line->isVisible(); }));
}
