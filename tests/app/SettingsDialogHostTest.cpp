// The dialog host runs the track range, general settings and reference point models on
// their widgets, modally, and says whether they closed with OK.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include "DialogWidgetTesting.h"
#include "alarms/SoundPlayer.h"
#include "app/QtDialogHost.h"
#include "dialogs/GeneralSettingsDialog.h"
#include "dialogs/ReferencePointDialog.h"
#include "dialogs/TrackRangeDialog.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace {

// Runs three dialog models through the real host while a callback plays the user. Each run
// registers the callback first, then enters the host's modal loop; the callback notes the title,
// types if asked to, and closes the dialog, which lets the host return its verdict. The tests then
// compare that verdict with what the model or the settings store holds. This silent player
// satisfies the general settings model, so no test makes a noise.
class NoSound final : public SoundPlayer {
 public:
  void Play(std::u16string_view) override {}
};

class SettingsDialogHost : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
  // Runs the dialog through the host; the user confirms (or cancels) what shows.
  template <class Model>
  bool RunAnswering(Model& model, bool ok, QString& shownTitle,
                    const std::function<void(QDialog*)>& type = nullptr) {
    // Must be registered before Run, which does not return until the dialog is closed; the other
    // way round, nobody would answer it.
    OnNextModal([&](QWidget* shown) {
      auto* dialog = qobject_cast<QDialog*>(shown);
      // ASSERT_NE leaves only this callback, not the test.
      ASSERT_NE(dialog, nullptr);
      shownTitle = dialog->windowTitle();
      // Typing comes before the close, since OK reads the fields as they stand at that moment.
      if (type) type(dialog);
      ok ? dialog->accept() : dialog->reject();
    });
    const bool result = host.Run(model);
    return result;
  }

  QtDialogHost host;
};

TEST_F(SettingsDialogHost, TrackRange) {
  TrackRangeDialog model(0, 100, 100);
  QString title;
  EXPECT_TRUE(RunAnswering(model, true, title,
                           [](QDialog* d) { d->findChild<QLineEdit*>("start")->setText("10"); }));
  EXPECT_EQ(title, QString("軌跡範囲指定"));
  EXPECT_EQ(model.start, 10);
  // The same model is run a second time; without a typing callback the dialog is just cancelled.
  EXPECT_FALSE(RunAnswering(model, false, title));
}

TEST_F(SettingsDialogHost, GeneralSettings) {
  TempDir temp;
  MemorySettingsStore settings;
  NoSound sound;
  GeneralSettingsDialog model(settings, sound, DeviceFolders{temp.path(), temp.path()});
  model.Open();
  QString title;
  EXPECT_FALSE(RunAnswering(model, false, title));
  EXPECT_EQ(title, QString("設定"));
  // Cancel must leave the store empty. The store starts empty too, so the key found after the next
  // run can only come from OK.
  EXPECT_EQ(settings.size(), 0u);
  EXPECT_TRUE(RunAnswering(model, true, title));
  EXPECT_TRUE(settings.Contains("GPS", "TRACE_5"));
}

TEST_F(SettingsDialogHost, ReferencePoint) {
  ReferencePointDialog model;
  model.latitude = 128400.0;
  model.longitude = 503100.0;
  model.Open();
  QString title;
  EXPECT_TRUE(RunAnswering(model, true, title, [](QDialog* d) {
    d->findChild<QLineEdit*>(QStringLiteral("edit%1").arg(ReferencePointDialog::kWgsLatSec))
        ->setText("30");
  }));
  EXPECT_EQ(title, QString("基準点"));
  // The seconds go from 0 to 30, so 128400 becomes 128430.
  EXPECT_DOUBLE_EQ(model.latitude, 128430.0);
}

}  // namespace
