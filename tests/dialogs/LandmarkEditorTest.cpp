// The landmark editor's model: its three modes, the list rows and position labels, register
// with the file check, delete, the pass history reset, and the buttons that reach the
// speech worker, the shell, the file browser, the recorder and the detail settings.
#include <gtest/gtest.h>

#include <functional>

#include "alarms/SpeechWorker.h"
#include "base/Text.h"
#include "dialogs/DetailSettingsDialog.h"
#include "dialogs/FileBrowserDialog.h"
#include "dialogs/LandmarkEditor.h"
#include "geo/Datum.h"
#include "support/AnnouncementFakes.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace {

// Positions are in seconds of arc: 128400 is 35 x 3600 + 40 x 60, so 35:40:0. The pass state, type
// and log mode stay at their defaults; a test that needs others sets them on the result.
Landmark Make(std::u16string name, double latitude, double longitude) {
  Landmark l;
  l.name = std::move(name);
  l.latitude = latitude;
  l.longitude = longitude;
  l.range = 3.5;
  l.visible = 1;
  l.displayBits = 3;
  return l;
}

// The editors write into the shared table but count for themselves: the fixture's count stays 3
// after a register. A loop can therefore make a new editor for each case and find the new landmark
// in slot 3 every time.
class Editor : public ::testing::Test {
 protected:
  Editor() {
    table[0] = Make(u"自宅", 128400.0, 503700.0);
    table[0].text = u"ただいま";
    table[0].spare = u"spare";
    // Only this row has a pass history, a spoken text and a spare text, so it shows what
    // registering keeps and what copying drops.
    table[0].passCount = 3;
    table[0].announced = 1;
    table[0].lastPass = LocalTime(2005, 3, 1, 8, 5, 9);
    table[1] = Make(u"駅", 128410.5, 503712.25);
    table[2] = Make(u"公園", 128420.0, 503720.0);
  }
  // Both device folders are the temporary one, so a file made there as "Kurevo/there.wav" is "\My
  // Documents\Kurevo\there.wav" to the editor. There is no speech worker unless a test hands one
  // in.
  LandmarkEditorServices Services(SpeechWorker* speech = nullptr) {
    return {ui, dialogs, shell, sounds, recorder, speech, DeviceFolders{temp.path(), temp.path()}};
  }
  // The mode and the row have to be set before Open, which fills the controls from them. Row -1
  // opens the list with nothing chosen.
  LandmarkEditor EditMode(int32_t row = -1) {
    LandmarkEditor editor(table, count, Services());
    editor.editMode = true;
    editor.initialRow = row;
    editor.Open();
    return editor;
  }
  // With neither editMode nor copyMode set, the editor is in new mode, and the position given here
  // is the one the new landmark gets.
  LandmarkEditor NewMode(double latitude = 128400.0, double longitude = 503700.0) {
    LandmarkEditor editor(table, count, Services());
    editor.latitude = latitude;
    editor.longitude = longitude;
    editor.Open();
    return editor;
  }

  TempDir temp;
  LandmarkSlots table;
  int32_t count = 3;
  ScriptedUi ui;
  ScriptedDialogs dialogs;
  RecordingShell shell;
  RecordingSounds sounds;
  FakeRecorder recorder;
};

TEST_F(Editor, NewModeProposesTheNextNumberAtTheGivenPosition) {
  LandmarkEditor editor = NewMode(128400.0, 503730.5);
  // The number is the count plus one: three landmarks make it 4.
  EXPECT_EQ(editor.controls.name, u"目印4");
  EXPECT_EQ(editor.controls.range, u"1.2");
  EXPECT_TRUE(editor.controls.visible);
  EXPECT_EQ(editor.controls.text, u"");
  EXPECT_EQ(editor.controls.latitudeLabel, u"緯度 35:40:0.000");
  // 503730.5 seconds less 139 x 3600 leaves 3330.5, which is 55 minutes and 30.500 seconds.
  EXPECT_EQ(editor.controls.longitudeLabel, u"経度 139:55:30.500");
  EXPECT_EQ(editor.controls.registerText, u"登録");
  EXPECT_FALSE(editor.controls.deleteEnabled);
  EXPECT_EQ(editor.displayBits, 3);
  EXPECT_EQ(editor.controls.rows.size(), 3u);
}

TEST_F(Editor, CopyModeTakesOverTheTemplate) {
  // A changed copy, so the values expected below can come only from the template and not from row
  // 0 of the table.
  Landmark source = table[0];
  source.logMode = 2, source.type = 3, source.rearmMinutes = 20, source.displayBits = 17;
  source.reserved = 9;
  source.latitude = 128500.0;
  LandmarkEditor editor(table, count, Services());
  editor.copyMode = true;
  editor.templateLandmark = source;
  editor.Open();
  EXPECT_EQ(editor.controls.name, u"コピー～自宅");
  EXPECT_EQ(editor.controls.text, u"ただいま");
  EXPECT_EQ(editor.controls.range, u"3.5");
  // No position was set on the editor; Open took it from the template.
  EXPECT_EQ(editor.latitude, 128500.0);
  EXPECT_FALSE(editor.controls.deleteEnabled);
  editor.OnRegister();
  ASSERT_EQ(editor.result(), LandmarkEditor::kResultOk);
  ASSERT_EQ(editor.count(), 4);
  // The settings go along but the history does not: the template's 3 passes, its announced mark,
  // its last time and its spare text are all left behind.
  const Landmark& copy = table[3];
  EXPECT_EQ(copy.name, u"コピー～自宅");
  EXPECT_EQ(copy.latitude, 128500.0);
  EXPECT_EQ(copy.logMode, 2);
  EXPECT_EQ(copy.type, 3);
  EXPECT_EQ(copy.rearmMinutes, 20);
  EXPECT_EQ(copy.displayBits, 17);
  EXPECT_EQ(copy.reserved, 9);
  EXPECT_EQ(copy.passCount, 0);
  EXPECT_EQ(copy.announced, 0);
  EXPECT_EQ(copy.lastPass, 0);
  EXPECT_EQ(copy.spare, u"");
}

