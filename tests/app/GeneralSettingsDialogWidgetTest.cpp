// The general settings dialog's widget: the opened model in its controls, "♪" playing the
// chosen sound, OK writing what the controls hold, cancel writing nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "DialogWidgetTesting.h"
#include "alarms/SoundPlayer.h"
#include "app/GeneralSettingsDialogWidget.h"
#include "dialogs/GeneralSettingsDialog.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace {

// Runs the settings dialog's widget on a real model whose surroundings are replaced: a temporary
// folder holds the sound files, an in-memory store takes the settings, and this player records
// paths instead of making a sound. The fixture opens the model once, then a test builds a widget
// on it, works the controls by their object names and looks at the store or the recorded paths. An
// empty store after a step shows that nothing was written.
class PlayedSounds final : public SoundPlayer {
 public:
  void Play(std::u16string_view path) override { played.emplace_back(path); }
  std::vector<std::u16string> played;
};

// The model is built from the folder, store and player, so it is declared after them: members are
// built in order of declaration and destroyed in reverse.
class GeneralSettingsWidget : public ::testing::Test {
 protected:
  GeneralSettingsWidget() {
    // Qt needs the application object before the first widget is made.
    EnsureApplication();
    ::mkdir(temp.File("sounds").c_str(), 0755);
    for (const char* name : {"Alarm1.wav", "Alarm2.wav", "Chime.wav"}) {
      WriteFileText(temp.File("sounds/") + name, "RIFF");
    }
    // Opened only after the sound files exist, so that they can appear in the list.
    model.Open();
  }
  // Finds a control by object name and type. EXPECT is used because gtest's ASSERT macros cannot
  // stand in a function that returns a value; the failure names the missing control.
  template <class T>
  T* Child(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  TempDir temp;
  MemorySettingsStore settings;
  PlayedSounds player;
  GeneralSettingsDialog model{settings, player, DeviceFolders{temp.path(), temp.File("sounds")}};
};

TEST_F(GeneralSettingsWidget, ShowsTheOpenedModel) {
  GeneralSettingsDialogWidget widget(model);
  widget.show();
  EXPECT_EQ(widget.windowTitle(), QString("設定"));
  QComboBox* sound = Child<QComboBox>(widget, "sound");
  // Three files and the entry for no sound, which comes last at index 3.
  ASSERT_EQ(sound->count(), 4);
  EXPECT_EQ(sound->itemText(3), QString("鳴らさない"));
  EXPECT_EQ(sound->currentText(), QString("Alarm1.wav"));
  EXPECT_EQ(Child<QPushButton>(widget, "play")->text(), QString("♪"));
  EXPECT_EQ(Child<QLineEdit>(widget, "folder")->text(), QString("\\My Documents\\"));

  struct Box {
    const char* name;
    const char* text;
    bool enabled;
  };
  // Expected on an empty store: no box is ticked, and only loadExtend is disabled.
  const Box boxes[] = {
      {"loadExtend", "拡張機能ファイルを使う", false},
      {"restoreBmp", "立上時に前回BMPを読取る", true},
      {"startGps", "立上時にGPSを開始する", true},
      {"noSecondMessage", "2回目以降メッセージを使用しない", true},
      {"autoChoiceBmp", "BMP自動判別を行う", true},
      {"fiveSecondTrack", "軌跡を5秒毎に取得", true},
      {"suspend", "許可", true},
  };
  for (const Box& b : boxes) {
    QCheckBox* box = Child<QCheckBox>(widget, b.name);
    EXPECT_EQ(box->text(), QString(b.text)) << b.name;
    EXPECT_EQ(box->isEnabled(), b.enabled) << b.name;
    EXPECT_FALSE(box->isChecked()) << b.name;
  }
  QComboBox* restart = Child<QComboBox>(widget, "restart");
  // Indexes 0 to 9; the index itself is what OK stores for this list.
  ASSERT_EQ(restart->count(), 10);
  EXPECT_EQ(restart->currentText(), QString("再起動しない"));
  EXPECT_EQ(restart->itemText(9), QString("1時間後再起動"));
  QComboBox* unused = Child<QComboBox>(widget, "unused");
  EXPECT_EQ(unused->count(), 0);
  EXPECT_FALSE(unused->isEnabled());

  QStringList titles;
  for (QGroupBox* group : widget.findChildren<QGroupBox*>()) titles << group->title();
  // The comparison includes the order in which findChildren returns the groups.
  EXPECT_EQ(titles, (QStringList{"先行アラーム音選択", "サスペンド（自動電源OFF)"}));
  bool folderLabel = false;
  // This label is looked for by its text, among all the widget's labels.
  for (QLabel* label : widget.findChildren<QLabel*>())
    folderLabel |= label->text() == "BMPフォルダ";
  EXPECT_TRUE(folderLabel);
  GrabForReview(widget, "general_settings");
}

TEST_F(GeneralSettingsWidget, PlayButtonPlaysTheChosenSound) {
  GeneralSettingsDialogWidget widget(model);
  widget.show();
  Child<QComboBox>(widget, "sound")->setCurrentIndex(2);
  Child<QPushButton>(widget, "play")->click();
  // Index 2 is the third file. The player gets the device's path for it, not the temporary
  // folder's, and gets it exactly once.
  EXPECT_EQ(player.played, std::vector<std::u16string>{u"\\Windows\\Chime.wav"});
  // Trying a sound is not a change: the store stays empty until OK.
  EXPECT_EQ(settings.size(), 0u);
}

TEST_F(GeneralSettingsWidget, OkWritesTheControlsAndCancelNothing) {
  {
    // The block destroys the cancelled widget before a second one is built on the same model, so a
    // tick left in the model would show up in the store below.
    GeneralSettingsDialogWidget widget(model);
    widget.show();
    Child<QCheckBox>(widget, "startGps")->click();
    widget.reject();
    EXPECT_EQ(settings.size(), 0u);
  }
  GeneralSettingsDialogWidget widget(model);
  widget.show();
  Child<QComboBox>(widget, "sound")->setCurrentIndex(3);
  Child<QLineEdit>(widget, "folder")->setText("/srv/maps");
  Child<QLineEdit>(widget, "trackZone")->setText("Europe/Berlin");
  Child<QCheckBox>(widget, "fiveSecondTrack")->click();
  Child<QCheckBox>(widget, "suspend")->click();
  Child<QComboBox>(widget, "restart")->setCurrentIndex(9);
  widget.accept();
  EXPECT_EQ(widget.result(), QDialog::Accepted);
  // The sound is stored as the entry's text, unlike the restart choice, which is stored as its
  // index 9.
  EXPECT_EQ(ReadText(settings, setting::kWavePre), u"鳴らさない");
  EXPECT_EQ(ReadText(settings, setting::kBmpFolder), u"/srv/maps");
  EXPECT_EQ(ReadText(settings, setting::kTrackFileZone), u"Europe/Berlin");
  EXPECT_EQ(ReadInt(settings, setting::kGpsTrace5), 1);
  EXPECT_EQ(ReadInt(settings, setting::kPowerSuspend), 1);
  EXPECT_EQ(ReadInt(settings, setting::kPowerOn), 9);
  EXPECT_EQ(ReadInt(settings, setting::kStartGps), 0);  // the cancelled tick is gone
  // Written although its box is disabled and was not touched.
  EXPECT_TRUE(settings.Contains("PROP", "LOADEXTEND"));
}

}  // namespace
