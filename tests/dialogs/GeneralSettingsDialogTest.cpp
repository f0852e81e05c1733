// The general settings dialog's model: the sound list of the sounds folder, the opening
// from the store, "♪", and OK writing its entries in their order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>

#include "alarms/SoundPlayer.h"
#include "base/Text.h"
#include "dialogs/GeneralSettingsDialog.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace {

// A store that notes every write as "SECTION/ENTRY=value", in order.
class RecordingStore final : public SettingsStore {
 public:
  // Reads pass straight through and leave no trace in the log, which is what lets a test claim
  // that opening the dialog writes nothing.
  int32_t ReadSettingInt(const std::string& s, const std::string& e, int32_t d) const override {
    return store.ReadSettingInt(s, e, d);
  }
  std::u16string ReadSettingText(const std::string& s, const std::string& e,
                                 const std::u16string& d) const override {
    return store.ReadSettingText(s, e, d);
  }
  bool WriteSettingInt(const std::string& s, const std::string& e, int32_t v) override {
    // Noted before the call is handed on, so the log holds the attempt whatever the wrapped store
    // answers.
    writes.push_back(s + "/" + e + "=" + std::to_string(v));
    return store.WriteSettingInt(s, e, v);
  }
  bool WriteSettingText(const std::string& s, const std::string& e,
                        const std::u16string& v) override {
    // Texts are kept as UTF-8, so an expected line can be an ordinary string literal; an empty
    // text leaves nothing behind the "=".
    writes.push_back(s + "/" + e + "=" + ToUtf8(v));
    return store.WriteSettingText(s, e, v);
  }
  // Open to the tests, which can put the values really held beside the log of the writes.
  MemorySettingsStore store;
  std::vector<std::string> writes;
};

// Keeps the path of each request in order and makes no sound. The view is copied into a string, as
// what it points at need not outlive the call.
class PlayedSounds final : public SoundPlayer {
 public:
  void Play(std::u16string_view path) override { played.emplace_back(path); }
  std::vector<std::u16string> played;
};

class GeneralSettingsModel : public ::testing::Test {
 protected:
  // The folder mixes what the list has to take with what it has to leave out: extensions in both
  // cases, a text file, a bare ".wav" and a directory named like a sound. "Chime.wav" is made
  // first although it is listed last of the three, so the order of creation cannot pass for the
  // sorted one.
  GeneralSettingsModel() {
    ::mkdir(sounds().c_str(), 0755);
    for (const char* name : {"Chime.wav", "Alarm1.wav", "alarm2.WAV", "notes.txt", ".wav"}) {
      WriteFileText(sounds() + "/" + name, "RIFF");
    }
    ::mkdir((sounds() + "/folder.wav").c_str(), 0755);  // a folder is no sound
  }
  std::string sounds() const { return temp.File("sounds"); }
  // Builds a new dialog on the shared store and opens it. Values a test wants to see must be
  // stored before this call, and a second call shows what an earlier Confirm left behind.
  GeneralSettingsDialog Opened() {
    GeneralSettingsDialog dialog(settings, player, DeviceFolders{temp.File("docs"), sounds()});
    dialog.Open();
    return dialog;
  }

  TempDir temp;
  RecordingStore settings;
  PlayedSounds player;
};

TEST_F(GeneralSettingsModel, EmptyStoreOpensWithTheDefaults) {
  GeneralSettingsDialog dialog = Opened();
  // Sorted without regard to case: by plain character codes "alarm2.WAV" would fall behind
  // "Chime.wav", since small letters come after capitals. The silent entry follows the files.
  const std::vector<std::u16string> expected{u"Alarm1.wav", u"alarm2.WAV", u"Chime.wav",
                                             u"鳴らさない"};
  EXPECT_EQ(dialog.soundNames, expected);
  EXPECT_EQ(dialog.SoundText(), u"Alarm1.wav");
  EXPECT_EQ(dialog.mapFolder, u"\\My Documents\\");
  EXPECT_FALSE(dialog.loadExtend || dialog.restoreBmp || dialog.startGps ||
               dialog.noSecondMessage || dialog.autoChoiceBmp || dialog.fiveSecondTrack ||
               dialog.suspendAllowed);
  EXPECT_EQ(dialog.restartIndex, 0);
  EXPECT_EQ(std::u16string(GeneralSettingsDialog::kRestartTexts[0]), u"再起動しない");
  // Reading writes nothing.
  EXPECT_TRUE(settings.writes.empty());
  EXPECT_EQ(settings.store.size(), 0u);
}