TEST_F(Editor, EditModeWithAnInitialRowLoadsIt) {
  LandmarkEditor editor = EditMode(1);
  EXPECT_EQ(editor.controls.registerText, u"変更");
  EXPECT_TRUE(editor.controls.deleteEnabled);
  EXPECT_EQ(editor.controls.selectedRow, 1);
  EXPECT_EQ(editor.controls.name, u"駅");
  EXPECT_EQ(editor.controls.range, u"3.5");
  // 128410.5 is 10.5 seconds more than 35:40:0.
  EXPECT_EQ(editor.controls.latitudeLabel, u"緯度 35:40:10.500");
  EXPECT_EQ(editor.controls.longitudeLabel, u"経度 139:55:12.250");

  // With no row chosen the labels shrink to their bare words, so no position of an earlier row can
  // be taken for a current one.
  LandmarkEditor none = EditMode();
  EXPECT_EQ(none.controls.selectedRow, -1);
  EXPECT_EQ(none.controls.latitudeLabel, u"緯度");
  EXPECT_EQ(none.controls.name, u"");
  LandmarkEditor outside = EditMode(7);  // past the table: nothing chosen
  EXPECT_EQ(outside.controls.selectedRow, -1);
}

// The number is the slot plus one in three digits, so slot 119 reads "120.". A landmark never
// passed ends in a blank; one with passes shows their count and the last time, without the year.
TEST_F(Editor, ListRowsShowPassesWithTheirLastTime) {
  struct Case {
    const char* name;
    int32_t index;
    uint16_t passes;
    CalendarTime lastPass;
    std::u16string row;
  } cases[] = {
      {"NeverPassed", 0, 0, 0, u"001.自宅 "},
      {"Passed", 1, 3, LocalTime(2005, 3, 1, 8, 5, 9), u"002.自宅：3回03/01 08:05:09"},
      {"ThreeDigits", 119, 12, LocalTime(2024, 12, 31, 23, 59, 58),
       u"120.自宅：12回12/31 23:59:58"},
  };
  for (const Case& c : cases) {
    // The position plays no part in the row text, so zeros will do.
    Landmark l = Make(u"自宅", 0, 0);
    l.passCount = c.passes;
    l.lastPass = c.lastPass;
    EXPECT_EQ(LandmarkEditor::RowText(c.index, l), c.row) << c.name;
  }
  LandmarkEditor editor = EditMode();
  EXPECT_EQ(editor.controls.rows[0], u"001.自宅：3回03/01 08:05:09");
  EXPECT_EQ(editor.controls.rows[2], u"003.公園 ");
}

TEST_F(Editor, TokyoShowsTheConvertedPositionAndKeepsTheData) {
  LandmarkEditor editor = EditMode(0);
  const std::u16string wgs = editor.controls.latitudeLabel;
  editor.OnTokyoClicked(true);
  double tokyoLongitude = 0, tokyoLatitude = 0, height = 0;
  // The longitude comes before the latitude in this call. The expected labels use the same
  // conversion as the editor's datum, so the test is about which position is shown, not about the
  // accuracy of the conversion.
  WgsToTokyo(503700.0, 128400.0, 0.0, tokyoLongitude, tokyoLatitude, height);
  EXPECT_EQ(editor.controls.latitudeLabel, LandmarkEditor::LatitudeLabel(tokyoLatitude));
  EXPECT_EQ(editor.controls.longitudeLabel, LandmarkEditor::LongitudeLabel(tokyoLongitude));
  EXPECT_NE(editor.controls.latitudeLabel, wgs);
  // Only the labels change. Were the converted values put in the data, un-ticking would not bring
  // back the same label and a register would store a shifted position.
  EXPECT_EQ(editor.latitude, 128400.0);
  EXPECT_EQ(editor.longitude, 503700.0);
  editor.OnTokyoClicked(false);
  EXPECT_EQ(editor.controls.latitudeLabel, wgs);
}

TEST_F(Editor, ArrowsStepATenthOfASecondAndDiscardUntransferredTyping) {
  LandmarkEditor editor = EditMode(0);
  // Typed into the control but never taken into the data. The arrow shows the data again, so the
  // old name comes back over it.
  editor.controls.name = u"typed";
  for (int i = 0; i < 3; ++i) editor.OnArrow(LandmarkEditor::Arrow::Up);
  // Three steps of 0.1 are added one after another, so the sum may miss 128400.3 by a rounding
  // error; hence the tolerance.
  EXPECT_NEAR(editor.latitude, 128400.3, 1e-9);
  EXPECT_EQ(editor.controls.name, u"自宅");
  EXPECT_EQ(editor.controls.latitudeLabel, u"緯度 35:40:0.300");
  editor.OnArrow(LandmarkEditor::Arrow::Right);
  editor.OnArrow(LandmarkEditor::Arrow::Right);
  editor.OnArrow(LandmarkEditor::Arrow::Left);
  editor.OnArrow(LandmarkEditor::Arrow::Down);
  // Right, right and left leave one step east, 0.1. Down takes one of the three steps north back,
  // leaving 0.2.
  EXPECT_NEAR(editor.longitude, 503700.1, 1e-9);
  EXPECT_NEAR(editor.latitude, 128400.2, 1e-9);
}

