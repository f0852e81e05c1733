// The recent-file list: newest first, four entries, kept in the settings at every change.
#include <gtest/gtest.h>

#include "data/RecentFileList.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"

// Adding a path that is already listed moves it to the front: a, b, c and a again give a, c, b, so
// no entry is pushed out by a repeat.
TEST(RecentFileList, NewestFirstFourAtMostAndStoredAtOnce) {
  struct Case {
    const char* name;
    std::vector<std::u16string> added;
    std::vector<std::u16string> expected;
  };
  const Case cases[] = {
      {"one", {u"a"}, {u"a"}},
      {"newest first", {u"a", u"b", u"c"}, {u"c", u"b", u"a"}},
      {"the fifth pushes the oldest out", {u"a", u"b", u"c", u"d", u"e"}, {u"e", u"d", u"c", u"b"}},
      {"a listed file moves up, not twice", {u"a", u"b", u"c", u"a"}, {u"a", u"c", u"b"}},
      {"empty paths are not listed", {u"a", u""}, {u"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty store; the second list below is built from the same store and
    // sees just what Add has saved.
    MemorySettingsStore settings;
    RecentFileList list(settings);
    for (const auto& path : c.added) list.Add(path);
    EXPECT_EQ(list.entries(), c.expected);
    // A later run reads the same list back.
    EXPECT_EQ(RecentFileList(settings).entries(), c.expected);
  }
}

TEST(RecentFileList, RemovingClearsTheLastSlotAndHandEditedGapsAreSkipped) {
  MemorySettingsStore settings;
  // Slot 1 stays empty. Loading closes the gap and keeps the first of two equal paths, so a,
  // empty, c, a becomes a, c.
  WriteText(settings, setting::kRecentFile[0], u"a");
  WriteText(settings, setting::kRecentFile[2], u"c");
  WriteText(settings, setting::kRecentFile[3], u"a");  // a duplicate by hand
  RecentFileList list(settings);
  EXPECT_EQ(list.entries(), (std::vector<std::u16string>{u"a", u"c"}));
  list.Remove(0);
  list.Remove(7);  // nothing there
  EXPECT_EQ(list.entries(), (std::vector<std::u16string>{u"c"}));
  EXPECT_EQ(ReadText(settings, setting::kRecentFile[0]), u"c");
  // c has moved to slot 0; its old copy and the duplicate a must be blanked too, or the next load
  // would bring a back.
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(ReadText(settings, setting::kRecentFile[i]), u"");
}
