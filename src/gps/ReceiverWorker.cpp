#include "gps/ReceiverWorker.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "gps/SerialChannel.h"
#include "settings/Settings.h"

namespace {

constexpr auto kCycle = std::chrono::milliseconds(100);
// No byte for this long on an open line: the receiver is silent. Receivers talk every
// second, and even the slowest every two.
constexpr auto kSilence = std::chrono::seconds(3);

}  // namespace

ReceiverWorker::ReceiverWorker(const SettingsStore& settings) : ReceiverWorker(settings, nullptr) {}

ReceiverWorker::ReceiverWorker(const SettingsStore& settings, ChannelFactory makeChannel)
    : settings(settings), makeChannel(std::move(makeChannel)) {}

// Run uses the channel without a lock, so the thread has to end before the channel is closed.
ReceiverWorker::~ReceiverWorker() {
  Stop();
  channelInUse.store(nullptr, std::memory_order_release);
  if (channel) channel->Close();
}

void ReceiverWorker::Run() {
  if (!channel) {
    channel = makeChannel ? makeChannel() : std::make_unique<SerialChannel>(&settings);
    if (!channel) return;  // a factory that gives nothing: no receiver, no cycle
    channelInUse.store(channel.get(), std::memory_order_release);
  }
  ReceiverChannel& port = *channel;
  bool justOpened = false;
  if (!port.IsOpen()) {
    {
      std::lock_guard<std::mutex> hold(commandLock);
      greeted = false;
    }
    state.SetStatus(-1);
    state.ClearText();  // a sentence the last port cut off is no start for the next one's
    const int32_t n = ReadInt(settings, setting::kCommPort);
    portNumber.store(n, std::memory_order_release);
    port.SetPort(n);
    {
      std::string name = port.Name();
      std::lock_guard<std::mutex> hold(nameLock);
      triedName = std::move(name);
    }
    port.Configure(4800, 0, 8, 1.0);
    port.Open();
    if (port.IsOpen()) SendStartCommands();
    justOpened = true;
  }
  if (port.IsOpen()) {
    // A receiver that stopped talking on an open line (its power gone, a cable half out)
    // is as silent as a closed port: its last fix is no longer a position.
    const auto now = std::chrono::steady_clock::now();
    if (justOpened || port.Available() > 0) lastHeard = now;
    if (now - lastHeard > kSilence) state.SetStatus(-1);
    state.FillText(port);
    std::lock_guard<std::mutex> guard(state.lock);
    state.DecodeCycle();
  } else {
    state.SetStatus(-1);
  }
  // The cycle's pause ends at once when the worker is told to stop: a close waits for no
  // part of it.
  if (WaitForStop(kCycle)) return;
  if (port.HasLineError()) {
    port.Close();  // reopened in the next cycle
    // What the gone line left in the channel is no part of the next one's sentences.
    uint8_t discard[512];
    for (int32_t n = port.Available(); n > 0; n = port.Available()) {
      if (port.Read(discard, std::min<int32_t>(n, sizeof discard)) <= 0) break;
    }
    state.ClearText();
  }
  Wake();
}

std::string ReceiverWorker::TriedName() const {
  std::lock_guard<std::mutex> hold(nameLock);
  return triedName;
}

// Callers hold commandLock. The lengths come from strlen, so the closing zero byte is not sent.
bool ReceiverWorker::SendPair(const char* first, const char* second) {
  ReceiverChannel* port = Channel();
  if (!port || !port->IsOpen()) return false;
  // A failed write is the channel's business; nothing is reported.
  port->Write(reinterpret_cast<const uint8_t*>(first), static_cast<int32_t>(std::strlen(first)));
  port->Write(reinterpret_cast<const uint8_t*>(second), static_cast<int32_t>(std::strlen(second)));
  return true;
}

void ReceiverWorker::SendStartCommands() {
  std::lock_guard<std::mutex> hold(commandLock);
  greeted = SendPair(kStartNavigation, kSelectDatum);
}

bool ReceiverWorker::InitialiseReceiver() {
  // Held through both writes, so the caller can wait here while the worker sends its own pair.
  std::lock_guard<std::mutex> hold(commandLock);
  return greeted && SendPair(kInitialiseNavigation, kSelectDatum);
}
