// Start-up of the real window with a journal that a killed run left: the question, and what
// Yes and No leave behind.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "AppTestSupport.h"
#include "app/CMainFrame.h"
#include "app/MapWidget.h"
#include "base/Text.h"
#include "base/UtcInstant.h"
#include "data/RecordingJournal.h"
#include "data/TrackFile.h"
#include "data/TrackStore.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "support/PtyReceiver.h"
#include "view/CMyKurevoView.h"
#include "view/DocumentCommands.h"

namespace {

class RecoveryWindow : public ::testing::Test, protected AppFixture {
 protected:
  RecoveryWindow() { journalFolder = temp.File("state"); }
  // A journal of n points, 2026-12-22 01:30 UTC onwards, as a killed run leaves it.
  std::string Leave(const std::string& documentPath, int32_t n) {
    TrackStore track;
    for (int32_t i = 0; i < n; ++i) {
      TrackPoint p;
      p.time = InstantOfUtcFields(2026, 12, 22, 1, 30) + 60 * i;
      p.latitude = 128400.0 + i;
      p.longitude = 502800.0 + i;
      track.AppendPoint(p);
    }
    RecordingJournal dead(journalFolder);
    EXPECT_TRUE(dead.Rewrite(documentPath, track));
    return dead.path();
  }
  // Clicks the button of the next message box, noting its text (and a picture of it).
  void Answer(const char16_t* button, QString& text, const char* picture = nullptr,
              std::function<void()> then = nullptr) {
    OnNextModal([button, &text, picture, then](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      text = box->text();
      if (picture) box->grab().save(picture);
      if (then) then();
      for (QAbstractButton* b : box->buttons()) {
        if (b->text() == QString::fromUtf16(button)) b->click();
      }
    });
  }
};

TEST_F(RecoveryWindow, YesOpensTheLeftTrackAsTheUnsavedDocument) {
  const std::string walk = Documents() + "/walk.mmm";
  const std::string left = Leave(walk, 40);
  CMyKurevoApp& app = Start();
  QString question;
  Answer(u"はい", question, "/tmp/pkurevo-journal-question.png");
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(question, QString::fromUtf16(u"前回保存されなかった軌跡（40点、2026/12/22 11:09 "
                                         u"まで）があります。復元しますか？"));
  EXPECT_EQ(app.document().track.trackCount, 40);
  // The last of the 40 points: 128400 + 39.
  EXPECT_EQ(app.document().track.points[39].latitude, 128439.0);
  EXPECT_EQ(app.frame().windowTitle(), QString("walk.mmm - Kurevo"));
  EXPECT_TRUE(app.documentCommands().IsTrackModified());
  EXPECT_FALSE(std::filesystem::exists(left));
  // The window's own journal holds it instead.
  ASSERT_EQ(LeftJournal::Find(journalFolder).size(), 0u);
  app.frame().grab().save("/tmp/pkurevo-journal-restored.png");
}

TEST_F(RecoveryWindow, NoKeepsTheLeftTrackAsAFileAndSaysWhere) {
  const std::string left = Leave("", 5);
  CMyKurevoApp& app = Start();
  QString question, note;
  // The note opens inside InitInstance as well, so its answer is armed from within the first one.
  Answer(u"いいえ", question, nullptr,
         [&] { Answer(u"OK", note, "/tmp/pkurevo-journal-kept.png"); });
  ASSERT_TRUE(app.InitInstance());
  EXPECT_TRUE(question.startsWith(QString::fromUtf16(u"前回保存されなかった軌跡（5点、")));
  // With no document path the name starts with 無題; the last of five points, 01:34 UTC, gives 1034.
  const std::string kept = journalFolder + "/無題-20261222-1034.mmm";
  EXPECT_EQ(note, QString::fromUtf16(u"保存されなかった軌跡をファイル ") +
                      QString::fromStdString(kept) + QString::fromUtf16(u" に残しました。"));
  EXPECT_EQ(app.document().track.trackCount, 0);
  EXPECT_EQ(app.frame().windowTitle(), QString("Kurevo"));
  auto image = ReadTrackFile(kept);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->count, 5);
  EXPECT_FALSE(std::filesystem::exists(left));
}

