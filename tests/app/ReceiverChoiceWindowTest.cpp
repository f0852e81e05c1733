// The receiver chosen in the real about box: a recorded log through its file and speed
// dialog, gpsd, and the choice carried into the next start of the program.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>

#include "AppTestSupport.h"
#include "app/AboutBoxWidget.h"
#include "base/CommandIds.h"
#include "base/Text.h"
#include "settings/Settings.h"
#include "support/NmeaText.h"
#include "view/CMyKurevoView.h"

namespace {

// Picks a receiver in the real about box and follows the choice into the settings and then into
// the running receiver. ChooseInAboutBox arms a handler and opens the box by its command; the
// handler selects an entry, runs the test's checks and confirms. Picking the log entry opens a
// second dialog on top, so its handler must be armed inside the pick function, before the entry is
// activated.
class ReceiverChoiceWindow : public ::testing::Test, public AppFixture {};

// Opens the about box, picks item `pick(box)` as the user does, lets `check` look at the
// box and confirms.
void ChooseInAboutBox(CMyKurevoApp& app, const std::function<int(AboutBoxWidget*)>& pick,
                      const std::function<void(AboutBoxWidget*)>& check = nullptr) {
  OnNextModal([pick, check](QWidget* modal) {
    auto* box = qobject_cast<AboutBoxWidget*>(modal);
    ASSERT_NE(box, nullptr);
    const int item = pick(box);
    box->portList()->setCurrentIndex(item);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    emit box->portList()->activated(item);
    if (check) check(box);
    box->accept();
  });
  app.ExecuteCommand(command::kAppAbout);
}

}  // namespace

TEST_F(ReceiverChoiceWindow, ReplayChosenInTheAboutBoxRunsAfterARestart) {
  const std::string log = temp.File("walk.nmea");
  std::string text;
  for (int i = 0; i < 20; ++i) {
    // The seconds run from 10 to 29, always two digits, giving the times 123510 to 123529.
    text += Sentence("GPRMC,1235" + std::to_string(10 + i) +
                     ".00,A,3540.1234,N,13945.5000,E,10.5,270.0,230304,,") +
            Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
  }
  WriteFileText(log, text);
  {
    CMyKurevoApp& app = Start();
    ASSERT_TRUE(app.InitInstance());
    // Cancelling the log's dialog keeps the port chosen before.
    ChooseInAboutBox(
        app,
        [](AboutBoxWidget* box) {
          OnNextModal([](QWidget* modal) {
            ASSERT_NE(qobject_cast<ReplayChoiceDialog*>(modal), nullptr);
            static_cast<QDialog*>(modal)->reject();
          });
          // The log entry is the last in the list and gpsd the one before it, so both are counted
          // from the end.
          return box->portList()->count() - 1;
        },
        [](AboutBoxWidget* box) { EXPECT_EQ(box->portList()->currentIndex(), 4); });
    EXPECT_EQ(ReadText(*settings, setting::kCommReceiver), u"");
    // The port is still 4 and no receiver text is stored, although the box itself was confirmed
    // after the log's dialog was cancelled.
    EXPECT_EQ(ReadInt(*settings, setting::kCommPort), 4);

    ChooseInAboutBox(
        app,
        [&](AboutBoxWidget* box) {
          const int replay = box->portList()->count() - 1;
          EXPECT_EQ(box->portList()->itemText(replay), QString::fromUtf16(u"記録したログを再生…"));
          EXPECT_EQ(box->portList()->itemText(replay - 1), "gpsd (localhost:2947)");
          OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<ReplayChoiceDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->file()->setText(QString::fromStdString(log));
            // Speed 0 means as fast as possible: the box shows it as "最速" and the setting stores
            // it as "replay:0:" before the path.
            dialog->speed()->setValue(0);
            dialog->accept();
          });
          return replay;
        },
        [](AboutBoxWidget* box) {
          EXPECT_TRUE(box->replayLine()->isVisible());
          EXPECT_EQ(box->replayLine()->text(), QString::fromUtf16(u"walk.nmea (最速)"));
        });
    EXPECT_EQ(ReadText(*settings, setting::kCommReceiver), Utf16FromUtf8("replay:0:" + log));
    app.ExecuteCommand(command::kAppExit);
  }
  // Ends the first program before the next Start; the fixture's settings live on and carry the
  // choice over.
  app.reset();

  CMyKurevoApp& again = Start();
  ASSERT_TRUE(again.InitInstance());
  again.ExecuteCommand(command::kStartReceiver);
  ASSERT_NE(again.view().receiver, nullptr);
  FixSnapshot fix{};
  // The log is read while events are processed, so the first fix has to be waited for.
  EXPECT_TRUE(ProcessUntil([&] { return again.view().receiver->state.TakeSnapshot(fix); }));
  EXPECT_EQ(again.view().receiver->TriedName(), log);
  again.ExecuteCommand(command::kStartReceiver);
}

TEST_F(ReceiverChoiceWindow, GpsdChosenAndTheStatusNamesIt) {
  CMyKurevoApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  ChooseInAboutBox(app, [](AboutBoxWidget* box) { return box->portList()->count() - 2; });
  EXPECT_EQ(ReadText(*settings, setting::kCommReceiver), u"gpsd:localhost:2947");
  // Chosen while the program runs, it counts from the receiver's next start.
  app.ExecuteCommand(command::kStartReceiver);
  ASSERT_NE(app.view().receiver, nullptr);
  // The name is empty until the receiver has tried a source. Only the name is awaited, not a fix,
  // so the test does not ask for data from gpsd.
  EXPECT_TRUE(ProcessUntil([&] { return !app.view().receiver->TriedName().empty(); }));
  EXPECT_EQ(app.view().receiver->TriedName(), "gpsd (localhost:2947)");
  app.ExecuteCommand(command::kStartReceiver);
}
