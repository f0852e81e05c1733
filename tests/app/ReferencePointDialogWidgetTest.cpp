// The reference point dialog's widget: the opened model's texts in its edits, typed texts
// reaching the model, the arrows showing the converted fields, a refused field keeping the
// dialog open with the focus on it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "DialogWidgetTesting.h"
#include "app/ReferencePointDialogWidget.h"
#include "dialogs/ReferencePointDialog.h"

namespace {

using D = ReferencePointDialog;

// Drives the widget over a model preset to one position and checks the exchange in both
// directions. Values put in the model become field texts when it is opened, the widget shows those
// texts, and the arrows or OK carry typed text back. GoogleTest builds the fixture anew for each
// test, so edits in one never reach another, and the model outlives the widget made on it inside
// the test body. Children are found by object name, so those names are part of what the tests rely
// on.
class ReferencePointWidget : public ::testing::Test {
 protected:
  // Positions are in arc seconds: 35 * 3600 + 40 * 60 = 128400 and 139 * 3600 + 45 * 60 = 503100.
  // The values are set before Open, which turns them into the texts the tests expect.
  ReferencePointWidget() {
    EnsureApplication();
    model.latitude = 128400.0;   // 35°40'00"N
    model.longitude = 503100.0;  // 139°45'00"E
    model.pixelX = 120;
    model.pixelY = 45;
    model.Open();
  }
  // The object name is "edit" followed by the model's field id, so one id addresses both the edit
  // and FieldText. ASSERT_ macros need a void function, hence EXPECT_NE here; a miss is recorded
  // with the id.
  QLineEdit* Edit(QWidget& w, int id) {
    QLineEdit* edit = w.findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id));
    EXPECT_NE(edit, nullptr) << id;
    return edit;
  }
  QPushButton* Button(QWidget& w, const char* name) {
    QPushButton* button = w.findChild<QPushButton*>(name);
    EXPECT_NE(button, nullptr) << name;
    return button;
  }

  D model;
};

TEST_F(ReferencePointWidget, ShowsTheTemplateAndTheOpenedFields) {
  ReferencePointDialogWidget widget(model);
  widget.show();
  EXPECT_EQ(widget.windowTitle(), QString("基準点"));
  // Compares each edit with the model's own text, while the literals below pin some of the values,
  // so a mistake shared by model and widget would still show.
  for (int id : D::kEdits) {
    EXPECT_EQ(Edit(widget, id)->text().toStdU16String(), model.FieldText(id)) << id;
  }
  EXPECT_EQ(Edit(widget, D::kWgsLatDeg)->text(), "35");
  EXPECT_EQ(Edit(widget, D::kWgsLonMin)->text(), "45");
  EXPECT_EQ(Edit(widget, D::kPixelX)->text(), "120");
  // The Tokyo latitude lies some seconds below the WGS84 one, so 35°40'00" drops under the full
  // minute and shows 39.
  EXPECT_EQ(Edit(widget, D::kTokyoLatMin)->text(), "39");
  EXPECT_EQ(Button(widget, "up")->text(), QString("↑"));
  EXPECT_EQ(Button(widget, "down")->text(), QString("↓"));
  EXPECT_EQ(Button(widget, "ok")->text(), "OK");
  EXPECT_EQ(Button(widget, "cancel")->text(), "Cancel");
  QStringList labels;
  for (QLabel* label : widget.findChildren<QLabel*>()) labels << label->text();
  for (const char* text : {"XY座標", "WGS84測地系", "Tokyo測地系", "緯度：", "経度："}) {
    EXPECT_TRUE(labels.contains(QString(text))) << text;
  }
  // One latitude label for each of the two datums.
  EXPECT_EQ(labels.count("緯度："), 2);
  GrabForReview(widget, "reference_point");
}

TEST_F(ReferencePointWidget, ArrowsShowTheConvertedFields) {
  ReferencePointDialogWidget widget(model);
  widget.show();
  // Only the degrees change, giving 36°40'00"; the click must read the edits first, or the model
  // would convert the old 35.
  Edit(widget, D::kWgsLatDeg)->setText("36");
  Button(widget, "down")->click();
  // The model converted the typed WGS84 values; the widget shows its new Tokyo texts.
  EXPECT_EQ(Edit(widget, D::kTokyoLatDeg)->text(), "36");
  EXPECT_EQ(Edit(widget, D::kTokyoLatMin)->text().toStdU16String(),
            model.FieldText(D::kTokyoLatMin));
  // Compared in whole minutes: 36°40' is 2200, and a few seconds less leaves 2199.
  EXPECT_EQ(model.tokyoLatDeg * 60 + model.tokyoLatMin, 36 * 60 + 39);  // 36°40' less 10"
  // Keeps a copy of the text from before the way back, as the up arrow overwrites this edit.
  const QString wgsSeconds = Edit(widget, D::kWgsLatSec)->text();
  Button(widget, "up")->click();
  EXPECT_EQ(Edit(widget, D::kWgsLatSec)->text().toStdU16String(), model.FieldText(D::kWgsLatSec));
  EXPECT_NE(Edit(widget, D::kWgsLatSec)->text(), wgsSeconds);  // the round trip is not exact
  EXPECT_TRUE(widget.isVisible());
}

