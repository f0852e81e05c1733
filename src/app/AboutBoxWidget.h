#pragma once

#include <QDialog>

class AboutBox;
class QComboBox;
class QPushButton;

// Dialog 100 on its model: the icon, the version line, the maker's notice, the port list
// 1038 and the button 1039. OK stores the chosen port through the model; Cancel stores
// nothing.
class AboutBoxWidget final : public QDialog {
  Q_OBJECT

 public:
  AboutBoxWidget(AboutBox& model, QWidget* parent);

  QComboBox* portList() const { return ports_; }
  QPushButton* initialiseButton() const { return initialise_; }

  void accept() override;

 private:
  AboutBox& model_;
  QComboBox* ports_;
  QPushButton* initialise_;
};
