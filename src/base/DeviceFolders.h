#pragma once

#include <string>
#include <string_view>

// The device's fixed folders and where they are on this machine. Data files keep the
// device's own paths ("\My Documents\x.wav"); they are translated only at the moment of use.
struct DeviceFolders {
  std::string documents;  // "\My Documents"
  std::string sounds;     // "\Windows" (sound files)

  // $KUREVO_DOCUMENTS, else $XDG_DOCUMENTS_DIR, else the documents folder the desktop's
  // user-dirs.dirs names, else ~/Documents; $KUREVO_SOUNDS, else the installed
  // share/pkurevo/sounds.
  static DeviceFolders FromEnvironment();
  // The program's own state beside the device's folders (the recording journal):
  // $XDG_STATE_HOME/pkurevo, else ~/.local/state/pkurevo.
  static std::string StateFolder();

  // "\My Documents\a\b.wav" -> documents + "/a/b.wav"; "\Windows\Alarm1.wav" -> sounds +
  // "/Alarm1.wav"; any other "\" becomes "/". The prefixes match case-insensitively, as the
  // device's file system does.
  std::string Translate(std::u16string_view devicePath) const;
  std::string Translate(std::string_view devicePathUtf8) const;
  // The reverse for a path of this machine chosen by the user: inside the documents folder
  // it becomes "\My Documents\..." (so data files stay readable on the device), any other
  // path is kept as it is.
  std::u16string ToDevicePath(std::string_view path) const;
};
