#pragma once

#include <cstdint>

#include "base/DeviceFolders.h"

class CMyKurevoView;
class CommandTable;
class DialogHost;
class SettingsStore;
class SoundPlayer;
class Ui;

// The commands of three dialogs: "軌跡範囲..." cuts the track to a range, "一般設定..." edits the
// general settings, which the view then reads again, "軌跡の情報..." shows what the track tells
// and may hand a range of it to "軌跡範囲...".
class SettingsDialogCommands {
 public:
  // Registers the handlers into table; everything must outlive the commands. sound plays the
  // general settings' "♪".
  SettingsDialogCommands(CMyKurevoView& view, CommandTable& table, SettingsStore& settings, Ui& ui,
                         DialogHost& dialogs, SoundPlayer& sound, DeviceFolders folders);
  SettingsDialogCommands(const SettingsDialogCommands&) = delete;
  SettingsDialogCommands& operator=(const SettingsDialogCommands&) = delete;

 private:
  void TrackRange();
  void TrackRangeFrom(int32_t start, int32_t end);
  void GeneralSettings();
  void TrackInfo();

  CMyKurevoView& view_;
  SettingsStore& settings_;
  Ui& ui_;
  DialogHost& dialogs_;
  SoundPlayer& sound_;
  const DeviceFolders folders_;
};
