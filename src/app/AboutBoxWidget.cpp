/*
 * Shows the about box over its model, and from it a smaller dialog that asks for a recorded log
 * and a replay speed. The model supplies the items of the port list, and a position in that list
 * is the model's own index, so filling order matters. A choice of log goes into the model as soon
 * as the smaller dialog is accepted; the chosen port goes there only when the box itself is
 * accepted.
 */
#include "app/AboutBoxWidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/CommandBarImages.h"
#include "app/InterfaceLanguage.h"
#include "base/Text.h"
#include "dialogs/AboutBox.h"

namespace {

QString Q(const char16_t* text) { return Translated(text); }

QLabel* Centred(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// 2.5 gives "2.5倍速"; 0 gives "最速", the same wording the speed box shows for its lowest value.
QString SpeedText(double speed) { return speed > 0 ? Q(u"%1倍速").arg(speed) : Q(u"最速"); }

}  // namespace

ReplayChoiceDialog::ReplayChoiceDialog(const ReceiverChoice& current, QWidget* parent)
    : QDialog(parent), file_(new QLineEdit(this)), speed_(new QDoubleSpinBox(this)) {
  // The list item's text ends in "…", which a window title does not want: the last character is
  // cut.
  setWindowTitle(Q(AboutBox::kReplayText).chopped(1));
  file_->setObjectName("replayFile");
  file_->setText(QString::fromStdString(current.replayFile));
  file_->setMinimumWidth(320);
  speed_->setObjectName("replaySpeed");
  // Set before the value, because the spin box's default maximum of 99.99 would cut a stored speed
  // of 200 down.
  speed_->setRange(0, 1000);
  speed_->setDecimals(1);
  speed_->setSpecialValueText(Q(u"最速"));  // 0: as fast as the log is decoded
  speed_->setSuffix(Q(u" 倍速"));
  speed_->setValue(current.replaySpeed);
  auto* browse = new QPushButton(Q(u"参照..."), this);
  // Return in the dialog must not land on this button as the default one.
  browse->setAutoDefault(false);
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getOpenFileName(
        this, Q(AboutBox::kReplayText).chopped(1), QFileInfo(file_->text()).path(),
        Q(u"NMEA ログ (*.nmea *.nma *.log *.txt);;すべてのファイル (*)"));
    // A cancelled file dialog returns an empty name; the file entered before then stays.
    if (!chosen.isEmpty()) file_->setText(chosen);
  });
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(browse);
  auto* form = new QFormLayout;
  form->addRow(Q(u"ファイル"), fileRow);
  form->addRow(Q(u"速さ"), speed_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText(Q(u"キャンセル"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  const auto update = [this, ok = buttons->button(QDialogButtonBox::Ok)] {
    ok->setEnabled(!file_->text().trimmed().isEmpty());
  };
  connect(file_, &QLineEdit::textChanged, this, update);
  // The file name was set before the signal was connected, so the first state of OK has to be
  // worked out by hand.
  update();
}

// Trims the name just as the check for OK does, so an accepted dialog yields a name that is not
// blank.
ReceiverChoice ReplayChoiceDialog::Choice() const {
  ReceiverChoice choice;
  choice.kind = ReceiverChoice::Kind::Replay;
  choice.replayFile = file_->text().trimmed().toStdString();
  choice.replaySpeed = speed_->value();
  return choice;
}

AboutBoxWidget::AboutBoxWidget(AboutBox& model, QWidget* parent)
    : QDialog(parent),
      model_(model),
      ports_(new QComboBox(this)),
      replayLine_(new QLabel(this)),
      initialise_(new QPushButton(Q(AboutBox::kInitialiseText), this)) {
  setWindowTitle(Q(AboutBox::kCaption));
  ports_->setObjectName("port");             // control 1038
  initialise_->setObjectName("initialise");  // control 1039
  replayLine_->setObjectName("replayLine");
  initialise_->setAutoDefault(false);
  // A /dev/serial/by-id name is long: the list opens as wide as it needs, the box stays
  // narrow.
  ports_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ports_->setMinimumContentsLength(24);
  replayLine_->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  auto* icon = new QLabel(this);
  icon->setPixmap(ApplicationIcon().pixmap(32, 32));
  icon->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  layout->addWidget(Centred(Q(AboutBox::kVersionLine), this));
  layout->addWidget(Centred(Q(AboutBox::kNotice1), this));
  layout->addWidget(Centred(Q(AboutBox::kNotice2), this));
  // The ports come first and the other items follow without a gap: after 3 ports the first other
  // item has index 3. ReplayItem and portIndex are compared with and copied to these positions, so
  // an extra entry or separator here would shift them.
  for (const std::u16string& item : model_.PortItems()) {
    ports_->addItem(Translated(item));  // "選択" and the ports' names
  }
  for (const std::u16string& item : model_.OtherItems()) {
    ports_->addItem(Translated(item));  // "記録したログを再生…"; devices and hosts as they are
  }
  layout->addWidget(ports_);
  layout->addWidget(replayLine_);
  layout->addWidget(initialise_);
  // The device confirms with the title bar's OK; here the box has OK and Cancel of its own.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText(Q(u"キャンセル"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(initialise_, &QPushButton::clicked, this, [this] { model_.OnInitialiseReceiver(); });

  // The list must be full by now, since an index beyond its items would leave nothing selected.
  model_.OnInitDialog();
  ports_->setCurrentIndex(model_.portIndex);
  shownIndex_ = ports_->currentIndex();
  // Choosing the recorded log asks which log and how fast; cancelling that keeps the
  // previous choice.
  connect(ports_, &QComboBox::activated, this, [this](int index) {
    // The signal comes only from the user's choice, even of the item already shown, so choosing
    // the replay item again reopens its dialog. Going back by setCurrentIndex does not raise it:
    // from item 2, a cancelled replay returns to 2 and shownIndex_ stays 2.
    if (index == model_.ReplayItem()) {
      if (!ChooseReplay()) ports_->setCurrentIndex(shownIndex_);
    }
    shownIndex_ = ports_->currentIndex();
    ShowReplayLine();
  });
  ShowReplayLine();
  if (parent) {
    // The final size is needed first, as the centring uses half of it.
    adjustSize();
    // Centred on the owner.
    move(parent->window()->geometry().center() - rect().center());
  }
}

bool AboutBoxWidget::ChooseReplay() {
  ReplayChoiceDialog dialog(model_.replay, this);
  if (dialog.exec() != QDialog::Accepted) return false;
  model_.replay = dialog.Choice();
  return true;
}

// Reads the list and the model afresh, so it must be called after either changes. A file
// "/logs/a.nmea" at speed 2 shows as "a.nmea (2倍速)", with the full path in the tooltip.
void AboutBoxWidget::ShowReplayLine() {
  const bool replaying = ports_->currentIndex() == model_.ReplayItem();
  const ReceiverChoice& replay = model_.replay;
  replayLine_->setVisible(replaying && !replay.replayFile.empty());
  replayLine_->setText(
      QString("%1 (%2)").arg(QFileInfo(QString::fromStdString(replay.replayFile)).fileName(),
                             SpeedText(replay.replaySpeed)));
  replayLine_->setToolTip(QString::fromStdString(replay.replayFile));
}

// The index is handed over before OnOk, so that the model works with the port now shown.
void AboutBoxWidget::accept() {
  model_.portIndex = ports_->currentIndex();
  model_.OnOk();
  QDialog::accept();
}
