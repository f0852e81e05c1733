/*
 * Lays out the settings dialog, fills its controls from the model once, in the constructor, and
 * copies them back when the user confirms. Between those two moments the controls hold the edits
 * and the model keeps its old values, except for the sound index, which the play button also
 * writes. OK runs TakeControls(), then the model's Confirm(), then the base accept(); Cancel goes
 * straight to QDialog::reject(), so nothing is copied or confirmed.
 */
#include "app/GeneralSettingsDialogWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/WidgetText.h"
#include "dialogs/GeneralSettingsDialog.h"

namespace {

QCheckBox* CheckBox(const char16_t* text, bool checked, const char* name, QWidget* parent) {
  auto* box = new QCheckBox(ToQString(text), parent);
  box->setChecked(checked);
  box->setObjectName(name);
  return box;
}

}  // namespace

GeneralSettingsDialogWidget::GeneralSettingsDialogWidget(GeneralSettingsDialog& model,
                                                         QWidget* parent)
    : QDialog(parent), model_(model) {
  using D = GeneralSettingsDialog;
  setWindowTitle(ToQString(D::kCaption));

  sound_ = new QComboBox(this);
  sound_->setObjectName("sound");
  // Items are added in the model's order because the model stores only a position: the line number
  // in the combo box is the value of soundIndex. Sorting or filtering here would make the index
  // point at another sound.
  for (const std::u16string& name : model.soundNames) sound_->addItem(Translated(name));
  sound_->setCurrentIndex(model.soundIndex);
  auto* play = new QPushButton(ToQString(D::kPlayButtonText), this);
  play->setObjectName("play");
  play->setAutoDefault(false);  // Return in the dialog means OK, not a sound
  play->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Three times the width of its text, so a 12 pixel wide text gives a 36 pixel button whatever
  // the font; the fixed policy keeps the row from stretching it.
  play->setFixedWidth(play->fontMetrics().horizontalAdvance(play->text()) * 3);
  connect(play, &QPushButton::clicked, this, [this] {
    // The model plays the sound at its own index, so the choice on screen has to be stored first,
    // or the previous sound would be heard.
    model_.soundIndex = sound_->currentIndex();
    model_.PlaySound();
  });
  auto* soundGroup = new QGroupBox(ToQString(D::kSoundGroupText), this);
  // A layout built on the group box makes the box the parent of the widgets added to it, although
  // they were created with the dialog as parent.
  auto* soundRow = new QHBoxLayout(soundGroup);
  soundRow->addWidget(sound_, 1);
  soundRow->addWidget(play);

  folder_ = new QLineEdit(ToQString(model.mapFolder), this);
  folder_->setObjectName("folder");

  loadExtend_ = CheckBox(D::kLoadExtendText, model.loadExtend, "loadExtend", this);
  loadExtend_->setEnabled(false);  // no behaviour depends on it
  restoreBmp_ = CheckBox(D::kRestoreBmpText, model.restoreBmp, "restoreBmp", this);
  startGps_ = CheckBox(D::kStartGpsText, model.startGps, "startGps", this);
  noSecondMessage_ = CheckBox(D::kNoSecondMsgText, model.noSecondMessage, "noSecondMessage", this);
  autoChoiceBmp_ = CheckBox(D::kAutoChoiceBmpText, model.autoChoiceBmp, "autoChoiceBmp", this);
  fiveSecondTrack_ = CheckBox(D::kTrace5Text, model.fiveSecondTrack, "fiveSecondTrack", this);
  track3000_ = CheckBox(D::kTrack3000Text, model.track3000, "track3000", this);

  suspend_ = CheckBox(D::kSuspendText, model.suspendAllowed, "suspend", this);
  restart_ = new QComboBox(this);
  restart_->setObjectName("restart");
  // As with the sounds, the position in the list is the stored value, so the order of the texts
  // must stay that of restartIndex.
  for (const char16_t* text : D::kRestartTexts) restart_->addItem(ToQString(text));
  restart_->setCurrentIndex(model.restartIndex);
  auto* unused = new QComboBox(this);  // list 1056 stays empty and disabled
  unused->setObjectName("unused");
  unused->setEnabled(false);
  auto* suspendGroup = new QGroupBox(ToQString(D::kSuspendGroupText), this);
  auto* suspendRows = new QVBoxLayout(suspendGroup);
  // Made without a parent; addLayout() below hands it to suspendRows, which then owns it.
  auto* suspendRow = new QHBoxLayout;
  suspendRow->addWidget(suspend_);
  suspendRow->addWidget(restart_, 1);
  suspendRows->addLayout(suspendRow);
  suspendRows->addWidget(unused);

  language_ = new QComboBox(this);
  language_->setObjectName("language");
  for (const char16_t* text : D::kLanguageTexts) language_->addItem(ToQString(text));
  // languageIndex is a position in kLanguageTexts, set here and read back unchanged in
  // TakeControls().
  language_->setCurrentIndex(model.languageIndex);
  // A row of its own below the device's controls, as the folder's label is.
  auto* languageRow = new QHBoxLayout;
  languageRow->addWidget(new QLabel(ToQString(D::kLanguageLabel), this));
  languageRow->addWidget(language_, 1);
  languageRow->addWidget(new QLabel(ToQString(D::kLanguageNote), this));

  trackZone_ = new QLineEdit(ToQString(model.trackZone), this);
  trackZone_->setObjectName("trackZone");
  trackZone_->setPlaceholderText(ToQString(D::kTrackZoneHint));

  // The device confirms with the title bar's OK; a desktop dialog has its own buttons.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(soundGroup);
  layout->addWidget(new QLabel(ToQString(D::kFolderLabel), this));
  layout->addWidget(folder_);
  for (QCheckBox* box : {loadExtend_, restoreBmp_, startGps_, noSecondMessage_, autoChoiceBmp_,
                         fiveSecondTrack_, track3000_}) {
    layout->addWidget(box);
  }
  layout->addWidget(suspendGroup);
  layout->addLayout(languageRow);
  // Label above a whole-width field, as the folder's: a zone name and its hint are long.
  layout->addWidget(new QLabel(ToQString(D::kTrackZoneLabel), this));
  layout->addWidget(trackZone_);
  layout->addStretch(1);
  layout->addWidget(buttons);
}

// Every field the constructor showed is read back here, so a new control needs a line in both
// places or its edits are lost on OK. The disabled loadExtend_ box is included and simply returns
// the value it was given. An empty combo box reports index -1, which reaches the model as it is.
// Text is passed on unchecked.
void GeneralSettingsDialogWidget::TakeControls() {
  model_.soundIndex = sound_->currentIndex();
  model_.mapFolder = FromQString(folder_->text());
  model_.loadExtend = loadExtend_->isChecked();
  model_.restoreBmp = restoreBmp_->isChecked();
  model_.startGps = startGps_->isChecked();
  model_.noSecondMessage = noSecondMessage_->isChecked();
  model_.autoChoiceBmp = autoChoiceBmp_->isChecked();
  model_.fiveSecondTrack = fiveSecondTrack_->isChecked();
  model_.track3000 = track3000_->isChecked();
  model_.trackZone = FromQString(trackZone_->text());
  model_.suspendAllowed = suspend_->isChecked();
  model_.restartIndex = restart_->currentIndex();
  model_.languageIndex = language_->currentIndex();
}

// The order matters: Confirm() works on the model's fields, so they must hold the controls' values
// before it runs. The base accept() comes last and closes the dialog with the accepted result.
void GeneralSettingsDialogWidget::accept() {
  TakeControls();
  model_.Confirm();
  QDialog::accept();
}