TEST_F(Editor, RegisterInNewModeStoresTheLandmarkAndCloses) {
  LandmarkEditor editor = NewMode(128000.0, 503000.0);
  editor.controls.name = u"";  // an empty name is accepted here
  editor.controls.text = u"右へ";
  // Blanks around the number are allowed and dropped: " 2.5 " is stored as 2.5.
  editor.controls.range = u" 2.5 ";
  editor.controls.visible = false;
  editor.OnRegister();
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(editor.result(), LandmarkEditor::kResultOk);
  EXPECT_EQ(editor.count(), 4);
  EXPECT_EQ(table[3].name, u"");
  EXPECT_EQ(table[3].text, u"右へ");
  EXPECT_EQ(table[3].range, 2.5);
  EXPECT_EQ(table[3].visible, 0);
  EXPECT_EQ(table[3].latitude, 128000.0);
  EXPECT_EQ(table[3].displayBits, 3);
}

TEST_F(Editor, RangeThatIsNoNumberStopsTheAction) {
  LandmarkEditor editor = NewMode();
  // A comma is no decimal point to the field, so this is refused whole rather than read as 1.
  editor.controls.range = u"1,2";
  editor.OnRegister();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"数値を入力してください。");
  EXPECT_FALSE(editor.closed());
  EXPECT_EQ(editor.count(), 3);
}

// A range of 0 or less is as unusable as letters: such a landmark can never be tapped or
// passed. The refusal keeps the dialog open with the focus asked on the range.
TEST_F(Editor, RangeOfZeroOrLessIsRefusedLikeLetters) {
  // "-0" is here because it compares equal to 0: a test for values below zero alone would let it
  // through. "0.01" shows that being small is no ground for a refusal.
  const struct {
    const char* name;
    std::u16string range;
    bool stored;
  } cases[] = {
      {"negative", u"-2", false}, {"zero", u"0", false},    {"negative zero", u"-0", false},
      {"letters", u"abc", false}, {"small", u"0.01", true}, {"usual", u"1.2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.shown.clear();
    LandmarkEditor editor = NewMode();
    editor.controls.range = c.range;
    EXPECT_EQ(editor.OnRegister(), c.stored);
    EXPECT_EQ(editor.closed(), c.stored);
    // Both stored cases end at 4, not 4 and 5, since each new editor starts from the fixture's
    // count of 3.
    EXPECT_EQ(editor.count(), c.stored ? 4 : 3);
    if (c.stored) {
      EXPECT_TRUE(ui.shown.empty());
      EXPECT_GT(table[3].range, 0.0);
      continue;
    }
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, u"数値を入力してください。");
    EXPECT_EQ(editor.controls.focus, LandmarkEditor::Controls::Field::Range);
    EXPECT_EQ(editor.controls.range, c.range);  // left for the user to correct
  }

  // In edit mode the row keeps its range.
  ui.shown.clear();
  // The refusal comes before the row is touched, so the table still holds 3.5 although the control
  // shows the typed text.
  LandmarkEditor edit = EditMode(1);
  edit.controls.range = u"-3.5";
  EXPECT_FALSE(edit.OnRegister());
  EXPECT_EQ(table[1].range, 3.5);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"数値を入力してください。");
}

// OK in edit mode registers first; when that is refused the dialog stays open with every
// edit as typed, rather than closing and throwing them away.
TEST_F(Editor, EditModeOkKeepsTheDialogOpenWhenRegisterIsRefused) {
  using Field = LandmarkEditor::Controls::Field;
  // Each case spoils one field and types a valid text beside it, so the checks can tell the
  // refused field from edits that merely have to survive.
  const struct {
    const char* name;
    std::u16string typedName;
    std::u16string range;
    std::u16string message;
    Field focus;
  } cases[] = {
      {"letters", u"中央駅", u"1.2m", u"数値を入力してください。", Field::Range},
      {"negative", u"中央駅", u"-1", u"数値を入力してください。", Field::Range},
      {"empty name", u"", u"2", u"名前を指定してください", Field::Name},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.shown.clear();
    LandmarkEditor editor = EditMode(1);
    editor.controls.name = c.typedName;
    editor.controls.text = u"改札口です";
    editor.controls.range = c.range;
    editor.OnOk();
    EXPECT_FALSE(editor.closed());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, c.message);
    EXPECT_EQ(editor.controls.focus, c.focus);
    EXPECT_EQ(editor.controls.name, c.typedName);
    EXPECT_EQ(editor.controls.text, u"改札口です");
    EXPECT_EQ(editor.controls.selectedRow, 1);
    // Not even the fields that were fine are stored: a refused register changes the row as a whole
    // or not at all.
    EXPECT_EQ(table[1].name, u"駅");

    // Corrected, OK stores everything typed and closes.
    editor.controls.focus = Field::None;
    editor.controls.name = u"中央駅";
    editor.controls.range = u"2";
    editor.OnOk();
    EXPECT_TRUE(editor.closed());
    EXPECT_EQ(table[1].name, u"中央駅");
    EXPECT_EQ(table[1].text, u"改札口です");
    EXPECT_EQ(table[1].range, 2.0);
    // Put back for the next case, whose editor loads this row and has to find the old name there.
    table[1] = Make(u"駅", 128410.5, 503712.25);
  }
}

TEST_F(Editor, TheHundredAndTwentiethIsTheLast) {
  // Only the count is raised; the slots from 3 on still hold default landmarks, which is enough
  // for the limit.
  count = 119;
  LandmarkEditor last = NewMode();
  last.OnRegister();
  EXPECT_EQ(last.count(), 120);
  EXPECT_TRUE(ui.shown.empty());
  // Set by hand, since the register above raised only the count of its own editor.
  count = 120;
  LandmarkEditor full = NewMode();
  // The name is proposed at opening, before the limit is looked at, so it may carry a number that
  // can never be registered: 120 + 1.
  EXPECT_EQ(full.controls.name, u"目印121");
  full.OnRegister();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"120個以上は登録できません");
  EXPECT_FALSE(full.closed());
  EXPECT_EQ(full.count(), 120);
}

