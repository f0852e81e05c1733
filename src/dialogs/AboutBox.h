#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gps/ReceiverChoice.h"

class SettingsStore;

// The about box (dialog 100): the version, the maker's notice and the receiver port. Its
// port list names each "COMn:" with the device it stands for here; the button
// "レシーバ初期化" posts the receiver initialisation to the main window while the box
// stays open.
class AboutBox {
 public:
  static constexpr int kPortCount = 8;
  static constexpr char16_t kCaption[] = u"バージョン情報 (Kurevo)";
  static constexpr char16_t kVersionLine[] = u"pKurevo Version 1.20";
  static constexpr char16_t kNotice1[] = u"GPS 軌跡記録と地図表示";
  static constexpr char16_t kNotice2[] = u"Linux 版";
  static constexpr char16_t kInitialiseText[] = u"レシーバ初期化";

  // Posts a command to the main window, to be handled after the current event.
  using PostCommand = std::function<void(int id)>;

  static constexpr char16_t kReplayText[] = u"記録したログを再生…";

  // settings must outlive the box. devRoot is where the serial devices are looked for.
  AboutBox(SettingsStore& settings, PostCommand postToMainWindow,
           const std::string& devRoot = "/dev");

  // The list's items: "選択", then "COM1: /dev/ttyS0" .. "COM8: ..." (COMM/DEVICEn or the
  // built-in table). The item index is the port number.
  std::vector<std::u16string> PortItems() const;

  // The list's items after those nine, beside the device's ports: the serial devices found
  // (and a chosen one that is not there now), gpsd, and a recorded log. Item 9 + i is
  // otherReceivers[i].
  std::vector<std::u16string> OtherItems() const;
  std::vector<ReceiverChoice> otherReceivers;
  // The replay item's file and speed; OK with the replay item and no file stores nothing.
  ReceiverChoice replay;
  int32_t ReplayItem() const;

  // Opening: portIndex = COMM/PORT, or the item of COMM/RECEIVER's choice when it names one;
  // a stored number the list does not have selects nothing (-1).
  void OnInitDialog();
  // "レシーバ初期化": command::kInitialiseReceiver to the main window, not to the dialog.
  void OnInitialiseReceiver();
  // OK with the selected item in portIndex: a port is stored as COMM/PORT (and COMM/RECEIVER
  // emptied), any other item as COMM/RECEIVER, leaving COMM/PORT as it was. With nothing
  // selected the settings stay as they were.
  void OnOk();

  int32_t portIndex = -1;

 private:
  SettingsStore& settings_;
  PostCommand postToMainWindow_;
};
