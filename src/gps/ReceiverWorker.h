#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "base/WorkerThread.h"
#include "gps/ReceiverChannel.h"
#include "gps/ReceiverState.h"

class SettingsStore;

// The receiver worker: a polling loop on its own thread. Every cycle of about 100 ms it makes
// sure the channel is open (reopening it after the receiver went away, about ten times a
// second), moves the received bytes into the receiver state and decodes one sentence (more
// while it lags behind, see ReceiverState::DecodeCycle), then wakes itself for the next cycle.
class ReceiverWorker final : public WorkerThread {
 public:
  using ChannelFactory = std::function<std::unique_ptr<ReceiverChannel>()>;

  // The SiRF commands sent after every opening and by InitialiseReceiver.
  static constexpr char kStartNavigation[] = "$PSRF104,0,0,0,0,1,1,12,1*10\r\n";
  static constexpr char kInitialiseNavigation[] = "$PSRF104,0,0,0,0,1,1,12,4*15\r\n";
  static constexpr char kSelectDatum[] = "$PSRF106,1*3d\r\n";

  // The serial port COMM/PORT names. settings must outlive the worker; it is read at every
  // opening, so a changed COMM/PORT counts from the next one.
  explicit ReceiverWorker(const SettingsStore& settings);
  // Another source in the port's place (a recorded log, gpsd, a test's channel), created by
  // makeChannel at the first run.
  ReceiverWorker(const SettingsStore& settings, ChannelFactory makeChannel);
  ~ReceiverWorker() override;  // stops the thread, then closes and destroys the channel

  // After each successful opening: navigation start and datum.
  void SendStartCommands();
  // The user's receiver initialisation. Callable from the user-interface thread while the
  // worker runs. Nothing is sent (false) while the channel is closed, and also in the moment
  // between its opening and the start commands, which always go out first.
  bool InitialiseReceiver();

  // The port number of the latest opening attempt (4 before the first).
  int32_t PortNumber() const { return portNumber.load(std::memory_order_acquire); }
  // The channel, once the first run created it; null before.
  ReceiverChannel* Channel() const { return channelInUse.load(std::memory_order_acquire); }
  // What the latest opening attempt tried (ReceiverChannel::Name); empty before the first.
  // Callable from any thread.
  std::string TriedName() const;

  ReceiverState state;

 protected:
  void Run() override;

 private:
  // Both commands, in order; nothing (false) when the channel is not there or not open.
  bool SendPair(const char* first, const char* second);

  const SettingsStore& settings;
  ChannelFactory makeChannel;
  std::atomic<int32_t> portNumber{4};
  std::unique_ptr<ReceiverChannel> channel;      // the worker thread's
  std::atomic<ReceiverChannel*> channelInUse{};  // the same, for other threads

  // One pair of commands at a time, so that the two threads' pairs never mix on the line.
  std::mutex commandLock;
  bool greeted = false;  // the start commands went out since the latest opening (commandLock)
  mutable std::mutex nameLock;
  std::string triedName;                              // nameLock
  std::chrono::steady_clock::time_point lastHeard{};  // the worker thread's: last bytes seen
};
