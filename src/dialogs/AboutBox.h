#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

  // settings must outlive the box.
  AboutBox(SettingsStore& settings, PostCommand postToMainWindow);

  // The list's items: "選択", then "COM1: /dev/ttyS0" .. "COM8: ..." (COMM/DEVICEn or the
  // built-in table). The item index is the port number.
  std::vector<std::u16string> PortItems() const;

  // Opening: portIndex = COMM/PORT; a stored number the list does not have selects nothing
  // (-1).
  void OnInitDialog();
  // "レシーバ初期化": command::kInitialiseReceiver to the main window, not to the dialog.
  void OnInitialiseReceiver();
  // OK with the selected item in portIndex: stored as COMM/PORT. With nothing selected the
  // setting stays as it was.
  void OnOk();

  int32_t portIndex = -1;

 private:
  SettingsStore& settings_;
  PostCommand postToMainWindow_;
};
