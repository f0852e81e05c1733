#include "app/QtDialogHost.h"

#include "app/AboutBoxWidget.h"
#include "app/GeneralSettingsDialogWidget.h"
#include "app/ReferencePointDialogWidget.h"
#include "app/TrackRangeDialogWidget.h"

bool QtDialogHost::Run(ReferencePointDialog& dialog) {
  ReferencePointDialogWidget widget(dialog, owner_);
  return widget.exec() == QDialog::Accepted;
}

bool QtDialogHost::Run(TrackRangeDialog& dialog) {
  TrackRangeDialogWidget widget(dialog, owner_);
  return widget.exec() == QDialog::Accepted;
}

bool QtDialogHost::Run(GeneralSettingsDialog& dialog) {
  GeneralSettingsDialogWidget widget(dialog, owner_);
  return widget.exec() == QDialog::Accepted;
}

bool QtDialogHost::Run(LandmarkEditor&) { return false; }

bool QtDialogHost::Run(DetailSettingsDialog&) { return false; }

bool QtDialogHost::Run(FileBrowserDialog&) { return false; }

bool QtDialogHost::Run(AboutBox& dialog) {
  AboutBoxWidget widget(dialog, owner_);
  return widget.exec() == QDialog::Accepted;
}
