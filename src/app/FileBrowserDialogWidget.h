#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class FileBrowserDialog;

// Dialog 138 "開く" on its opened model: the folder shown, "上", the file name, the confirm
// and cancel buttons and the sorted list of the folder's entries. Taps and double taps on
// the list, the buttons and the typed name go to the model, which lists folders, fills the
// name and decides whether the dialog ends.
class FileBrowserDialogWidget final : public QDialog {
  Q_OBJECT

 public:
  FileBrowserDialogWidget(FileBrowserDialog& model, QWidget* parent = nullptr);

  void accept() override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows the model's fields and list; ends the dialog when the model has ended.
  void ShowModel();

  FileBrowserDialog& model_;
  QPlainTextEdit* folder_;
  QPushButton* up_;
  QLineEdit* name_;
  QPushButton* confirm_;
  QListWidget* list_;
  bool showing_ = false;
  // Counts the fillings of the list. The second click of a double click whose first click
  // opened a folder lands on the new folder's entries and must not act on one of them.
  int listings_ = 0;
  int listingAtPress_ = 0;
};