// One register with the file check: the type and text that go in, and what the table holds
// afterwards. A stored text that differs from the typed one also means that the message is
// expected.
struct FileCheckCase {
  // Becomes the end of the test's name in gtest, so it has to be unique among the cases and made
  // of letters and digits.
  const char* name;
  bool editMode;
  uint8_t type;
  std::u16string text;
  uint8_t storedType;
  std::u16string storedText;
};

class EditorFileCheck : public Editor, public ::testing::WithParamInterface<FileCheckCase> {};

TEST_P(EditorFileCheck, TypeAndTextAfterRegister) {
  const FileCheckCase& c = GetParam();
  // "there.wav" is the one file that exists; references to "none.wav" lead nowhere.
  MakeDirectories(temp.File("Kurevo"));
  WriteFileText(temp.File("Kurevo/there.wav"), "RIFF");
  LandmarkEditor editor = c.editMode ? EditMode(1) : NewMode();
  editor.type = c.type;
  editor.controls.text = c.text;
  editor.OnRegister();
  // An edit stays in row 1, while a new landmark goes behind the three present, into slot 3.
  const Landmark& stored = table[c.editMode ? 1 : 3];
  EXPECT_EQ(stored.type, c.storedType);
  EXPECT_EQ(stored.text, c.storedText);
  // The check leaves a passing text alone and adds its mark to a failing one, so a changed text
  // tells whether the user was told.
  const bool reported = c.storedText != c.text;
  ASSERT_EQ(ui.shown.size(), reported ? 1u : 0u);
  if (reported) {
    EXPECT_EQ(ui.shown[0].text, u"ファイルが見つかりません。ファイル指定を解除します。");
  }
}

// A failed check sets the type to 0 and adds the mark but still stores the landmark. Type 5 needs
// its file, type 6 without a bar has no reference at all, and type 7 with an address needs none.
// Type 4 is let through with a missing file. In edit mode an address with no bar before it is
// marked even for type 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorFileCheck,
    ::testing::Values(FileCheckCase{"MissingSound", false, 5, u"駅|\\My Documents\\none.wav", 0,
                                    u"駅|\\My Documents\\none.wav ★ファイルがありません"},
                      FileCheckCase{"PresentSound", false, 5,
                                    u"駅|\\My Documents\\Kurevo\\there.wav", 5,
                                    u"駅|\\My Documents\\Kurevo\\there.wav"},
                      FileCheckCase{"NoReference", false, 6, u"駅", 0, u"駅 ★ファイルがありません"},
                      FileCheckCase{"AddressNeedsNoFile", false, 7, u"駅|http://example.org/", 7,
                                    u"駅|http://example.org/"},
                      FileCheckCase{"TypesUpToFourAreNotChecked", false, 4, u"駅|\\none.wav", 4,
                                    u"駅|\\none.wav"},
                      FileCheckCase{"EditAddressWithoutBar", true, 0, u"http://example.org/", 0,
                                    u"http://example.org/ ★ファイルがありません"},
                      FileCheckCase{"EditAddressAfterBar", true, 8, u"駅|http://example.org/", 8,
                                    u"駅|http://example.org/"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Editor, RegisterInEditModeKeepsThePassStateAndClearsTheSelection) {
  LandmarkEditor editor = EditMode(0);
  editor.controls.name = u"我が家";
  editor.controls.text = u"おかえり";
  editor.OnArrow(LandmarkEditor::Arrow::Up);  // discards the typing above
  editor.controls.name = u"我が家";
  editor.OnRegister();
  EXPECT_FALSE(editor.closed());
  EXPECT_EQ(table[0].name, u"我が家");
  // Still the old text: "おかえり" was discarded by the arrow and, unlike the name, not typed again.
  EXPECT_EQ(table[0].text, u"ただいま");
  EXPECT_NEAR(table[0].latitude, 128400.1, 1e-9);
  // The edited fields are written into the existing row, so the pass count, the announced mark,
  // the last time and the spare text live through a change of name.
  EXPECT_EQ(table[0].passCount, 3);
  EXPECT_EQ(table[0].announced, 1);
  EXPECT_EQ(table[0].lastPass, LocalTime(2005, 3, 1, 8, 5, 9));
  EXPECT_EQ(table[0].spare, u"spare");
  // With the selection gone, a second press of the button has no row to write to, as the next step
  // shows.
  EXPECT_EQ(editor.controls.selectedRow, -1);
  EXPECT_EQ(editor.controls.rows[0], u"001.我が家：3回03/01 08:05:09");

  // Without a row nothing is stored; an empty name is refused.
  editor.controls.name = u"別";
  editor.OnRegister();
  EXPECT_EQ(table[0].name, u"我が家");
  // No question is asked here although a name was typed, because no row was selected that it could
  // belong to.
  editor.OnSelectionChanged(2);
  editor.controls.name = u"";
  editor.OnRegister();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"名前を指定してください");
  EXPECT_EQ(table[2].name, u"公園");
}

