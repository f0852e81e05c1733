/*
 * Lets the user edit the start and end of a track range and choose what to delete, and writes to
 * the model only on OK. The constructor copies the model's values into the widgets; accept() hands
 * them back and closes the dialog only if the model takes both texts. Cancel goes to reject(),
 * which leaves the model as it was.
 */
#include "app/TrackRangeDialogWidget.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "app/WidgetText.h"
#include "data/LandmarkExchange.h"
#include "dialogs/FieldNumbers.h"
#include "dialogs/TrackRangeDialog.h"

TrackRangeDialogWidget::TrackRangeDialogWidget(TrackRangeDialog& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setWindowTitle(ToQString(TrackRangeDialog::kCaption));
  start_ = new QLineEdit(ToQString(FormatFieldInt(model.start)), this);
  end_ = new QLineEdit(ToQString(FormatFieldInt(model.end)), this);
  deleteBefore_ = new QCheckBox(ToQString(TrackRangeDialog::kDeleteBeforeText), this);
  deleteAfter_ = new QCheckBox(ToQString(TrackRangeDialog::kDeleteAfterText), this);
  start_->setObjectName("start");
  end_->setObjectName("end");
  deleteBefore_->setObjectName("deleteBefore");
  deleteAfter_->setObjectName("deleteAfter");
  deleteBefore_->setChecked(model.deleteBefore);
  deleteAfter_->setChecked(model.deleteAfter);
  // Worked out once, when the dialog is built; typing in the fields does not change it.
  auto* count = new QLabel(Translated(model.CountText()), this);
  count->setObjectName("count");

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(ToQString(TrackRangeDialog::kStartLabel), this), 0, 0);
  fields->addWidget(start_, 0, 1);
  fields->addWidget(deleteBefore_, 1, 1);
  fields->addWidget(new QLabel(ToQString(TrackRangeDialog::kEndLabel), this), 2, 0);
  fields->addWidget(end_, 2, 1);
  fields->addWidget(deleteAfter_, 3, 1);
  fields->addWidget(count, 4, 0, 1, 2);
  fields->setColumnStretch(1, 1);

  // The device confirms with the title bar's OK; a desktop dialog has its own buttons.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept is virtual, so this connection reaches the override below even though it names
  // QDialog's.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addStretch(1);
  layout->addWidget(buttons);
  setMinimumWidth(240);
}

void TrackRangeDialogWidget::accept() {
  // Both texts are checked before the boxes are stored, so a refusal leaves the model's delete
  // flags unchanged.
  const std::optional<FieldError> error =
      model_.TakeFields(FromQString(start_->text()), FromQString(end_->text()));
  if (error) {
    QMessageBox::warning(this, ToQString(kMessageCaption), Translated(error->message));
    // Any control other than the start field counts as the end field. Its text is selected so that
    // typing replaces it.
    QLineEdit* field = error->controlId == TrackRangeDialog::kStartField ? start_ : end_;
    field->setFocus();
    field->selectAll();
    return;
  }
  model_.deleteBefore = deleteBefore_->isChecked();
  model_.deleteAfter = deleteAfter_->isChecked();
  // Only this call closes the dialog; the early return above skips it.
  QDialog::accept();
}
