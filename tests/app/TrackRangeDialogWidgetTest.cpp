// The track range dialog's widget: its texts from the model, and OK handing the typed
// fields over, refused ones keeping the dialog open with the focus on them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "DialogWidgetTesting.h"
#include "app/TrackRangeDialogWidget.h"
#include "dialogs/TrackRangeDialog.h"

namespace {

// Checks when typed values cross from the widget to the model. The edits and check boxes hold the
// user's input on their own until accept, which either takes the fields and closes, or shows a
// message and leaves the dialog open for another try; reject drops the input. The tests build
// model and widget directly, without a host or modal loop, and call accept or reject themselves.
class TrackRangeWidget : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
  // Finds a child by type and object name together, so a widget of another class under the same
  // name counts as missing.
  template <class T>
  T* Child(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
};

TEST_F(TrackRangeWidget, ShowsTheModel) {
  TrackRangeDialog model(3, 100, 100);
  TrackRangeDialogWidget widget(model);
  widget.show();
  EXPECT_EQ(widget.windowTitle(), QString("軌跡範囲指定"));
  EXPECT_EQ(Child<QLineEdit>(widget, "start")->text(), "3");
  EXPECT_EQ(Child<QLineEdit>(widget, "end")->text(), "100");
  EXPECT_EQ(Child<QLabel>(widget, "count")->text(), QString("件数:100"));
  QCheckBox* before = Child<QCheckBox>(widget, "deleteBefore");
  QCheckBox* after = Child<QCheckBox>(widget, "deleteAfter");
  EXPECT_EQ(before->text(), QString("これ以前を削除"));
  EXPECT_EQ(after->text(), QString("これ以降を削除"));
  // Deleting has to be chosen: both boxes start cleared.
  EXPECT_FALSE(before->isChecked() || after->isChecked());
  QStringList labels;
  for (QLabel* label : widget.findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains("開始点") && labels.contains("終了点"));
  GrabForReview(widget, "track_range");
}

TEST_F(TrackRangeWidget, RefusedFieldKeepsTheDialogOpenWithItsFocus) {
  TrackRangeDialog model(0, 100, 100);
  TrackRangeDialogWidget widget(model);
  widget.show();
  QLineEdit* start = Child<QLineEdit>(widget, "start");
  QLineEdit* end = Child<QLineEdit>(widget, "end");
  end->setText("5O");  // a letter O
  // The message box blocks accept until it is answered, so the call runs inside the helper, which
  // answers it and returns the texts shown.
  QStringList messages = AnsweringMessageBoxes([&] { widget.accept(); });
  EXPECT_EQ(messages, QStringList{"整数を入力してください。"});
  EXPECT_TRUE(widget.isVisible());
  EXPECT_EQ(widget.result(), QDialog::Rejected);
  // The start field still holds a valid 0, so the focus goes to the end field, the one refused.
  EXPECT_EQ(widget.focusWidget(), end);
  // The refused text leaves the model's end as it was.
  EXPECT_EQ(model.end, 100);

  // The same widget goes on after the refusal, which shows that a failed OK does not spoil the
  // next one.
  start->setText("10");
  end->setText("50");
  // A click toggles, and the boxes were cleared, so each ends up checked.
  Child<QCheckBox>(widget, "deleteBefore")->click();
  Child<QCheckBox>(widget, "deleteAfter")->click();
  messages = AnsweringMessageBoxes([&] { widget.accept(); });
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(widget.result(), QDialog::Accepted);
  EXPECT_EQ(model.start, 10);
  EXPECT_EQ(model.end, 50);
  EXPECT_TRUE(model.deleteBefore && model.deleteAfter);
}

TEST_F(TrackRangeWidget, CancelTakesNothing) {
  TrackRangeDialog model(0, 100, 100);
  TrackRangeDialogWidget widget(model);
  widget.show();
  Child<QLineEdit>(widget, "start")->setText("20");
  Child<QCheckBox>(widget, "deleteAfter")->click();
  // Both a typed number and a ticked box are pending here, and neither may have reached the model
  // early.
  widget.reject();
  EXPECT_EQ(model.start, 0);
  EXPECT_FALSE(model.deleteAfter);
}

}  // namespace
