#pragma once

#include "base/DeviceFolders.h"

class CMyKurevoView;
class CommandTable;
class DialogHost;
class SettingsStore;
class SoundPlayer;
class Ui;

// The commands of two dialogs: "軌跡範囲..." cuts the track to a range, "一般設定..." edits the
// general settings, which the view then reads again.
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
  void GeneralSettings();

  CMyKurevoView& view_;
  SettingsStore& settings_;
  Ui& ui_;
  DialogHost& dialogs_;
  SoundPlayer& sound_;
  const DeviceFolders folders_;
};
