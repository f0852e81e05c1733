// What the user entered or recorded survives the ways a new user starts and feeds the real
// window: started from a file manager with a track file, a landmark import followed by quit
// or "新規作成", a file that is no track opened by mistake.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <cmath>
#include <filesystem>
#include <functional>

#include "AppTestSupport.h"
#include "app/CMainFrame.h"
#include "app/LandmarkEditorWidget.h"
#include "app/MenuBuilder.h"
#include "base/CommandIds.h"
#include "base/LittleEndian.h"
#include "base/Text.h"
#include "data/LandmarkExchange.h"
#include "data/LandmarkFile.h"
#include "data/TrackFile.h"
#include "settings/Settings.h"
#include "support/TempDir.h"
#include "view/CMyKurevoView.h"
#include "view/DocumentCommands.h"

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
 public:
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

  // Opens path through "開く..." and its file chooser, then answers the message box that
  // follows with button, keeping its text in said.
  void OpenThroughTheChooser(CMyKurevoApp& app, const std::string& path, const char16_t* button,
                             QString* said) {
    OnNextModal([this, path, button, said](QWidget* modal) {
      auto* chooser = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(chooser, nullptr);
      AnswerNextBox(button, said);
      AcceptChooser(chooser, path);
    });
    MenuAction(app, command::kFileOpen)->trigger();
    ProcessUntil([said] { return !said->isEmpty(); });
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

// A file manager starts the program with whatever file the user opened: a landmark exchange
// file's landmarks are added and written, a map picture is shown, on a new document.
TEST_F(UserData, StartedWithALandmarkOrMapFileTheProgramTakesItOnANewDocument) {
  WriteUserLandmarks(2);
  const std::string exchange = ExchangeFileOf("shared.mm5", 3);
  QString said;
  AnswerNextBox(u"OK", &said);
  CMyKurevoApp& first = Start(exchange);
  ASSERT_TRUE(first.InitInstance());
  EXPECT_EQ(said, QString::fromUtf16(u"3件追加しました"));
  EXPECT_EQ(first.document().landmarkCount, 5);
  EXPECT_EQ(LandmarksInFile(), 5);
  EXPECT_EQ(first.document().track.trackCount, 0);
  first.frame().close();

  CMyKurevoApp& second = Start(PK_BINARY_DIR "/share/pkurevo/demo/demo-area.bmp");
  ASSERT_TRUE(second.InitInstance());
  // The picture is read beside the window, which shows meanwhile.
  ASSERT_TRUE(ProcessUntil([&] { return !second.view().MapLoadPending(); }));
  EXPECT_TRUE(second.view().map.mapSurface.IsValid());
  EXPECT_TRUE(second.view().map.mapMode);
  EXPECT_EQ(second.document().landmarkCount, 5);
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

std::string Bytes(size_t size, uint8_t fill) { return std::string(size, static_cast<char>(fill)); }

// A 96004-byte file whose count is 5 and whose point 3 has the real at offset in its record
// set to value.
std::string TrackWithField(size_t offset, double value) {
  auto points = std::vector<TrackPoint>(5);
  for (auto& p : points) {
    p.time = 1715475600;
    p.latitude = 128400.0;
    p.longitude = 503100.0;
  }
  auto bytes = TrackFileBytes(5, points);
  LittleEndianWriter w;
  w.F64(value);
  const std::vector<uint8_t> field = w.Take();
  std::copy(field.begin(), field.end(),
            bytes.begin() + 4 + 2 * 32 + static_cast<ptrdiff_t>(offset));
  return std::string(bytes.begin(), bytes.end());
}

// A file that is no track, opened through "開く...", is refused with a message naming it and
// the reason: the open track stays, its name stays the document's, the file never enters the
// recent list, and "上書保存" writes the track where it came from, not over the file.
TEST_F(UserData, AFileThatIsNoTrackIsRefusedAndNeverOverwritten) {
  std::string png = "\x89PNG\r\n\x1a\n";
  png += Bytes(600, 0x42);
  const struct {
    const char* name;
    std::string bytes;
    const char16_t* reason;
  } cases[] = {
      {"seven random bytes", "\x9c\x3e\xf1\x07\xaa\x51\x10", u"点の数が"},
      {"a picture", png, u"点の数が"},
      {"longer than a track", Bytes(200000, 0), u"200000バイトあります"},
      {"shorter than a count", "\x01\x02", u"2バイトしかありません"},
      {"a latitude beyond the pole", TrackWithField(8, 400000.0), u"3点目の緯度"},
      {"a longitude that is no number", TrackWithField(16, std::nan("")), u"3点目の経度"},
  };
  const std::string walk = TrackFileOf("walk.mmm", 12);
  CMyKurevoApp& app = Start(walk);
  ASSERT_TRUE(app.InitInstance());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = temp.File(std::string(c.name) + ".mmm");
    WriteFileText(path, c.bytes);
    QString said;
    OpenThroughTheChooser(app, path, u"OK", &said);
    EXPECT_TRUE(said.contains(QString::fromStdString(path))) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromUtf16(c.reason))) << said.toStdString();
    EXPECT_EQ(app.document().track.trackCount, 12);
    EXPECT_EQ(app.frame().windowTitle(), "walk.mmm - Kurevo");
    for (const std::u16string& entry : app.documentCommands().recentFiles().entries()) {
      EXPECT_NE(entry, Utf16FromUtf8(path));
    }
    MenuAction(app, command::kFileSave)->trigger();
    EXPECT_EQ(ReadFileText(path), c.bytes);
  }
}

