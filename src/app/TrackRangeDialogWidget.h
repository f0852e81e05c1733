#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class TrackRangeDialog;

// Dialog 131 "軌跡範囲指定" on its model: the two typed fields with their check boxes and
// the point count. OK hands the typed texts to the model; a field it refuses gets its
// message and the focus, and the dialog stays open.
class TrackRangeDialogWidget final : public QDialog {
  Q_OBJECT

 public:
  TrackRangeDialogWidget(TrackRangeDialog& model, QWidget* parent = nullptr);

  void accept() override;

 private:
  TrackRangeDialog& model_;
  QLineEdit* start_;
  QLineEdit* end_;
  QCheckBox* deleteBefore_;
  QCheckBox* deleteAfter_;
};
