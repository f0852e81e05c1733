#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class GeneralSettingsDialog;

// Dialog 135 "設定" on its opened model: the lead sound with "♪", the map folder, the six
// options, and the power-off permission with its restart list. OK hands the controls to
// the model, which writes the settings; cancel leaves the store alone.
class GeneralSettingsDialogWidget final : public QDialog {
  Q_OBJECT

 public:
  GeneralSettingsDialogWidget(GeneralSettingsDialog& model, QWidget* parent = nullptr);

  void accept() override;

 private:
  // The controls' values into the model.
  void TakeControls();

  GeneralSettingsDialog& model_;
  QComboBox* sound_;
  QLineEdit* folder_;
  QCheckBox* loadExtend_;
  QCheckBox* restoreBmp_;
  QCheckBox* startGps_;
  QCheckBox* noSecondMessage_;
  QCheckBox* autoChoiceBmp_;
  QCheckBox* fiveSecondTrack_;
  QCheckBox* track3000_;
  QLineEdit* trackZone_;
  QCheckBox* suspend_;
  QComboBox* restart_;
  QComboBox* language_;
};
