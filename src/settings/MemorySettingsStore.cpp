/*
 * Keeps settings in one map keyed by section and entry, each value being either an integer or
 * text. The last write under a key decides its type, and a read of the other type gets the
 * caller's default. Every method holds the same mutex for its whole body, so threads may read and
 * write at once.
 */
#include "settings/MemorySettingsStore.h"

int32_t MemorySettingsStore::ReadSettingInt(const std::string& section, const std::string& entry,
                                            int32_t def) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = values_.find({section, entry});
  if (it == values_.end()) return def;
  // Text is not parsed as a number: after text "5" is written, an integer read of that entry still
  // returns def.
  if (const auto* value = std::get_if<int32_t>(&it->second)) return *value;
  return def;
}

std::u16string MemorySettingsStore::ReadSettingText(const std::string& section,
                                                    const std::string& entry,
                                                    const std::u16string& def) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = values_.find({section, entry});
  if (it == values_.end()) return def;
  // The copy is made while the guard is held, so a later write cannot alter it.
  if (const auto* value = std::get_if<std::u16string>(&it->second)) return *value;
  return def;
}

bool MemorySettingsStore::WriteSettingInt(const std::string& section, const std::string& entry,
                                          int32_t value) {
  std::lock_guard<std::mutex> guard(lock_);
  // Replaces an earlier value even when that one was text.
  values_[{section, entry}] = value;
  return true;
}

bool MemorySettingsStore::WriteSettingText(const std::string& section, const std::string& entry,
                                           const std::u16string& value) {
  std::lock_guard<std::mutex> guard(lock_);
  values_[{section, entry}] = value;
  return true;
}

bool MemorySettingsStore::Contains(const std::string& section, const std::string& entry) const {
  std::lock_guard<std::mutex> guard(lock_);
  return values_.count({section, entry}) != 0;
}

size_t MemorySettingsStore::size() const {
  std::lock_guard<std::mutex> guard(lock_);
  return values_.size();
}
