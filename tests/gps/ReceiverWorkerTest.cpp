#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "base/Text.h"
#include "base/UtcInstant.h"
#include "gps/ReceiverWorker.h"
#include "gps/ReplaySource.h"
#include "gps/SerialChannel.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/ProcessEntries.h"
#include "support/PtyReceiver.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;

namespace {

const std::string kStart = "$PSRF104,0,0,0,0,1,1,12,1*10\r\n$PSRF106,1*3d\r\n";
const std::string kInit = "$PSRF104,0,0,0,0,1,1,12,4*15\r\n$PSRF106,1*3d\r\n";

const std::string kRmc = Sentence("GPRMC,123519.00,A,3540.1234,N,13945.5000,E,10.5,270.0,230304,,");
const std::string kGsa = Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");

// The real serial channel, counting how often the worker opens it.
class CountingChannel final : public ReceiverChannel {
 public:
  explicit CountingChannel(const SettingsStore* settings) : inner(settings) {}
  void Configure(int32_t b, int16_t p, int32_t d, double s) override {
    inner.Configure(b, p, d, s);
  }
  void SetPort(int32_t n) override { inner.SetPort(n); }
  void Open() override {
    ++opens;
    inner.Open();
  }
  void Close() override { inner.Close(); }
  bool IsOpen() const override { return inner.IsOpen(); }
  bool HasLineError() const override { return inner.HasLineError(); }
  int32_t Available() override { return inner.Available(); }
  int32_t Read(uint8_t* dest, int32_t count) override { return inner.Read(dest, count); }
  bool Write(const uint8_t* bytes, int32_t count) override { return inner.Write(bytes, count); }
  std::atomic<int> opens{0};

 private:
  SerialChannel inner;
};

// A worker on port 5, whose COMM/DEVICE5 is a symlink the test points at a pty (or nowhere).
struct WorkerOnSymlink {
  TempDir dir;
  MemorySettingsStore settings;
  std::atomic<CountingChannel*> channel{nullptr};
  std::unique_ptr<ReceiverWorker> worker;

  WorkerOnSymlink() {
    WriteInt(settings, setting::kCommPort, 5);
    WriteText(settings, setting::kCommDevice[4], Utf16FromUtf8(Link()));
    worker = std::make_unique<ReceiverWorker>(settings, [this] {
      auto made = std::make_unique<CountingChannel>(&settings);
      channel = made.get();
      return made;
    });
  }
  ~WorkerOnSymlink() { worker->Stop(); }
  std::string Link() const { return dir.File("gps"); }
  // Points the device name at a receiver, the way udev replaces a by-id link.
  void Plug(const PtyReceiver& receiver) {
    const std::string fresh = dir.File("gps.new");
    ASSERT_EQ(symlink(receiver.SlavePath().c_str(), fresh.c_str()), 0);
    ASSERT_EQ(rename(fresh.c_str(), Link().c_str()), 0);
  }
  void Start() {
    ASSERT_TRUE(worker->Start());
    worker->Wake();
  }
  int Opens() { return channel ? channel.load()->opens.load() : 0; }
  bool Snapshot(FixSnapshot& fix) { return worker->state.TakeSnapshot(fix); }
};

}  // namespace

TEST(ReceiverWorker, SendsTheStartCommandsThenDecodes) {
  PtyReceiver receiver;
  WorkerOnSymlink gps;
  gps.Plug(receiver);
  gps.Start();
  EXPECT_EQ(receiver.Receive(kStart.size(), 3000ms), kStart);  // the first bytes, exactly
  EXPECT_EQ(gps.worker->PortNumber(), 5);
  ASSERT_TRUE(receiver.Send(kRmc + kGsa));
  FixSnapshot fix{};
  ASSERT_TRUE(WaitFor([&] { return gps.Snapshot(fix); }));
  EXPECT_EQ(gps.worker->state.status, 0);
  EXPECT_NEAR(fix.latitude, 128407.404, 1e-3);
  EXPECT_NEAR(fix.longitude, 503130.0, 1e-6);
  EXPECT_EQ(gps.worker->state.fixMode, 3);
  EXPECT_EQ(receiver.Drain(), "");  // nothing else was sent
}

