#include "view/ReceiverCommands.h"

#include "base/CommandIds.h"
#include "data/LandmarkExchange.h"
#include "gps/ReceiverChoice.h"
#include "view/CMyKurevoView.h"
#include "view/ViewTimers.h"

ReceiverCommands::ReceiverCommands(CMyKurevoView& view, CommandTable& table,
                                   SettingsStore& settings, Ui& ui,
                                   ReceiverWorker::ChannelFactory channel)
    : view_(view), settings_(settings), ui_(ui), channel_(std::move(channel)) {
  table.Add(
      command::kStartReceiver, [this] { StartStopReceiver(); },
      [this](CommandState& state) { state.checked = view_.receiver != nullptr; });
  table.Add(command::kInitialiseReceiver, [this] { InitialiseReceiver(); });
}

void ReceiverCommands::StartStopReceiver() {
  std::unique_ptr<ReceiverWorker>& receiver = view_.receiver;
  // Pen up: what the receiver records after a stop is not joined to what it recorded before.
  view_.document().track.BreakSegment();
  if (receiver) {
    receiver->Stop();
    receiver.reset();  // closes and destroys the channel
    ui_.KillTimer(view_timer::kStatus);
    ui_.KillTimer(view_timer::kTrack);
    ui_.KillTimer(view_timer::kSample);
  } else {
    // The command line's source, else the one chosen in the about box, read at every start.
    ReceiverWorker::ChannelFactory channel =
        channel_ ? channel_ : ChannelFactoryFor(ReadReceiverChoice(settings_), settings_);
    receiver = channel ? std::make_unique<ReceiverWorker>(settings_, std::move(channel))
                       : std::make_unique<ReceiverWorker>(settings_);
    // A thread that cannot be made leaves a receiver that runs without decoding anything.
    receiver->Start();
    receiver->Wake();
    ui_.SetTimer(view_timer::kStatus, 800);
    ui_.SetTimer(view_timer::kTrack, view_.TrackPeriodMs());
    ui_.SetTimer(view_timer::kSample, 1000);
  }
  view_.Refresh(true);
}

void ReceiverCommands::InitialiseReceiver() {
  if (!view_.receiver) {
    ui_.MessageBox(u"GPSレシーバを開いていません。初期化できません", kMessageCaption,
                   MessageButtons::Ok, MessageIcon::None);
    return;
  }
  view_.receiver->InitialiseReceiver();  // sends nothing while the port is closed
}
