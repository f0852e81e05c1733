/*
 * Keeps the recently used paths, newest first and without repeats, by editing entries_ and writing
 * the whole list back to the settings after each change.
 */
#include "data/RecentFileList.h"

#include <algorithm>

#include "settings/Settings.h"

RecentFileList::RecentFileList(SettingsStore& settings) : settings_(settings) {
  for (const SettingDef& def : setting::kRecentFile) {
    std::u16string path = ReadText(settings_, def);
    if (!path.empty() && std::find(entries_.begin(), entries_.end(), path) == entries_.end()) {
      entries_.push_back(std::move(path));
    }
  }
}

void RecentFileList::Add(const std::u16string& path) {
  if (path.empty()) return;
  // Removing the path first moves a known one to the front instead of listing it twice.
  entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
  entries_.insert(entries_.begin(), path);
  if (entries_.size() > kSize) entries_.resize(kSize);
  Store();
}

void RecentFileList::Remove(size_t index) {
  if (index >= entries_.size()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  Store();
}

void RecentFileList::Store() {
  for (size_t i = 0; i < kSize; ++i) {
    // Unused settings get an empty text, so no removed path returns at the next start.
    WriteText(settings_, setting::kRecentFile[i], i < entries_.size() ? entries_[i] : u"");
  }
}
