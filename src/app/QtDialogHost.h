#pragma once

#include <QPointer>
#include <QWidget>

#include "dialogs/DialogHost.h"

// The dialogs on Qt widgets: each Run shows the model's widget modally over the main window.
// A dialog whose widget is not there yet is cancelled.
class QtDialogHost final : public DialogHost {
 public:
  // The window the dialogs belong to; may be set later.
  void SetOwner(QWidget* owner) { owner_ = owner; }

  bool Run(ReferencePointDialog& dialog) override;
  bool Run(TrackRangeDialog& dialog) override;
  bool Run(GeneralSettingsDialog& dialog) override;
  bool Run(LandmarkEditor& dialog) override;
  bool Run(DetailSettingsDialog& dialog) override;
  bool Run(FileBrowserDialog& dialog) override;
  bool Run(AboutBox& dialog) override;
  bool Run(TrackInfoDialog& dialog) override;

 private:
  QPointer<QWidget> owner_;
};