TEST(ReceiverWorker, UnpluggedReceiverIsRetriedAndTheNextOneIsPickedUp) {
  WorkerOnSymlink gps;
  {
    PtyReceiver first;
    gps.Plug(first);
    gps.Start();
    ASSERT_EQ(first.Receive(kStart.size(), 3000ms), kStart);
    ASSERT_TRUE(first.Send(kRmc));
    ASSERT_TRUE(WaitFor([&] { return gps.worker->state.status == 0; }));
    first.Unplug();
    ASSERT_TRUE(WaitFor([&] { return gps.worker->state.status == -1; }));
    // The device node goes with the receiver (its pty number may soon be someone else's).
    ASSERT_EQ(unlink(gps.Link().c_str()), 0);
  }
  // Nothing behind the name now: the worker keeps trying, about ten times a second.
  ASSERT_TRUE(WaitFor([&] { return gps.Opens() >= 2; }));
  const auto from = std::chrono::steady_clock::now();
  const int before = gps.Opens();
  std::this_thread::sleep_for(1000ms);
  const int attempts = gps.Opens() - before;
  const auto window = std::chrono::steady_clock::now() - from;
  // Each attempt is followed by the cycle's 100 ms sleep: one per 100 ms of the window at
  // most (the window is measured, as this thread may oversleep on a busy machine), plus one
  // right at its start.
  EXPECT_GE(attempts, 5);
  EXPECT_LE(attempts, window / 100ms + 1);
  EXPECT_EQ(gps.worker->state.status, -1);

  PtyReceiver second;  // plugged in again: no call from the test to the worker
  gps.Plug(second);
  EXPECT_EQ(second.Receive(kStart.size(), 3000ms), kStart);
  ASSERT_TRUE(second.Send(kRmc + kGsa));
  FixSnapshot fix{};
  EXPECT_TRUE(WaitFor([&] { return gps.Snapshot(fix); }));
  EXPECT_EQ(gps.worker->state.status, 0);
}

// An unplug in the middle of a sentence: the next receiver's first line, which may begin in
// the middle of one too, is never joined to the piece the last one left.
TEST(ReceiverWorker, APieceOfSentenceLeftByAnUnplugIsForgotten) {
  WorkerOnSymlink gps;
  {
    PtyReceiver first;
    gps.Plug(first);
    gps.Start();
    ASSERT_EQ(first.Receive(kStart.size(), 3000ms), kStart);
    ASSERT_TRUE(first.Send(kRmc + "$GPRMC,010003.00,A,3539.900,N,"));
    ASSERT_TRUE(WaitFor([&] { return gps.worker->state.status == 0; }));
    std::this_thread::sleep_for(300ms);  // the piece reaches the worker's text
    first.Unplug();
    ASSERT_TRUE(WaitFor([&] { return gps.worker->state.status == -1; }));
    ASSERT_EQ(unlink(gps.Link().c_str()), 0);
  }
  PtyReceiver second;
  gps.Plug(second);
  ASSERT_EQ(second.Receive(kStart.size(), 3000ms), kStart);
  // A line without a checksum, as a few old receivers send, picked up in its middle.
  ASSERT_TRUE(second.Send("13945.000,E,0.0,0.0,020124,,\r\n" + kGsa));
  ASSERT_TRUE(WaitFor([&] { return gps.worker->state.fixMode == 3; }));
  EXPECT_EQ(gps.worker->state.LastRmcText(), kRmc.substr(0, kRmc.size() - 2));
  EXPECT_EQ(gps.worker->state.status, -1);  // no RMC since the new port opened
}

// Sentences the line damaged give no fix: thirty RMCs with wrong checksums, and thirty
// whose position noise changed while the checksum stayed, are dropped and counted.
TEST(ReceiverWorker, SentencesWithWrongChecksumsGiveNoFix) {
  PtyReceiver receiver;
  WorkerOnSymlink gps;
  gps.Plug(receiver);
  gps.Start();
  ASSERT_EQ(receiver.Receive(kStart.size(), 3000ms), kStart);
  std::string bad = kGsa;
  for (int i = 0; i < 30; ++i) {
    char time[16];
    std::snprintf(time, sizeof time, "0100%02d.00", i);
    const std::string rmc =
        Sentence(std::string("GPRMC,") + time + ",A,3540.1234,N,13945.5000,E,1.0,90.0,020124,,");
    bad += rmc.substr(0, rmc.size() - 3) + (rmc[rmc.size() - 3] == '0' ? "1" : "0") + "\r\n";
    std::string noisy = rmc;
    noisy[noisy.find("3540") + static_cast<size_t>(i % 4)] = '9';
    bad += noisy;
  }
  ASSERT_TRUE(receiver.Send(bad + Sentence("GPGGA,010100,,,,,1,08,0.9,545.4,M,,M,,")));
  ASSERT_TRUE(WaitFor([&] { return gps.worker->state.altitude == 545.4; }));
  FixSnapshot fix{};
  EXPECT_FALSE(gps.Snapshot(fix));
  EXPECT_EQ(gps.worker->state.droppedSentences, 60);
  EXPECT_EQ(gps.worker->state.LastRmcText(), "");
  EXPECT_EQ(gps.worker->state.status, -1);  // nothing the receiver said came through
  // A receiver that sends no checksums at all is still read.
  ASSERT_TRUE(receiver.Send("$GPRMC,010200.00,A,3540.1234,N,13945.5000,E,1.0,90.0,020124,,\r\n"));
  EXPECT_TRUE(WaitFor([&] { return gps.Snapshot(fix); }));
  EXPECT_NEAR(fix.latitude, 128407.404, 1e-3);
}

