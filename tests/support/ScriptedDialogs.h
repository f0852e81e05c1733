#pragma once

#include <functional>

#include "dialogs/DialogHost.h"

// A dialog host whose dialogs are worked by the test: each hook gets the model as the
// widget would show it, acts as the user (fields, buttons) and returns whether OK closed
// it. A dialog without a hook is cancelled. Counts how often each was opened.
class ScriptedDialogs final : public DialogHost {
 public:
  template <class Dialog>
  using Hook = std::function<bool(Dialog&)>;

  bool Run(ReferencePointDialog& d) override { return Call(referencePoint, d, referencePointRuns); }
  bool Run(TrackRangeDialog& d) override { return Call(trackRange, d, trackRangeRuns); }
  bool Run(GeneralSettingsDialog& d) override {
    return Call(generalSettings, d, generalSettingsRuns);
  }
  bool Run(LandmarkEditor& d) override { return Call(landmarkEditor, d, landmarkEditorRuns); }
  bool Run(DetailSettingsDialog& d) override { return Call(detailSettings, d, detailSettingsRuns); }
  bool Run(FileBrowserDialog& d) override { return Call(fileBrowser, d, fileBrowserRuns); }
  bool Run(AboutBox& d) override { return Call(aboutBox, d, aboutBoxRuns); }
  bool Run(TrackInfoDialog& d) override { return Call(trackInfo, d, trackInfoRuns); }

  Hook<ReferencePointDialog> referencePoint;
  Hook<TrackRangeDialog> trackRange;
  Hook<GeneralSettingsDialog> generalSettings;
  Hook<LandmarkEditor> landmarkEditor;
  Hook<DetailSettingsDialog> detailSettings;
  Hook<FileBrowserDialog> fileBrowser;
  Hook<AboutBox> aboutBox;
  Hook<TrackInfoDialog> trackInfo;
  int referencePointRuns = 0, trackRangeRuns = 0, generalSettingsRuns = 0, landmarkEditorRuns = 0,
      detailSettingsRuns = 0, fileBrowserRuns = 0, aboutBoxRuns = 0;
  int trackInfoRuns = 0;

 private:
  template <class Dialog>
  static bool Call(const Hook<Dialog>& hook, Dialog& dialog, int& runs) {
    ++runs;
    return hook ? hook(dialog) : false;
  }
};
