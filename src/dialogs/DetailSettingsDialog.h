#pragma once

#include <array>
#include <cstdint>
#include <string>

class Ui;

// "詳細設定": the four option bytes of one landmark that the editor does not show itself -
// the announcement type, the re-arm minutes, the pass log and the map display bits. The
// caller sets the four items, calls Open and runs the dialog; after OK it takes them back
// (the low byte of each list index). The dialog changes nothing by itself.
class DetailSettingsDialog {
 public:
  static constexpr int kTypeEntries = 7;
  static constexpr int kLogModeEntries = 3;
  // List 1060 (index = type) and list 1057 (index = logMode).
  static const std::array<const char16_t*, kTypeEntries> kTypeTexts;
  static const std::array<const char16_t*, kLogModeEntries> kLogModeTexts;
  static constexpr uint8_t kNeverRearm = 255;
  static constexpr int kMaxMinutes = 254;

  explicit DetailSettingsDialog(Ui& ui) : ui_(ui) {}

  // The caller's items, read back after OK. A list index of -1 means no selection.
  int32_t logMode = -1;
  int32_t type = -1;
  uint8_t rearmMinutes = 0;  // 1..254, 0 meaning 10, 255 never
  uint8_t displayBits = 0;

  // What the controls show; the widget writes typed text and ticks here.
  struct Controls {
    int logModeSelection = -1;  // 1057
    int typeSelection = -1;     // 1060
    bool rearm = false;         // 1061 "指定時間でリセットする"
    std::u16string minutes;     // 1062
    bool minutesEnabled = false;
    bool flag = false;           // 1065 "旗を表示"
    bool range = false;          // 1066 "範囲を表示"
    bool passTime = false;       // 1067 "通過時刻を表示"
    bool onlyAnnounced = false;  // 1069 "通過リセットで非表示"
    bool hideName = false;       // 1068 "名前を非表示"
  };
  Controls controls;

  // Fills the controls from the four items.
  void Open();
  // Check box 1061 was tapped (ticked is its new state): the field follows it.
  void OnRearmClicked(bool ticked);
  // OK: the controls go back into the items. False, with a message and the dialog open, when
  // the minutes are not a number from 0 to 254.
  bool OnOk();
  // Cancel ends the dialog; nothing changes.
  void OnCancel() {}

 private:
  Ui& ui_;
  // A type or log mode that the lists do not offer (the editor's types 7 and 8) comes back
  // as it came when no entry was chosen.
  int32_t openedType_ = -1;
  int32_t openedLogMode_ = -1;
};
