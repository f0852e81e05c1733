#pragma once

#include <map>
#include <mutex>
#include <string>
#include <variant>

#include "settings/SettingsStore.h"

// Settings held in memory: for tests and for the headless tool.
class MemorySettingsStore final : public SettingsStore {
 public:
  int32_t ReadSettingInt(const std::string& section, const std::string& entry,
                         int32_t def) const override;
  std::u16string ReadSettingText(const std::string& section, const std::string& entry,
                                 const std::u16string& def) const override;
  bool WriteSettingInt(const std::string& section, const std::string& entry,
                       int32_t value) override;
  bool WriteSettingText(const std::string& section, const std::string& entry,
                        const std::u16string& value) override;

  // Whether anything is stored under section/entry (tests check that reads write nothing).
  bool Contains(const std::string& section, const std::string& entry) const;
  size_t size() const;

 private:
  using Value = std::variant<int32_t, std::u16string>;
  mutable std::mutex lock_;
  std::map<std::pair<std::string, std::string>, Value> values_;
};
