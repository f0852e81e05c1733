#pragma once

#include <QSettings>
#include <QString>
#include <memory>
#include <mutex>

#include "dialogs/SettingsStore.h"

// Settings on disk: QSettings in INI format, organisation "JEK", application "pKurevo"
// ($XDG_CONFIG_HOME/JEK/pKurevo.conf). Sections are groups. Every write is synced at once.
// A damaged file reads as defaults; the lock lets the receiver worker read COMM/PORT while
// the user-interface thread writes.
class QtSettingsStore final : public SettingsStore {
 public:
  QtSettingsStore();                            // the user's settings file
  explicit QtSettingsStore(const QString& path);  // an explicit file (tests, --demo)

  int32_t ReadSettingInt(const std::string& section, const std::string& entry,
                         int32_t def) const override;
  std::u16string ReadSettingText(const std::string& section, const std::string& entry,
                                 const std::u16string& def) const override;
  bool WriteSettingInt(const std::string& section, const std::string& entry,
                       int32_t value) override;
  bool WriteSettingText(const std::string& section, const std::string& entry,
                        const std::u16string& value) override;

  QString fileName() const;

 private:
  mutable std::mutex lock_;
  std::unique_ptr<QSettings> settings_;
};
