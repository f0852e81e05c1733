/*
 * Turns a dialog model into a modal window and the way it closed into a bool for the caller. Each
 * overload builds the matching widget on the stack around the caller's model and blocks in exec()
 * until the window closes. The widget is gone on return, so whatever the caller needs afterwards
 * has to be in the model.
 */
#include "app/QtDialogHost.h"

#include <QApplication>

#include "app/AboutBoxWidget.h"
#include "app/DetailSettingsDialogWidget.h"
#include "app/FileBrowserDialogWidget.h"
#include "app/GeneralSettingsDialogWidget.h"
#include "app/LandmarkEditorWidget.h"
#include "app/ReferencePointDialogWidget.h"
#include "app/TrackInfoDialogWidget.h"
#include "app/TrackRangeDialogWidget.h"
#include "dialogs/DetailSettingsDialog.h"
#include "dialogs/FileBrowserDialog.h"
#include "dialogs/LandmarkEditor.h"

namespace {

// A dialog opened from another dialog (the landmark editor's "詳" and "FOLD") goes over it.
QWidget* Above(QWidget* owner) {
  // Null when no modal window is open; the owner is then the parent.
  QWidget* modal = QApplication::activeModalWidget();
  return modal ? modal : owner;
}

}  // namespace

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

bool QtDialogHost::Run(LandmarkEditor& dialog) {
  LandmarkEditorWidget widget(dialog, owner_);
  widget.exec();
  // What exec() returned is ignored: however the window was closed, it counts as OK only if the
  // model's own result says so.
  return dialog.result() == LandmarkEditor::kResultOk;
}

bool QtDialogHost::Run(DetailSettingsDialog& dialog) {
  DetailSettingsDialogWidget widget(dialog, Above(owner_));
  return widget.exec() == QDialog::Accepted;
}

bool QtDialogHost::Run(FileBrowserDialog& dialog) {
  FileBrowserDialogWidget widget(dialog, Above(owner_));
  // Both must agree: an accepted widget whose model did not accept still gives false.
  return widget.exec() == QDialog::Accepted && dialog.accepted();
}

bool QtDialogHost::Run(AboutBox& dialog) {
  AboutBoxWidget widget(dialog, owner_);
  return widget.exec() == QDialog::Accepted;
}

bool QtDialogHost::Run(TrackInfoDialog& dialog) {
  TrackInfoDialogWidget widget(dialog, owner_);
  return widget.exec() == QDialog::Accepted;
}