TEST_F(Editor, DeleteAsksWithNoAsTheDefault) {
  LandmarkEditor editor = EditMode(1);
  // Used up in order: the first delete is declined, the second goes through.
  ui.answers = {MessageResult::No, MessageResult::Yes};
  editor.OnDelete();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"駅 を削除しますか");
  EXPECT_EQ(ui.shown[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(ui.shown[0].defaultButton, MessageResult::No);
  EXPECT_EQ(editor.count(), 3);
  editor.OnDelete();
  EXPECT_EQ(editor.count(), 2);
  // The rows behind the deleted one move up a slot and are numbered anew, so "公園" goes from 003 to
  // 002.
  EXPECT_EQ(table[1].name, u"公園");
  EXPECT_EQ(editor.controls.rows,
            (std::vector<std::u16string>{u"001.自宅：3回03/01 08:05:09", u"002.公園 "}));
  EXPECT_EQ(editor.controls.selectedRow, -1);
  editor.OnDelete();  // no selection: no question
  // Still the two questions from the deletes above; this press added none.
  EXPECT_EQ(ui.shown.size(), 2u);
}

TEST_F(Editor, ClearingThePassHistoryClosesWithSix) {
  // A second row with a history, so clearing only the first one would not pass.
  table[2].passCount = 1;
  table[2].announced = 1;
  table[3] = table[0];  // beyond the count: untouched
  LandmarkEditor editor = EditMode();
  editor.OnClearHistory();
  EXPECT_EQ(editor.result(), LandmarkEditor::kResultHistoryCleared);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(table[i].passCount, 0);
    EXPECT_EQ(table[i].announced, 0);
  }
  // Clearing resets the count and the announced mark but leaves the last time in the row.
  EXPECT_EQ(table[0].lastPass, LocalTime(2005, 3, 1, 8, 5, 9));
  EXPECT_EQ(table[3].passCount, 3);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Editor, AnEmptyTextFieldOffersTheWordPalette) {
  LandmarkEditor editor = NewMode();
  editor.controls.name = u"交番";
  editor.OnTextFocus();
  // The palette is the typed name made into a sentence, followed by words to pick from. It is put
  // only into an empty field, so the user's own text below is left alone.
  EXPECT_EQ(editor.controls.text, u"交番です。 交差点 信号 右 左 前 後");
  editor.controls.text = u"自分の文";
  editor.OnTextFocus();
  EXPECT_EQ(editor.controls.text, u"自分の文");
}

// The palette's focus takes every field, not the name alone, so that the next arrow or
// "TYO", which show the data again, keep a typed range and an un-ticked "表示".
TEST_F(Editor, TheTextFocusTakesEveryFieldSoArrowsKeepThem) {
  LandmarkEditor editor = EditMode(1);  // 駅, no text
  editor.controls.name = u"中央駅";
  editor.controls.range = u"7.5";
  editor.controls.visible = false;
  editor.OnTextFocus();
  EXPECT_EQ(editor.controls.text, u"中央駅です。 交差点 信号 右 左 前 後");
  // The arrow and "TYO" both fill the controls from the data again, so what is still there
  // afterwards must have been taken over at the focus.
  editor.OnArrow(LandmarkEditor::Arrow::Up);
  editor.OnTokyoClicked(true);
  EXPECT_EQ(editor.controls.name, u"中央駅");
  EXPECT_EQ(editor.controls.range, u"7.5");
  EXPECT_FALSE(editor.controls.visible);
  EXPECT_EQ(editor.controls.text, u"中央駅です。 交差点 信号 右 左 前 後");

  // A range that is no number yet is left as typed, without a message.
  LandmarkEditor typing = EditMode(1);
  typing.controls.range = u"7.x";
  typing.OnTextFocus();
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(typing.controls.range, u"7.x");
  // "7.x" cannot be read as a number, so the data keeps the range of the row while the control
  // keeps the typing.
  EXPECT_EQ(typing.range, 3.5);
}

// Choosing another row while the selected one holds edits not yet registered asks first.
TEST_F(Editor, LeavingAnEditedRowAsksFirst) {
  // Hiding the name adds 16 to the display bits, 3 becoming 19, so the "details" case below really
  // alters the landmark and not just opens and closes a dialog.
  dialogs.detailSettings = [](DetailSettingsDialog& d) {
    d.controls.hideName = true;
    return d.OnOk();
  };
  // The ways a row can differ from the table: typing that sits only in a control, and changes made
  // by the arrow or the details that go straight to the data. "4x" is no number but still an edit,
  // so a failed reading must not count as unchanged.
  const struct {
    const char* name;
    std::function<void(LandmarkEditor&)> edit;
  } edits[] = {
      {"typed name", [](LandmarkEditor& e) { e.controls.name = u"中央駅"; }},
      {"typed text", [](LandmarkEditor& e) { e.controls.text = u"改札"; }},
      {"un-ticked", [](LandmarkEditor& e) { e.controls.visible = false; }},
      {"typed range", [](LandmarkEditor& e) { e.controls.range = u"4"; }},
      {"half-typed range", [](LandmarkEditor& e) { e.controls.range = u"4x"; }},
      {"arrow", [](LandmarkEditor& e) { e.OnArrow(LandmarkEditor::Arrow::Left); }},
      {"details", [](LandmarkEditor& e) { e.OnDetails(); }},
  };
  for (const auto& c : edits) {
    SCOPED_TRACE(c.name);
    ui.shown.clear();
    LandmarkEditor editor = EditMode(1);
    c.edit(editor);
    // Copied after the edit, so it holds the state that Cancel has to leave as it is, the label
    // moved by the arrow included.
    const LandmarkEditor::Controls before = editor.controls;
    ui.answers = {MessageResult::Cancel};
    editor.OnSelectionChanged(2);
    ASSERT_EQ(ui.shown.size(), 1u);
    // The question names the row as it is stored: "駅" also in the case where "中央駅" has been typed.
    EXPECT_EQ(ui.shown[0].text, u"駅 の変更を登録しますか");
    EXPECT_EQ(ui.shown[0].buttons, MessageButtons::YesNoCancel);
    // Cancel: still on the row, with the edits.
    EXPECT_EQ(editor.controls.selectedRow, 1);
    EXPECT_EQ(editor.controls.name, before.name);
    EXPECT_EQ(editor.controls.range, before.range);
    EXPECT_EQ(editor.controls.latitudeLabel, before.latitudeLabel);
  }

  // An untouched row, one that only had the palette offered, or one just registered, is left
  // without a question.
  ui.shown.clear();
  LandmarkEditor plain = EditMode(1);
  // The focus puts the palette into the empty text. That is the editor's doing and not the user's,
  // so it must not count as an edit when the row is left.
  plain.OnTextFocus();
  plain.OnSelectionChanged(2);
  plain.OnSelectionChanged(0);
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(plain.controls.name, u"自宅");
}

