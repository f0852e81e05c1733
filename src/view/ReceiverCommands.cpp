// The receiver's commands, the first update's start of the run, and the power step of the
// track timer.
#include <ctime>

#include "base/CommandIds.h"
#include "data/LandmarkExchange.h"
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"
#include "view/ViewTimers.h"

namespace {

// Minutes until the restart after an automatic power-off, by POWER/ON. Values the settings
// dialog cannot give (a hand-edited store) mean no restart.
int32_t RestartDelayMinutes(int32_t restartIndex) {
  static constexpr int32_t kMinutes[] = {0, 1, 2, 3, 4, 5, 10, 20, 30, 60};
  if (restartIndex < 0 || restartIndex > 9) return 0;
  return kMinutes[restartIndex];
}

}  // namespace

void CMyKurevoView::AddCycleCommands() {
  commands_.Add(
      command::kStartReceiver, [this] { StartStopReceiver(); },
      [this](CommandState& state) { state.checked = receiver != nullptr; });
  commands_.Add(command::kInitialiseReceiver, [this] { InitialiseReceiverCommand(); });
  commands_.Add(command::kLoadMap, [this] { ChooseAndLoadMap(); });
  commands_.Add(
      command::kDiscardMap, [this] { DiscardMap(); },
      [this](CommandState& state) { state.enabled = mapSurface.IsValid(); });
  commands_.Add(command::kSearchMap, [this] { SearchMap(); });
}

void CMyKurevoView::StartRun() {
  speechWorker.Start();
  // Before any map was ever loaded there is nothing to restore, and nothing to complain of.
  if (restoreMap != 0 && !mapPath.empty()) LoadMapBitmap();
  if (startReceiver != 0) window_.PostCommand(command::kStartReceiver);
  catalogue.Start();
  catalogue.SetFolder(mapFolder);
  ui_.SetTimer(view_timer::kScroll, 3000);
}

void CMyKurevoView::StartStopReceiver() {
  if (receiver) {
    receiver->Stop();
    receiver.reset();  // closes and destroys the channel
    ui_.KillTimer(view_timer::kStatus);
    ui_.KillTimer(view_timer::kTrack);
    ui_.KillTimer(view_timer::kSample);
  } else {
    receiver = receiverChannel_ ? std::make_unique<ReceiverWorker>(settings_, receiverChannel_)
                                : std::make_unique<ReceiverWorker>(settings_);
    // A thread that cannot be made leaves a receiver that runs without decoding anything.
    receiver->Start();
    receiver->Wake();
    ui_.SetTimer(view_timer::kStatus, 800);
    ui_.SetTimer(view_timer::kTrack, TrackPeriodMs());
    ui_.SetTimer(view_timer::kSample, 1000);
  }
  Refresh(true);
}

void CMyKurevoView::InitialiseReceiverCommand() {
  if (!receiver) {
    ui_.MessageBox(u"GPSレシーバを開いていません。初期化できません", kMessageCaption,
                   MessageButtons::Ok, MessageIcon::None);
    return;
  }
  receiver->InitialiseReceiver();  // sends nothing while the port is closed
}

bool CMyKurevoView::TakeFix(FixSnapshot& fix) {
  return receiver && receiver->state.TakeSnapshot(fix);
}

void CMyKurevoView::PowerStep() {
  if (suspendAllowed == 0) {
    // The machine stays on while the receiver runs, unless its battery is nearly empty.
    const std::optional<uint8_t> battery = power_.BatteryFlag();
    if (battery && *battery != PowerControl::kBatteryCritical) power_.KeepAwake();
    power_.CancelStart();
    return;
  }
  // The machine may switch itself off: the program is to start again a while after.
  const int32_t minutes = RestartDelayMinutes(restartIndex);
  const std::optional<uint8_t> battery = power_.BatteryFlag();
  if (!battery) return;
  if (*battery == PowerControl::kBatteryCritical) {
    // Switched off for want of power: it is not to be woken again.
    power_.CancelStart();
    return;
  }
  if (minutes != 0) power_.ScheduleStart(ShiftedCalendarTime(clock_.Now(), int64_t{minutes} * 60));
}
