// The landmark commands of the view: the editor's openings, the tap-and-hold menu's
// commands, the announcement switches and the exchange-file commands.
#include <algorithm>

#include "base/CommandIds.h"
#include "base/Text.h"
#include "dialogs/FileBrowserDialog.h"
#include "dialogs/LandmarkEditor.h"
#include "render/ViewMath.h"
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"

namespace {

bool ValidIndex(int32_t index, int32_t count) {
  return index >= 0 && index < std::clamp(count, 0, kLandmarkSlots);
}

}  // namespace

void CMyKurevoView::AddLandmarkCommands() {
  auto editorServices = [this] {
    return LandmarkEditorServices{ui_,       dialogs_,      shell_,  uiSound_,
                                  recorder_, &speechWorker, folders_};
  };

  commands_.Add(command::kEditLandmarks, [this, editorServices] {
    LandmarkEditor editor(document_.landmarks, document_.landmarkCount, editorServices());
    editor.editMode = true;
    editor.Open();
    if (RunLandmarkEditor(editor) != LandmarkEditor::kResultOk) return;
    ui_.BeginWaitCursor();
    document_.WriteLandmarkFile(editor.count());
    int32_t x = 0, y = 0;
    if (mapSurface.IsValid() &&
        calibration.PositionToPixel(editor.latitude, editor.longitude, x, y) && x >= 0 && y >= 0 &&
        x < documentExtent.width && y < documentExtent.height) {
      CenterOn(x, y);
    }
    ui_.EndWaitCursor();
    Refresh(true);
  });

  commands_.Add(command::kNewLandmark, [this, editorServices] {
    LandmarkEditor editor(document_.landmarks, document_.landmarkCount, editorServices());
    NewLandmarkPosition(editor.latitude, editor.longitude);
    editor.Open();
    if (RunLandmarkEditor(editor) != LandmarkEditor::kResultOk) return;
    document_.WriteLandmarkFile(editor.count());
    Refresh(true);
  });

  commands_.Add(command::kEditTappedLandmark, [this, editorServices] {
    clipboardLandmark = -1;
    LandmarkEditor editor(document_.landmarks, document_.landmarkCount, editorServices());
    editor.editMode = true;
    editor.initialRow = ValidIndex(tappedLandmark, document_.landmarkCount) ? tappedLandmark : -1;
    editor.Open();
    RunLandmarkEditor(editor);
    // Whatever the editor ended with, the table as it left it is stored.
    document_.WriteLandmarkFile(editor.count());
    Refresh(true);
  });

  auto toggle = [this](uint8_t bit) {
    if (!ValidIndex(tappedLandmark, document_.landmarkCount)) return;
    document_.landmarks[static_cast<size_t>(tappedLandmark)].displayBits ^= bit;
    document_.SetModifiedFlag();
    Refresh(false);
  };
  commands_.Add(command::kToggleFlag, [toggle] { toggle(landmark_display::kFlag); });
  commands_.Add(command::kToggleRange, [toggle] { toggle(landmark_display::kRange); });
  commands_.Add(command::kToggleHideName, [toggle] { toggle(landmark_display::kHideName); });

  commands_.Add(command::kPlayLandmark, [this] {
    if (!ValidIndex(tappedLandmark, document_.landmarkCount)) return;
    PlayLandmark(document_.landmarks[static_cast<size_t>(tappedLandmark)]);
  });

  commands_.Add(command::kCopyLandmark, [this] { clipboardLandmark = tappedLandmark; });

  commands_.Add(command::kPasteLandmark, [this, editorServices] {
    if (clipboardLandmark == -1) return;
    // The clipboard is an index: landmarks deleted or reloaded since the copy can leave it
    // pointing past the table, and then there is nothing to paste any more.
    if (!ValidIndex(clipboardLandmark, document_.landmarkCount)) {
      clipboardLandmark = -1;
      return;
    }
    Landmark pasted = document_.landmarks[static_cast<size_t>(clipboardLandmark)];
    NewLandmarkPosition(pasted.latitude, pasted.longitude);
    LandmarkEditor editor(document_.landmarks, document_.landmarkCount, editorServices());
    editor.copyMode = true;
    editor.templateLandmark = pasted;
    editor.latitude = pasted.latitude;
    editor.longitude = pasted.longitude;
    editor.Open();
    if (RunLandmarkEditor(editor) != LandmarkEditor::kResultOk) return;
    document_.WriteLandmarkFile(editor.count());
    Refresh(true);
    clipboardLandmark = -1;
  });

  commands_.Add(
      command::kFileExecution,
      [this] {
        fileExecution = !fileExecution;
        WriteInt(settings_, setting::kSetaExec, fileExecution ? 1 : 0);
      },
      [this](CommandState& state) { state.checked = fileExecution; });

  commands_.Add(
      command::kSoundOff,
      [this] {
        soundOff = !soundOff;
        WriteInt(settings_, setting::kSetaSound, soundOff ? 1 : 0);
      },
      [this](CommandState& state) {
        // The switch is offered while the desktop's own sound is on; a muted or missing
        // output sends the user to the desktop's settings.
        const std::optional<bool> muted = systemSound_.OutputMuted();
        if (muted && !*muted) {
          state.text = u"音無し";
          state.checked = soundOff;
        } else {
          state.text = u"音設定(ｺﾝﾊﾟﾈ)";
          state.enabled = false;
        }
      });

  commands_.Add(command::kExportLandmarks, [this] { ChooseExchangeFile(true); });
  commands_.Add(command::kImportLandmarks, [this] { ChooseExchangeFile(false); });
}

