// When a start offers what to do first: until the user chose a receiver, a track or a map.
#include <gtest/gtest.h>

#include <functional>

#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "view/FirstSteps.h"

// Runs a table of cases: each one's function writes its settings into an empty store, and
// NothingChosenYet must then give that case's expected answer from the store alone.
TEST(FirstSteps, OfferedUntilSomethingIsChosen) {
  struct Case {
    const char* name;
    std::function<void(MemorySettingsStore&)> write;
    bool offered;
  };
  // The last case stores an empty text and still expects false, so for the maps' folder the
  // entry's presence counts, not its content.
  const Case cases[] = {
      {"nothing at all", [](MemorySettingsStore&) {}, true},
      {"only what the program writes itself",
       [](MemorySettingsStore& s) {
         WriteInt(s, setting::kBaseTime, 0);
         WriteInt(s, setting::kLastScroll, 0);
       },
       true},
      {"a port chosen", [](MemorySettingsStore& s) { WriteInt(s, setting::kCommPort, 4); }, false},
      {"gpsd chosen",
       [](MemorySettingsStore& s) { WriteText(s, setting::kCommReceiver, u"gpsd:localhost:2947"); },
       false},
      {"a track opened",
       [](MemorySettingsStore& s) { WriteText(s, setting::kRecentFile[0], u"/t/walk.mmm"); },
       false},
      {"a map loaded", [](MemorySettingsStore& s) { WriteText(s, setting::kBmpLast, u"/m/a.bmp"); },
       false},
      {"the maps' folder set, even to nothing",
       [](MemorySettingsStore& s) { WriteText(s, setting::kBmpFolder, u""); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each case, since a port left by one would turn the next answer false.
    MemorySettingsStore settings;
    c.write(settings);
    EXPECT_EQ(NothingChosenYet(settings), c.offered);
  }
}
