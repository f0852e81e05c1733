#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/DeviceFolders.h"
#include "data/Landmark.h"

class Ui;
class DialogHost;
class ShellOpener;
class SoundPlayer;
class SpeechWorker;
class VoiceRecorder;

// What the editor reaches beyond the table. Everything must outlive the editor.
struct LandmarkEditorServices {
  Ui& ui;
  DialogHost& dialogs;      // the file browser and the detail settings
  ShellOpener& shell;       // "PLAY" of a file reference
  SoundPlayer& sound;       // "PLAY" of a sound file, on the calling thread
  VoiceRecorder& recorder;  // "REC"
  SpeechWorker* speech;     // "PLAY" of the spoken part; may be null
  DeviceFolders folders;
};

// "目印": creates one landmark, or edits, deletes and resets the whole table. It works on
// the document's slots in place and hands the count back; the command that opened it writes
// the landmark file. Modes: edit (the whole table, optionally with a row chosen at the
// start), new (one landmark at a given position) and copy (new, from a template).
//
// The model keeps the dialog's data and, apart from it, what the controls show: actions
// that read the controls take what was typed, actions that show the data replace it.
class LandmarkEditor {
 public:
  static constexpr int kResultOk = 1;
  static constexpr int kResultHistoryCleared = 6;  // "通過履歴を削除"
  static constexpr double kArrowStepArcsec = 0.1;
  static constexpr char16_t kWordPalette[] = u"です。 交差点 信号 右 左 前 後";

  LandmarkEditor(LandmarkSlots& table, int32_t count, const LandmarkEditorServices& services);

  // Set by the caller before Open.
  bool editMode = false;
  int32_t initialRow = -1;
  bool copyMode = false;
  Landmark templateLandmark;  // its position already the new one
  // In for new mode; out for every mode: the position last loaded or set.
  double latitude = 0.0;
  double longitude = 0.0;
  // "座標の表示" and the plane rectangular system (0: from the position). Beside the device's
  // degree labels the editor then shows and takes the position in that form.
  int32_t coordinateFormat = 0;
  int32_t jprSystem = 0;
  bool ShowsCoordinate() const { return coordinateFormat != 0; }
  // The current position (seconds of arc): with it each list row also shows the landmark's
  // distance and bearing from there, and the list can be put in order of distance.
  bool hasHere = false;
  double hereLatitude = 0.0;
  double hereLongitude = 0.0;

  // The dialog's data.
  std::u16string name;
  std::u16string text;
  int visible = 1;
  double range = 0.0;
  std::u16string latitudeLabel;
  std::u16string longitudeLabel;
  uint8_t logMode = 0;
  uint8_t type = 0;
  uint8_t rearmMinutes = 0;
  uint8_t displayBits = landmark_display::kDefault;
  uint8_t reserved = 0;

  // What the controls show. The widget writes typed text and ticks here.
  struct Controls {
    std::u16string name;                    // 1022
    std::u16string text;                    // 1025
    bool visible = false;                   // 1026 "表示"
    std::u16string range;                   // 1027
    bool tokyo = false;                     // 1053 "TYO"
    std::u16string latitudeLabel;           // 1021
    std::u16string longitudeLabel;          // 1020
    std::u16string registerText = u"登録";  // 1023, "変更" in edit mode
    bool deleteEnabled = true;              // 1024
    std::vector<std::u16string> rows;       // 1019
    int selectedRow = -1;
    // The slot each line of the list shows, top to bottom: the slots' own order, or the
    // nearest first while sortByDistance is on. rows and selectedRow stay by slot.
    std::vector<int> order;
    bool sortByDistance = false;
    // The position in "座標の表示"'s form (in the Tokyo datum while "TYO" is ticked).
    std::u16string coordinate;
    // The field a refusal asks the user to correct; the widget focuses it and clears this.
    enum class Field { None, Name, Range, Coordinate };
    Field focus = Field::None;
  };
  Controls controls;

  int32_t count() const { return count_; }
  bool closed() const { return result_ != 0; }
  // kResultOk or kResultHistoryCleared once closed, 0 while open.
  int result() const { return result_; }

  void Open();
  // The list's selection changed (-1: none). In edit mode a row left with edits not yet
  // registered asks first: Yes registers them, No drops them, Cancel (or a refused register)
  // stays on the row.
  void OnSelectionChanged(int row);
  enum class Arrow { Right, Left, Up, Down };
  void OnArrow(Arrow arrow);
  void OnTokyoClicked(bool ticked);
  // The list in order of distance from the current position, or back in the slots' order.
  void OnSortByDistance(bool sorted);
  // The typed coordinate becomes the position; a text that is no position is refused with
  // its reason and changes nothing.
  void OnCoordinateEntered();
  // False when a field was refused (with its message): nothing is stored and the dialog stays
  // open with the focus on that field.
  bool OnRegister();
  void OnDelete();
  void OnClearHistory();
  // The announcement text field gains the focus.
  void OnTextFocus();
  void OnPlay();
  void OnFold();
  void OnRecord();
  void OnDetails();
  // The caption's OK (and the window's close button). In edit mode a refused register keeps
  // the dialog open, so that the edits can be corrected rather than lost.
  void OnOk();
  // Esc: the editor cannot be cancelled.
  void OnCancel() {}

  // A list row for the landmark of slot index.
  static std::u16string RowText(int32_t index, const Landmark& landmark);
  // "  1.234km 123°": the distance and bearing of a landmark from a position.
  static std::u16string DistanceColumn(double fromLatitude, double fromLongitude,
                                       const Landmark& landmark);
  // "緯度 %d:%d:%5.3f" and "経度 %d:%d:%5.3f".
  static std::u16string LatitudeLabel(double latitude);
  static std::u16string LongitudeLabel(double longitude);

 private:
  // The controls into the data; false (after the data exchange's message) when the range
  // field holds no number.
  bool ReadControls();
  // What the user typed or ticked into the data, as far as it can be taken without a message
  // (a range that is no number stays typed).
  void TakeControlsQuietly();
  // The selected row's slot differs from what the dialog shows or holds for it.
  bool RowEdited(int row) const;
  // Shows the message and asks for the field to be corrected.
  void Refuse(const char16_t* message, Controls::Field field);
  // The data into the controls.
  void ShowData();
  void RefreshLabels();
  void FillList();
  void SortList();
  void LoadRow(int row);
  // A type above 4 needs its file reference: a missing file is reported, the type reset to
  // 0 and the text marked.
  void CheckFile();
  void Close(int result) { result_ = result; }

  LandmarkSlots& table_;
  int32_t count_;
  LandmarkEditorServices services_;
  int result_ = 0;
};
