/*
 * Registers the landmark commands as handlers in the command table and builds the tap-and-hold
 * menu that offers many of them. BuildLandmarkMenu stores the hit landmark's index in the view's
 * selection, and the edit, toggle, play and copy handlers later act on that index, so the menu has
 * to be built before they run. The editor works directly on the document's slots;
 * RunLandmarkEditor then settles the count, and the handlers write the file or set the modified
 * flag. Since a stored index can go stale, handlers check it against the current count before
 * reading a slot.
 */
#include "view/LandmarkCommands.h"

#include <algorithm>

#include "alarms/ShellOpener.h"
#include "alarms/SystemSound.h"
#include "base/CommandIds.h"
#include "base/Text.h"
#include "data/Landmark.h"
#include "dialogs/FileBrowserDialog.h"
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"

namespace {

// The count is clamped first, so even a count beyond the table cannot let through an index outside
// the slots. With a count of 3, indexes 0 to 2 pass, and -1, the mark for "none", fails.
bool ValidIndex(int32_t index, int32_t count) {
  return index >= 0 && index < std::clamp(count, 0, kLandmarkSlots);
}

MenuItem Item(int id, std::u16string text, bool enabled = true, bool checked = false) {
  return MenuItem{id, std::move(text), enabled, checked, {}};
}

}  // namespace

// The editor services are kept as a copy, so the struct passed in may go; whatever its members
// refer to must stay.
LandmarkCommands::LandmarkCommands(CMyKurevoView& view, CommandTable& table,
                                   SettingsStore& settings, const LandmarkEditorServices& editor,
                                   SystemSound& systemSound)
    : view_(view), settings_(settings), editor_(editor), systemSound_(systemSound) {
  Add(table);
}

