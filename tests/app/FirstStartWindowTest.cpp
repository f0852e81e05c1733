// The first start's offer in the real window: its texts and place, each choice doing what it
// says, and the offer gone once anything is done or chosen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "app/AboutBoxWidget.h"
#include "app/CMainFrame.h"
#include "app/FirstStartPanel.h"
#include "app/MapWidget.h"
#include "base/CommandIds.h"
#include "settings/Settings.h"

namespace {

class FirstStart : public ::testing::Test, public AppFixture {
 protected:
  FirstStart() { offerFirstSteps = true; }
};

bool Gone(CMyKurevoApp& app) {
  return ProcessUntil([&] { return app.firstStartPanel() == nullptr; }, 2000);
}

}  // namespace

TEST_F(FirstStart, OffersTheThreeChoicesInTheMiddleOfTheWindow) {
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  FirstStartPanel* panel = app.firstStartPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->receiverButton()->text(), QString::fromUtf16(u"レシーバを選ぶ..."));
  EXPECT_EQ(panel->demoButton()->text(), QString::fromUtf16(u"デモを見る"));
  EXPECT_EQ(panel->trackButton()->text(), QString::fromUtf16(u"軌跡を開く..."));
  const QRect map = app.frame().mapWidget()->rect();
  EXPECT_TRUE(map.contains(panel->geometry()));
  EXPECT_LE(std::abs(panel->geometry().center().x() - map.center().x()), 1);

  // Anything else done in the window ends the offer.
  app.ExecuteCommand(command::kStartReceiver);
  EXPECT_TRUE(Gone(app));
  app.ExecuteCommand(command::kStartReceiver);
}

TEST_F(FirstStart, OpenTrackAndChooseReceiverRunTheirCommands) {
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  bool chooserShown = false;
  OnNextModal([&](QWidget* modal) {
    chooserShown = qobject_cast<QFileDialog*>(modal) != nullptr;
    static_cast<QDialog*>(modal)->reject();
  });
  QTest::mouseClick(app.firstStartPanel()->trackButton(), Qt::LeftButton);
  EXPECT_TRUE(chooserShown);
  EXPECT_TRUE(Gone(app));
  this->app.reset();

  // Still nothing chosen: offered again; the receiver chosen: not any more.
  CMyKurevoApp& again = Start();
  ASSERT_TRUE(again.InitInstance());
  ASSERT_NE(again.firstStartPanel(), nullptr);
  OnNextModal([](QWidget* modal) {
    auto* box = qobject_cast<AboutBoxWidget*>(modal);
    ASSERT_NE(box, nullptr);
    box->portList()->setCurrentIndex(3);
    box->accept();
  });
  QTest::mouseClick(again.firstStartPanel()->receiverButton(), Qt::LeftButton);
  EXPECT_EQ(ReadInt(*settings, setting::kCommPort), 3);
  EXPECT_TRUE(Gone(again));
  this->app.reset();

  CMyKurevoApp& third = Start();
  ASSERT_TRUE(third.InitInstance());
  EXPECT_EQ(third.firstStartPanel(), nullptr);
}

TEST_F(FirstStart, TheDemoEndsThisRunToStartAgainOnIt) {
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  EXPECT_FALSE(app.restartWithDemo());
  QTest::mouseClick(app.firstStartPanel()->demoButton(), Qt::LeftButton);
  EXPECT_TRUE(app.restartWithDemo());
  EXPECT_FALSE(app.frame().isVisible());
}

TEST_F(FirstStart, GoingOnJustClosesTheOffer) {
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  QTest::mouseClick(app.firstStartPanel()->goOnButton(), Qt::LeftButton);
  EXPECT_TRUE(Gone(app));
  EXPECT_TRUE(app.frame().isVisible());
}

// A start with a file or a receiver on its command line, or the tests' usual start, has
// asked for something: no offer.
TEST_F(FirstStart, NotOfferedWhenTheStartAskedForSomething) {
  offerFirstSteps = false;
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.firstStartPanel(), nullptr);
}