// A voice memo recorded for a row: Yes keeps it in the row, No leaves the row as it was.
TEST_F(Editor, ARecordingSurvivesTheChoiceOfAnotherRow) {
  LandmarkEditor editor = EditMode(1);
  // The first answer is for the question whether to record, the second for the one whether to keep
  // the changes.
  ui.answers = {MessageResult::Yes, MessageResult::Yes};
  editor.OnRecord();
  editor.OnSelectionChanged(2);
  // The row had no text, so nothing stands before the bar and only the reference to the sound
  // follows.
  EXPECT_EQ(table[1].text, u"|\\My Documents\\Kurevo\\駅.wav");
  EXPECT_EQ(table[1].type, 5);
  EXPECT_EQ(editor.controls.selectedRow, 2);
  EXPECT_EQ(editor.controls.name, u"公園");

  // The editor is now on "公園": this recording is made as well, but the change to the row is turned
  // down.
  ui.answers = {MessageResult::Yes, MessageResult::No};
  editor.OnRecord();
  editor.OnSelectionChanged(0);
  EXPECT_EQ(table[2].text, u"");
  EXPECT_EQ(table[2].type, 0);
  EXPECT_EQ(editor.controls.name, u"自宅");

  // A Yes whose register is refused stays on the row.
  ui.shown.clear();
  editor.controls.range = u"-1";
  ui.answers = {MessageResult::Yes};
  editor.OnSelectionChanged(1);
  // Two messages: the question, answered Yes, and then the refusal of the range that this Yes ran
  // into.
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[1].text, u"数値を入力してください。");
  EXPECT_EQ(editor.controls.selectedRow, 0);
  EXPECT_EQ(table[0].range, 3.5);
}

TEST_F(Editor, PlayOpensPlaysAndSpeaksByType) {
  // The worker gets its own sounds, so whatever it plays cannot add to the counts of the editor's
  // button.
  RecordingSounds workerSounds;
  RecordingSpeech speech;
  SpeechWorker worker(workerSounds, speech);
  ASSERT_TRUE(worker.Start());
  struct Case {
    uint8_t type;
    std::u16string text;
    // Running totals, not counts of one case, as the fakes are kept through the whole loop. Type 5
    // plays, types 6 and 8 open, and type 0 does neither.
    size_t opened, played;
  } cases[] = {{5, u"駅|\\My Documents\\a.wav", 0, 1},
               {6, u"駅|\\My Documents\\a.jpg", 1, 1},
               {8, u"|\\My Documents\\a.pdf", 2, 1},
               {0, u"駅|\\My Documents\\a.wav", 2, 1}};
  size_t spokenTexts = 0;
  for (const Case& c : cases) {
    LandmarkEditor editor(table, count, Services(&worker));
    editor.Open();
    editor.type = c.type;
    editor.controls.text = c.text;
    editor.OnPlay();
    EXPECT_EQ(shell.opened.size(), c.opened);
    EXPECT_EQ(sounds.Played().size(), c.played);
    // The third case has nothing before its bar, so no speech is expected; waiting for one would
    // only time out.
    if (!SpokenPart(c.text).empty()) {
      ++spokenTexts;
      // The worker speaks on its own time, so the text may arrive after OnPlay has returned. A
      // check without waiting would fail now and then.
      ASSERT_TRUE(WaitFor([&] { return speech.Spoken().size() == spokenTexts; }));
      EXPECT_EQ(speech.Spoken().back(), u"駅");
    }
  }
  EXPECT_EQ(sounds.Played()[0], u"\\My Documents\\a.wav");
  EXPECT_EQ(shell.opened[1], u"\\My Documents\\a.pdf");
  worker.Stop();
}

TEST_F(Editor, FoldPutsTheChosenFileBehindTheSpokenPart) {
  MakeDirectories(temp.File("sub"));
  // The type follows from the extension whatever its case: ".WAV" gives 5 and ".JPG" gives 6,
  // while the ".txt" file gets 8.
  struct Case {
    std::string file;
    uint8_t type;
    std::u16string reference;
  } cases[] = {{"sub/X.WAV", 5, u"\\My Documents\\sub\\X.WAV"},
               {"photo.JPG", 6, u"\\My Documents\\photo.JPG"},
               {"notes.txt", 8, u"\\My Documents\\notes.txt"}};
  for (const Case& c : cases) {
    WriteFileText(temp.File(c.file), "x");
    // Stands in for the user at the browser: it checks how the editor set the browser up, then
    // chooses the file by its path on the host.
    dialogs.fileBrowser = [&](FileBrowserDialog& browser) {
      EXPECT_FALSE(browser.saveMode);
      EXPECT_EQ(browser.folder, Utf16FromUtf8(temp.path()));
      EXPECT_EQ(browser.pattern, u"/*.*");
      browser.resultPath = Utf16FromUtf8(temp.File(c.file));
      return true;
    };
    LandmarkEditor editor = NewMode();
    editor.controls.text = u"見どころ|old reference";
    editor.OnFold();
    // The spoken part before the bar stays and only the old reference is replaced. The host path
    // is turned into the device's form, with "\My Documents" for the temporary folder.
    EXPECT_EQ(editor.controls.text, u"見どころ|" + c.reference);
    EXPECT_EQ(editor.type, c.type);
    editor.OnRegister();  // the file is there: the check passes
    EXPECT_EQ(table[3].type, c.type);
  }
  EXPECT_TRUE(ui.shown.empty());
  // A cancelled browser changes nothing.
  dialogs.fileBrowser = [](FileBrowserDialog&) { return false; };
  LandmarkEditor editor = NewMode();
  editor.controls.text = u"a|b";
  editor.OnFold();
  EXPECT_EQ(editor.controls.text, u"a|b");
  EXPECT_EQ(editor.type, 0);
}