int CMyKurevoView::RunLandmarkEditor(LandmarkEditor& editor) {
  dialogs_.Run(editor);
  // The editor changes the slots in place from its first register, delete or reset; the
  // document's count follows it on every close, so the table never holds a count that
  // disagrees with its slots. A reset ("通過履歴を削除") is not written here: the flag makes
  // the next write, at the latest when the frame closes, store it.
  if (editor.result() != LandmarkEditor::kResultOk &&
      (editor.count() != document_.landmarkCount ||
       editor.result() == LandmarkEditor::kResultHistoryCleared)) {
    document_.landmarkCount = editor.count();
    document_.SetModifiedFlag();
  }
  return editor.result();
}

void CMyKurevoView::NewLandmarkPosition(double& latitude, double& longitude) {
  FixSnapshot fix;
  if (ReceiverState* state = ReceiverStateOrNull(); state && state->TakeSnapshot(fix)) {
    latitude = fix.latitude;
    longitude = fix.longitude;
    return;
  }
  const Point scroll = scroll_.position();
  const int32_t x = ToUnzoomed(ClampToInt32(static_cast<int64_t>(scroll.x) + pointedPosition.x));
  const int32_t y = ToUnzoomed(ClampToInt32(static_cast<int64_t>(scroll.y) + pointedPosition.y));
  if (!calibration.PixelToPosition(x, y, latitude, longitude)) latitude = longitude = 0.0;
}

void CMyKurevoView::PlayLandmark(const Landmark& landmark) {
  const std::u16string reference = FileReference(landmark.text);
  if (landmark.type >= 6) {
    if (!reference.empty()) shell_.Open(reference);
  } else if (landmark.type == 5) {
    if (!reference.empty()) uiSound_.Play(reference);
  } else {
    speechWorker.Speak(SpokenPart(landmark.text));
  }
}

void CMyKurevoView::ChooseExchangeFile(bool save) {
  FileBrowserDialog browser(ui_);
  browser.saveMode = save;
  browser.folder = Utf16FromUtf8(folders_.documents);
  if (browser.folder == u"/") browser.folder.clear();
  browser.pattern = u"/*.mm5";
  browser.Open();
  if (!dialogs_.Run(browser) || browser.resultPath.empty()) return;
  const std::string path = Utf8FromUtf16(browser.resultPath);
  if (save) {
    document_.ExportLandmarks(path);
  } else {
    document_.ImportLandmarks(path);
  }
}
