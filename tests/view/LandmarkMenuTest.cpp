// The tap-and-hold menus over a calibrated map, the landmark commands of the view, the two
// announcement switches and the exchange-file commands.
#include <gtest/gtest.h>

#include "base/CommandIds.h"
#include "base/Text.h"
#include "dialogs/FileBrowserDialog.h"
#include "dialogs/LandmarkEditor.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/AnnouncementFakes.h"
#include "support/FakeClock.h"
#include "support/FakeViewWindow.h"
#include "support/ProjTools.h"
#include "support/RecordingDrawingContext.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "view/CMyKurevoView.h"
#include "view/VirtualKeys.h"

namespace {

// A map of 1000 x 1000 pixels, one second of arc per pixel: pixel (x, y) lies at latitude
// 128400 - y and longitude 503100 + x.
Calibration OneSecondPerPixel() {
  // Both reference points are given before Recompute, so it works from the pair. 1000 pixels down
  // take 1000 seconds off the latitude and 1000 pixels right add 1000 to the longitude, which
  // makes the scale exactly one both ways.
  Calibration c = Calibration::Unset();
  c.ref1 = ReferencePoint{128400.0, 503100.0, 0, 0};
  c.ref2 = ReferencePoint{127400.0, 504100.0, 1000, 1000};
  c.Recompute();
  return c;
}

// Inverts that calibration, so a landmark can be placed by map pixel: At(u"自宅", 100, 100) gets
// latitude 128300 and longitude 503200. One second being one pixel, a range of 5.0 reaches five
// pixels either way at 100 %. The display bits 3 show the flag (1) and the range (2) and leave the
// hide-name bit (16) clear.
Landmark At(std::u16string name, int32_t x, int32_t y, double range = 5.0) {
  Landmark l;
  l.name = std::move(name);
  l.latitude = 128400.0 - y;
  l.longitude = 503100.0 + x;
  l.range = range;
  l.visible = 1;
  l.displayBits = 3;
  return l;
}

// Flattens a menu for comparison in one expectation. An item with id 0 is a separator and comes
// out as "-", whatever text it carries.
std::vector<std::u16string> Texts(const std::vector<MenuItem>& items) {
  std::vector<std::u16string> texts;
  for (const MenuItem& item : items) texts.push_back(item.id == 0 ? u"-" : item.text);
  return texts;
}

// Looks an item up by its command, so a test does not depend on positions. The reference points
// into the caller's vector, which must live as long as the result is used. A missing id records a
// failure and yields a static placeholder, disabled and unchecked, so the test runs on without a
// dangling reference.
const MenuItem& ItemOf(const std::vector<MenuItem>& items, int id) {
  for (const MenuItem& item : items) {
    if (item.id == id) return item;
  }
  static const MenuItem none{-1, u"missing", false, false, {}};
  ADD_FAILURE() << "no item " << id;
  return none;
}

// Puts the view over a ready map without reading any file: the surface, calibration and landmarks
// are set by hand. The scroll position starts at the origin at 100 %, so a client point equals a
// map pixel until a test scrolls or zooms. The dialogs, sounds, speech and shell are recorders or
// scripts that the tests question afterwards.
class LandmarkMenu : public ::testing::Test {
 protected:
  // Folders() reads temp while the document is being constructed, which works because temp is
  // declared ahead of document and therefore already exists.
  LandmarkMenu() : document(Folders(), settings, ui) {
    ViewServices services{settings, ui, dialogs, drawing, window, clock, sounds, speech, Folders()};
    services.shell = &shell;
    services.uiSound = &uiSounds;
    services.recorder = &recorder;
    services.systemSound = &systemSound;
    view = std::make_unique<CMyKurevoView>(document, services);
    view->map.mapSurface.Create(1000, 1000);
    view->map.calibration = OneSecondPerPixel();
    view->map.mapMode = true;
    // Follows the creation of the surface and the change of mode, so that the scroll range is
    // worked out for the 1000 x 1000 map and not for an empty view.
    view->UpdateScrollRange();
    document.landmarks[0] = At(u"自宅", 100, 100);
    document.landmarks[1] = At(u"駅", 104, 100, 10.0);  // overlaps 自宅
    document.landmarks[2] = At(u"公園", 300, 300);
    // The landmarks live in numbered slots, and the count says how many are in use. Filling a slot
    // by hand does not raise it, so it is set to match the three above.
    document.landmarkCount = 3;
  }
  DeviceFolders Folders() const { return DeviceFolders{temp.path(), temp.path()}; }
  // Taps and returns the one menu that was tracked. Older menus are cleared first, so a menu left
  // from an earlier tap cannot pass for this one. The check is an ADD_FAILURE with an early
  // return, because the fatal ASSERT macros can be used only in functions returning void.
  std::vector<MenuItem> Menu(Point at) {
    ui.trackedMenus.clear();
    view->OnTapAndHold(at);
    if (ui.trackedMenus.size() != 1) {
      ADD_FAILURE() << "no menu";
      return {};
    }
    return ui.trackedMenus[0];
  }
  // A tap-and-hold at a point of the window that chooses id from the menu.
  void Choose(Point at, int id) {
    // Assigned, not appended, so an answer that an earlier tap left unused cannot be taken for
    // this one.
    ui.menuAnswers = {id};
    view->OnTapAndHold(at);
  }
  // The tests take an empty result to mean that the landmark file has not been written yet, and a
  // non-empty one to mean that it has.
  std::vector<uint8_t> LandmarkFile() const { return ReadFileBytes(temp.File(kLandmarkFileName)); }
  static std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::string text = ReadFileText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
  }