// The handlers hold references to the document, the selection and the switches, not copies, so
// they see the state at the time a command runs.
void LandmarkCommands::Add(CommandTable& table) {
  CMyKurevoDoc& document = view_.document();
  LandmarkSelection& selection = view_.selection;

  table.Add(command::kEditLandmarks, [this, &document] {
    LandmarkEditor editor(document.landmarks, document.landmarkCount, editor_);
    editor.coordinateFormat = view_.options.coordinateFormat;
    editor.jprSystem = view_.options.jprSystem;
    editor.hasHere = view_.CurrentFix(editor.hereLatitude, editor.hereLongitude);
    editor.editMode = true;
    editor.Open();
    // A close without Ok writes no file here; RunLandmarkEditor has already taken over a changed
    // count.
    if (RunLandmarkEditor(editor) != LandmarkEditor::kResultOk) return;
    editor_.ui.BeginWaitCursor();
    document.WriteLandmarkFile(editor.count());
    ViewMap& map = view_.map;
    int32_t x = 0, y = 0;
    // The surface is tested first, so the georeference is asked only while a map is loaded. A
    // position off the map leaves the view where it is: on a map 800 wide, x may be 0 to 799.
    if (map.mapSurface.IsValid() &&
        map.Geo().PositionToPixel(editor.latitude, editor.longitude, x, y) && x >= 0 && y >= 0 &&
        x < map.documentExtent.width && y < map.documentExtent.height) {
      view_.CenterOn(x, y);
    }
    editor_.ui.EndWaitCursor();
    view_.Refresh(true);
  });

  table.Add(command::kNewLandmark, [this, &document] {
    LandmarkEditor editor(document.landmarks, document.landmarkCount, editor_);
    editor.coordinateFormat = view_.options.coordinateFormat;
    editor.jprSystem = view_.options.jprSystem;
    editor.hasHere = view_.CurrentFix(editor.hereLatitude, editor.hereLongitude);
    // A new landmark starts at the position the view supplies, which the user can still change in
    // the editor.
    view_.FixOrTappedPosition(editor.latitude, editor.longitude);
    editor.Open();
    if (RunLandmarkEditor(editor) != LandmarkEditor::kResultOk) return;
    document.WriteLandmarkFile(editor.count());
    view_.Refresh(true);
  });

  table.Add(command::kEditTappedLandmark, [this, &document, &selection] {
    // The copied index is dropped before the editor can change the slots, as it might name a
    // different landmark afterwards.
    selection.clipboardLandmark = -1;
    LandmarkEditor editor(document.landmarks, document.landmarkCount, editor_);
    editor.coordinateFormat = view_.options.coordinateFormat;
    editor.jprSystem = view_.options.jprSystem;
    editor.hasHere = view_.CurrentFix(editor.hereLatitude, editor.hereLongitude);
    editor.editMode = true;
    // An index that no longer fits the table becomes -1, so the editor never gets a row past the
    // count.
    editor.initialRow = ValidIndex(selection.tappedLandmark, document.landmarkCount)
                            ? selection.tappedLandmark
                            : -1;
    editor.Open();
    RunLandmarkEditor(editor);
    // Whatever the editor ended with, the table as it left it is stored.
    document.WriteLandmarkFile(editor.count());
    view_.Refresh(true);
  });

  // The three toggle handlers each capture this lambda by value, because the local one ends with
  // Add.
  auto toggle = [this, &document, &selection](uint8_t bit) {
    if (!ValidIndex(selection.tappedLandmark, document.landmarkCount)) return;
    document.landmarks[static_cast<size_t>(selection.tappedLandmark)].displayBits ^= bit;
    // Only marks the document as changed; the file is not written at each toggle.
    document.SetModifiedFlag();
    view_.Refresh(false);
  };
  table.Add(command::kToggleFlag, [toggle] { toggle(landmark_display::kFlag); });
  table.Add(command::kToggleRange, [toggle] { toggle(landmark_display::kRange); });
  table.Add(command::kToggleHideName, [toggle] { toggle(landmark_display::kHideName); });

  table.Add(command::kPlayLandmark, [this, &document, &selection] {
    if (!ValidIndex(selection.tappedLandmark, document.landmarkCount)) return;
    PlayLandmark(document.landmarks[static_cast<size_t>(selection.tappedLandmark)]);
  });

  // Copies the index and not the landmark, so a later paste takes the slot's contents as they are
  // then.
  table.Add(command::kCopyLandmark,
            [&selection] { selection.clipboardLandmark = selection.tappedLandmark; });

  table.Add(command::kPasteLandmark, [this, &document, &selection] {
    if (selection.clipboardLandmark == -1) return;
    // The clipboard is an index: landmarks deleted or reloaded since the copy can leave it
    // pointing past the table, and then there is nothing to paste any more.
    if (!ValidIndex(selection.clipboardLandmark, document.landmarkCount)) {
      selection.clipboardLandmark = -1;
      return;
    }
    // A copy of the slot, so giving it the new position below leaves the original landmark where
    // it was.
    Landmark pasted = document.landmarks[static_cast<size_t>(selection.clipboardLandmark)];
    view_.FixOrTappedPosition(pasted.latitude, pasted.longitude);
    LandmarkEditor editor(document.landmarks, document.landmarkCount, editor_);
    editor.coordinateFormat = view_.options.coordinateFormat;
    editor.jprSystem = view_.options.jprSystem;
    editor.hasHere = view_.CurrentFix(editor.hereLatitude, editor.hereLongitude);
    editor.copyMode = true;
    editor.templateLandmark = pasted;
    editor.latitude = pasted.latitude;
    editor.longitude = pasted.longitude;
    editor.Open();
    // A cancelled paste keeps the clipboard and can be tried again; after a completed one the
    // index is cleared, and the next paste needs a new copy.
    if (RunLandmarkEditor(editor) != LandmarkEditor::kResultOk) return;
    document.WriteLandmarkFile(editor.count());
    view_.Refresh(true);
    selection.clipboardLandmark = -1;
  });

  ViewSwitches& switches = view_.switches;
  table.Add(
      command::kFileExecution,
      [this, &switches] {
        switches.fileExecution = !switches.fileExecution;
        WriteInt(settings_, setting::kSetaExec, switches.fileExecution ? 1 : 0);
      },
      [&switches](CommandState& state) { state.checked = switches.fileExecution; });

  table.Add(
      command::kSoundOff,
      [this, &switches] {
        switches.soundOff = !switches.soundOff;
        WriteInt(settings_, setting::kSetaSound, switches.soundOff ? 1 : 0);
      },
      [this, &switches](CommandState& state) {
        // The switch is offered while the desktop's own sound is on; a muted or missing
        // output sends the user to the desktop's settings.
        const std::optional<bool> muted = systemSound_.OutputMuted();
        // No value means the output's state could not be told, and is treated like a muted one.
        if (muted && !*muted) {
          state.text = u"音無し";
          state.checked = switches.soundOff;
        } else {
          state.text = u"音設定(ｺﾝﾊﾟﾈ)";
          state.enabled = false;
        }
      });

  table.Add(command::kExportLandmarks, [this] { ChooseExchangeFile(true); });
  table.Add(command::kImportLandmarks, [this] { ChooseExchangeFile(false); });
}

// Goes through the slots in order, so where squares overlap the lowest index wins. The range is a
// half side in the same unit as the position: latitude 1000 with range 5 takes 995 to 1005, both
// ends included, and longitude must fit likewise.
int32_t LandmarkCommands::HitTestLandmark(double latitude, double longitude) const {
  const CMyKurevoDoc& document = view_.document();
  const int32_t count = std::clamp(document.landmarkCount, 0, kLandmarkSlots);
  for (int32_t i = 0; i < count; ++i) {
    const Landmark& l = document.landmarks[static_cast<size_t>(i)];
    // The square's edges belong to it, as they do for a pass.
    if (latitude >= l.latitude - l.range && latitude <= l.latitude + l.range &&
        longitude >= l.longitude - l.range && longitude <= l.longitude + l.range) {
      return i;
    }
  }
  return -1;
}

