/*
 * Checks which speech program is chosen: an empty store gives the shipped helper, which must exist
 * and be executable, and a stored command then replaces it unchanged.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/SpeechProgram.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"

TEST(SpeechProgram, TheSettingWinsOverTheShippedHelper) {
  MemorySettingsStore store;
  const std::string helper = SpeechProgram(store);
  EXPECT_EQ(helper, ShippedSpeechHelper());
  ASSERT_TRUE(helper.ends_with("/pkurevo-speak")) << helper;
  EXPECT_EQ(access(helper.c_str(), X_OK), 0);

  WriteText(store, setting::kSpeechCommand, u"/opt/voice/日本語 speak");
  EXPECT_EQ(SpeechProgram(store), "/opt/voice/日本語 speak");
}
