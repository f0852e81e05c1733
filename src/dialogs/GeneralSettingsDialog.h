#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/DeviceFolders.h"

class SettingsStore;
class SoundPlayer;

// Dialog 135 "設定": the general options of the settings store. Open() reads them from the
// store (not from the view's copy); Confirm() is OK and writes them back; cancelling writes
// nothing. The fields are the controls' values, which the widget shows and changes.
class GeneralSettingsDialog {
 public:
  static constexpr char16_t kCaption[] = u"設定";
  static constexpr char16_t kSoundGroupText[] = u"先行アラーム音選択";
  static constexpr char16_t kPlayButtonText[] = u"♪";
  static constexpr char16_t kFolderLabel[] = u"BMPフォルダ";
  static constexpr char16_t kLoadExtendText[] = u"拡張機能ファイルを使う";
  static constexpr char16_t kRestoreBmpText[] = u"立上時に前回BMPを読取る";
  static constexpr char16_t kStartGpsText[] = u"立上時にGPSを開始する";
  static constexpr char16_t kNoSecondMsgText[] = u"2回目以降メッセージを使用しない";
  static constexpr char16_t kAutoChoiceBmpText[] = u"BMP自動判別を行う";
  static constexpr char16_t kTrace5Text[] = u"軌跡を5秒毎に取得";
  // Beyond the device: its store of 3000 points, instead of keeping every point.
  static constexpr char16_t kTrack3000Text[] = u"軌跡を3000点までにする";
  static constexpr char16_t kSuspendGroupText[] = u"サスペンド（自動電源OFF)";
  static constexpr char16_t kSuspendText[] = u"許可";
  // The entry of list 1043 that plays nothing; stored like a file name.
  static constexpr char16_t kNoSound[] = u"鳴らさない";
  // List 1054 in index order: the index is POWER/ON.
  static constexpr std::array<const char16_t*, 10> kRestartTexts{
      u"再起動しない", u"1分後再起動",  u"2分後再起動",  u"3分後再起動",  u"4分後再起動",
      u"5分後再起動",  u"10分後再起動", u"20分後再起動", u"30分後再起動", u"1時間後再起動"};
  // The interface's language, in the order of UI/LANGUAGE's values; it applies from the
  // next start, when the windows are made.
  static constexpr char16_t kLanguageLabel[] = u"表示言語";
  static constexpr char16_t kLanguageNote[] = u"次回の起動から";
  static constexpr std::array<const char16_t*, 3> kLanguageTexts{u"自動", u"日本語", u"English"};
  // The zone of the device's track files (TRACK/MMMZONE), a tzdata name; empty: this machine's.
  static constexpr char16_t kTrackZoneLabel[] = u"軌跡ファイルの時間帯";
  static constexpr char16_t kTrackZoneHint[] = u"空欄: このコンピューターの時間帯";

  // The store, the player of "♪" and the folders that "\Windows\" stands for must outlive
  // the dialog.
  GeneralSettingsDialog(SettingsStore& settings, SoundPlayer& sound, DeviceFolders folders);

  // The opening: the sound list from the ".wav" files of "\Windows\" and "鳴らさない",
  // sorted, with the stored sound's first prefix match selected; the other fields from the
  // store.
  void Open();
  // The current text of list 1043: the selected entry, empty without a selection.
  std::u16string SoundText() const;
  // "♪": plays "\Windows\" followed by the current text, to its end.
  void PlaySound();
  // OK: writes WAVE/PRE, the five PROP options, BMP/FOLDER as typed, POWER/ON, POWER/SUSPEND
  // and GPS/TRACE_5, in this order, then GPS/TRACK_3000.
  void Confirm();

  // List 1043 in its sorted order (case is ignored, as the list does) and its selection,
  // -1 for none.
  std::vector<std::u16string> soundNames;
  int32_t soundIndex = -1;
  std::u16string mapFolder;      // 1051
  bool loadExtend = false;       // 1047, shown disabled
  bool restoreBmp = false;       // 1041
  bool startGps = false;         // 1042
  bool noSecondMessage = false;  // 1044
  bool autoChoiceBmp = false;    // 1048
  bool fiveSecondTrack = false;  // 1049
  bool track3000 = false;        // GPS/TRACK_3000
  std::u16string trackZone;      // TRACK/MMMZONE, written by OK only when it changed
  bool suspendAllowed = false;   // 1055
  // List 1054's selection; -1 when POWER/ON held a value outside the list.
  int32_t restartIndex = -1;
  // The language list's selection: UI/LANGUAGE, written by OK only when it changed, so the
  // device's entries are written as they always were.
  int32_t languageIndex = 0;

 private:
  SettingsStore& settings_;
  SoundPlayer& sound_;
  const DeviceFolders folders_;
  int32_t storedRestart_ = 0;
  int32_t storedLanguage_ = 0;  // POWER/ON as read, kept when the list has no selection
};
