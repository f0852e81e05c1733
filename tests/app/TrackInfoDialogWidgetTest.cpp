// The track information dialog's widget: the model's figures in the table, the profile's
// pointer and drag reaching the model, and the button that hands the range on.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <vector>

#include "DialogWidgetTesting.h"
#include "app/TrackInfoDialogWidget.h"
#include "app/WidgetText.h"
#include "dialogs/TrackInfoDialog.h"
#include "render/TrackProfile.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"

namespace {

// Checks the dialog's widget against a model built on a made-up track of 600 points, with settings
// in memory and a fake clock. Mouse events on the profile go through the widget to the model, and
// the tests compare the labels, table and buttons with what the model then holds. The window must
// be exposed before the profile is measured, since the mouse positions are worked out from its
// size on screen. The model is declared before the widget that refers to it, so it outlives it.
class TrackInfoWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    points.resize(600);
    for (size_t i = 0; i < points.size(); ++i) {
      points[i].time = LocalTime(2024, 5, 12, 1, 0, 0) + static_cast<CalendarTime>(10 * i);
      // Equal steps in latitude at one longitude keep the points almost evenly spaced, so a
      // fraction of the distance is about the same fraction of the points.
      points[i].latitude = 126000.0 + 0.5 * static_cast<double>(i);
      points[i].longitude = 500400.0;
      // The sine runs through about half a wave, 599 / 190 = 3.15 radians: the altitude climbs
      // from 100 to about 300 near point 298 and comes back down to about 100.
      points[i].altitude = 100.0 + 200.0 * std::sin(static_cast<double>(i) / 190.0);
    }
  }
  template <class T>
  T* Child(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(name);
    // A missing child is reported by its name, but the test goes on and gets the null pointer.
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  std::vector<TrackPoint> points;
  // The second segment begins at point 400, which leaves 400 points in the first and 600 - 400 =
  // 200 in the second.
  std::vector<size_t> starts{400};
  MemorySettingsStore settings;
  FakeClock clock{0, 32400};
};

TEST_F(TrackInfoWidget, ShowsTheFiguresAndTheProfilesPointer) {
  TrackInfoDialog model(points, starts, settings, clock);
  std::vector<std::optional<size_t>> told;
  // An empty optional means the pointer is on no point, so the test below checks both that
  // something was told and that it holds an index.
  model.onPointer = [&](std::optional<size_t> i) { told.push_back(i); };
  TrackInfoDialogWidget widget(model);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  EXPECT_EQ(widget.windowTitle(), QString("軌跡の情報"));
  QTableWidget* table = Child<QTableWidget>(widget, "figures");
  const auto lines = TrackInfoDialog::FigureLines(model.whole());
  ASSERT_EQ(table->rowCount(), static_cast<int>(lines.size()));
  EXPECT_EQ(table->verticalHeaderItem(0)->text(), QString("距離"));
  // Column 0 holds the whole track, column 1 the selection and column 2 the chosen segment.
  EXPECT_EQ(table->item(0, 0)->text(), ToQString(lines[0].second));
  EXPECT_EQ(table->item(0, 1)->text(), QString("-"));  // nothing selected yet
  // Two segments: the chooser shows, the first segment's figures beside the whole track.
  QComboBox* segment = Child<QComboBox>(widget, "segment");
  EXPECT_TRUE(segment->isVisible());
  EXPECT_EQ(segment->count(), 2);
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QString("区間 1 (400 点)"));
  segment->setCurrentIndex(1);
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QString("区間 2 (200 点)"));

  QWidget* profile = Child<QWidget>(widget, "profile");
  const Rect plot = TrackProfile::PlotArea(profile->width(), profile->height());
  const int middle = (plot.left + plot.right) / 2;
  QTest::mouseMove(profile, QPoint(middle, profile->height() / 2));
  ASSERT_FALSE(told.empty());
  ASSERT_TRUE(told.back());
  QLabel* pointer = Child<QLabel>(widget, "pointer");
  EXPECT_EQ(pointer->text(), ToQString(model.PointText(*told.back())));
  EXPECT_TRUE(pointer->text().contains("標高"));
  Child<QRadioButton>(widget, "byTime")->setChecked(true);
  GrabForReview(widget, "track_info");
}

TEST_F(TrackInfoWidget, ADragSelectsARangeThatTheButtonHandsOn) {
  TrackInfoDialog model(points, {}, settings, clock);
  TrackInfoDialogWidget widget(model);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  QPushButton* hand = Child<QPushButton>(widget, "handRange");
  EXPECT_FALSE(hand->isEnabled());
  QWidget* profile = Child<QWidget>(widget, "profile");
  const Rect plot = TrackProfile::PlotArea(profile->width(), profile->height());
  const int y = profile->height() / 2;
  // A quarter and three quarters of the plot's width fall near points 599 / 4 = 150 and 599 * 3 /
  // 4 = 449; the tolerance of 3 leaves room for rounding to whole pixels.
  const int from = plot.left + (plot.right - plot.left) / 4;
  const int to = plot.left + (plot.right - plot.left) * 3 / 4;
  QTest::mousePress(profile, Qt::LeftButton, {}, QPoint(from, y));
  QTest::mouseMove(profile, QPoint(to, y));
  QTest::mouseRelease(profile, Qt::LeftButton, {}, QPoint(to, y));
  ASSERT_TRUE(model.selection());
  EXPECT_NEAR(static_cast<double>(model.selection()->first), 150.0, 3.0);
  EXPECT_NEAR(static_cast<double>(model.selection()->second), 449.0, 3.0);
  QTableWidget* table = Child<QTableWidget>(widget, "figures");
  EXPECT_NE(table->item(0, 1)->text(), QString("-"));
  EXPECT_TRUE(hand->isEnabled());

  // A wrong moving speed is refused and the field shows the one in force.
  QLineEdit* speed = Child<QLineEdit>(widget, "movingSpeed");
  speed->setText("schnell");
  // setText() does not emit editingFinished, so the test emits it, inside the helper that answers
  // the message box it brings up.
  const QStringList messages = AnsweringMessageBoxes([&] { emit speed->editingFinished(); });
  EXPECT_EQ(messages, QStringList{"0 から 100 までの数値を入力してください。"});
  EXPECT_EQ(speed->text(), QString("1.0"));

  hand->click();
  EXPECT_EQ(widget.result(), QDialog::Accepted);
  EXPECT_TRUE(model.rangeHanded);
  EXPECT_EQ(model.rangeStart, static_cast<int32_t>(model.selection()->first));
  // The selection includes its last point while the handed range ends one past it: a selection of
  // 150 to 449 is handed on as 150 to 450.
  EXPECT_EQ(model.rangeEnd, static_cast<int32_t>(model.selection()->second + 1));
}

}  // namespace
