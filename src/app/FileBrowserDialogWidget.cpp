/*
 * Puts the file browser's model on the screen and passes the user's actions to it. Taps, buttons
 * and confirmation call a method of the model and then ShowModel, which brings the widgets in line
 * and closes the dialog once the model says it is closed. Typing only updates the model's name
 * field. Two members guard the list: showing_ mutes signals caused by ShowModel itself, and
 * listings_ counts refills for the event filter.
 */
#include "app/FileBrowserDialogWidget.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/WidgetText.h"
#include "dialogs/FileBrowserDialog.h"

FileBrowserDialogWidget::FileBrowserDialogWidget(FileBrowserDialog& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setWindowTitle(ToQString(u"開く"));
  folder_ = new QPlainTextEdit(this);
  folder_->setObjectName("folder");
  folder_->setReadOnly(true);
  folder_->setFixedHeight(folder_->fontMetrics().lineSpacing() * 2 + 12);
  up_ = new QPushButton(ToQString(u"上"), this);
  up_->setObjectName("up");
  // Without auto default on this button and Cancel, Enter stays with the confirm button.
  up_->setAutoDefault(false);
  name_ = new QLineEdit(this);
  name_->setObjectName("name");
  name_->setReadOnly(!model.nameWritable);
  confirm_ = new QPushButton(Translated(model.confirmText), this);
  confirm_->setObjectName("confirm");
  confirm_->setDefault(true);
  auto* cancel = new QPushButton(ToQString(u"ｷｬﾝｾﾙ"), this);
  cancel->setObjectName("cancel");
  cancel->setAutoDefault(false);
  list_ = new QListWidget(this);
  list_->setObjectName("entries");
  // Mouse events of an item view arrive at its viewport, so the filter belongs there and not on
  // the list.
  list_->viewport()->installEventFilter(this);

  // The fields and the list reach the right edge; the buttons keep their size.
  auto* layout = new QGridLayout(this);
  layout->addWidget(folder_, 0, 0, 1, 2);
  layout->addWidget(up_, 0, 2);
  layout->addWidget(name_, 1, 0, 1, 3);
  layout->addWidget(confirm_, 2, 1);
  layout->addWidget(cancel, 2, 2);
  layout->addWidget(list_, 3, 0, 1, 3);
  layout->setColumnStretch(0, 1);
  layout->setRowStretch(3, 1);
  setMinimumSize(240, 300);

  connect(up_, &QPushButton::clicked, this, [this] {
    model_.OnUp();
    ShowModel();
  });
  connect(confirm_, &QPushButton::clicked, this, &FileBrowserDialogWidget::accept);
  connect(cancel, &QPushButton::clicked, this, &FileBrowserDialogWidget::reject);
  connect(name_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.nameField = FromQString(text); });
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Clearing the list or setting its row in ShowModel also emits this signal; passed on, it
    // would reach the model as a choice of the user.
    if (showing_) return;
    model_.OnSelectionChanged(row);
    ShowModel();
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    model_.OnDoubleTap(list_->row(item));
    ShowModel();
  });
  ShowModel();
}

void FileBrowserDialogWidget::ShowModel() {
  showing_ = true;
  folder_->setPlainText(ToQString(model_.folderField));
  // Setting equal text again would move the cursor to the end of the field.
  if (name_->text() != ToQString(model_.nameField)) name_->setText(ToQString(model_.nameField));
  // The list is refilled only when its translated texts differ, so listings_ grows only when other
  // entries appear.
  bool same = list_->count() == static_cast<int>(model_.entries.size());
  for (int i = 0; same && i < list_->count(); ++i)
    same = list_->item(i)->text() == Translated(model_.entries[static_cast<size_t>(i)].text);
  if (!same) {
    list_->clear();
    for (const FileBrowserDialog::Entry& entry : model_.entries) {
      auto* item = new QListWidgetItem(Translated(entry.text), list_);
      item->setData(Qt::UserRole, static_cast<int>(entry.kind));
    }
    ++listings_;
  }
  list_->setCurrentRow(model_.selected);
  showing_ = false;
  // done ends the dialog directly; the accept and reject below would call the model again.
  if (model_.closed()) done(model_.accepted() ? Accepted : Rejected);
}

void FileBrowserDialogWidget::accept() {
  model_.nameField = FromQString(name_->text());
  model_.OnConfirm();
  ShowModel();
}

// Escape and the title bar's close button come here too, so the model hears of every cancel.
void FileBrowserDialogWidget::reject() {
  model_.OnCancel();
  ShowModel();
}

bool FileBrowserDialogWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport()) {
    // If the first press leads to a refill, listings_ goes from, say, 3 to 4 while listingAtPress_
    // stays 3, and the double click is swallowed.
    if (event->type() == QEvent::MouseButtonPress) listingAtPress_ = listings_;
    // The list acts on a double click's second press as on a tap too: on entries that were
    // not there at the first press it must do neither.
    if (event->type() == QEvent::MouseButtonDblClick && listings_ != listingAtPress_) return true;
  }
  return QDialog::eventFilter(watched, event);
}