  // The order of declaration matters. Members are built from top to bottom and destroyed in
  // reverse: temp comes first because the document's folders are taken from it, and view comes
  // last so that it goes before the fakes and the document it was given.
  TempDir temp;
  MemorySettingsStore settings;
  ScriptedUi ui;
  ScriptedDialogs dialogs;
  CMyKurevoDoc document;
  RecordingDrawingFactory drawing;
  FakeWindow window;
  FakeClock clock{LocalTime(2024, 5, 12, 10, 0, 0), 32400};
  // Two separate recorders: sounds goes into the services' main list, uiSounds into
  // services.uiSound. A test can thereby tell through which of the two a file was played.
  RecordingSounds sounds, uiSounds;
  RecordingSpeech speech;
  RecordingShell shell;
  FakeRecorder recorder;
  FakeSystemSound systemSound;
  std::unique_ptr<CMyKurevoView> view;
};

// Tries the two conditions one at a time: a map without map mode, then map mode without a map. One
// check at the end covers both taps, since either of them would have left an entry in one of the
// lists.
TEST_F(LandmarkMenu, NoMenuWithoutMapModeOrMap) {
  view->map.mapMode = false;
  view->OnTapAndHold({100, 100});
  view->map.mapMode = true;
  view->map.mapSurface.Release();
  view->OnTapAndHold({100, 100});
  EXPECT_TRUE(ui.trackedMenus.empty());
  EXPECT_TRUE(ui.popups.empty());
}

// Reference point mode takes the tap before the landmark menu does: the popup is asked for by its
// identifier at the tapped point, and no menu built from items is tracked.
TEST_F(LandmarkMenu, ReferencePointModeOpensTheReferencePointMenu) {
  view->switches.basePointMode = true;
  // A value unlike the expected one, so that the reset to the first of January 2001 can be seen.
  // Without it the test could pass on a time that was never touched.
  view->pen.penDownTime = 12345;
  view->OnTapAndHold({30, 40});
  ASSERT_EQ(ui.popups.size(), 1u);
  EXPECT_EQ(ui.popups[0].menu, PopupMenu::ReferencePoint);
  EXPECT_EQ(ui.popups[0].x, 30);
  EXPECT_EQ(ui.popups[0].y, 40);
  EXPECT_EQ(view->pen.pointedPosition.x, 30);
  EXPECT_EQ(view->pen.pointedPosition.y, 40);
  EXPECT_EQ(view->pen.penDownTime, LocalTime(2001, 1, 1));
  EXPECT_TRUE(ui.trackedMenus.empty());
}