TEST_F(ReferencePointWidget, RefusedFieldGetsTheFocusAndTheDialogStays) {
  ReferencePointDialogWidget widget(model);
  widget.show();
  QLineEdit* minutes = Edit(widget, D::kWgsLonMin);
  minutes->setText("4５");  // a full-width digit
  const QStringList messages = AnsweringMessageBoxes([&] { Button(widget, "ok")->click(); });
  EXPECT_EQ(messages, QStringList{"整数を入力してください。"});
  EXPECT_TRUE(widget.isVisible());
  // Rejected is also a QDialog's result before it has closed, so this says only that OK did not
  // accept; the visibility check above shows it is still open.
  EXPECT_EQ(widget.result(), QDialog::Rejected);
  EXPECT_EQ(widget.focusWidget(), minutes);
  // The whole text is selected, so the next typing replaces the refused entry.
  EXPECT_EQ(minutes->selectedText(), minutes->text());
}

TEST_F(ReferencePointWidget, OkTakesTheTypedWgsFields) {
  ReferencePointDialogWidget widget(model);
  widget.show();
  // Seconds above 59 are taken and simply added: 128400 + 75 = 128475.
  Edit(widget, D::kWgsLatSec)->setText("75");  // one minute and 15 seconds more
  Edit(widget, D::kPixelY)->setText("-3");
  // If this edit were read, the longitude would move far from the 503100 expected below.
  Edit(widget, D::kTokyoLonDeg)->setText("10");  // the Tokyo side does not count on OK
  widget.accept();                               // as Return does
  EXPECT_EQ(widget.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(model.latitude, 128475.0);
  EXPECT_DOUBLE_EQ(model.longitude, 503100.0);
  EXPECT_EQ(model.pixelY, -3);
}

TEST_F(ReferencePointWidget, CancelCloses) {
  ReferencePointDialogWidget widget(model);
  widget.show();
  Button(widget, "cancel")->click();
  EXPECT_EQ(widget.result(), QDialog::Rejected);
  EXPECT_FALSE(widget.isVisible());
}

}  // namespace

namespace {

// "座標の表示" in UTM: the row under the template shows the position, and its "↑" puts a typed
// one into the degree fields of both datums.
TEST(ReferencePointWidgetCoordinate, TheCoordinateRowTakesATypedPosition) {
  EnsureApplication();
  D model;
  model.latitude = 128400.0;
  model.longitude = 503100.0;
  model.coordinateFormat = 3;
  model.Open();
  ReferencePointDialogWidget widget(model);
  widget.show();
  auto* edit = widget.findChild<QLineEdit*>(QStringLiteral("edit%1").arg(D::kCoordinateEdit));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QString("54S 386865.384 3947697.578"));
  QStringList labels;
  for (QLabel* label : widget.findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains(QString("UTM")));
  edit->setText("54S 386865.384 3948697.578");
  widget.findChild<QPushButton*>("fromCoordinate")->click();
  auto* seconds = widget.findChild<QLineEdit*>(QStringLiteral("edit%1").arg(D::kWgsLatSec));
  ASSERT_NE(seconds, nullptr);
  EXPECT_TRUE(seconds->text().startsWith("32.")) << seconds->text().toStdString();
  EXPECT_TRUE(widget.isVisible());
  // Without the chosen form the template stands as it is.
  D plain;
  plain.Open();
  ReferencePointDialogWidget device(plain);
  EXPECT_EQ(device.findChild<QLineEdit*>(QStringLiteral("edit%1").arg(D::kCoordinateEdit)),
            nullptr);
}

TEST_F(ReferencePointWidget, ListsTheResidualsOfAFittedMapWithTheFarthestMarked) {
  {
    ReferencePointDialogWidget widget(model);  // a map with its two points
    EXPECT_EQ(widget.findChild<QLabel*>("residual1_0"), nullptr);
    EXPECT_EQ(widget.findChild<QLabel*>("largestResidual"), nullptr);
  }
  model.fittedPoints = {{0, 0, 2.25}, {1000, 800, 3.0}, {1000, 0, 0.5}, {0, 800, 17.75}};
  ReferencePointDialogWidget widget(model);
  widget.adjustSize();
  for (const auto& [row, cells] : std::vector<std::pair<int, QStringList>>{
           {1, {"1", "0", "0", "2.2 m"}}, {4, {"4", "0", "800", "17.8 m"}}}) {
    for (int c = 0; c < 4; ++c) {
      QLabel* cell = widget.findChild<QLabel*>(QStringLiteral("residual%1_%2").arg(row).arg(c));
      ASSERT_NE(cell, nullptr) << row << "," << c;
      EXPECT_EQ(cell->text(), cells[c]);
      EXPECT_EQ(cell->font().bold(), row == 4);
    }
  }
  QLabel* mark = widget.findChild<QLabel*>("largestResidual");
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->text(), QString::fromUtf16(D::kLargestMark));
  // On the fourth point's row, right of its residual.
  QLabel* residual = widget.findChild<QLabel*>("residual4_3");
  EXPECT_EQ(mark->geometry().center().y(), residual->geometry().center().y());
  EXPECT_GT(mark->geometry().left(), residual->geometry().right());
  EXPECT_GE(widget.width(), widget.minimumSizeHint().width());
}

}  // namespace
