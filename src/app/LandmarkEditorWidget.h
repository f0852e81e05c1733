#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class LandmarkEditor;

// Dialog 133 "目印" on its opened model: name, announcement text, "表示" and the range, the
// register and delete buttons, the position with its arrows and "TYO", "PLAY", "FOLD",
// "REC", "詳", "通過履歴を削除" and the landmark list. Typing goes into the model's controls;
// every button and selection goes to the model, and the widget then shows the model again.
// The dialog ends when the model closes it: Esc does nothing, the window's close button is
// the device's title-bar OK.
class LandmarkEditorWidget final : public QDialog {
  Q_OBJECT

 public:
  LandmarkEditorWidget(LandmarkEditor& model, QWidget* parent = nullptr);

  void accept() override;
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A button whose click runs action on the model and shows the model again.
  QPushButton* Button(const char16_t* text, const char* name, std::function<void()> action);
  // Shows the model's controls; ends the dialog when the model has closed.
  void ShowModel();

  LandmarkEditor& model_;
  QLineEdit* name_;
  QPlainTextEdit* text_;
  QCheckBox* visible_;
  QLineEdit* range_;
  QPushButton* register_;
  QPushButton* delete_;
  QLabel* latitude_;
  QLabel* longitude_;
  QCheckBox* tokyo_;
  QLineEdit* coordinate_ = nullptr;  // only beside the degree form of "座標の表示"
  QListWidget* list_;
  bool showing_ = false;
};
