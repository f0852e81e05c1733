#pragma once

#include <QDialog>
#include <map>

class QLineEdit;
class ReferencePointDialog;

// Dialog 132 "基準点" on its opened model: the pixel and the two datums' degrees, minutes and
// seconds as typed texts, "↓" and "↑" converting between them, OK and Cancel. Every typed
// text goes to the model; the model's answer to a button says whether the dialog closes,
// shows its fields again, or refuses a field (its message, then the focus on that field).
class ReferencePointDialogWidget final : public QDialog {
  Q_OBJECT

 public:
  ReferencePointDialogWidget(ReferencePointDialog& model, QWidget* parent = nullptr);

  // Return and the OK button both confirm through the model.
  void accept() override;

 private:
  void Press(int button);
  void ShowFields();

  ReferencePointDialog& model_;
  std::map<int, QLineEdit*> edits_;  // by control id
};
