/*
 * Shows the detail settings in widgets while the values themselves stay in the model's controls.
 * ShowControls copies the model to the widgets and ReadControls copies them back; what the values
 * mean is left to the model. A click on the re-arm box goes through read, model and show again,
 * and OK reads the widgets before it asks the model whether the dialog may close.
 */
#include "app/DetailSettingsDialogWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/WidgetText.h"
#include "dialogs/DetailSettingsDialog.h"

namespace {

// The object name is not shown to the user; it lets findChild reach the box.
QCheckBox* Box(const char16_t* text, const char* name, QWidget* parent) {
  auto* box = new QCheckBox(ToQString(text), parent);
  box->setObjectName(name);
  return box;
}

}  // namespace

DetailSettingsDialogWidget::DetailSettingsDialogWidget(DetailSettingsDialog& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setWindowTitle(ToQString(u"詳細設定"));
  rearm_ = Box(u"指定時間でリセットする", "rearm", this);
  minutes_ = new QLineEdit(this);
  minutes_->setObjectName("minutes");
  minutes_->setMaximumWidth(60);
  type_ = new QComboBox(this);
  type_->setObjectName("type");
  // Items are added in the order of the model's texts, so the combo box index is the model's
  // selection number. Both lists must be filled before ShowControls selects an entry.
  for (const char16_t* text : DetailSettingsDialog::kTypeTexts) type_->addItem(ToQString(text));
  logMode_ = new QComboBox(this);
  logMode_->setObjectName("logMode");
  for (const char16_t* text : DetailSettingsDialog::kLogModeTexts)
    logMode_->addItem(ToQString(text));
  flag_ = Box(u"旗を表示", "flag", this);
  range_ = Box(u"範囲を表示", "range", this);
  passTime_ = Box(u"通過時刻を表示", "passTime", this);
  onlyAnnounced_ = Box(u"通過リセットで非表示", "onlyAnnounced", this);
  hideName_ = Box(u"名前を非表示", "hideName", this);

  auto* speech = new QGroupBox(ToQString(u"音声合成"), this);
  auto* speechLayout = new QGridLayout(speech);
  speechLayout->addWidget(rearm_, 0, 0, 1, 2);
  speechLayout->addWidget(minutes_, 1, 0);
  speechLayout->addWidget(new QLabel(ToQString(u"分でリセットする"), speech), 1, 1);
  speechLayout->addWidget(type_, 2, 0, 1, 2);
  speechLayout->setColumnStretch(1, 1);

  auto* log = new QGroupBox(ToQString(u"通過ログ"), this);
  auto* logLayout = new QVBoxLayout(log);
  logLayout->addWidget(logMode_);

  auto* display = new QGroupBox(ToQString(u"表示詳細"), this);
  auto* displayLayout = new QGridLayout(display);
  displayLayout->addWidget(flag_, 0, 0);
  displayLayout->addWidget(range_, 0, 1);
  displayLayout->addWidget(passTime_, 1, 0, 1, 2);
  displayLayout->addWidget(onlyAnnounced_, 2, 0, 1, 2);
  displayLayout->addWidget(hideName_, 3, 0, 1, 2);

  // The device confirms with the title bar's OK; a desktop dialog has its own buttons.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // Cancel ends the dialog without ReadControls or OnOk.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(speech);
  layout->addWidget(log);
  layout->addWidget(display);
  layout->addStretch(1);
  layout->addWidget(buttons);
  setMinimumWidth(240);

  // The widgets are read first because ShowControls rewrites all of them: minutes typed but not
  // yet in the model would be lost. clicked comes from the user only, so the setChecked calls in
  // ShowControls do not start this again.
  connect(rearm_, &QCheckBox::clicked, this, [this](bool ticked) {
    ReadControls();
    model_.OnRearmClicked(ticked);
    ShowControls();
  });
  ShowControls();
}

void DetailSettingsDialogWidget::ShowControls() {
  const DetailSettingsDialog::Controls& c = model_.controls;
  rearm_->setChecked(c.rearm);
  minutes_->setText(ToQString(c.minutes));
  // The model decides whether the minutes can be edited, which is why a click on the re-arm box
  // has to show the controls again.
  minutes_->setEnabled(c.minutesEnabled);
  type_->setCurrentIndex(c.typeSelection);
  logMode_->setCurrentIndex(c.logModeSelection);
  flag_->setChecked(c.flag);
  range_->setChecked(c.range);
  passTime_->setChecked(c.passTime);
  onlyAnnounced_->setChecked(c.onlyAnnounced);
  hideName_->setChecked(c.hideName);
}

void DetailSettingsDialogWidget::ReadControls() {
  DetailSettingsDialog::Controls& c = model_.controls;
  c.rearm = rearm_->isChecked();
  // The minutes go over as typed, unchecked; the model judges them in OnOk.
  c.minutes = FromQString(minutes_->text());
  c.typeSelection = type_->currentIndex();
  c.logModeSelection = logMode_->currentIndex();
  c.flag = flag_->isChecked();
  c.range = range_->isChecked();
  c.passTime = passTime_->isChecked();
  c.onlyAnnounced = onlyAnnounced_->isChecked();
  c.hideName = hideName_->isChecked();
}

// Overrides the slot the OK button is connected to. When the model refuses, the base class is not
// called, so the dialog stays open with the minutes selected for retyping.
void DetailSettingsDialogWidget::accept() {
  ReadControls();
  if (!model_.OnOk()) {
    minutes_->setFocus();
    minutes_->selectAll();
    return;
  }
  QDialog::accept();
}
