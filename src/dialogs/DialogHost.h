#pragma once

// The dialogs that the core opens. Each dialog is a model in this folder that holds its data
// and decides what its buttons do; the Qt application shows the model in the dialog's
// widget, and tests answer with a scripted host that works the model as a user would.
class ReferencePointDialog;
class TrackRangeDialog;
class GeneralSettingsDialog;
class LandmarkEditor;
class DetailSettingsDialog;
class FileBrowserDialog;
class AboutBox;
class TrackInfoDialog;

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // Each runs the dialog modally on its model (already opened by the caller, or opened by
  // the host through the model's own opening step, as the model says) and returns true
  // when it closed with OK.
  virtual bool Run(ReferencePointDialog& dialog) = 0;
  virtual bool Run(TrackRangeDialog& dialog) = 0;
  virtual bool Run(GeneralSettingsDialog& dialog) = 0;
  virtual bool Run(LandmarkEditor& dialog) = 0;
  virtual bool Run(DetailSettingsDialog& dialog) = 0;
  virtual bool Run(FileBrowserDialog& dialog) = 0;
  virtual bool Run(AboutBox& dialog) = 0;
  // True when it closed handing its selection to the track range dialog.
  virtual bool Run(TrackInfoDialog& dialog) = 0;
};

// A host without windows: every dialog is cancelled at once (headless commands).
class CancellingDialogHost final : public DialogHost {
 public:
  bool Run(ReferencePointDialog&) override { return false; }
  bool Run(TrackRangeDialog&) override { return false; }
  bool Run(GeneralSettingsDialog&) override { return false; }
  bool Run(LandmarkEditor&) override { return false; }
  bool Run(DetailSettingsDialog&) override { return false; }
  bool Run(FileBrowserDialog&) override { return false; }
  bool Run(AboutBox&) override { return false; }
  bool Run(TrackInfoDialog&) override { return false; }
};