TEST_F(Editor, RecordMakesTheSoundFileOfTheName) {
  LandmarkEditor editor = NewMode();
  editor.controls.name = u"自宅";
  editor.controls.text = u"ただいま|\\My Documents\\old.wav";
  ui.answers = {MessageResult::Yes};
  editor.OnRecord();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"録音しますか？");
  // The landmark gets the device's path while the recorder gets the host's path of the same file.
  // The old reference goes; the spoken part stays.
  EXPECT_EQ(editor.controls.text, u"ただいま|\\My Documents\\Kurevo\\自宅.wav");
  EXPECT_EQ(editor.type, 5);
  ASSERT_EQ(recorder.paths.size(), 1u);
  EXPECT_EQ(recorder.paths[0], temp.File("Kurevo/自宅.wav"));
  editor.OnRegister();
  EXPECT_EQ(table[3].type, 5);  // the recording is there
  EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(Editor, RecordRefusesNamesThatLeaveTheFolderAndStopsOnNo) {
  // The third name holds a zero character. Its length is given because a string made from the
  // pointer alone would end there and be a plain "x".
  for (const std::u16string& name :
       {std::u16string(u"../../evil"), std::u16string(u"a\\b"), std::u16string(u"x\0y", 3)}) {
    // A fresh script for each name, so the count starts at nothing. The one message is the
    // refusal, which shows that the question whether to record is not reached.
    ScriptedUi asked;
    LandmarkEditor editor(table, count,
                          {asked, dialogs, shell, sounds, recorder, nullptr,
                           DeviceFolders{temp.path(), temp.path()}});
    editor.Open();
    editor.controls.name = name;
    editor.OnRecord();
    ASSERT_EQ(asked.shown.size(), 1u);
    EXPECT_EQ(asked.shown[0].text, u"この名前では録音できません。");
    EXPECT_EQ(editor.type, 0);
  }
  LandmarkEditor editor = NewMode();
  ui.answers = {MessageResult::No};
  editor.OnRecord();
  EXPECT_EQ(editor.controls.text, u"");
  EXPECT_TRUE(recorder.paths.empty());
  // Neither the three refusals nor the No created the folder, so a declined recording leaves
  // nothing on the disk.
  EXPECT_FALSE(FileExists(temp.File("Kurevo")));
}

TEST_F(Editor, DetailsHandTheFourBytesBackOnOk) {
  LandmarkEditor editor = EditMode(0);
  editor.type = 8;
  // A time of 0 is shown as "10" in the dialog, and OK then stores that 10.
  editor.rearmMinutes = 0;
  dialogs.detailSettings = [](DetailSettingsDialog& d) {
    EXPECT_EQ(d.type, 8);
    EXPECT_EQ(d.controls.minutes, u"10");
    d.controls.logModeSelection = 1;
    d.controls.hideName = true;
    return d.OnOk();
  };
  editor.OnDetails();
  EXPECT_EQ(editor.type, 8);  // not offered by the list, kept
  EXPECT_EQ(editor.logMode, 1);
  EXPECT_EQ(editor.rearmMinutes, 10);
  // The new bit is added to the ones already set: 3 and 16 make 19.
  EXPECT_EQ(editor.displayBits, 3 | 16);
  // The selection is changed but the dialog ends without OK, so the editor has to drop it.
  dialogs.detailSettings = [](DetailSettingsDialog& d) {
    d.controls.typeSelection = 2;
    return false;
  };
  editor.OnDetails();
  EXPECT_EQ(editor.type, 8);
}

TEST_F(Editor, CaptionOk) {
  LandmarkEditor fresh = NewMode();
  // The first press is taken back and the editor stays open; the second closes it.
  ui.answers = {MessageResult::Cancel, MessageResult::Ok};
  fresh.OnOk();
  EXPECT_FALSE(fresh.closed());
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"登録しないで終了します。");
  EXPECT_EQ(ui.shown[0].buttons, MessageButtons::OkCancel);
  fresh.OnOk();
  EXPECT_EQ(fresh.result(), LandmarkEditor::kResultOk);
  // OK in new mode means leaving without registering, so the count is unchanged although the
  // result is the same as after a register.
  EXPECT_EQ(fresh.count(), 3);
  fresh.OnCancel();

  LandmarkEditor edit = EditMode(2);
  edit.controls.name = u"大公園";
  edit.OnCancel();  // Esc does nothing
  EXPECT_FALSE(edit.closed());
  // In edit mode OK registers the row first, so the typed name reaches the table without the
  // button being pressed.
  edit.OnOk();
  EXPECT_EQ(edit.result(), LandmarkEditor::kResultOk);
  EXPECT_EQ(table[2].name, u"大公園");

  // Edit mode without a loaded name closes without registering.
  LandmarkEditor empty = EditMode();
  // No row was loaded, so there is nowhere to store this name; it is dropped and no message is
  // shown. The two messages counted below are those of the first editor.
  empty.controls.name = u"typed";
  empty.OnOk();
  EXPECT_TRUE(empty.closed());
  EXPECT_EQ(ui.shown.size(), 2u);
}

}  // namespace

