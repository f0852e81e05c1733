#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>
#include <string>

#include "alarms/VoiceRecorder.h"

class QLabel;
class QPushButton;
class PulseVoiceCapture;

// The modal record/stop window that stands in for the device's voice recorder control: "録音"
// starts recording from the default input, "停止" ends it and stores the memo in the WAV file
// (16-bit mono, 11025 Hz). Closing the window while recording stores what was recorded.
class VoiceRecorderDialog final : public QDialog {
  Q_OBJECT

 public:
  VoiceRecorderDialog(std::string wavPath, QWidget* parent = nullptr);
  ~VoiceRecorderDialog() override;

  bool stored() const { return stored_; }
  // The buttons, also for tests.
  void StartRecording();
  void StopRecording();

 protected:
  void done(int result) override;

 private:
  void ShowState();

  std::string wavPath_;
  std::unique_ptr<PulseVoiceCapture> capture_;
  QLabel* state_;
  QPushButton* record_;
  QPushButton* stop_;
  QTimer ticker_;
  bool stored_ = false;
  bool failed_ = false;
};

// The recorder of the landmark editor's "REC": one VoiceRecorderDialog per recording, over
// the given parent window.
class QtVoiceRecorder final : public VoiceRecorder {
 public:
  explicit QtVoiceRecorder(QWidget* parent = nullptr) : parent_(parent) {}
  bool Record(const std::string& wavPath) override;

 private:
  QWidget* parent_;
};