std::vector<MenuItem> LandmarkCommands::BuildLandmarkMenu(double latitude, double longitude) {
  LandmarkSelection& selection = view_.selection;
  // Tests only that something was copied; the paste handler checks the index against the table
  // again.
  const bool canPaste = selection.clipboardLandmark >= 0;
  std::vector<MenuItem> items;
  const int32_t hit = HitTestLandmark(latitude, longitude);
  if (hit >= 0) {
    selection.tappedLandmark = hit;
    const Landmark& landmark = view_.document().landmarks[static_cast<size_t>(hit)];
    using namespace landmark_display;
    items.push_back(Item(command::kEditTappedLandmark, landmark.name + u"の編集"));
    items.push_back(
        Item(command::kToggleFlag, u"旗を表示", true, (landmark.displayBits & kFlag) != 0));
    items.push_back(
        Item(command::kToggleRange, u"範囲を表示", true, (landmark.displayBits & kRange) != 0));
    items.push_back(Item(command::kToggleHideName, u"名前を非表示", true,
                         (landmark.displayBits & kHideName) != 0));
    // The label depends on the type, and a type above 8 gets no play item.
    if (landmark.type <= 5) {
      items.push_back(Item(command::kPlayLandmark, u"音声合成"));
    } else if (landmark.type == 6) {
      items.push_back(Item(command::kPlayLandmark, u"画像表示"));
    } else if (landmark.type == 7) {
      items.push_back(Item(command::kPlayLandmark, u"WEBを開く"));
    } else if (landmark.type == 8) {
      items.push_back(Item(command::kPlayLandmark, landmark.text + u"を開く"));
    }
    items.push_back(MenuItem{});  // separator
    items.push_back(Item(command::kPasteLandmark, u"貼り付け", canPaste));
    items.push_back(Item(command::kCopyLandmark, u"コピー"));
  } else {
    // Clears the last hit, so that a command run after a tap on empty ground finds no landmark to
    // act on.
    selection.tappedLandmark = -1;
    items.push_back(Item(command::kPasteLandmark, u"貼り付け", canPaste));
    // Disabled because copying now would put -1 into the clipboard and lose an earlier copy.
    items.push_back(Item(command::kCopyLandmark, u"コピー", false));
  }
  items.push_back(Item(command::kNewLandmark, u"新規目印"));
  items.push_back(Item(command::kSearchMap, u"地図の検索"));
  // Beside the device's items: the ruler, and what its line can become while it is on.
  const RulerState& ruler = view_.ruler;
  items.push_back(MenuItem{});
  items.push_back(Item(command::kMeasureDistance, u"距離を測る", true, ruler.active));
  if (ruler.active) {
    // One measured point is enough for landmarks, but a track needs two; with a single point the
    // first item is enabled and the second greyed.
    items.push_back(Item(command::kRulerToLandmarks, u"測った線を目印に", !ruler.points.empty()));
    items.push_back(Item(command::kRulerToTrack, u"測った線を軌跡に", ruler.points.size() >= 2));
  }
  return items;
}

int LandmarkCommands::RunLandmarkEditor(LandmarkEditor& editor) {
  editor_.dialogs.Run(editor);
  // The editor changes the slots in place from its first register, delete or reset; the
  // document's count follows it on every close, so the table never holds a count that
  // disagrees with its slots. A reset ("通過履歴を削除") is not written here: the flag makes
  // the next write, at the latest when the frame closes, store it.
  CMyKurevoDoc& document = view_.document();
  // Ok is left out because the handlers then pass the editor's count to WriteLandmarkFile
  // themselves. A cleared history must be named separately, as it can leave the count unchanged
  // and would otherwise go unmarked.
  if (editor.result() != LandmarkEditor::kResultOk &&
      (editor.count() != document.landmarkCount ||
       editor.result() == LandmarkEditor::kResultHistoryCleared)) {
    document.landmarkCount = editor.count();
    document.SetModifiedFlag();
  }
  return editor.result();
}

// Types below 5 are spoken, 5 is played as a sound and 6 upwards are opened through the shell.
// From type 5 on, a text without a file reference does nothing.
void LandmarkCommands::PlayLandmark(const Landmark& landmark) {
  const std::u16string reference = FileReference(landmark.text);
  if (landmark.type >= 6) {
    if (!reference.empty()) editor_.shell.Open(reference);
  } else if (landmark.type == 5) {
    if (!reference.empty()) editor_.sound.Play(reference);
  } else {
    view_.speechWorker.Speak(SpokenPart(landmark.text));
  }
}

void LandmarkCommands::ChooseExchangeFile(bool save) {
  FileBrowserDialog browser(editor_.ui);
  browser.saveMode = save;
  browser.folder = Utf16FromUtf8(editor_.folders.documents);
  if (browser.folder == u"/") browser.folder.clear();
  browser.pattern = u"/*.mm5";
  browser.Open();
  // Both a cancelled dialog and an empty path end here, with nothing exported or imported.
  if (!editor_.dialogs.Run(browser) || browser.resultPath.empty()) return;
  const std::string path = Utf8FromUtf16(browser.resultPath);
  if (save) {
    view_.document().ExportLandmarks(path);
  } else {
    view_.document().ImportLandmarks(path);
  }
}
