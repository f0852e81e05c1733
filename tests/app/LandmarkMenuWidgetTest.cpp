// The landmark menus of a tap-and-hold as the Qt menu shows them: texts, separator, check
// marks and grayed items as the view made them.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "DialogWidgetTesting.h"
#include "app/MenuBuilder.h"
#include "support/ViewHarness.h"
#include "view/LandmarkCommands.h"

namespace {

// Holds one landmark, filled in before each test. The tests differ only in the point the menu is
// built for and in whether a landmark is on the clipboard.
class LandmarkMenuWidget : public ::testing::Test, protected ViewHarness {
 protected:
  LandmarkMenuWidget() {
    EnsureApplication();
    view = MakeView();
    document.landmarks[0].name = u"自宅";
    document.landmarks[0].latitude = 128400.0;
    document.landmarks[0].longitude = 503700.0;
    document.landmarks[0].range = 5.0;
    // With 1 | 16 = 17, OnALandmark expects the flag and hide-name items checked and the range
    // item unchecked, although a range of 5.0 is set.
    document.landmarks[0].displayBits = 1 | 16;
    document.landmarks[0].type = 8;
    document.landmarks[0].text = u"地図|\\My Documents\\地図.pdf";
    document.landmarkCount = 1;
  }
  struct Shown {
    QString text;
    bool enabled, checked, separator;
  };
  // Separators get an entry too, so the indexes in the tests count them.
  static std::vector<Shown> Actions(const QMenu& menu) {
    std::vector<Shown> shown;
    for (const QAction* a : menu.actions())
      shown.push_back({a->text(), a->isEnabled(), a->isChecked(), a->isSeparator()});
    return shown;
  }
  std::unique_ptr<CMyKurevoView> view;
};

TEST_F(LandmarkMenuWidget, OnALandmark) {
  // Index of the copied landmark; it is what lets paste be enabled here.
  view->selection.clipboardLandmark = 0;
  QMenu menu;
  // One unit off the landmark in each coordinate still counts as on it.
  FillMenuItems(menu, view->landmarkCommands().BuildLandmarkMenu(128401.0, 503699.0));
  const std::vector<Shown> shown = Actions(menu);
  // Fatal on a mismatch, because the loop below indexes texts by position.
  ASSERT_EQ(shown.size(), 12u);
  const char* texts[] = {"自宅の編集",
                         "旗を表示",
                         "範囲を表示",
                         "名前を非表示",
                         "地図|\\My Documents\\地図.pdfを開く",
                         "",
                         "貼り付け",
                         "コピー",
                         "新規目印",
                         "地図の検索",
                         "",
                         "距離を測る"};
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].text, QString(texts[i])) << i;
    EXPECT_TRUE(shown[i].enabled) << i;
  }
  EXPECT_TRUE(shown[5].separator);
  EXPECT_TRUE(shown[1].checked);
  EXPECT_FALSE(shown[2].checked);
  EXPECT_TRUE(shown[3].checked);
  menu.adjustSize();
  GrabForReview(menu, "landmark_menu");
}

TEST_F(LandmarkMenuWidget, OnAnEmptySpot) {
  QMenu menu;
  // Far from the landmark, the six leading entries of the other menu (five landmark items and a
  // separator) drop out, leaving 12 - 6 = 6.
  FillMenuItems(menu, view->landmarkCommands().BuildLandmarkMenu(0.0, 0.0));
  const std::vector<Shown> shown = Actions(menu);
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0].text, QString("貼り付け"));
  // No clipboard landmark was set, so paste is grayed, and copy has no landmark under the point.
  EXPECT_FALSE(shown[0].enabled);
  EXPECT_EQ(shown[1].text, QString("コピー"));
  EXPECT_FALSE(shown[1].enabled);
  EXPECT_EQ(shown[2].text, QString("新規目印"));
  EXPECT_TRUE(shown[2].enabled);
  EXPECT_EQ(shown[3].text, QString("地図の検索"));
  EXPECT_TRUE(shown[4].separator);
  EXPECT_EQ(shown[5].text, QString("距離を測る"));
  menu.adjustSize();
  GrabForReview(menu, "landmark_menu_empty");
}

}  // namespace