// With the receiver started at start-up, nothing records while the question is open (its
// event loop would otherwise run the posted start): Yes restores the left track, and only then
// does the receiver start, recording onto it.
TEST_F(RecoveryWindow, TheReceiverStartsOnlyAfterTheQuestion) {
  PtyReceiver pty;
  ASSERT_TRUE(pty.ok());
  WriteText(*settings, setting::kCommDevice[3], Utf16FromUtf8(pty.SlavePath()));
  WriteInt(*settings, setting::kStartGps, 1);
  Leave(Documents() + "/walk.mmm", 40);
  CMyKurevoApp& app = Start();
  QString question;
  bool recordingDuringTheQuestion = false;
  Answer(u"はい", question, nullptr, [&] {
    recordingDuringTheQuestion = ProcessUntil([&] { return app.view().receiver != nullptr; }, 500);
  });
  ASSERT_TRUE(app.InitInstance());
  EXPECT_FALSE(question.isEmpty());
  EXPECT_FALSE(recordingDuringTheQuestion);
  EXPECT_EQ(app.document().track.trackCount, 40);
  EXPECT_TRUE(ProcessUntil([&] { return app.view().receiver != nullptr; }));
  EXPECT_EQ(app.document().track.trackCount, 40);
}

// The last map of the run decodes beside the window, which paints meanwhile; it is in place
// when the start-up is done, and its question still comes before the left track's.
class PaintSeen : public QObject {
 public:
  std::atomic<bool> seen{false};
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) seen.store(true);
    return false;
  }
};

TEST_F(RecoveryWindow, TheWindowPaintsWhileTheLastMapLoads) {
  WriteInt(*settings, setting::kRestoreBmp, 1);
  WriteText(*settings, setting::kBmpLast,
            Utf16FromUtf8(PK_BINARY_DIR "/share/pkurevo/demo/demo-area.bmp"));
  CMyKurevoApp& app = Start();
  PaintSeen painted;
  app.frame().mapWidget()->viewport()->installEventFilter(&painted);
  CMyKurevoView& view = app.view();
  std::atomic<bool> onTheWindowThread{false}, paintedFirst{false};
  view.mapOpener = [&, open = view.mapOpener](MapLoadRequest& request) {
    onTheWindowThread.store(QThread::currentThread() == qApp->thread());
    // On the window's thread no paint could come: the wait runs out.
    for (int i = 0; i < 300 && !painted.seen.load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    paintedFirst.store(painted.seen.load());
    return open(request);
  };
  ASSERT_TRUE(app.InitInstance());
  EXPECT_FALSE(onTheWindowThread.load());
  EXPECT_TRUE(paintedFirst.load());
  EXPECT_TRUE(view.map.mapSurface.IsValid());
  EXPECT_TRUE(view.map.mapMode);
  EXPECT_FALSE(view.MapLoadPending());
  app.frame().mapWidget()->viewport()->removeEventFilter(&painted);
}

TEST_F(RecoveryWindow, TheLastMapIsAskedAboutBeforeTheLeftTrack) {
  const std::string damaged = temp.File("damaged.bmp");
  WriteFileText(damaged, "BM this is no picture");
  WriteText(*settings, setting::kBmpLast, Utf16FromUtf8(damaged));
  WriteInt(*settings, setting::kRestoreBmp, 1);
  Leave(Documents() + "/walk.mmm", 40);
  CMyKurevoApp& app = Start();
  QString first, second;
  Answer(u"いいえ", first, nullptr, [&] { Answer(u"はい", second); });
  ASSERT_TRUE(app.InitInstance());
  EXPECT_TRUE(first.startsWith(QString::fromUtf16(u"前回の地図 "))) << first.toStdString();
  EXPECT_TRUE(second.startsWith(QString::fromUtf16(u"前回保存されなかった軌跡（40点、")))
      << second.toStdString();
  EXPECT_EQ(app.document().track.trackCount, 40);
}

}  // namespace
