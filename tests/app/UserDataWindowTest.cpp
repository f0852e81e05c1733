// What the user entered or recorded survives the ways a new user starts and feeds the real
// window: started from a file manager with a track file, a landmark import followed by quit
// or "新規作成", a file that is no track opened by mistake.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>

#include "AppTestSupport.h"
#include "app/CMainFrame.h"
#include "app/LandmarkEditorWidget.h"
#include "app/MenuBuilder.h"
#include "base/CommandIds.h"
#include "base/Text.h"
#include "data/LandmarkExchange.h"
#include "data/LandmarkFile.h"
#include "data/TrackFile.h"
#include "support/TempDir.h"

namespace {

Landmark MarkAt(const std::u16string& name, double latitude, double longitude) {
  Landmark l;
  l.name = name;
  l.latitude = latitude;
  l.longitude = longitude;
  l.range = 30.0;
  l.visible = 1;
  l.displayBits = 3;
  return l;
}

QAction* MenuAction(CMyKurevoApp& app, int id) { return app.frame().actions()->Find(id); }

class UserData : public ::testing::Test, public AppFixture {
 protected:
  std::string LandmarkFile() const { return Documents() + "/" + kLandmarkFileName; }

  // The user's landmark file with n landmarks.
  void WriteUserLandmarks(int32_t n) {
    LandmarkSlots table;
    for (int32_t i = 0; i < n; ++i) {
      table[static_cast<size_t>(i)] =
          MarkAt(u"目印" + Utf16FromUtf8(std::to_string(i + 1)), 128400.0 + 100 * i, 503700.0);
    }
    ASSERT_TRUE(WriteLandmarkFileAt(LandmarkFile(), n, table));
  }

  int32_t LandmarksInFile() const {
    int32_t count = 0;
    auto table = std::make_unique<LandmarkSlots>();
    if (ReadLandmarkFileAt(LandmarkFile(), count, *table) != LandmarkReadResult::Read) return -1;
    return count;
  }

  std::string TrackFileOf(const std::string& name, int32_t n) {
    std::vector<TrackPoint> points(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      auto& p = points[static_cast<size_t>(i)];
      p.time = 1715475600 + 10 * i;
      p.latitude = 128400.0 + 3 * i;
      p.longitude = 503100.0 + 5 * i;
    }
    const std::string path = temp.File(name);
    EXPECT_TRUE(WriteTrackFile(path, n, points));
    return path;
  }

  // An exchange file of n landmarks far from the user's.
  std::string ExchangeFileOf(const std::string& name, int32_t n) {
    LandmarkSlots table;
    for (int32_t i = 0; i < n; ++i) {
      table[static_cast<size_t>(i)] =
          MarkAt(u"交換" + Utf16FromUtf8(std::to_string(i + 1)), 100000.0 + 100 * i, 480000.0);
    }
    const std::string path = Documents() + "/" + name;
    EXPECT_TRUE(EncodeLandmarkExchange(n, table).SaveAs(path));
    return path;
  }

  // Clicks the button of the next message box with this text and keeps what it said.
  void AnswerNextBox(const char16_t* button, QString* said = nullptr) {
    OnNextModal([button, said](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      if (said) *said = box->text();
      for (QAbstractButton* b : box->buttons()) {
        if (b->text() == QString::fromUtf16(button)) b->click();
      }
    });
  }
};

TEST_F(UserData, StartedWithATrackFileTheLandmarkEditorShowsAndKeepsTheUsersLandmarks) {
  WriteUserLandmarks(4);
  const std::string track = TrackFileOf("other.mmm", 5);
  CMyKurevoApp& app = Start(track);
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.document().track.trackCount, 5);
  EXPECT_EQ(app.document().landmarkCount, 4);

  // 編集 → 目印の編集..., then OK as the user closes it.
  int rows = -1;
  OnNextModal([&](QWidget* modal) {
    auto* editor = qobject_cast<LandmarkEditorWidget*>(modal);
    ASSERT_NE(editor, nullptr);
    rows = editor->findChild<QListWidget*>("landmarks")->count();
    editor->accept();
  });
  MenuAction(app, command::kEditLandmarks)->trigger();
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(LandmarksInFile(), 4);
}

// After the exchange file's import, the added landmarks are in the landmark file at once:
// quitting or a new document (which reads the file again) keeps them.
TEST_F(UserData, ImportedExchangeLandmarksSurviveQuitAndNew) {
  WriteUserLandmarks(2);
  ExchangeFileOf("shared.mm5", 3);
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  ASSERT_EQ(app.document().landmarkCount, 2);

  QString said;
  OnNextModal([&](QWidget* modal) {
    auto* list = modal->findChild<QListWidget*>("entries");
    ASSERT_NE(list, nullptr);
    const auto found = list->findItems(" shared.mm5", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.front());
    AnswerNextBox(u"OK", &said);
    modal->findChild<QPushButton*>("confirm")->click();
  });
  MenuAction(app, command::kImportLandmarks)->trigger();
  EXPECT_EQ(said, QString::fromUtf16(u"3件追加しました"));
  EXPECT_EQ(app.document().landmarkCount, 5);
  EXPECT_EQ(LandmarksInFile(), 5);

  MenuAction(app, command::kFileNew)->trigger();
  EXPECT_EQ(app.document().landmarkCount, 5);
  MenuAction(app, command::kAppExit)->trigger();
  EXPECT_FALSE(app.frame().isVisible());
  EXPECT_EQ(LandmarksInFile(), 5);
}

// The GPX waypoints too are in the landmark file as soon as the import added them, so a
// program that ends without its close (a kill, a power loss) keeps them as well.
TEST_F(UserData, ImportedGpxLandmarksAreWrittenAtOnce) {
  WriteUserLandmarks(1);
  const std::string gpx = temp.File("marks.gpx");
  WriteFileText(gpx,
                "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                "<wpt lat=\"35.5\" lon=\"139.5\"><name>駅</name></wpt>"
                "<wpt lat=\"35.6\" lon=\"139.6\"><name>港</name></wpt></gpx>");
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  QString said;
  OnNextModal([&](QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(chooser, nullptr);
    AnswerNextBox(u"OK", &said);
    AcceptChooser(chooser, gpx);
  });
  MenuAction(app, command::kImportLandmarksGpx)->trigger();
  ProcessUntil([&] { return !said.isEmpty(); });
  EXPECT_EQ(said, QString::fromUtf16(u"2件追加しました"));
  EXPECT_EQ(app.document().landmarkCount, 3);
  EXPECT_EQ(LandmarksInFile(), 3);
  EXPECT_FALSE(app.document().IsModified());
}

}  // namespace
