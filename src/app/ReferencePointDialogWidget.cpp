/*
 * Builds the form from the model's labels and control ids and keeps the fields and the model in
 * step. The constructor makes the edits first and files them in edits_ by id, because the grid
 * rows, ShowFields and Press all look them up there. Typing flows to the model through
 * textChanged; every button but Cancel goes through Press, which acts on the model's outcome and,
 * where the dialog stays open, lets ShowFields copy the model's texts back. The optional blocks
 * are decided once, while the form is built.
 */
#include "app/ReferencePointDialogWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/WidgetText.h"
#include "data/LandmarkExchange.h"
#include "dialogs/ReferencePointDialog.h"

namespace {

using D = ReferencePointDialog;

QPushButton* Button(const char16_t* text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(ToQString(text), parent);
  button->setObjectName(name);
  // Qt makes a dialog's push buttons auto-default, so Return on a focused one would click it.
  // Switched off, Return goes to the default button, OK, even while an arrow has the focus.
  button->setAutoDefault(false);
  button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return button;
}

}  // namespace

// The model is held by reference and used by the signal handlers, so it must outlive the widget.
ReferencePointDialogWidget::ReferencePointDialogWidget(ReferencePointDialog& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setWindowTitle(ToQString(D::kCaption));
  for (int id : D::kEdits) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edit%1").arg(id));
    edit->setAlignment(Qt::AlignRight);
    // Sized to a typical value, as the template's fields are; the seconds hold a fraction.
    const bool seconds = id == D::kWgsLatSec || id == D::kWgsLonSec || id == D::kTokyoLatSec ||
                         id == D::kTokyoLonSec;
    const bool pixel = id == D::kPixelX || id == D::kPixelY;
    // Neither seconds nor pixel means degrees or minutes, which get the four-digit sample.
    const char* sample = seconds ? "00.000000" : pixel ? "000000" : "0000";
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(sample) + 14);
    connect(edit, &QLineEdit::textChanged, this,
            [this, id](const QString& text) { model_.SetFieldText(id, FromQString(text)); });
    edits_[id] = edit;
  }
  // The edits are already connected, so these first texts also pass through SetFieldText. The
  // coordinate field does not exist yet and gets its text separately below.
  ShowFields();

  // The template's rows: the pixel, the WGS84 position, the arrows, the Tokyo position.
  auto* grid = new QGridLayout;
  auto label = [this](const char16_t* text, bool right = false) {
    auto* l = new QLabel(ToQString(text), this);
    if (right) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  // Puts one position on grid row r: the label in column 0, then degrees, minutes and seconds in
  // columns 1 to 3.
  auto row = [&](int r, const char16_t* text, int deg, int min, int sec) {
    grid->addWidget(label(text, true), r, 0);
    grid->addWidget(edits_[deg], r, 1);
    grid->addWidget(edits_[min], r, 2);
    grid->addWidget(edits_[sec], r, 3);
  };
  grid->addWidget(label(D::kPixelLabel), 0, 0);
  grid->addWidget(edits_[D::kPixelX], 0, 1);
  grid->addWidget(edits_[D::kPixelY], 0, 2);
  grid->addWidget(label(D::kWgsLabel), 1, 0, 1, 4);
  row(2, D::kLatitudeLabel, D::kWgsLatDeg, D::kWgsLatMin, D::kWgsLatSec);
  row(3, D::kLongitudeLabel, D::kWgsLonDeg, D::kWgsLonMin, D::kWgsLonSec);
  QPushButton* up = Button(D::kUpText, "up", this);
  QPushButton* down = Button(D::kDownText, "down", this);
  auto* arrows = new QHBoxLayout;
  arrows->addStretch(1);
  arrows->addWidget(up);
  arrows->addWidget(down);
  grid->addWidget(label(D::kTokyoLabel), 4, 0, 1, 2);
  grid->addLayout(arrows, 4, 2, 1, 2);
  row(5, D::kLatitudeLabel, D::kTokyoLatDeg, D::kTokyoLatMin, D::kTokyoLatSec);
  row(6, D::kLongitudeLabel, D::kTokyoLonDeg, D::kTokyoLonMin, D::kTokyoLonSec);

  if (model_.ShowsCoordinate()) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edit%1").arg(D::kCoordinateEdit));
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(
                              QStringLiteral("XVIII系 X=-000000.000 Y=-000000.000")) +
                          14);
    // Set before the signal is connected, so that the translated text does not reach the model as
    // if it had been typed.
    edit->setText(Translated(model_.FieldText(D::kCoordinateEdit)));
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
      model_.SetFieldText(D::kCoordinateEdit, FromQString(text));
    });
    edits_[D::kCoordinateEdit] = edit;
    QPushButton* take = Button(D::kFromCoordinateText, "fromCoordinate", this);
    connect(take, &QPushButton::clicked, this, [this] { Press(D::kFromCoordinateButton); });
    auto* header = new QHBoxLayout;
    header->addWidget(label(model_.CoordinateLabel().c_str()));
    header->addStretch(1);
    header->addWidget(take);
    // The optional blocks have fixed rows, 7 and 8 here, 9 and 10 for the residuals. A block left
    // out leaves its rows empty, and they take no height.
    grid->addLayout(header, 7, 0, 1, 4);
    grid->addWidget(edit, 8, 0, 1, 4);
  }

  // A map fitted with more points: each one's distance from the fit, the farthest marked.
  if (model_.ShowsResiduals()) {
    auto* list = new QGridLayout;
    list->setHorizontalSpacing(12);
    list->setVerticalSpacing(2);
    list->addWidget(label(D::kPointHeader, true), 0, 0);
    list->addWidget(label(u"X", true), 0, 1);
    list->addWidget(label(u"Y", true), 0, 2);
    list->addWidget(label(D::kResidualHeader, true), 0, 3);
    const int largest = model_.LargestResidual();
    for (size_t i = 0; i < model_.fittedPoints.size(); ++i) {
      const D::FittedPoint& p = model_.fittedPoints[i];
      // Row 0 holds the headers, so the point at index 0 is shown as number 1 on row 1.
      const int r = static_cast<int>(i) + 1;
      const QString cells[] = {QString::number(r), QString::number(p.x), QString::number(p.y),
                               ToQString(std::u16string_view(D::ResidualText(p.residualMetres)))};
      for (int c = 0; c < 4; ++c) {
        auto* cell = new QLabel(cells[c], this);
        cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cell->setObjectName(QStringLiteral("residual%1_%2").arg(r).arg(c));
        list->addWidget(cell, r, c);
      }
      // The largest residual is an index into fittedPoints; a value outside the list marks no row.
      if (static_cast<int>(i) == largest) {
        auto* mark = label(D::kLargestMark);
        mark->setObjectName(QStringLiteral("largestResidual"));
        list->addWidget(mark, r, 4);
        // Five columns, the four cells and the mark. The mark must already be in column 4, since
        // itemAtPosition gives null for an empty place.
        for (int c = 0; c < 5; ++c) {
          QWidget* w = list->itemAtPosition(r, c)->widget();
          QFont bold = w->font();
          bold.setBold(true);
          w->setFont(bold);
        }
      }
    }
    list->setColumnStretch(5, 1);
    grid->addWidget(label(D::kResidualsLabel), 9, 0, 1, 5);
    grid->addLayout(list, 10, 0, 1, 5);
  }

  QPushButton* cancel = Button(D::kCancelText, "cancel", this);
  QPushButton* ok = Button(D::kOkText, "ok", this);
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addStretch(1);

  connect(up, &QPushButton::clicked, this, [this] { Press(D::kUpButton); });
  connect(down, &QPushButton::clicked, this, [this] { Press(D::kDownButton); });
  connect(ok, &QPushButton::clicked, this, [this] { Press(D::kOkButton); });
  // Cancel closes the dialog directly, without asking the model.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  grid->setColumnStretch(4, 1);  // spare width stays right of the fields
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  // Keeps the window at the size its contents need; the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Overridden so that a call to accept() cannot close the dialog before the model has agreed.
void ReferencePointDialogWidget::accept() { Press(D::kOkButton); }

