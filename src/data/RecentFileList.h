#pragma once

#include <string>
#include <vector>

class SettingsStore;

// The platform's recent-file list of four entries, newest first, kept in the settings
// ("Recent File List", File1 .. File4) and written whenever it changes. Paths are this
// machine's, in UTF-16 as the settings hold texts.
class RecentFileList {
 public:
  static constexpr size_t kSize = 4;

  // Reads the entries; empty ones are left out. settings must outlive the list.
  explicit RecentFileList(SettingsStore& settings);

  const std::vector<std::u16string>& entries() const { return entries_; }
  // Puts path first (moving it up when it is already listed); the oldest falls off.
  void Add(const std::u16string& path);
  // Removes entry index (a file that could not be opened again).
  void Remove(size_t index);

 private:
  void Store();

  SettingsStore& settings_;
  std::vector<std::u16string> entries_;
};
