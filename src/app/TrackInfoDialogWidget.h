#pragma once

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TrackInfoDialog;
class TrackProfile;
class TrackProfileWidget;

// "軌跡の情報" on its model: the figures of the whole track, of a chosen segment and of the
// range dragged on the profile, the profile with its distance and time switch, the pointer's
// point in words, the moving speed, and the button that hands the range to the track range
// dialog (the dialog then closes with OK).
class TrackInfoDialogWidget final : public QDialog {
  Q_OBJECT

 public:
  TrackInfoDialogWidget(TrackInfoDialog& model, QWidget* parent = nullptr);
  ~TrackInfoDialogWidget() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowFigures();
  void TakeMovingSpeed();

  TrackInfoDialog& model_;
  std::unique_ptr<TrackProfile> profile_;
  QTableWidget* figures_;
  QComboBox* segment_;
  TrackProfileWidget* profileView_;
  QLabel* pointer_;
  QLineEdit* movingSpeed_;
  QPushButton* handRange_;
  bool placed_ = false;
};
