// The receiver beside the port number: the setting's text, the serial devices found in a
// device tree, and each choice's channel really carrying sentences (a pty behind a by-id
// link, a recorded log).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "gps/ReceiverChoice.h"
#include "gps/ReceiverWorker.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/PtyReceiver.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
using Kind = ReceiverChoice::Kind;

namespace {
// A three-dimensional fix: without it the receiver's position is no snapshot.
const std::string kGsa = Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
}  // namespace

// FromText's result is flattened into one string per kind, so a single table can cover the whole
// syntax. Text that cannot be parsed falls back to Kind::Port with no detail, and then ToText does
// not give the text back. The empty setting is also Kind::Port but does come back as it was.
TEST(ReceiverChoice, SettingTextBothWays) {
  struct Case {
    const char* name;
    std::u16string text;
    Kind kind;
    std::string detail;  // device, host:port, or speed|file
    bool writesBack;     // ToText gives the same text again
  };
  const Case cases[] = {
      {"empty: the port number", u"", Kind::Port, "", true},
      {"a by-id device", u"/dev/serial/by-id/usb-u-blox_GNSS-if00", Kind::Device,
       "/dev/serial/by-id/usb-u-blox_GNSS-if00", true},
      {"gpsd", u"gpsd:localhost:2947", Kind::Gpsd, "localhost:2947", true},
      {"gpsd on IPv6", u"gpsd:[::1]:3000", Kind::Gpsd, "::1:3000", true},
      {"a replay whose name has : and @", u"replay:8:/logs/a:b@2.nmea", Kind::Replay,
       "8|/logs/a:b@2.nmea", true},
      {"a replay as fast as decoded", u"replay:0:/x.nmea", Kind::Replay, "0|/x.nmea", true},
      {"a fractional speed", u"replay:0.5:/x.nmea", Kind::Replay, "0.5|/x.nmea", true},
      {"gpsd with a port out of range", u"gpsd:host:99999", Kind::Port, "", false},
      {"a speed that is no number", u"replay:fast:/x.nmea", Kind::Port, "", false},
      {"a negative speed", u"replay:-1:/x.nmea", Kind::Port, "", false},
      {"a replay without a file", u"replay:8:", Kind::Port, "", false},
      {"a relative path", u"ttyUSB0", Kind::Port, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReceiverChoice choice = ReceiverChoice::FromText(c.text);
    EXPECT_EQ(choice.kind, c.kind);
    std::string detail;
    if (c.kind == Kind::Device) detail = choice.device;
    if (c.kind == Kind::Gpsd) detail = choice.host + ":" + std::to_string(choice.port);
    if (c.kind == Kind::Replay) {
      char speed[32];
      // %g writes 8 as "8" and 0.5 as "0.5", without trailing zeros, so the table can hold the
      // short form.
      std::snprintf(speed, sizeof speed, "%g", choice.replaySpeed);
      detail = std::string(speed) + "|" + choice.replayFile;
    }
    EXPECT_EQ(detail, c.detail);
    EXPECT_EQ(choice.ToText() == c.text, c.writesBack);
  }
}

TEST(ReceiverChoice, SettingsKeepTheChoice) {
  MemorySettingsStore settings;
  EXPECT_EQ(ReadReceiverChoice(settings).kind, Kind::Port);
  // Only the kind is set, so the text checked below shows the default host and port. The "-"
  // passed as fallback would appear if nothing had been stored.
  ReceiverChoice gpsd;
  gpsd.kind = Kind::Gpsd;
  ASSERT_TRUE(WriteReceiverChoice(settings, gpsd));
  EXPECT_EQ(settings.ReadSettingText("COMM", "RECEIVER", u"-"), u"gpsd:localhost:2947");
  EXPECT_EQ(ReadReceiverChoice(settings), gpsd);
  // The port number needs no factory: the worker's own serial port.
  EXPECT_FALSE(ChannelFactoryFor(ReceiverChoice{}, settings));
}

// By-id links come first, then USB, ACM and Bluetooth names. Numbers are compared as numbers:
// ttyUSB2 stands before ttyUSB10, which a plain text sort would turn round. The other names are
// left out. The entries are empty ordinary files, so the listing has to go by name, not by device
// type. A device with a link appears under both names.
TEST(ReceiverChoice, ListsTheSerialDevicesOfTheTree) {
  namespace fs = std::filesystem;
  TempDir dev;
  fs::create_directories(dev.File("serial/by-id"));
  for (const char* name :
       {"ttyUSB10", "ttyUSB2", "ttyACM0", "rfcomm0", "ttyS0", "tty0", "null", "ttyAMA0"}) {
    WriteFileText(dev.File(name), "");
  }
  // A relative link is resolved from its own folder: two steps up from serial/by-id is the root of
  // this tree.
  fs::create_symlink("../../ttyUSB2", dev.File("serial/by-id/usb-Prolific-port0"));
  fs::create_symlink("../../ttyACM0", dev.File("serial/by-id/usb-u-blox_GNSS-if00"));
  const std::vector<std::string> expected{
      dev.File("serial/by-id/usb-Prolific-port0"),
      dev.File("serial/by-id/usb-u-blox_GNSS-if00"),
      dev.File("ttyUSB2"),
      dev.File("ttyUSB10"),
      dev.File("ttyACM0"),
      dev.File("rfcomm0"),
  };
  EXPECT_EQ(ListSerialDevices(dev.path()), expected);

  // No by-id folder (nothing plugged in) and no tree at all.
  fs::remove_all(dev.File("serial"));
  // ttyUSB2, ttyUSB10, ttyACM0 and rfcomm0 remain.
  EXPECT_EQ(ListSerialDevices(dev.path()).size(), 4u);
  EXPECT_TRUE(ListSerialDevices(dev.File("missing")).empty());
}

TEST(ReceiverChoice, DeviceThroughItsStableLinkCarriesTheSentences) {
  PtyReceiver receiver;
  ASSERT_TRUE(receiver.ok());
  TempDir dev;
  std::filesystem::create_directories(dev.File("serial/by-id"));
  const std::string link = dev.File("serial/by-id/usb-GPS-if00");
  std::filesystem::create_symlink(receiver.SlavePath(), link);

  MemorySettingsStore settings;
  WriteText(settings, setting::kCommReceiver, std::u16string(link.begin(), link.end()));
  ReceiverWorker worker(settings, ChannelFactoryFor(ReadReceiverChoice(settings), settings));
  ASSERT_TRUE(worker.Start());
  worker.Wake();
  // Channel() can be null until the worker has made a channel, so the check comes before IsOpen.
  EXPECT_TRUE(WaitFor([&] { return worker.Channel() && worker.Channel()->IsOpen(); }));
  // The name shown is the link from the setting, not the pty it leads to.
  EXPECT_EQ(worker.TriedName(), link);
  FixSnapshot fix{};
  // Each poll sends the epoch again, so the fix does not depend on the first bytes getting
  // through.
  EXPECT_TRUE(WaitFor([&] {
    receiver.Send(Sentence("GPRMC,123519.00,A,3540.1234,N,13945.5000,E,10.5,270.0,230304,,") +
                  kGsa);
    std::this_thread::sleep_for(50ms);
    return worker.state.TakeSnapshot(fix);
  }));
  EXPECT_NEAR(fix.latitude, 128407.404, 1e-3);
  worker.Stop();
}

TEST(ReceiverChoice, TheTriedNameSaysWhatCouldNotBeOpened) {
  TempDir dev;
  struct Case {
    const char* name;
    std::u16string text;
    std::string tried;
  };
  // Inside a fresh temporary folder, so no device can be there.
  const std::string missing = dev.File("ttyUSB7");
  const Case cases[] = {
      {"the port number", u"", "COM4: /dev/ttyUSB0"},
      {"a device that is not there", std::u16string(missing.begin(), missing.end()), missing},
      {"gpsd where none listens", u"gpsd:127.0.0.1:1", "gpsd (127.0.0.1:1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySettingsStore settings;
    WriteText(settings, setting::kCommReceiver, c.text);
    if (c.text.empty()) WriteInt(settings, setting::kCommPort, 4);
    auto factory = ChannelFactoryFor(ReadReceiverChoice(settings), settings);
    // A choice of the port number gives an empty factory, and the worker then needs the
    // constructor without one.
    auto worker = factory ? std::make_unique<ReceiverWorker>(settings, factory)
                          : std::make_unique<ReceiverWorker>(settings);
    // The name stays empty until the worker has tried to open something, so the wait below can use
    // it as the sign of a first attempt.
    EXPECT_EQ(worker->TriedName(), "");
    ASSERT_TRUE(worker->Start());
    worker->Wake();
    EXPECT_TRUE(WaitFor([&] { return !worker->TriedName().empty(); }));
    EXPECT_EQ(worker->TriedName(), c.tried);
    EXPECT_EQ(worker->state.status, -1);
    worker->Stop();
  }
}

TEST(ReceiverChoice, ReplayOfARecordedLog) {
  TempDir folder;
  // The colon in the name must survive the trip through the setting, where colons also separate
  // the speed from the file.
  const std::string log = folder.File("walk:1.nmea");
  WriteFileText(
      log, Sentence("GPRMC,123519.00,A,3540.1234,N,13945.5000,E,10.5,270.0,230304,,") + kGsa +
               Sentence("GPRMC,123520.00,A,3540.1300,N,13945.5000,E,10.5,270.0,230304,,") + kGsa);
  MemorySettingsStore settings;
  ReceiverChoice replay;
  replay.kind = Kind::Replay;
  replay.replayFile = log;
  // Speed 0 replays as fast as the sentences are decoded, so the test does not wait out the second
  // between the two epochs.
  replay.replaySpeed = 0;
  WriteReceiverChoice(settings, replay);
  ReceiverWorker worker(settings, ChannelFactoryFor(ReadReceiverChoice(settings), settings));
  ASSERT_TRUE(worker.Start());
  worker.Wake();
  FixSnapshot fix{};
  EXPECT_TRUE(WaitFor([&] { return worker.state.TakeSnapshot(fix); }));
  EXPECT_EQ(worker.TriedName(), log);
  worker.Stop();
}
