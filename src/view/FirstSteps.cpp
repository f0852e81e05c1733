/*
 * Reads five settings with defaults that stand for a missing entry, and answers true only when all
 * five come back as those defaults.
 */
#include "view/FirstSteps.h"

#include <climits>

#include "settings/Settings.h"

bool NothingChosenYet(const SettingsStore& settings) {
  constexpr int32_t kUnset = INT32_MIN;
  // The leading control character keeps this apart from ordinary typed text.
  constexpr char16_t kUnsetText[] = u"\x01unset";
  auto unsetText = [&](const SettingDef& def) {
    return settings.ReadSettingText(def.section, def.entry, kUnsetText) == kUnsetText;
  };
  return settings.ReadSettingInt(setting::kCommPort.section, setting::kCommPort.entry, kUnset) ==
             kUnset &&
         unsetText(setting::kCommReceiver) && unsetText(setting::kRecentFile[0]) &&
         unsetText(setting::kBmpLast) && unsetText(setting::kBmpFolder);
}
