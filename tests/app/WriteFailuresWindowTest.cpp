// Writes that fail on a full disk, in the real window on the offscreen platform: each failing
// file is told in one message box, once, and closing the window while a file still cannot be
// written asks first; staying is the default, and the window closes without a question once
// the files could be written again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <vector>

#include "AppTestSupport.h"
#include "app/CMainFrame.h"
#include "app/MenuBuilder.h"
#include "base/CommandIds.h"
#include "base/Cp932.h"
#include "base/Text.h"
#include "data/LandmarkFile.h"
#include "data/PassLog.h"
#include "support/FakeClock.h"

namespace {

namespace fs = std::filesystem;

// Answers every message box that shows while it lives with the button of that text, and
// notes what each said.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(const char16_t* button) : button_(QString::fromUtf16(button)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || box == last_) return;
      last_ = box;
      texts.push_back(box->text());
      defaults.push_back(box->defaultButton() ? box->defaultButton()->text() : QString());
      static int shown = 0;
      box->grab().save(QString("/tmp/pkurevo-write-failure-%1.png").arg(++shown));
      for (QAbstractButton* b : box->buttons()) {
        if (b->text() == button_) {
          b->click();
          return;
        }
      }
    });
    timer_.start();
  }
  std::vector<QString> texts;
  std::vector<QString> defaults;

 private:
  QString button_;
  QTimer timer_;
  QMessageBox* last_ = nullptr;
};

class WriteFailuresWindow : public ::testing::Test, protected AppFixture {
 protected:
  std::string CommonLog() const {
    return Documents() + "/Kurevo/" + Utf8FromUtf16(u"目印ログ.txt");
  }
  std::string LandmarkFile() const { return Documents() + "/" + kLandmarkFileName; }
  QAction* Exit() { return app->frame().actions()->Find(command::kAppExit); }
};

Landmark Logged(uint16_t passCount) {
  Landmark l;
  l.name = u"自宅";
  l.logMode = 2;
  l.passCount = passCount;
  return l;
}

TEST_F(WriteFailuresWindow, AFullDiskIsToldOnceAndClosingAsksUntilTheFilesAreWritten) {
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  // The log is a full device; a folder has taken the landmark file's name.
  fs::create_directories(Documents() + "/Kurevo");
  fs::create_symlink("/dev/full", CommonLog());
  fs::create_directories(LandmarkFile());

  const CalendarTime first = LocalTime(2005, 3, 1, 8, 5, 9);
  Landmark second = Logged(2);
  second.lastPass = first;
  {
    BoxAnswerer ok(u"OK");
    EXPECT_FALSE(app.document().AppendPassLog(Logged(1), first));
    EXPECT_FALSE(app.document().AppendPassLog(second, first + 5440));
    ProcessUntil([] { return false; }, 100);
    ASSERT_EQ(ok.texts.size(), 1u);  // once, not at every pass
    EXPECT_EQ(ok.texts[0],
              QString::fromUtf16(u"ファイル ") + QString::fromStdString(CommonLog()) +
                  QString::fromUtf16(u" に書き込めません。\nディスクの空きがありません。\n"
                                     u"書き込めるようになるまで繰り返し試みます。"));
  }
  app.document().SetModifiedFlag();  // a pass changed the table

  {
    BoxAnswerer stay(u"いいえ");
    Exit()->trigger();
    ProcessUntil([] { return false; }, 100);
    EXPECT_TRUE(app.frame().isVisible());
    ASSERT_EQ(stay.texts.size(), 1u);  // the question alone names both files
    EXPECT_TRUE(stay.texts[0].contains(QString::fromStdString(CommonLog()) +
                                       QString::fromUtf16(u"（ディスクの空きがありません）")));
    EXPECT_TRUE(stay.texts[0].contains(QString::fromStdString(LandmarkFile()) +
                                       QString::fromUtf16(u"（同じ名前のフォルダーがあります）")));
    EXPECT_TRUE(stay.texts[0].endsWith(QString::fromUtf16(u"終了しますか?")));
    EXPECT_EQ(stay.defaults[0], QString::fromUtf16(u"いいえ"));
  }

  // Room again: the window closes without a question, and nothing was lost.
  fs::remove(CommonLog());
  fs::remove(LandmarkFile());
  BoxAnswerer none(u"OK");
  Exit()->trigger();
  ProcessUntil([&] { return !app.frame().isVisible(); });
  EXPECT_FALSE(app.frame().isVisible());
  EXPECT_TRUE(none.texts.empty());
  EXPECT_EQ(ReadFileText(CommonLog()),
            Cp932FromUtf16(u"名称,回数,日付,時刻,間隔\r\n" + PassLogLine(Logged(1), first) +
                           PassLogLine(second, first + 5440)));
  EXPECT_TRUE(fs::is_regular_file(LandmarkFile()));
}

}  // namespace