TEST_F(LandmarkMenu, OnALandmarkTheMenuNamesItAndShowsItsSwitches) {
  // Flag shown (1) and name hidden (16), with the range bit (2) left out, so the three switches
  // below must read checked, unchecked, checked.
  document.landmarks[0].displayBits = 1 | 16;
  const std::vector<MenuItem> menu = Menu({98, 102});
  const std::vector<std::u16string> expected = {u"自宅の編集", u"旗を表示", u"範囲を表示",
                                                u"名前を非表示", u"音声合成", u"-", u"貼り付け",
                                                u"コピー", u"新規目印", u"地図の検索",
                                                // This program's ruler after the device's items.
                                                u"-", u"距離を測る"};
  // The tap at (98, 102) is 2 pixels from 自宅 and at most 6 from 駅, within the range of both, and
  // the menu carries the name of 自宅.
  EXPECT_EQ(Texts(menu), expected);
  EXPECT_EQ(view->selection.tappedLandmark, 0);  // the lower index of two overlapping squares
  EXPECT_TRUE(ItemOf(menu, command::kToggleFlag).checked);
  EXPECT_FALSE(ItemOf(menu, command::kToggleRange).checked);
  EXPECT_TRUE(ItemOf(menu, command::kToggleHideName).checked);
  EXPECT_FALSE(ItemOf(menu, command::kPasteLandmark).enabled);
  EXPECT_TRUE(ItemOf(menu, command::kCopyLandmark).enabled);
  EXPECT_TRUE(ItemOf(menu, command::kPlayLandmark).enabled);
  EXPECT_EQ(ItemOf(menu, command::kEditTappedLandmark).id, 32817);

  // Beyond 自宅's square but inside 駅's.
  Menu({112, 100});
  // 112 is 12 pixels from 自宅, whose range is 5, but 8 from 駅, whose range is 10.
  EXPECT_EQ(view->selection.tappedLandmark, 1);
}

TEST_F(LandmarkMenu, TheActionItemFollowsTheType) {
  struct Case {
    uint8_t type;
    std::u16string text;  // empty: no action item
  } cases[] = {{0, u"音声合成"}, {2, u"音声合成"},  {5, u"音声合成"},
               {6, u"画像表示"}, {7, u"WEBを開く"}, {8, u"駅|\\My Documents\\a.pdfを開く"},
               {9, u""},         {255, u""}};
  for (const Case& c : cases) {
    document.landmarks[2].type = c.type;
    // The part before the bar is for speaking and the part after it names a file. The text stays
    // the same for every type, so the differences in the menu come from the type alone; type 8
    // puts the whole text, bar included, into its label.
    document.landmarks[2].text = u"駅|\\My Documents\\a.pdf";
    const std::vector<MenuItem> menu = Menu({300, 300});
    EXPECT_EQ(view->selection.tappedLandmark, 2);
    if (c.text.empty()) {
      // Nine items of the landmark menu plus the separator and the ruler. The edit item and the
      // three switches fill indexes 0 to 3, so without an action item the separator moves up to
      // index 4, where the action would stand.
      EXPECT_EQ(menu.size(), 9u + 2u) << int{c.type};
      EXPECT_EQ(menu[4].id, 0);
    } else {
      ASSERT_EQ(menu.size(), 10u + 2u);
      EXPECT_EQ(menu[4].id, command::kPlayLandmark);
      EXPECT_EQ(menu[4].text, c.text) << int{c.type};
    }
  }
}

TEST_F(LandmarkMenu, OnAnEmptySpotOnlyPasteAndNewAndSearch) {
  // A stale index from an earlier tap. The tap on an empty spot must put it back to -1, or the
  // copy item would still refer to 公園.
  view->selection.tappedLandmark = 2;
  std::vector<MenuItem> menu = Menu({600, 600});
  EXPECT_EQ(Texts(menu), (std::vector<std::u16string>{u"貼り付け", u"コピー", u"新規目印",
                                                      u"地図の検索", u"-", u"距離を測る"}));
  EXPECT_FALSE(menu[0].enabled);
  EXPECT_FALSE(menu[1].enabled);
  EXPECT_TRUE(menu[2].enabled);
  EXPECT_TRUE(menu[3].enabled);
  EXPECT_EQ(view->selection.tappedLandmark, -1);
  // A clipboard index of 0 is a real slot, so "empty" has to be -1. Paste depends on this index,
  // while copy stays disabled because nothing lies under the tap.
  view->selection.clipboardLandmark = 0;
  menu = Menu({600, 600});
  EXPECT_TRUE(menu[0].enabled);
  EXPECT_FALSE(menu[1].enabled);
}

