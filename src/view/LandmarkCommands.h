#pragma once

#include <cstdint>
#include <vector>

#include "base/Ui.h"
#include "dialogs/LandmarkEditor.h"

class CMyKurevoView;
class CommandTable;
class SettingsStore;
class SystemSound;
struct Landmark;

// The landmark commands of the view: the editor's openings ("目印の編集...", "新規目印"), the
// tap-and-hold menu of a landmark and its commands, the announcement switches ("ファイルを実行",
// "音消し") and the exchange-file commands of "目印ファイル".
class LandmarkCommands {
 public:
  // Registers the handlers into table; everything must outlive the commands.
  LandmarkCommands(CMyKurevoView& view, CommandTable& table, SettingsStore& settings,
                   const LandmarkEditorServices& editor, SystemSound& systemSound);
  LandmarkCommands(const LandmarkCommands&) = delete;
  LandmarkCommands& operator=(const LandmarkCommands&) = delete;

  // The landmark menu of a tap-and-hold at the tapped map position (seconds of arc): its
  // items, texts and states. Sets the view's selection.tappedLandmark.
  std::vector<MenuItem> BuildLandmarkMenu(double latitude, double longitude);
  // The first landmark whose square holds the position, -1 when none.
  int32_t HitTestLandmark(double latitude, double longitude) const;

 private:
  void Add(CommandTable& table);
  // Runs an opened landmark editor and brings the document's count up to the editor's.
  int RunLandmarkEditor(LandmarkEditor& editor);
  void PlayLandmark(const Landmark& landmark);
  void ChooseExchangeFile(bool save);

  CMyKurevoView& view_;
  SettingsStore& settings_;
  const LandmarkEditorServices editor_;
  SystemSound& systemSound_;
};
