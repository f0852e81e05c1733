// The track range and general settings dialogs from the real main window's menus: the
// range item's text, the dialogs shown over the window, and what their OK changes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>

#include "AppTestSupport.h"
#include "DialogWidgetTesting.h"
#include "app/CMainFrame.h"
#include "app/GeneralSettingsDialogWidget.h"
#include "app/MenuBuilder.h"
#include "app/TrackRangeDialogWidget.h"
#include "base/CommandIds.h"
#include "base/Text.h"
#include "data/TrackFile.h"
#include "platform/QtSettingsStore.h"
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"

namespace {

// Works the main window's edit and settings menus and checks what accepting each dialog changes. A
// test starts the application, sets a handler for the next modal widget and then triggers the menu
// action. The handler fills in the dialog's fields, found by object name, and accepts it. It has
// to be set first, because the dialog is answered before trigger() returns. The checks that follow
// read the document, the menu text, the view and the settings file.
class SettingsMenuCommands : public ::testing::Test, public AppFixture {
 protected:
  std::string TrackOf(int32_t n) {
    std::vector<TrackPoint> points(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      auto& p = points[static_cast<size_t>(i)];
      // Times differ by 10 seconds a point, so a time tells which point it belongs to: 100 seconds
      // after the first is point 10.
      p.time = 1715475600 + 10 * i;
      p.latitude = 128400.0 + 3 * i;
      p.longitude = 503100.0 + 5 * i;
    }
    const std::string path = temp.File("walk.mmm");
    // EXPECT rather than ASSERT, which cannot stand in a function that returns a value.
    EXPECT_TRUE(WriteTrackFile(path, n, points));
    return path;
  }
  // The item's text as the menu shows it, its update handler run as the menu opens.
  QString ShownText(CMyKurevoApp& app, const QString& menuTitle, int id) {
    for (QAction* top : app.frame().menuBar()->actions()) {
      // A title that matches no menu runs no handler, and the text is then returned as it last
      // stood.
      if (top->text() == menuTitle && top->menu()) emit top->menu()->aboutToShow();
    }
    return app.frame().actions()->Find(id)->text();
  }
};

TEST_F(SettingsMenuCommands, TrackRangeFromTheEditMenu) {
  CMyKurevoApp& app = Start(TrackOf(100));
  ASSERT_TRUE(app.InitInstance());
  ASSERT_EQ(app.document().track.trackCount, 100);
  EXPECT_EQ(ShownText(app, "編集", command::kTrackRange), "範囲0-100/100");

  OnNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<TrackRangeDialogWidget*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &app.frame());
    GrabForReview(*dialog, "track_range_in_window");
    // The end is exclusive: with both deletions on, points 10 to 49 stay, 50 - 10 = 40 of them,
    // and the old point 10 becomes the first.
    dialog->findChild<QLineEdit*>("start")->setText("10");
    dialog->findChild<QLineEdit*>("end")->setText("50");
    dialog->findChild<QCheckBox*>("deleteBefore")->setChecked(true);
    dialog->findChild<QCheckBox*>("deleteAfter")->setChecked(true);
    dialog->accept();
  });
  app.frame().actions()->Find(command::kTrackRange)->trigger();
  EXPECT_EQ(app.document().track.trackCount, 40);
  EXPECT_EQ(app.document().track.points[0].time, 1715475600 + 100);
  EXPECT_EQ(ShownText(app, "編集", command::kTrackRange), "範囲0-50/40");
}

TEST_F(SettingsMenuCommands, GeneralSettingsFromTheSettingsMenu) {
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  OnNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<GeneralSettingsDialogWidget*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "設定");
    GrabForReview(*dialog, "general_settings_in_window");
    dialog->findChild<QComboBox*>("restart")->setCurrentIndex(9);  // "1時間後再起動"
    dialog->findChild<QLineEdit*>("folder")->setText(QString::fromStdString(Documents()));
    dialog->accept();
  });
  app.frame().actions()->Find(command::kGeneralSettings)->trigger();
  // Written to the settings file at once, and copied by the view.
  QtSettingsStore reread(QString::fromStdString(SettingsFile()));
  EXPECT_EQ(ReadInt(reread, setting::kPowerOn), 9);
  EXPECT_EQ(app.view().options.restartIndex, 9);
  // The catalogue's folder ends in a backslash that the entered text does not have.
  EXPECT_EQ(app.view().map.catalogue.folder(), Utf16FromUtf8(Documents()) + u"\\");
}

}  // namespace