// The stored text has to begin the entry, not the other way round. "ALARM" begins two entries and
// the first in the list wins; "Alarm1.wav.bak" starts like an entry but is longer, so it selects
// nothing.
TEST_F(GeneralSettingsModel, StoredSoundSelectsTheFirstEntryItBegins) {
  struct Case {
    const char* name;
    const char16_t* stored;
    const char16_t* selected;  // empty: no selection
  };
  const Case cases[] = {
      {"exact name", u"Chime.wav", u"Chime.wav"},
      {"prefix ignoring case", u"ALARM", u"Alarm1.wav"},
      {"second of two by prefix", u"alarm2", u"alarm2.WAV"},
      {"the silent entry", u"鳴らさない", u"鳴らさない"},
      {"no file of that name", u"missing.wav", u""},
      {"longer than every entry", u"Alarm1.wav.bak", u""},
  };
  for (const Case& c : cases) {
    WriteText(settings, setting::kWavePre, c.stored);
    GeneralSettingsDialog dialog = Opened();
    EXPECT_EQ(dialog.SoundText(), c.selected) << c.name;
    // An empty text in the table stands for index -1, so the two sides have to be true together or
    // false together.
    EXPECT_EQ(dialog.soundIndex == -1, std::u16string(c.selected).empty()) << c.name;
  }
}

TEST_F(GeneralSettingsModel, NoSoundsLeaveOnlyTheSilentEntry) {
  for (const char* folder : {"empty", "missing"}) {
    // Only the first of the two folders is made; the other stays missing, and opening has to treat
    // both alike.
    if (std::string(folder) == "empty") ::mkdir(temp.File(folder).c_str(), 0755);
    GeneralSettingsDialog dialog(settings, player, DeviceFolders{temp.path(), temp.File(folder)});
    dialog.Open();
    EXPECT_EQ(dialog.soundNames, std::vector<std::u16string>{u"鳴らさない"}) << folder;
    EXPECT_EQ(dialog.soundIndex, -1) << folder;  // "Alarm1.wav" is not there
  }
}

// The player gets "\Windows\" and the current text joined, with no look at whether such a file
// exists. With index -1 the text is empty and the folder alone is passed on.
TEST_F(GeneralSettingsModel, PlayButtonPlaysTheCurrentTextInTheSoundsFolder) {
  GeneralSettingsDialog dialog = Opened();
  dialog.PlaySound();
  dialog.soundIndex = 3;  // "鳴らさない": a path that names no file
  dialog.PlaySound();
  dialog.soundIndex = -1;
  dialog.PlaySound();
  const std::vector<std::u16string> expected{u"\\Windows\\Alarm1.wav", u"\\Windows\\鳴らさない",
                                             u"\\Windows\\"};
  EXPECT_EQ(player.played, expected);
  EXPECT_TRUE(settings.writes.empty());
}

TEST_F(GeneralSettingsModel, ConfirmWritesItsEntriesInTheirOrder) {
  GeneralSettingsDialog dialog = Opened();
  dialog.soundIndex = 2;                  // "Chime.wav"
  dialog.mapFolder = u"/home/user/maps";  // stored exactly as typed, no "\" added
  dialog.autoChoiceBmp = true;
  dialog.noSecondMessage = true;
  dialog.startGps = true;
  dialog.suspendAllowed = true;
  dialog.fiveSecondTrack = true;
  dialog.restartIndex = 9;  // "1時間後再起動"
  dialog.track3000 = true;
  dialog.Confirm();
  // The whole log is compared, so a missing, extra or moved write fails. Boxes left un-ticked are
  // written too, as 0, while the track zone and the language are absent because neither was
  // changed.
  const std::vector<std::string> expected{
      "WAVE/PRE=Chime.wav", "PROP/AUTOCHOICEBMP=1", "PROP/LOADEXTEND=0", "PROP/NOSECONDMSG=1",
      "PROP/RESTOREBMP=0", "PROP/STARTGPS=1", "BMP/FOLDER=/home/user/maps", "POWER/ON=9",
      "POWER/SUSPEND=1", "GPS/TRACE_5=1",
      // beyond the device's entries, after them
      "GPS/TRACK_3000=1"};
  EXPECT_EQ(settings.writes, expected);
  EXPECT_EQ(std::u16string(GeneralSettingsDialog::kRestartTexts[9]), u"1時間後再起動");
}