// The last fix is a position only while the receiver talks: not after an unplug, and not
// after it fell silent on a line that stays open.
TEST(ReceiverWorker, NoFixOnceTheReceiverIsSilent) {
  WorkerOnSymlink gps;
  PtyReceiver receiver;
  gps.Plug(receiver);
  gps.Start();
  ASSERT_EQ(receiver.Receive(kStart.size(), 3000ms), kStart);
  FixSnapshot fix{};
  ASSERT_TRUE(receiver.Send(kRmc + kGsa));
  ASSERT_TRUE(WaitFor([&] { return gps.Snapshot(fix); }));
  // Silent, the line still open: within a few seconds the status says so, and no fix.
  const auto quietFrom = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitFor([&] { return gps.worker->state.status == -1; }, 6000ms));
  EXPECT_GE(std::chrono::steady_clock::now() - quietFrom, 2500ms);
  EXPECT_FALSE(gps.Snapshot(fix));
  // Talking again gives fixes again.
  ASSERT_TRUE(receiver.Send(kRmc + kGsa));
  ASSERT_TRUE(WaitFor([&] { return gps.Snapshot(fix); }));
  // A receiver that keeps talking stays heard.
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(receiver.Send(kGsa));
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(gps.worker->state.status, 0);
  EXPECT_TRUE(gps.Snapshot(fix));
  // Unplugged: no fix from the moment the status says it.
  receiver.Unplug();
  ASSERT_TRUE(WaitFor([&] { return gps.worker->state.status == -1; }));
  EXPECT_FALSE(gps.Snapshot(fix));
}

TEST(ReceiverWorker, AWorkerGoneLeavesNoFileOrThreadBehind) {
  PtyReceiver receiver;
  const size_t files = OpenFiles();
  const size_t threads = BaselineThreads();
  {
    WorkerOnSymlink gps;
    gps.Plug(receiver);
    gps.Start();
    ASSERT_EQ(receiver.Receive(kStart.size(), 3000ms), kStart);
    EXPECT_LE(Threads(), threads + 2);  // the worker and the port's reader
  }                                     // destroyed while the port is open
  EXPECT_EQ(OpenFiles(), files);
  // A joined thread can stay listed for a moment while the kernel reaps it.
  EXPECT_TRUE(WaitFor([&] { return Threads() <= threads; }));
}

TEST(ReceiverWorker, InitialisationGoesOutOnlyWhileOpen) {
  WorkerOnSymlink gps;
  gps.Start();
  ASSERT_TRUE(WaitFor([&] { return gps.Opens() >= 2; }));
  EXPECT_FALSE(gps.worker->InitialiseReceiver());  // closed: nothing sent, nothing kept
  PtyReceiver receiver;
  gps.Plug(receiver);
  EXPECT_EQ(receiver.Receive(kStart.size(), 3000ms), kStart);
  EXPECT_EQ(receiver.Drain(150ms), "");
  EXPECT_TRUE(gps.worker->InitialiseReceiver());
  EXPECT_EQ(receiver.Receive(kInit.size(), 2000ms), kInit);
}

TEST(ReceiverWorker, InitialisationNeverGoesOutBeforeOrAmidTheStartCommands) {
  // The user asks again and again while the receiver is being plugged in: after the opening
  // the start pair comes first, and no two pairs mix.
  PtyReceiver receiver;
  WorkerOnSymlink gps;
  std::atomic<int> sent{0};
  std::thread ui([&] {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (sent < 3 && std::chrono::steady_clock::now() < end) {
      if (gps.worker->InitialiseReceiver()) ++sent;
    }
  });
  gps.Start();
  EXPECT_TRUE(WaitFor([&] { return gps.Opens() >= 1; }));
  gps.Plug(receiver);
  EXPECT_EQ(receiver.Receive(kStart.size() + 3 * kInit.size(), 5000ms),
            kStart + kInit + kInit + kInit);
  ui.join();
  EXPECT_EQ(sent, 3);
}

