#pragma once

class SettingsStore;

// Whether a start has anything to begin with: the first start, and every start until a
// receiver was chosen (COMM/PORT or COMM/RECEIVER written) or a track or a map was opened
// (the recent list, BMP/LAST) or the maps' folder set, offers what to do first. What the
// program writes of its own accord (the set time at its end) does not count.
bool NothingChosenYet(const SettingsStore& settings);
