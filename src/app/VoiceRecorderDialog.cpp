/*
 * Records a voice memo in a modal window and writes it to a WAV file. Starting runs the capture
 * and a timer that refreshes the elapsed time; stopping, or closing the window in mid-recording,
 * stops both and writes the file. ShowState derives the buttons and the text from the capture and
 * the stored and failed flags, so it is called after each change.
 */
#include "app/VoiceRecorderDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/WidgetText.h"
#include "base/Text.h"
#include "platform/PulseVoiceCapture.h"

VoiceRecorderDialog::VoiceRecorderDialog(std::string wavPath, QWidget* parent)
    : QDialog(parent),
      wavPath_(std::move(wavPath)),
      capture_(std::make_unique<PulseVoiceCapture>()) {
  setWindowTitle(ToQString(u"録音"));
  auto* file = new QLabel(QString::fromStdString(wavPath_), this);
  file->setObjectName("file");
  file->setWordWrap(true);
  state_ = new QLabel(this);
  state_->setObjectName("state");
  record_ = new QPushButton(ToQString(u"● 録音"), this);
  record_->setObjectName("record");
  stop_ = new QPushButton(ToQString(u"■ 停止"), this);
  stop_->setObjectName("stop");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(record_);
  buttons->addWidget(stop_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(file);
  layout->addWidget(state_);
  layout->addLayout(buttons);
  setMinimumWidth(240);
  connect(record_, &QPushButton::clicked, this, &VoiceRecorderDialog::StartRecording);
  connect(stop_, &QPushButton::clicked, this, &VoiceRecorderDialog::StopRecording);
  // Five looks a second keep the shown seconds at most about 0.2 s behind.
  ticker_.setInterval(200);
  connect(&ticker_, &QTimer::timeout, this, &VoiceRecorderDialog::ShowState);
  ShowState();
}

VoiceRecorderDialog::~VoiceRecorderDialog() = default;

void VoiceRecorderDialog::StartRecording() {
  // The method is public, so a disabled button alone does not rule out a second start.
  if (capture_->recording()) return;
  failed_ = !capture_->Start();
  if (!failed_) ticker_.start();
  ShowState();
}

void VoiceRecorderDialog::StopRecording() {
  if (!capture_->recording()) return;
  ticker_.stop();
  // The capture is stopped before accept() leads into done(), whose recording check then keeps the
  // file from being written twice.
  stored_ = PulseVoiceCapture::WriteWave(wavPath_, capture_->Stop());
  failed_ = !stored_;
  ShowState();
  // After a failed write the window stays open, so the user can record again.
  if (stored_) accept();
}

// Every way of closing a QDialog, the title bar's included, passes through here.
void VoiceRecorderDialog::done(int result) {
  // Closed while recording: what was said so far is kept.
  if (capture_->recording()) {
    ticker_.stop();
    stored_ = PulseVoiceCapture::WriteWave(wavPath_, capture_->Stop());
  }
  QDialog::done(result);
}

void VoiceRecorderDialog::ShowState() {
  const bool recording = capture_->recording();
  record_->setEnabled(!recording);
  stop_->setEnabled(recording);
  if (recording) {
    // 65400 ms give 65 seconds, shown as 1:05; the padding supplies the zero.
    const int64_t seconds = capture_->RecordedMs() / 1000;
    state_->setText(ToQString(u"録音中 ") + QString::number(seconds / 60) + ":" +
                    QString::number(seconds % 60).rightJustified(2, '0'));
  } else if (failed_) {
    state_->setText(ToQString(PulseVoiceCapture::SoundLibrariesBound()
                                  ? u"録音できません（音声入力がありません）"
                                  : u"録音できません（音声ライブラリなし）"));
  } else {
    state_->setText(ToQString(stored_ ? u"録音しました" : u"停止中"));
  }
}

bool QtVoiceRecorder::Record(const std::string& wavPath) {
  VoiceRecorderDialog dialog(wavPath, parent_);
  dialog.exec();
  // The dialog's result would not do: closing while recording rejects the dialog, yet the memo may
  // have been stored.
  return dialog.stored();
}
