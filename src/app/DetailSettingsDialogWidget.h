#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class DetailSettingsDialog;

// Dialog 137 "詳細設定" on its opened model: the type and re-arm minutes under "音声合成",
// the log mode under "通過ログ" and the five display switches under "表示詳細". OK hands the
// controls to the model, which may refuse the minutes and keep the dialog open.
class DetailSettingsDialogWidget final : public QDialog {
  Q_OBJECT

 public:
  DetailSettingsDialogWidget(DetailSettingsDialog& model, QWidget* parent = nullptr);

  void accept() override;

 private:
  void ShowControls();
  // Everything the user chose into the model's controls, so that showing them again keeps it.
  void ReadControls();

  DetailSettingsDialog& model_;
  QCheckBox* rearm_;
  QLineEdit* minutes_;
  QComboBox* type_;
  QComboBox* logMode_;
  QCheckBox* flag_;
  QCheckBox* range_;
  QCheckBox* passTime_;
  QCheckBox* onlyAnnounced_;
  QCheckBox* hideName_;
};