// A GPX file is told by its content, whatever its name: its import is offered, and taken it
// gives an untitled track, so "上書保存" asks for a name instead of writing over the GPX file.
TEST_F(UserData, AGpxFileOpenedAsATrackOffersItsImport) {
  const std::string gpx = temp.File("from-phone.mmm");
  const std::string text =
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- exported -->\n"
      "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>"
      "<trkpt lat=\"35.5\" lon=\"139.5\"><time>2024-05-12T01:00:00Z</time></trkpt>"
      "<trkpt lat=\"35.6\" lon=\"139.6\"><time>2024-05-12T01:00:10Z</time></trkpt>"
      "</trkseg></trk></gpx>";
  WriteFileText(gpx, text);
  const std::string walk = TrackFileOf("walk.mmm", 12);
  CMyKurevoApp& app = Start(walk);
  ASSERT_TRUE(app.InitInstance());

  QString asked;
  OpenThroughTheChooser(app, gpx, u"いいえ", &asked);
  EXPECT_TRUE(asked.contains(QString::fromStdString(gpx)));
  EXPECT_TRUE(asked.contains(QString::fromUtf16(u"GPXファイル")));
  EXPECT_EQ(app.document().track.trackCount, 12);

  asked.clear();
  OpenThroughTheChooser(app, gpx, u"はい", &asked);
  EXPECT_EQ(app.document().track.trackCount, 2);
  EXPECT_EQ(app.frame().windowTitle(), "Kurevo");
  for (const std::u16string& entry : app.documentCommands().recentFiles().entries()) {
    EXPECT_NE(entry, Utf16FromUtf8(gpx));
  }
  bool chooserShown = false;
  OnNextModal([&](QWidget* modal) {
    chooserShown = qobject_cast<QFileDialog*>(modal) != nullptr;
    static_cast<QDialog*>(modal)->reject();
  });
  MenuAction(app, command::kFileSave)->trigger();
  EXPECT_TRUE(chooserShown);
  EXPECT_EQ(ReadFileText(gpx), text);
}

// Started by a file manager on a GPX file, the program offers the import and starts either way.
TEST_F(UserData, StartedWithAGpxFileTheProgramOffersItsImportAndStarts) {
  WriteUserLandmarks(2);
  const std::string gpx = temp.File("walk.gpx");
  WriteFileText(gpx,
                "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>"
                "<trkpt lat=\"35.5\" lon=\"139.5\"/></trkseg></trk></gpx>");
  CMyKurevoApp& app = Start(gpx);
  AnswerNextBox(u"はい");
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.document().track.trackCount, 1);
  EXPECT_EQ(app.document().landmarkCount, 2);
  EXPECT_TRUE(app.frame().isVisible());
}

// What a start-up message showed: its text, icon, and whether it stood over the shown main
// window.
struct Seen {
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool overTheWindow = false;
};

// Clicks the first of buttons that the next box has.
void ClickOnNextBox(CMainFrame& frame, std::vector<const char16_t*> buttons, Seen& seen) {
  OnNextModal([&frame, buttons, &seen](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    seen.text = box->text();
    seen.icon = box->icon();
    const QRect window = frame.frameGeometry();
    seen.overTheWindow = frame.isVisible() && box->parentWidget() == &frame &&
                         window.contains(box->frameGeometry().center());
    for (const char16_t* button : buttons) {
      for (QAbstractButton* b : box->buttons()) {
        if (b->text() == QString::fromUtf16(button)) return b->click();
      }
    }
  });
}

// No words of the system's own (English errno texts) in a message.
bool SaysItInJapanese(const QString& text, const std::string& path) {
  QString rest = text;
  rest.remove(QString::fromStdString(path));
  for (QChar c : rest) {
    if (c.isLetter() && c.unicode() < 0x80) return false;
  }
  return true;
}