TEST_F(LandmarkMenu, TheTappedPointFollowsScrollAndZoom) {
  // At 200 % a landmark at map pixel (300, 300) lies at zoomed (600, 600): with the view
  // scrolled to (500, 550) it is under the client point (100, 50).
  view->display.zoomPercent = 200;
  view->UpdateScrollRange();
  view->ScrollTo({500, 550});
  Menu({100, 50});
  // Client point plus scroll, divided by the zoom: (100 + 500) / 2 = 300 and (50 + 550) / 2 = 300,
  // the pixel of 公園. The next tap gives (20 + 500) / 2 = 260, which is 40 pixels off and outside
  // its range of 5.
  EXPECT_EQ(view->selection.tappedLandmark, 2);
  Menu({20, 50});
  EXPECT_EQ(view->selection.tappedLandmark, -1);
}

TEST_F(LandmarkMenu, DisplaySwitchesInvertTheirBitAndMarkTheDocument) {
  struct Case {
    int id;
    uint8_t bit;
  } cases[] = {
      {command::kToggleFlag, 1}, {command::kToggleRange, 2}, {command::kToggleHideName, 16}};
  for (const Case& c : cases) {
    // Cleared in every round, so that each command has to set the mark by itself and cannot pass
    // on the mark of the one before.
    document.SetModifiedFlag(false);
    // Bit 4 belongs to none of the three commands and must survive them. From 7 the results are 6
    // for the flag, 5 for the range and 23 for the hidden name.
    document.landmarks[2].displayBits = 3 | 4;
    Choose({300, 300}, c.id);
    EXPECT_EQ(document.landmarks[2].displayBits, (3 | 4) ^ c.bit);
    EXPECT_TRUE(document.IsModified());
  }
  EXPECT_TRUE(LandmarkFile().empty());  // reaches the file with the next write
}

TEST_F(LandmarkMenu, PlayingSpeaksPlaysOrOpensButNeverLooksAtTheSwitches) {
  // Both switches stand against playing. They concern announcements; a landmark played by hand
  // from the menu is heard or opened regardless.
  view->switches.soundOff = true;
  view->switches.fileExecution = false;
  ASSERT_TRUE(view->speechWorker.Start());
  document.landmarks[2].type = 2;
  document.landmarks[2].text = u"駅|\\My Documents\\x.wav";
  Choose({300, 300}, command::kPlayLandmark);
  // The speech worker speaks on its own thread, so the test has to wait for the text. Only the
  // part before the bar is spoken.
  ASSERT_TRUE(WaitFor([&] { return speech.Spoken().size() == 1; }));
  EXPECT_EQ(speech.Spoken()[0], u"駅");
  document.landmarks[2].type = 5;
  Choose({300, 300}, command::kPlayLandmark);
  // Type 5 plays the file named after the bar, and does so through the uiSound service, not the
  // main sounds.
  EXPECT_EQ(uiSounds.Played(), (std::vector<std::u16string>{u"\\My Documents\\x.wav"}));
  for (uint8_t type : {6, 7, 8}) {
    document.landmarks[2].type = type;
    Choose({300, 300}, command::kPlayLandmark);
  }
  EXPECT_EQ(shell.opened.size(), 3u);
  document.landmarks[2].text = u"駅";  // no file reference: nothing to open
  // The type is still 8 from the loop, so the missing bar alone is what keeps the shell count at
  // three. The speech count below likewise shows that none of the later types spoke.
  Choose({300, 300}, command::kPlayLandmark);
  EXPECT_EQ(shell.opened.size(), 3u);
  EXPECT_EQ(speech.Spoken().size(), 1u);
  view->speechWorker.Stop();
}

// The editor is closed with false, and still the deletion and the reset reach the file and the
// document ends unmodified. The edit command behind kEditLandmarks behaves differently on the same
// answer, as AResetInTheEditCommandIsKeptForTheNextWrite shows.
TEST_F(LandmarkMenu, EditingTheTappedLandmarkEmptiesTheClipboardAndWritesOnAnyClose) {
  // The clipboard holds a slot number and not a copy of the landmark. After an edit that may
  // delete slots the number could name another landmark, so it must be emptied.
  view->selection.clipboardLandmark = 1;
  dialogs.landmarkEditor = [](LandmarkEditor& editor) {
    EXPECT_TRUE(editor.editMode);
    EXPECT_EQ(editor.controls.selectedRow, 1);
    EXPECT_EQ(editor.controls.name, u"駅");
    editor.OnDelete();
    editor.OnClearHistory();
    return false;
  };
  ui.answers = {MessageResult::Yes};
  // 110 is 10 pixels from 自宅, beyond its range of 5, and 6 from 駅, within its range of 10, so slot
  // 1 is edited.
  Choose({110, 100}, command::kEditTappedLandmark);
  EXPECT_EQ(dialogs.landmarkEditorRuns, 1);
  EXPECT_EQ(view->selection.clipboardLandmark, -1);
  EXPECT_EQ(document.landmarkCount, 2);
  EXPECT_EQ(LandmarkFile().size(), EncodeLandmarkFile(2, document.landmarks).size());
  EXPECT_FALSE(document.IsModified());
}

