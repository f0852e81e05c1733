/*
 * Loads the general options from the settings store into plain fields and, on OK, writes them
 * back. Open has to run first: it fills the sound list and remembers the restart and language
 * numbers exactly as stored, which Confirm needs to decide what to write. In between, the widget
 * changes the fields, and both PlaySound and Confirm take the chosen sound through SoundText.
 * Nothing reaches the store before Confirm.
 */
#include "dialogs/GeneralSettingsDialog.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "alarms/SoundPlayer.h"
#include "base/Text.h"
#include "settings/Settings.h"

namespace {

// Only the letters A to Z are folded; kana, full-width and accented letters compare by their exact
// code unit.
char16_t FoldCase(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (FoldCase(text[i]) != FoldCase(prefix[i])) return false;
  }
  return true;
}

// The order of a sorted list: case ignored, ties broken by the exact text so that the order
// never depends on the order of adding.
bool SortsBefore(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // The exact text decides only between names that differ in nothing but case: "Bell.wav" goes
  // before "bell.wav" because B is the smaller code unit.
  return a < b;
}

bool IsWaveName(const std::string& name) {
  // The length check also keeps name.size() - 4 from wrapping below zero: ".wav" has 4 characters
  // and is refused, "a.WAV" has 5 and passes.
  if (name.size() < 5) return false;  // a name before the extension
  static const char kExtension[] = ".wav";
  for (size_t i = 0; i < 4; ++i) {
    char c = name[name.size() - 4 + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kExtension[i]) return false;
  }
  return true;
}

// The names of the folder's ".wav" files (any case), as the device's "*.wav" search finds
// them. A name that is not UTF-8 could not be named again by "\Windows\" + its text, so it
// is left out.
std::vector<std::u16string> WaveFiles(const std::string& folder) {
  std::vector<std::u16string> names;
  DIR* dir = ::opendir(folder.c_str());
  // A folder that cannot be opened gives an empty list, so Open then offers just the no-sound
  // entry.
  if (!dir) return names;
  while (const dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (!IsWaveName(name)) continue;
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts, while a dangling link or a
    // folder named like a sound is passed over.
    if (::stat((folder + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    std::u16string text = Utf16FromUtf8(name);
    if (Utf8FromUtf16(text) != name) continue;
    names.push_back(std::move(text));
  }
  ::closedir(dir);
  return names;
}

}  // namespace

GeneralSettingsDialog::GeneralSettingsDialog(SettingsStore& settings, SoundPlayer& sound,
                                             DeviceFolders folders)
    : settings_(settings), sound_(sound), folders_(std::move(folders)) {}

void GeneralSettingsDialog::Open() {
  const std::u16string soundName = ReadText(settings_, setting::kWavePre);
  soundNames = WaveFiles(folders_.Translate(std::string_view("\\Windows")));
  soundNames.push_back(kNoSound);
  // Sorting comes before the search, since soundIndex is a position in the sorted list and the
  // first match depends on the order.
  std::sort(soundNames.begin(), soundNames.end(), SortsBefore);
  soundIndex = -1;
  for (size_t i = 0; i < soundNames.size(); ++i) {
    // The stored text may be just the beginning of a name: "alarm" can select "Alarm1.wav". An
    // empty text is a prefix of every name and selects entry 0.
    if (StartsWithIgnoringCase(soundNames[i], soundName)) {
      soundIndex = static_cast<int32_t>(i);
      break;
    }
  }
  autoChoiceBmp = ReadInt(settings_, setting::kAutoChoiceBmp) != 0;
  loadExtend = ReadInt(settings_, setting::kLoadExtend) != 0;
  noSecondMessage = ReadInt(settings_, setting::kNoSecondMsg) != 0;
  restoreBmp = ReadInt(settings_, setting::kRestoreBmp) != 0;
  startGps = ReadInt(settings_, setting::kStartGps) != 0;
  mapFolder = ReadText(settings_, setting::kBmpFolder);
  // The raw number is kept beside the selection: a stored 12 lies outside the ten entries, gives
  // restartIndex -1, and Confirm writes 12 back if no entry is chosen.
  storedRestart_ = ReadInt(settings_, setting::kPowerOn);
  suspendAllowed = ReadInt(settings_, setting::kPowerSuspend) != 0;
  fiveSecondTrack = ReadInt(settings_, setting::kGpsTrace5) != 0;
  track3000 = ReadInt(settings_, setting::kTrack3000) != 0;
  trackZone = ReadText(settings_, setting::kTrackFileZone);
  const bool listed = storedRestart_ >= 0 && storedRestart_ < int32_t{kRestartTexts.size()};
  restartIndex = listed ? storedRestart_ : -1;
  storedLanguage_ = ReadInt(settings_, setting::kDisplayLanguage);
  const bool known = storedLanguage_ >= 0 && storedLanguage_ < int32_t{kLanguageTexts.size()};
  // An unknown language shows as entry 0 while storedLanguage_ keeps the raw number. A stored 7
  // therefore differs from the selection 0, and Confirm replaces it with 0.
  languageIndex = known ? storedLanguage_ : 0;
}

std::u16string GeneralSettingsDialog::SoundText() const {
  if (soundIndex < 0 || soundIndex >= static_cast<int32_t>(soundNames.size())) return {};
  return soundNames[static_cast<size_t>(soundIndex)];
}

void GeneralSettingsDialog::PlaySound() { sound_.Play(u"\\Windows\\" + SoundText()); }

void GeneralSettingsDialog::Confirm() {
  WriteText(settings_, setting::kWavePre, SoundText());
  WriteInt(settings_, setting::kAutoChoiceBmp, autoChoiceBmp);
  WriteInt(settings_, setting::kLoadExtend, loadExtend);
  WriteInt(settings_, setting::kNoSecondMsg, noSecondMessage);
  WriteInt(settings_, setting::kRestoreBmp, restoreBmp);
  WriteInt(settings_, setting::kStartGps, startGps);
  WriteText(settings_, setting::kBmpFolder, mapFolder);
  // A value outside the list (only a changed store holds one) stays as it was rather than
  // becoming the list's -1.
  const bool listed = restartIndex >= 0 && restartIndex < int32_t{kRestartTexts.size()};
  WriteInt(settings_, setting::kPowerOn, listed ? restartIndex : storedRestart_);
  WriteInt(settings_, setting::kPowerSuspend, suspendAllowed);
  WriteInt(settings_, setting::kGpsTrace5, fiveSecondTrack);
  WriteInt(settings_, setting::kTrack3000, track3000);
  // Spaces around a pasted name are no part of it.
  const size_t first = trackZone.find_first_not_of(u' ');
  // For two blanks, "Asia/Tokyo" and one blank, first is 2 and the last non-blank is 11, so 11 - 2
  // + 1 = 10 characters are kept. A text of blanks alone has no first character and must become
  // empty here, because substr would throw on npos.
  const std::u16string zone =
      first == std::u16string::npos
          ? std::u16string()
          : trackZone.substr(first, trackZone.find_last_not_of(u' ') - first + 1);
  // The trimmed name is compared, so added blanks alone cause no write.
  if (zone != ReadText(settings_, setting::kTrackFileZone)) {
    WriteText(settings_, setting::kTrackFileZone, zone);
  }
  const bool chosen = languageIndex >= 0 && languageIndex < int32_t{kLanguageTexts.size()};
  if (chosen && languageIndex != storedLanguage_) {
    WriteInt(settings_, setting::kDisplayLanguage, languageIndex);
  }
}
