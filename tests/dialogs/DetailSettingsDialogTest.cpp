// The detail settings: the controls made from a landmark's four option bytes, and the bytes
// made from the controls on OK.
#include <gtest/gtest.h>

#include "dialogs/DetailSettingsDialog.h"
#include "support/ScriptedUi.h"

namespace {

// One value of the rearm byte and what the dialog makes of it. 255 clears the box and disables the
// field; 0 is shown as 10 and comes back from OK as 10, so opening and confirming can change the
// stored byte.
struct RearmCase {
  const char* name;
  uint8_t minutes;
  bool ticked;
  std::u16string field;
  bool enabled;
  uint8_t unchangedOk;  // what OK without a change gives back
};

class DetailRearm : public ::testing::TestWithParam<RearmCase> {};

// Follows the order of use: set the byte, let Open fill the controls, then let OnOk turn the
// controls back into the byte.
TEST_P(DetailRearm, OpensAndConfirmsUnchanged) {
  const RearmCase& c = GetParam();
  ScriptedUi ui;
  DetailSettingsDialog dialog(ui);
  dialog.rearmMinutes = c.minutes;
  dialog.Open();
  EXPECT_EQ(dialog.controls.rearm, c.ticked);
  EXPECT_EQ(dialog.controls.minutes, c.field);
  EXPECT_EQ(dialog.controls.minutesEnabled, c.enabled);
  ASSERT_TRUE(dialog.OnOk());
  EXPECT_EQ(dialog.rearmMinutes, c.unchangedOk);
  EXPECT_TRUE(ui.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Minutes, DetailRearm,
                         ::testing::Values(RearmCase{"Never", 255, false, u"0", false, 255},
                                           RearmCase{"ZeroMeansTen", 0, true, u"10", true, 10},
                                           RearmCase{"Five", 5, true, u"5", true, 5},
                                           RearmCase{"Largest", 254, true, u"254", true, 254}),
                         [](const auto& info) { return info.param.name; });

TEST(DetailSettings, TickingNeverEnablesTheFieldAndGivesItsZero) {
  ScriptedUi ui;
  DetailSettingsDialog dialog(ui);
  dialog.rearmMinutes = 255;
  dialog.Open();
  // The click enables the field but does not apply the change of 0 to 10 that Open makes, so the
  // field shows 0 and OK stores 0.
  dialog.OnRearmClicked(true);
  EXPECT_TRUE(dialog.controls.minutesEnabled);
  EXPECT_EQ(dialog.controls.minutes, u"0");
  ASSERT_TRUE(dialog.OnOk());
  EXPECT_EQ(dialog.rearmMinutes, 0);  // read as 10 by the pass detection
}

TEST(DetailSettings, MinutesOutsideTheRangeKeepTheDialogOpen) {
  struct Typed {
    std::u16string text;
    bool accepted;
  };
  // 255 is refused because that byte already means never. Surrounding spaces are accepted, but
  // full-width digits, an empty field and a number too large for any integer type are not.
  for (const Typed& typed : {Typed{u"255", false}, Typed{u"254", true}, Typed{u" 7 ", true},
                             Typed{u"-1", false}, Typed{u"abc", false}, Typed{u"", false},
                             Typed{u"１２", false}, Typed{u"99999999999999999999", false}}) {
    SCOPED_TRACE(testing::Message() << typed.text.size() << " units");
    ScriptedUi ui;
    DetailSettingsDialog dialog(ui);
    dialog.rearmMinutes = 30;
    dialog.Open();
    // Put straight into the control, as typing would; the dialog's own byte stays 30 until OnOk
    // accepts the text.
    dialog.controls.minutes = typed.text;
    EXPECT_EQ(dialog.OnOk(), typed.accepted);
    if (typed.accepted) {
      EXPECT_TRUE(ui.shown.empty());
    } else {
      ASSERT_EQ(ui.shown.size(), 1u);
      EXPECT_EQ(ui.shown[0].text, u"0 から 254 までの整数を入力してください。");
      EXPECT_EQ(dialog.rearmMinutes, 30);  // unchanged until a valid OK
    }
  }
}

TEST(DetailSettings, ClearedBoxGivesNeverWhateverTheFieldHolds) {
  ScriptedUi ui;
  DetailSettingsDialog dialog(ui);
  dialog.rearmMinutes = 12;
  dialog.Open();
  // 999 would be refused if it were read. With the box cleared, OK must ignore the field, store
  // 255 and show no message.
  dialog.controls.minutes = u"999";
  dialog.OnRearmClicked(false);
  EXPECT_FALSE(dialog.controls.minutesEnabled);
  EXPECT_EQ(dialog.controls.minutes, u"999");
  ASSERT_TRUE(dialog.OnOk());
  EXPECT_EQ(dialog.rearmMinutes, 255);
}

TEST(DetailSettings, DisplayBitsEachBoxItsBitAndHighBitsDropped) {
  ScriptedUi ui;
  DetailSettingsDialog dialog(ui);
  // 0xE3 has the two lowest bits set and the three highest, which belong to no box. OK rebuilds
  // the byte from the five boxes, so 3 remains.
  dialog.displayBits = 0xE0 | 3;
  dialog.Open();
  EXPECT_TRUE(dialog.controls.flag);
  EXPECT_TRUE(dialog.controls.range);
  EXPECT_FALSE(dialog.controls.passTime);
  EXPECT_FALSE(dialog.controls.onlyAnnounced);
  EXPECT_FALSE(dialog.controls.hideName);
  ASSERT_TRUE(dialog.OnOk());
  EXPECT_EQ(dialog.displayBits, 3);

  // Pairs each box, as a pointer to member, with its bit, so one loop can test both directions:
  // ticking the box gives the bit, and opening with the bit ticks the box. Two boxes swapped in
  // just one direction would be caught.
  const std::pair<bool DetailSettingsDialog::Controls::*, uint8_t> boxes[] = {
      {&DetailSettingsDialog::Controls::flag, 1},
      {&DetailSettingsDialog::Controls::range, 2},
      {&DetailSettingsDialog::Controls::passTime, 4},
      {&DetailSettingsDialog::Controls::onlyAnnounced, 8},
      {&DetailSettingsDialog::Controls::hideName, 16}};
  for (const auto& [box, bit] : boxes) {
    DetailSettingsDialog one(ui);
    one.displayBits = 0;
    one.Open();
    one.controls.*box = true;
    ASSERT_TRUE(one.OnOk());
    EXPECT_EQ(one.displayBits, bit);
    DetailSettingsDialog back(ui);
    back.displayBits = bit;
    back.Open();
    EXPECT_TRUE(back.controls.*box) << int{bit};
  }
}

TEST(DetailSettings, ListsAndTheirSelections) {
  ScriptedUi ui;
  DetailSettingsDialog dialog(ui);
  // -1 is the value before a landmark's settings are put in, and is also the list selection that
  // stands for nothing chosen.
  EXPECT_EQ(dialog.logMode, -1);
  EXPECT_EQ(dialog.type, -1);
  EXPECT_EQ(std::u16string(DetailSettingsDialog::kTypeTexts[5]), u"音声ファイル名");
  EXPECT_EQ(std::u16string(DetailSettingsDialog::kLogModeTexts[2]), u"共通ファイル");
  dialog.logMode = 2;
  dialog.type = 4;
  dialog.Open();
  // The selection index is the stored value itself, so reordering either list would change the
  // meaning of saved bytes.
  EXPECT_EQ(dialog.controls.logModeSelection, 2);
  EXPECT_EQ(dialog.controls.typeSelection, 4);
  dialog.controls.typeSelection = 6;
  dialog.controls.logModeSelection = 0;
  ASSERT_TRUE(dialog.OnOk());
  EXPECT_EQ(dialog.type, 6);
  EXPECT_EQ(dialog.logMode, 0);
}

TEST(DetailSettings, TypesTheListDoesNotOfferSurviveAnUnchangedOk) {
  for (int32_t type : {7, 8}) {
    ScriptedUi ui;
    DetailSettingsDialog dialog(ui);
    dialog.logMode = 0;
    dialog.type = type;
    dialog.Open();
    // The list has no entry for 7 or 8, so nothing is selected. OnOk must take -1 as leave the
    // type alone; storing it would destroy the landmark's type.
    EXPECT_EQ(dialog.controls.typeSelection, -1);
    ASSERT_TRUE(dialog.OnOk());
    EXPECT_EQ(dialog.type, type);
    // Choosing an entry replaces it.
    DetailSettingsDialog chosen(ui);
    chosen.type = type;
    chosen.Open();
    // A real selection takes precedence over the preserved type, so 7 or 8 is kept just as long as
    // the user picks nothing.
    chosen.controls.typeSelection = 1;
    ASSERT_TRUE(chosen.OnOk());
    EXPECT_EQ(chosen.type, 1);
  }
}

}  // namespace
