#pragma once

#include <cstdint>
#include <string>

// Named integer and text settings in sections, read with a default at the moment of use and
// written at the moment of change. Implementations: QSettings on disk (platform/) and
// MemorySettingsStore (tests, tools).
//
// Thread safety: every implementation may be read from the receiver worker (COMM/PORT)
// while the user-interface thread writes.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // The stored value, or def when missing or not readable as a 32-bit integer.
  virtual int32_t ReadSettingInt(const std::string& section, const std::string& entry,
                                 int32_t def) const = 0;
  // The stored text, or def when missing.
  virtual std::u16string ReadSettingText(const std::string& section, const std::string& entry,
                                         const std::u16string& def) const = 0;
  virtual bool WriteSettingInt(const std::string& section, const std::string& entry,
                               int32_t value) = 0;
  virtual bool WriteSettingText(const std::string& section, const std::string& entry,
                                const std::u16string& value) = 0;
};