TEST(ReceiverWorker, PortZeroNamesNothingAndStopWaitsForTheCycle) {
  MemorySettingsStore settings;
  WriteInt(settings, setting::kCommPort, 0);
  ReceiverWorker worker(settings);
  EXPECT_EQ(worker.PortNumber(), 4);
  EXPECT_EQ(worker.Channel(), nullptr);
  EXPECT_FALSE(worker.InitialiseReceiver());  // before the first run: no channel yet
  ASSERT_TRUE(worker.Start());
  worker.Wake();
  ASSERT_TRUE(WaitFor([&] { return worker.Channel() != nullptr; }));
  worker.Stop();
  EXPECT_TRUE(worker.HasExited());
  EXPECT_EQ(worker.PortNumber(), 0);
  EXPECT_EQ(worker.state.status, -1);
  EXPECT_FALSE(worker.Channel()->IsOpen());
}

TEST(ReceiverWorker, ThePortSettingIsReadAtEveryOpening) {
  MemorySettingsStore settings;
  WriteInt(settings, setting::kCommPort, 0);  // the about box's "選択": no port yet
  ReceiverWorker worker(settings);
  ASSERT_TRUE(worker.Start());
  worker.Wake();
  ASSERT_TRUE(WaitFor([&] { return worker.Channel() != nullptr && worker.PortNumber() == 0; }));
  PtyReceiver receiver;
  WriteText(settings, setting::kCommDevice[5], Utf16FromUtf8(receiver.SlavePath()));
  WriteInt(settings, setting::kCommPort, 6);  // written while the worker runs
  EXPECT_EQ(receiver.Receive(kStart.size(), 3000ms), kStart);
  EXPECT_EQ(worker.PortNumber(), 6);
  worker.Stop();
}

TEST(ReceiverWorker, BadInputNeitherStallsNorStopsDecoding) {
  PtyReceiver receiver;
  WorkerOnSymlink gps;
  gps.Plug(receiver);
  gps.Start();
  ASSERT_EQ(receiver.Receive(kStart.size(), 3000ms), kStart);
  std::string garbage;  // binary, with NULs and stray "$"
  for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 37) % 256);
  std::string nuls(3000, '\0');
  std::string noLineEnd(100 * 1024, 'A');
  std::string flood;  // a receiver at 115200 baud, far more than 4800 baud brings
  while (flood.size() < 200 * 1024) flood += kGsa;
  for (const std::string* bad : {&garbage, &nuls, &noLineEnd, &flood}) {
    ASSERT_TRUE(receiver.Send(*bad));
  }
  // Good sentences again: decoding resumes within a few cycles.
  const std::string south =
      Sentence("GPRMC,000001.00,A,3540.1234,S,13945.5000,W,1.0,90.0,010100,,");
  FixSnapshot fix{};
  EXPECT_TRUE(WaitFor(
      [&] {
        receiver.Send(south + kGsa);
        std::this_thread::sleep_for(50ms);
        return gps.Snapshot(fix) && fix.latitude < 0;
      },
      10s));
  EXPECT_NEAR(fix.latitude, -128407.404, 1e-3);
  EXPECT_NEAR(fix.longitude, -503130.0, 1e-6);
  EXPECT_LE(gps.worker->state.textFill, ReceiverState::kTextLimit);
}

TEST(ReceiverWorker, ReplayStandsInForThePort) {
  TempDir dir;
  std::string log;
  for (int s = 0; s < 3; ++s) {
    log += Sentence("GPRMC,12351" + std::to_string(s) +
                    ".00,A,3540.1234,N,13945.5000,E,0.0,0.0,230304,,");
    log += kGsa;
  }
  WriteFileText(dir.File("log.nmea"), log);
  // Computed before the worker runs: TSan cannot see glibc's lock around the time zone.
  const CalendarTime last = InstantOfUtcFields(2004, 3, 23, 12, 35, 12);
  MemorySettingsStore settings;
  ReceiverWorker worker(
      settings, [&] { return std::make_unique<ReplaySource>(dir.File("log.nmea"), 0.0, false); });
  ASSERT_TRUE(worker.Start());
  worker.Wake();
  FixSnapshot fix{};
  ASSERT_TRUE(WaitFor([&] { return worker.state.TakeSnapshot(fix) && fix.time == last; }));
  worker.InitialiseReceiver();  // accepted and dropped
  worker.Stop();
}