TEST_F(LandmarkMenu, CopyThenPasteProposesTheCopyAtTheTappedPosition) {
  document.landmarks[0].text = u"ただいま";
  Choose({100, 100}, command::kCopyLandmark);
  // Copying stores the slot number 0. The name prefix and the text the editor proposes below are
  // read from that slot at the time of pasting.
  EXPECT_EQ(view->selection.clipboardLandmark, 0);
  EXPECT_TRUE(ItemOf(Menu({600, 600}), command::kPasteLandmark).enabled);

  // Cancelled: nothing written, the clipboard stays.
  dialogs.landmarkEditor = [](LandmarkEditor& editor) {
    EXPECT_TRUE(editor.copyMode);
    EXPECT_FALSE(editor.editMode);
    EXPECT_EQ(editor.controls.name, u"コピー～自宅");
    EXPECT_EQ(editor.controls.text, u"ただいま");
    // The copy takes its position from the tap and not from 自宅: (510, 520) gives latitude 127880
    // and longitude 503610.
    EXPECT_EQ(editor.latitude, 128400.0 - 520);
    EXPECT_EQ(editor.longitude, 503100.0 + 510);
    editor.OnClearHistory();  // ends with 6, not OK
    return false;
  };
  Choose({510, 520}, command::kPasteLandmark);
  EXPECT_EQ(dialogs.landmarkEditorRuns, 1);
  EXPECT_EQ(view->selection.clipboardLandmark, 0);
  EXPECT_TRUE(LandmarkFile().empty());
  EXPECT_TRUE(document.IsModified());  // the reset reaches the file with the next write

  // Registers this time and returns true only if the editor ended with OK, which is what makes the
  // view write the file and empty the clipboard.
  dialogs.landmarkEditor = [](LandmarkEditor& editor) {
    editor.OnRegister();
    return editor.result() == LandmarkEditor::kResultOk;
  };
  Choose({510, 520}, command::kPasteLandmark);
  EXPECT_EQ(document.landmarkCount, 4);
  EXPECT_EQ(document.landmarks[3].name, u"コピー～自宅");
  EXPECT_EQ(document.landmarks[3].latitude, 128400.0 - 520);
  EXPECT_FALSE(LandmarkFile().empty());
  EXPECT_EQ(view->selection.clipboardLandmark, -1);
  EXPECT_FALSE(ItemOf(Menu({600, 600}), command::kPasteLandmark).enabled);
}

// The clipboard still names slot 2 while the count has dropped to 2, so the highest valid slot is
// 1. The stale number must be caught before the editor opens, or the paste would propose a
// landmark that is no longer there.
TEST_F(LandmarkMenu, APasteAfterTheCopiedSlotWasRemovedDoesNothing) {
  Choose({300, 300}, command::kCopyLandmark);
  document.landmarkCount = 2;  // landmarks deleted since the copy
  Choose({600, 600}, command::kPasteLandmark);
  EXPECT_EQ(dialogs.landmarkEditorRuns, 0);
  EXPECT_EQ(view->selection.clipboardLandmark, -1);
}

