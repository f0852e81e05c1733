#pragma once

#include <QString>
#include <mutex>

#include "settings/SettingsStore.h"

// Settings on disk: an INI file through QSettings, by default organisation "JEK", application
// "pKurevo" ($XDG_CONFIG_HOME/JEK/pKurevo.conf). Sections are groups.
//
// Every operation opens the file afresh, so each read sees what is on disk and each write
// is synced (atomically, through a temporary file) before it returns, and its result says
// whether that write reached the disk; a value the file holds already is not written again.
// (QSettings keeps the parsed file for the process and reads it again only when its size or
// time changed.) A damaged or unreadable file reads as defaults; the
// next write replaces it with what could be read plus the new value. Reads never create or
// change the file. The lock lets the receiver worker read COMM/PORT while the
// user-interface thread writes.
class QtSettingsStore final : public SettingsStore {
 public:
  QtSettingsStore();                              // the user's settings file
  explicit QtSettingsStore(const QString& path);  // an explicit file (tests, --demo)

  int32_t ReadSettingInt(const std::string& section, const std::string& entry,
                         int32_t def) const override;
  std::u16string ReadSettingText(const std::string& section, const std::string& entry,
                                 const std::u16string& def) const override;
  bool WriteSettingInt(const std::string& section, const std::string& entry,
                       int32_t value) override;
  bool WriteSettingText(const std::string& section, const std::string& entry,
                        const std::u16string& value) override;

  QString fileName() const { return path_; }

 private:
  bool Write(const std::string& section, const std::string& entry, const QVariant& value);

  mutable std::mutex lock_;
  QString path_;
};
