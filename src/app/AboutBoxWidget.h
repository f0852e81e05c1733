#pragma once

#include <QDialog>

#include "gps/ReceiverChoice.h"

class AboutBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The recorded log to replay in the receiver's place: its file and its speed.
class ReplayChoiceDialog final : public QDialog {
  Q_OBJECT

 public:
  ReplayChoiceDialog(const ReceiverChoice& current, QWidget* parent);
  ReceiverChoice Choice() const;

  QLineEdit* file() const { return file_; }
  QDoubleSpinBox* speed() const { return speed_; }

 private:
  QLineEdit* file_;
  QDoubleSpinBox* speed_;
};

// Dialog 100 on its model: the icon, the version line, the maker's notice, the port list
// 1038 (the device's ports, then what else a receiver can be here) and the button 1039. OK
// stores the chosen port through the model; Cancel stores nothing.
class AboutBoxWidget final : public QDialog {
  Q_OBJECT

 public:
  AboutBoxWidget(AboutBox& model, QWidget* parent);

  QComboBox* portList() const { return ports_; }
  QPushButton* initialiseButton() const { return initialise_; }
  QLabel* replayLine() const { return replayLine_; }

  void accept() override;

 private:
  // The replay dialog for the replay item; false when it was cancelled.
  bool ChooseReplay();
  void ShowReplayLine();

  AboutBox& model_;
  QComboBox* ports_;
  QLabel* replayLine_;
  QPushButton* initialise_;
  int shownIndex_ = -1;
};
