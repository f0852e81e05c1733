// The about box's port choice: COMM/PORT read at opening, stored only by OK, each port
// shown with the device it stands for; the receiver button posts to the main window.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Text.h"
#include "base/Version.h"
#include "dialogs/AboutBox.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/FakeViewWindow.h"
#include "support/TempDir.h"

// The box's line is its own fixed text; it must still name the version the build carries.
TEST(AboutBox, VersionLineNamesTheBuiltVersion) {
  const std::string version = kProgramVersion;
  EXPECT_EQ(std::u16string(AboutBox::kVersionLine),
            u"pKurevo Version " + std::u16string(version.begin(), version.end()));
}

TEST(AboutBox, PortListNamesTheDevices) {
  MemorySettingsStore settings;
  FakeWindow window;
  WriteText(settings, setting::kCommDevice[1], u"/dev/serial/by-id/gps");
  AboutBox box(settings, [&window](int id) { window.PostCommand(id); });
  const std::vector<std::u16string> items = box.PortItems();
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[0], u"選択");
  EXPECT_EQ(items[1], u"COM1: /dev/ttyS0");
  EXPECT_EQ(items[2], u"COM2: /dev/serial/by-id/gps");
  EXPECT_EQ(items[4], u"COM4: /dev/ttyUSB0");
  EXPECT_EQ(items[8], u"COM8: /dev/ttyAMA0");
}

TEST(AboutBox, OpeningAndOk) {
  struct Case {
    const char* name;
    int32_t stored;  // -100: never written
    int32_t shown;
    int32_t chosen;  // put in portIndex before OK; -100: Cancel instead of OK
    int32_t storedAfter;
  };
  const Case cases[] = {
      {"never written: COM4: selected, Cancel writes nothing", -100, 4, -100, -100},
      {"COM2: chosen and OK", -100, 4, 2, 2},
      {"選択 and OK stores 0", 3, 3, 0, 0},
      {"a number the list lacks selects nothing", 12, -1, -1, 12},
      {"a negative number too", -3, -1, -1, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySettingsStore settings;
    FakeWindow window;
    if (c.stored != -100) WriteInt(settings, setting::kCommPort, c.stored);
    AboutBox box(settings, [&window](int id) { window.PostCommand(id); });
    EXPECT_EQ(box.portIndex, -1);
    box.OnInitDialog();
    EXPECT_EQ(box.portIndex, c.shown);
    if (c.chosen != -100) {
      box.portIndex = c.chosen;
      box.OnOk();
    }
    EXPECT_EQ(settings.ReadSettingInt("COMM", "PORT", -100), c.storedAfter);
  }
}

TEST(AboutBox, InitialiseButtonPostsToTheMainWindow) {
  MemorySettingsStore settings;
  FakeWindow window;
  AboutBox box(settings, [&window](int id) { window.PostCommand(id); });
  box.OnInitDialog();
  box.OnInitialiseReceiver();
  box.OnInitialiseReceiver();
  EXPECT_EQ(window.posted, (std::vector<int>{32804, 32804}));
  // The box stays as it was: nothing stored.
  EXPECT_EQ(settings.ReadSettingInt("COMM", "PORT", -100), -100);
}

// Beside the nine: the devices of the tree, gpsd and a recorded log, each stored as
// COMM/RECEIVER with COMM/PORT left as it was; a port chosen again empties COMM/RECEIVER.
TEST(AboutBox, OtherReceiversBesideThePorts) {
  TempDir dev;
  std::filesystem::create_directories(dev.File("serial/by-id"));
  WriteFileText(dev.File("ttyACM0"), "");
  std::filesystem::create_symlink("../../ttyACM0", dev.File("serial/by-id/usb-GNSS-if00"));
  MemorySettingsStore settings;
  FakeWindow window;
  auto post = [&window](int id) { window.PostCommand(id); };
  const std::string byId = dev.File("serial/by-id/usb-GNSS-if00");
  {
    AboutBox box(settings, post, dev.path());
    const std::vector<std::u16string> items = box.OtherItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], Utf16FromUtf8(byId));
    EXPECT_EQ(items[1], Utf16FromUtf8(dev.File("ttyACM0")));
    EXPECT_EQ(items[2], u"gpsd (localhost:2947)");
    EXPECT_EQ(items[3], u"記録したログを再生…");
    EXPECT_EQ(box.ReplayItem(), 12);
    box.OnInitDialog();
    EXPECT_EQ(box.portIndex, 4);
    box.portIndex = 9;  // the by-id name
    box.OnOk();
  }
  EXPECT_EQ(ReadText(settings, setting::kCommReceiver), Utf16FromUtf8(byId));
  EXPECT_EQ(settings.ReadSettingInt("COMM", "PORT", -100), -100);

  // Unplugged: the chosen device is still in the list and selected.
  std::filesystem::remove_all(dev.File("serial"));
  {
    AboutBox box(settings, post, dev.path());
    ASSERT_EQ(box.OtherItems().size(), 4u);
    EXPECT_EQ(box.OtherItems()[1], Utf16FromUtf8(byId));
    box.OnInitDialog();
    EXPECT_EQ(box.portIndex, 10);
    box.portIndex = 11;  // gpsd
    box.OnOk();
  }
  EXPECT_EQ(ReadText(settings, setting::kCommReceiver), u"gpsd:localhost:2947");
  {
    AboutBox box(settings, post, dev.path());
    box.OnInitDialog();
    EXPECT_EQ(box.portIndex, 10);  // gpsd, now that the device is gone from the list
    // The replay item without a file stores nothing; with one, the file and its speed.
    box.portIndex = box.ReplayItem();
    box.OnOk();
    EXPECT_EQ(ReadText(settings, setting::kCommReceiver), u"gpsd:localhost:2947");
    box.replay.replayFile = "/logs/walk.nmea";
    box.replay.replaySpeed = 8;
    box.OnOk();
  }
  EXPECT_EQ(ReadText(settings, setting::kCommReceiver), u"replay:8:/logs/walk.nmea");
  {
    AboutBox box(settings, post, dev.path());
    box.OnInitDialog();
    EXPECT_EQ(box.portIndex, box.ReplayItem());
    EXPECT_EQ(box.replay.replayFile, "/logs/walk.nmea");
    box.portIndex = 2;  // back to a port of the device
    box.OnOk();
  }
  EXPECT_EQ(ReadText(settings, setting::kCommReceiver), u"");
  EXPECT_EQ(ReadInt(settings, setting::kCommPort), 2);
}
