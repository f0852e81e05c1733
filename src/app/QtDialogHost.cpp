#include "app/QtDialogHost.h"

#include "app/AboutBoxWidget.h"

bool QtDialogHost::Run(ReferencePointDialog&) { return false; }

bool QtDialogHost::Run(TrackRangeDialog&) { return false; }

bool QtDialogHost::Run(GeneralSettingsDialog&) { return false; }

bool QtDialogHost::Run(LandmarkEditor&) { return false; }

bool QtDialogHost::Run(DetailSettingsDialog&) { return false; }

bool QtDialogHost::Run(FileBrowserDialog&) { return false; }

bool QtDialogHost::Run(AboutBox& dialog) {
  AboutBoxWidget widget(dialog, owner_);
  return widget.exec() == QDialog::Accepted;
}