namespace {

// "座標の表示" in the plane rectangular form: the editor shows the position in it beside the
// degree labels, moves the landmark to a typed one (in the Tokyo datum while "TYO" is
// ticked) and refuses a text that is no position with nothing changed.
TEST_F(Editor, CoordinateFieldShowsAndTakesTheChosenForm) {
  LandmarkEditor editor(table, count, Services());
  editor.latitude = 128400.0;
  editor.longitude = 503100.0;
  editor.coordinateFormat = 7;  // plane rectangular, system from the position
  editor.Open();
  // System IX is counted from 36 degrees north and 139:50 east. 35:40 lies 20 minutes south of
  // that, so X is about -37 km, and 139:45 lies 5 minutes west, so Y is about -7.5 km.
  EXPECT_EQ(editor.controls.coordinate, u"IX系 X=-36978 Y=-7544");
  EXPECT_EQ(editor.controls.latitudeLabel, u"緯度 35:40:0.000");

  editor.controls.name = u"峠";
  editor.controls.coordinate = u"IX系 X=-35978 Y=-7544";  // a kilometre north
  editor.OnCoordinateEntered();
  EXPECT_TRUE(ui.shown.empty());
  // A second of latitude is about 30.8 m here, so 1000 m come to about 32.44 seconds. The
  // tolerance of 0.05 leaves room for the rounding to whole metres.
  EXPECT_NEAR(editor.latitude, 128400.0 + 32.44, 0.05);
  EXPECT_EQ(editor.controls.name, u"峠");  // what was typed stays
  EXPECT_EQ(editor.controls.coordinate, u"IX系 X=-35978 Y=-7544");

  // Taken after the good entry, to show that the bad one below moves nothing. "XX" is 20, one past
  // the last system.
  const double before = editor.latitude;
  editor.controls.coordinate = u"XX系 X=0 Y=0";
  editor.OnCoordinateEntered();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"平面直角座標の系はI〜XIX（1〜19）です。");
  EXPECT_EQ(editor.controls.focus, LandmarkEditor::Controls::Field::Coordinate);
  EXPECT_EQ(editor.latitude, before);

  // The Tokyo datum: the old Bessel system of the same number, and back to WGS84 when taken.
  editor.OnTokyoClicked(true);
  // Ticking "TYO" writes the field anew from the data, so the refused text is gone and the same
  // place now has other numbers.
  const std::u16string tokyo = editor.controls.coordinate;
  EXPECT_NE(tokyo, u"IX系 X=-35978 Y=-7544");
  // The field is read in the datum it is shown in. Taken as WGS84, the unchanged text would move
  // the landmark by the whole shift between the two datums.
  editor.OnCoordinateEntered();
  EXPECT_NEAR(editor.latitude, before, 0.3);  // the datum shift there and back, and a metre
}

TEST_F(Editor, TheDeviceFormShowsNoCoordinate) {
  LandmarkEditor editor = NewMode();
  EXPECT_FALSE(editor.ShowsCoordinate());
  EXPECT_EQ(editor.controls.coordinate, u"");
  // The form is left at its default, which has no such field. Whatever stands in the control is
  // passed over without a message and the position stays.
  editor.controls.coordinate = u"nonsense";
  editor.OnCoordinateEntered();
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(editor.latitude, 128400.0);
}

}  // namespace

namespace {

// With the current position the list rows carry each landmark's distance and bearing, and
// the list can be ordered nearest first; the rows and the selection stay by slot.
TEST_F(Editor, DistanceColumnAndOrderOfDistance) {
  LandmarkEditor editor(table, count, Services());
  editor.editMode = true;
  editor.hasHere = true;
  editor.hereLatitude = 128420.0;  // at 公園, north-east of the others
  editor.hereLongitude = 503720.0;
  editor.Open();
  ASSERT_EQ(editor.controls.rows.size(), 3u);
  // At the very spot the column is a bare distance: ends_with would fail if a bearing followed.
  EXPECT_TRUE(editor.controls.rows[2].ends_with(u"  0m"));
  EXPECT_EQ(editor.controls.order, (std::vector<int>{0, 1, 2}));
  editor.OnSortByDistance(true);
  // The order holds slots, not positions in the view: "公園" at no distance comes first and "自宅"
  // last, while the rows themselves stay where they were.
  EXPECT_EQ(editor.controls.order, (std::vector<int>{2, 1, 0}));
  // The 2 is the slot of "公園", although it now stands at the top of the sorted list.
  editor.OnSelectionChanged(2);
  EXPECT_EQ(editor.controls.name, u"公園");
  editor.OnSortByDistance(false);
  EXPECT_EQ(editor.controls.order, (std::vector<int>{0, 1, 2}));
  // The bearing of a row: 自宅 lies south-west of 公園.
  EXPECT_EQ(LandmarkEditor::DistanceColumn(128420.0, 503720.0, table[0]), u"  796m 219°");
  // Without a position neither the column nor the order.
  LandmarkEditor plain = EditMode();
  EXPECT_EQ(plain.controls.rows[1], LandmarkEditor::RowText(1, table[1]));
  // With no position there is nothing to sort by, so the request is dropped and the box stays
  // un-ticked.
  plain.OnSortByDistance(true);
  EXPECT_FALSE(plain.controls.sortByDistance);
}

}  // namespace