TEST_F(LandmarkMenu, NewLandmarkAtTheTappedPointOrAtZeroWithoutCalibration) {
  dialogs.landmarkEditor = [this](LandmarkEditor& editor) {
    EXPECT_FALSE(editor.editMode);
    // The proposed number is the count plus one, read when the editor runs: 目印4 in the first round
    // and 目印5 in the second.
    EXPECT_EQ(editor.controls.name,
              u"目印" + Utf16FromUtf8(std::to_string(document.landmarkCount + 1)));
    editor.OnRegister();
    return true;
  };
  Choose({700, 650}, command::kNewLandmark);
  ASSERT_EQ(document.landmarkCount, 4);
  EXPECT_EQ(document.landmarks[3].latitude, 128400.0 - 650);
  EXPECT_EQ(document.landmarks[3].longitude, 503100.0 + 700);
  EXPECT_EQ(LandmarkFile().size(), EncodeLandmarkFile(4, document.landmarks).size());

  // Without a calibration the pixel cannot be turned into a position. The landmark is still made,
  // at latitude and longitude zero, instead of the command being refused.
  view->map.calibration = Calibration::Unset();
  Choose({700, 650}, command::kNewLandmark);
  ASSERT_EQ(document.landmarkCount, 5);
  EXPECT_EQ(document.landmarks[4].latitude, 0.0);
  EXPECT_EQ(document.landmarks[4].longitude, 0.0);
}

TEST_F(LandmarkMenu, EditCommandWritesAndCentresOnTheLastPosition) {
  dialogs.landmarkEditor = [](LandmarkEditor& editor) {
    // Row 2 is slot 2, 公園. The command centres the map on the row that was selected last, here at
    // scroll position (180, 166).
    editor.OnSelectionChanged(2);
    editor.OnOk();
    return true;
  };
  EXPECT_TRUE(view->commands().Execute(command::kEditLandmarks));
  EXPECT_EQ(ui.waitCursorShown, 1);
  // The depth is back at zero after the one showing, so the command took its wait cursor away
  // again.
  EXPECT_EQ(ui.waitCursorDepth, 0);
  EXPECT_FALSE(LandmarkFile().empty());
  // 公園 at (300, 300) in the middle of the 240 x 268 window.
  EXPECT_EQ(view->scroll().position().x, 300 - 120);
  EXPECT_EQ(view->scroll().position().y, 300 - 134);
}

TEST_F(LandmarkMenu, AResetInTheEditCommandIsKeptForTheNextWrite) {
  document.landmarks[0].passCount = 4;
  ui.answers = {MessageResult::Yes};
  dialogs.landmarkEditor = [](LandmarkEditor& editor) {
    editor.OnSelectionChanged(1);
    editor.OnDelete();
    editor.OnClearHistory();
    // Closing with false makes this command skip the write. The changes stay in the document,
    // which is marked modified, and closing the frame below writes them.
    return false;
  };
  view->commands().Execute(command::kEditLandmarks);
  EXPECT_TRUE(LandmarkFile().empty());
  EXPECT_EQ(document.landmarkCount, 2);  // the table agrees with its slots
  // Deleting row 1 moves 公園 down from slot 2, so no gap is left in the table.
  EXPECT_EQ(document.landmarks[1].name, u"公園");
  EXPECT_EQ(document.landmarks[0].passCount, 0);
  EXPECT_TRUE(document.IsModified());
  EXPECT_TRUE(document.CanCloseFrame());
  EXPECT_EQ(LandmarkFile().size(), EncodeLandmarkFile(2, document.landmarks).size());
}

// The command toggles: the checked state and the stored setting have to change together both ways,
// or the switch would come back different at the next start.
TEST_F(LandmarkMenu, FileExecutionSwitch) {
  EXPECT_FALSE(view->commands().State(command::kFileExecution).checked);
  view->commands().Execute(command::kFileExecution);
  EXPECT_TRUE(view->commands().State(command::kFileExecution).checked);
  EXPECT_EQ(ReadInt(settings, setting::kSetaExec), 1);
  view->commands().Execute(command::kFileExecution);
  EXPECT_FALSE(view->commands().State(command::kFileExecution).checked);
  EXPECT_EQ(ReadInt(settings, setting::kSetaExec), 0);
}