TEST_F(GeneralSettingsModel, UnmatchedSoundIsStoredAsTheEmptyText) {
  WriteText(settings, setting::kWavePre, u"gone.wav");
  GeneralSettingsDialog dialog = Opened();
  // The preparing write went through the same recording store; without this the log would begin
  // with "gone.wav" instead of the dialog's first write.
  settings.writes.clear();
  dialog.Confirm();
  ASSERT_FALSE(settings.writes.empty());
  // No file begins with "gone.wav", so the index is -1 and its empty text replaces the old name.
  // The sound is the first entry written, hence front().
  EXPECT_EQ(settings.writes.front(), "WAVE/PRE=");
}

TEST_F(GeneralSettingsModel, ValuesOfAChangedStore) {
  // A check box shows any value but 0 ticked and stores 1; a restart index beyond the list
  // leaves the list without selection and is kept as it was.
  WriteInt(settings, setting::kLoadExtend, 2);
  WriteInt(settings, setting::kPowerOn, 12);
  GeneralSettingsDialog dialog = Opened();
  EXPECT_TRUE(dialog.loadExtend);
  EXPECT_EQ(dialog.restartIndex, -1);
  dialog.Confirm();
  EXPECT_EQ(ReadInt(settings, setting::kLoadExtend), 1);
  EXPECT_EQ(ReadInt(settings, setting::kPowerOn), 12);
  // Choosing from the list then stores the choice.
  dialog.restartIndex = 6;
  dialog.Confirm();
  EXPECT_EQ(ReadInt(settings, setting::kPowerOn), 6);
}

}  // namespace

// The track files' zone: shown as stored, written trimmed and only when it changed.
TEST_F(GeneralSettingsModel, TheTrackFilesZoneIsWrittenOnlyWhenChanged) {
  GeneralSettingsDialog dialog = Opened();
  EXPECT_EQ(dialog.trackZone, u"");
  dialog.Confirm();
  // Searched by its beginning, so a write of the zone with whatever value would be counted.
  EXPECT_EQ(std::count_if(settings.writes.begin(), settings.writes.end(),
                          [](const std::string& w) { return w.starts_with("TRACK/MMMZONE"); }),
            0);
  dialog.trackZone = u"  America/New_York ";
  dialog.Confirm();
  // The zone is written behind the other entries, so back() finds it; the blanks on both sides are
  // gone.
  EXPECT_EQ(settings.writes.back(), "TRACK/MMMZONE=America/New_York");
  // A new dialog reads this, so the value has been through the store and is not just left in the
  // field.
  EXPECT_EQ(Opened().trackZone, u"America/New_York");
  // A blank trims to nothing. That differs from the stored zone, so the empty text is written and
  // clears it.
  dialog.trackZone = u" ";
  dialog.Confirm();
  EXPECT_EQ(settings.writes.back(), "TRACK/MMMZONE=");
}

TEST_F(GeneralSettingsModel, TheLanguageIsWrittenOnlyWhenChosenAnew) {
  WriteInt(settings, setting::kDisplayLanguage, 2);
  GeneralSettingsDialog dialog = Opened();
  EXPECT_EQ(dialog.languageIndex, 2);  // "English"
  // Drops the preparing write, which would otherwise be counted below as one made by Confirm.
  settings.writes.clear();
  dialog.Confirm();
  EXPECT_EQ(std::count(settings.writes.begin(), settings.writes.end(), "UI/LANGUAGE=2"), 0);
  dialog.languageIndex = 0;  // "自動"
  dialog.Confirm();
  EXPECT_EQ(settings.writes.back(), "UI/LANGUAGE=0");
  // A stored value outside the list shows as automatic.
  WriteInt(settings, setting::kDisplayLanguage, 9);
  EXPECT_EQ(Opened().languageIndex, 0);
}