void ReferencePointDialogWidget::Press(int button) {
  const D::Outcome outcome = model_.Press(button);
  switch (outcome.action) {
    case D::Outcome::Action::CloseOk:
      // The base class's version by name: a plain accept() would come back to Press and never
      // close the dialog.
      QDialog::accept();
      return;
    case D::Outcome::Action::Stay:
      ShowFields();
      return;
    // The fields are not refreshed here, so the refused text stays for correction. The warning
    // blocks until it is dismissed, and only then is the field focused and its text selected,
    // ready to be typed over. An id without an edit gets the message alone.
    case D::Outcome::Action::Refuse: {
      QMessageBox::warning(this, ToQString(kMessageCaption), Translated(outcome.message));
      auto it = edits_.find(outcome.field);
      if (it != edits_.end()) {
        it->second->setFocus();
        it->second->selectAll();
      }
      return;
    }
  }
}

void ReferencePointDialogWidget::ShowFields() {
  for (auto& [id, edit] : edits_) {
    if (id != D::kCoordinateEdit) {
      const QString text = ToQString(model_.FieldText(id));
      // Only a differing text is written, since setText moves the cursor and clears the undo
      // history. The signal is not blocked: a changed text returns to the model through
      // SetFieldText before the next field is read.
      if (edit->text() != text) edit->setText(text);
      continue;
    }
    // The position in the interface's signs (35°40'0" for 35度40分0秒). The model keeps its
    // own text until the user types over it, so that an untouched field is not read back.
    const QString text = Translated(model_.FieldText(id));
    if (edit->text() != text) {
      // Holds back textChanged until the end of this block, so the translated form is shown
      // without being passed to SetFieldText.
      const QSignalBlocker quiet(edit);
      edit->setText(text);
    }
  }
}