TEST_F(LandmarkMenu, SoundOffSwitchFollowsTheDesktopSound) {
  struct Case {
    const char* name;
    std::optional<bool> muted;
    bool soundOff;
    std::u16string text;
    bool enabled, checked;
  } cases[] = {{"Unknown", std::nullopt, false, u"音設定(ｺﾝﾊﾟﾈ)", false, false},
               {"Muted", true, true, u"音設定(ｺﾝﾊﾟﾈ)", false, false},
               {"On", false, false, u"音無し", true, false},
               {"OnAndSwitchedOff", false, true, u"音無し", true, true}};
  for (const Case& c : cases) {
    systemSound.muted = c.muted;
    view->switches.soundOff = c.soundOff;
    const CommandState state = view->commands().State(command::kSoundOff);
    EXPECT_EQ(state.text, c.text) << c.name;
    EXPECT_EQ(state.enabled, c.enabled) << c.name;
    EXPECT_EQ(state.checked, c.checked) << c.name;
  }
  view->switches.soundOff = false;
  // systemSound.muted is still false from the last case, which leaves the command enabled here.
  view->commands().Execute(command::kSoundOff);
  EXPECT_TRUE(view->switches.soundOff);
  EXPECT_EQ(ReadInt(settings, setting::kSetaSound), 1);
}

TEST_F(LandmarkMenu, ExchangeFileCommandsGoThroughTheFileBrowser) {
  dialogs.fileBrowser = [&](FileBrowserDialog& browser) {
    EXPECT_TRUE(browser.saveMode);
    EXPECT_EQ(browser.folder, Utf16FromUtf8(temp.path()));
    EXPECT_EQ(browser.pattern, u"/*.mm5");
    EXPECT_EQ(browser.confirmText, u"書出");
    // Typed without an extension; the file found afterwards is all.mm5, so the ending is added on
    // the way.
    browser.nameField = u"all";
    return browser.OnConfirm();
  };
  view->commands().Execute(command::kExportLandmarks);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"書き出しました");
  EXPECT_FALSE(ReadFileText(temp.File("all.mm5")).empty());

  dialogs.fileBrowser = [&](FileBrowserDialog& browser) {
    EXPECT_FALSE(browser.saveMode);
    EXPECT_EQ(browser.pattern, u"/*.mm5");
    for (size_t i = 0; i < browser.entries.size(); ++i) {
      // The browser puts a space before the name in its entry text, so the comparison includes it.
      // The double tap then accepts the dialog without a further confirmation.
      if (browser.entries[i].text == u" all.mm5") browser.OnDoubleTap(static_cast<int>(i));
    }
    return browser.accepted();
  };
  // Each landmark meets itself: skip 自宅, add 駅 again, skip 公園.
  ui.answers = {MessageResult::Yes, MessageResult::No, MessageResult::Yes};
  view->commands().Execute(command::kImportLandmarks);
  // One message from the export, three questions and the closing message. That makes shown[2] the
  // second question, the one about 駅, and the single No adds one landmark to the three.
  ASSERT_EQ(ui.shown.size(), 5u);
  EXPECT_EQ(ui.shown[2].text, DuplicateQuestion(u"駅", u"駅"));
  EXPECT_EQ(ui.shown.back().text, u"1件追加しました");
  EXPECT_EQ(document.landmarkCount, 4);

  // A cancelled browser must end the import without a message, not even one saying that nothing
  // was added.
  dialogs.fileBrowser = [](FileBrowserDialog&) { return false; };
  const size_t before = ui.shown.size();
  view->commands().Execute(command::kImportLandmarks);
  EXPECT_EQ(ui.shown.size(), before);
}

}  // namespace