// Each start-up message stands over the main window, names the file and says why in Japanese.
TEST_F(UserData, StartUpMessagesStandOverTheWindowAndSayWhichFileAndWhy) {
  const std::string damaged = temp.File("damaged.bmp");
  WriteFileText(damaged, "BM this is no picture");
  const struct {
    const char* name;
    std::function<void(UserData&)> arrange;
    std::string trackFile;
    std::string file;  // named in the message
    const char16_t* reason;
  } cases[] = {
      {"a damaged landmark file",
       [](UserData& t) { WriteFileText(t.LandmarkFile(), std::string("\x05\0\0\0", 4)); }, "",
       kLandmarkFileName, u"壊れている"},
      {"a missing track file", [](UserData&) {}, temp.File("gone.mmm"), temp.File("gone.mmm"),
       u"ファイルがありません"},
      {"a folder as the track file", [](UserData&) {}, temp.path(), temp.path(),
       u"ファイルではなくフォルダです"},
      {"a damaged last map",
       [&](UserData& t) {
         WriteText(*t.settings, setting::kBmpLast, Utf16FromUtf8(damaged));
         WriteInt(*t.settings, setting::kRestoreBmp, 1);
       },
       "", damaged, u"地図の画像として読み取れません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(LandmarkFile());
    WriteText(*settings, setting::kBmpLast, u"");
    c.arrange(*this);
    CMyKurevoApp& app = Start(c.trackFile);
    Seen seen;
    ClickOnNextBox(app.frame(), {u"いいえ", u"OK"}, seen);
    app.InitInstance();
    ProcessUntil([&] { return !seen.text.isEmpty(); });
    EXPECT_TRUE(seen.overTheWindow);
    EXPECT_TRUE(seen.text.contains(QString::fromStdString(c.file))) << seen.text.toStdString();
    EXPECT_TRUE(seen.text.contains(QString::fromUtf16(c.reason))) << seen.text.toStdString();
    EXPECT_TRUE(SaysItInJapanese(seen.text, c.file)) << seen.text.toStdString();
    app.frame().canClose = nullptr;
    this->app.reset();
  }
}

// A last map that cannot be read is asked about, once: Yes, and the next start is quiet.
TEST_F(UserData, ADamagedLastMapIsAskedAboutOnce) {
  const std::string damaged = temp.File("damaged.bmp");
  WriteFileText(damaged, "BM this is no picture");
  WriteText(*settings, setting::kBmpLast, Utf16FromUtf8(damaged));
  WriteInt(*settings, setting::kRestoreBmp, 1);
  Seen seen;
  ClickOnNextBox(Start().frame(), {u"はい", u"OK"}, seen);
  ASSERT_TRUE(app->InitInstance());
  EXPECT_EQ(seen.text,
            QString::fromUtf16(u"前回の地図 ") + QString::fromStdString(damaged) +
                QString::fromUtf16(u" を読み取れません（地図の画像として読み取れません）。\n"
                                   u"次回から読み込みませんか?"));
  EXPECT_EQ(seen.icon, QMessageBox::Question);
  app->frame().canClose = nullptr;
  app.reset();

  CMyKurevoApp& again = Start();
  QString shown = "none";
  QTimer::singleShot(0, [&shown] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = modal->windowTitle();
      modal->close();
    }
  });
  ASSERT_TRUE(again.InitInstance());
  ProcessUntil([] { return false; }, 100);
  EXPECT_EQ(shown, "none");
  EXPECT_TRUE(again.frame().isVisible());
}

// "書き出しました" is news, shown with the information icon.
TEST_F(UserData, ASuccessfulExportSaysSoWithTheInformationIcon) {
  WriteUserLandmarks(2);
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  Seen seen;
  OnNextModal([&](QWidget* modal) {
    auto* name = modal->findChild<QLineEdit*>("name");
    ASSERT_NE(name, nullptr);
    name->setText("shared");
    emit name->textEdited("shared");
    ClickOnNextBox(app.frame(), {u"OK"}, seen);
    modal->findChild<QPushButton*>("confirm")->click();
  });
  MenuAction(app, command::kExportLandmarks)->trigger();
  ProcessUntil([&] { return !seen.text.isEmpty(); });
  EXPECT_EQ(seen.text, QString::fromUtf16(u"書き出しました"));
  EXPECT_EQ(seen.icon, QMessageBox::Information);
  EXPECT_TRUE(std::filesystem::exists(Documents() + "/shared.mm5"));
}

}  // namespace