namespace {

// "距離を測る": on from the tap-and-hold point, a point per tap (a stroke still only moves
// the map), measured on the ellipsoid as geod measures it, off by Escape or the menu; its
// line kept as landmarks or as track points.
TEST_F(LandmarkMenu, RulerMeasuresTheTappedLineOnTheEllipsoid) {
  view->OnInitialUpdate();
  Choose({10, 20}, command::kMeasureDistance);
  ASSERT_TRUE(view->ruler.active);
  ASSERT_EQ(view->ruler.points.size(), 1u);
  EXPECT_EQ(view->ruler.points[0].latitude, 128400.0 - 20);
  EXPECT_EQ(view->ruler.points[0].longitude, 503100.0 + 10);

  // The point is taken where the pen is lifted. The last tap goes down at (230, 260) and up at
  // (233, 258), and it is the second pair that the checks below expect.
  for (Point tap : {Point{10, 260}, Point{230, 260}}) {
    view->OnPenDown(tap);
    view->OnPenUp(Point{tap.x + 3, tap.y - 2});  // a tap may wobble a little
  }
  view->OnPenDown({100, 100});
  // A move of 60 pixels is no wobble, so it adds no point: the count stays at the menu's point
  // plus two taps.
  view->OnPenUp({160, 100});  // a stroke
  ASSERT_EQ(view->ruler.points.size(), 3u);
  EXPECT_EQ(view->ruler.points[2].latitude, 128400.0 - 258);
  EXPECT_EQ(view->ruler.points[2].longitude, 503100.0 + 233);

  const RulerSummary summary = SummarizeRuler(view->ruler.points);
  ASSERT_EQ(summary.legMetres.size(), 2u);
  EXPECT_GT(summary.totalMetres, 10000.0);
  if (IsOnPath("geod")) {
    std::vector<std::vector<double>> legs;
    const auto& p = view->ruler.points;
    // Runs once more than there are legs. The last round, i = 2, goes from the third point back to
    // the first, so its distance can be compared with backToStartMetres.
    for (size_t i = 0; i + 1 <= p.size(); ++i) {
      const RulerPoint& a = p[i];
      const RulerPoint& b = i + 1 < p.size() ? p[i + 1] : p[0];
      legs.push_back(
          {a.latitude / 3600, a.longitude / 3600, b.latitude / 3600, b.longitude / 3600});
    }
    // With -I geod solves the inverse problem and prints for each pair the azimuth, the back
    // azimuth and the distance, so column 0 is the bearing and column 2 the length in metres.
    const auto geod =
        RunProjTool("geod", {"-I", "+ellps=WGS84", "-f", "%.9f", "-F", "%.6f"}, legs, 3);
    ASSERT_EQ(geod.size(), 3u);
    EXPECT_NEAR(summary.totalMetres, geod[0][2] + geod[1][2], 0.001);
    EXPECT_NEAR(summary.backToStartMetres, geod[2][2], 0.001);
    // geod gives azimuths from -180 to 180 and the ruler counts from 0 to 360: -90 becomes 270.
    const double azimuth = geod[1][0] < 0 ? geod[1][0] + 360 : geod[1][0];
    EXPECT_NEAR(summary.lastBearingDeg, azimuth, 1e-7);
  }
  // The frame shows the summary.
  bool total = false;
  for (const auto& call : drawing.calls) {
    total = total || call.text.starts_with(u"合計 ");
  }
  EXPECT_TRUE(total);

  // While it is on the menu offers to keep the line.
  const std::vector<MenuItem> menu = Menu({50, 50});
  EXPECT_TRUE(ItemOf(menu, command::kMeasureDistance).checked);
  EXPECT_TRUE(ItemOf(menu, command::kRulerToTrack).enabled);
  Choose({50, 50}, command::kRulerToLandmarks);
  // Three landmarks from the fixture plus one per ruler point. They follow in slots 3 to 5 in the
  // order of the taps, named from 測点1 on.
  ASSERT_EQ(document.landmarkCount, 6);
  EXPECT_EQ(document.landmarks[3].name, u"測点1");
  EXPECT_EQ(document.landmarks[5].latitude, 128400.0 - 258);
  EXPECT_FALSE(LandmarkFile().empty());
  // Taken before the command, so the checks hold whether or not the track had points: the line
  // must be appended behind them.
  const int32_t before = document.track.trackCount;
  Choose({50, 50}, command::kRulerToTrack);
  EXPECT_EQ(document.track.trackCount, before + 3);
  EXPECT_EQ(document.track.points[static_cast<size_t>(before)].longitude, 503100.0 + 10);
  // A segment of its own, and the next point begins another.
  EXPECT_TRUE(before == 0 || document.track.StartsSegment(before));
  EXPECT_FALSE(document.track.StartsSegment(before + 1));
  EXPECT_TRUE(document.track.penUp);

  // Escape ends it (through the posted menu command, as the menu would).
  window.posted.clear();
  view->OnKeyDown(virtual_key::kEscape, 1);
  // The key posts the command and does not run it. The fake window just collects posted commands,
  // so the test executes it in place of a message loop.
  ASSERT_EQ(window.posted, (std::vector<int>{command::kMeasureDistance}));
  view->commands().Execute(command::kMeasureDistance);
  EXPECT_FALSE(view->ruler.active);
  EXPECT_TRUE(view->ruler.points.empty());
  // A tap now is a tap only.
  view->OnPenDown({10, 10});
  view->OnPenUp({10, 10});
  EXPECT_TRUE(view->ruler.points.empty());
}

}  // namespace
