/*
 * Checks the settings store against real files: what it answers when the file is missing, damaged
 * or cannot be opened, and what its writes leave on disk. Values pass through ReadInt, ReadText,
 * WriteInt and WriteText with a SettingDef, which carries the section, the entry and the default.
 * Written values are mostly read back through a second store made on the same path, so the writing
 * object cannot answer from its own members. The later tests cover skipped rewrites and a store
 * shared by two threads. Some defaults stand here as plain numbers and texts, so changing one in
 * the settings table means changing it here too.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <atomic>
#include <climits>
#include <string>
#include <thread>

#include "platform/QtSettingsStore.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace {

// fromStdString takes the bytes as UTF-8.
QString Q(const std::string& path) { return QString::fromStdString(path); }

// True for a folder as well as for a file, which lets the same check cover the JEK folder.
bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// Only the name is asked for, so the user's own settings are neither read nor written. The end
// alone is compared because the front depends on the account and its environment.
TEST(QtSettingsStoreTest, UserFileLocation) {
  EXPECT_TRUE(QtSettingsStore().fileName().endsWith(QStringLiteral("/JEK/pKurevo.conf")))
      << QtSettingsStore().fileName().toStdString();
}

TEST(QtSettingsStoreTest, MissingFileGivesEveryDefaultAndReadingCreatesNothing) {
  TempDir dir;
  const std::string path = dir.File("JEK/pKurevo.conf");
  QtSettingsStore store(Q(path));
  for (const SettingDef& def : AllSettings()) {
    SCOPED_TRACE(std::string(def.section) + "/" + def.entry);
    if (def.type == SettingType::Int) {
      EXPECT_EQ(ReadInt(store, def), def.intDefault);
    } else {
      EXPECT_EQ(ReadText(store, def), std::u16string(def.textDefault));
    }
  }
  EXPECT_FALSE(Exists(path));
  // The parent folder counts too: a store that prepared its folder when constructed or on a read
  // would fail here.
  EXPECT_FALSE(Exists(dir.File("JEK")));
}

TEST(QtSettingsStoreTest, EveryWriteReachesTheDiskAtOnce) {
  TempDir dir;
  const std::string path = dir.File("JEK/pKurevo.conf");
  QtSettingsStore writer(Q(path));

  struct IntCase {
    // A reference, so the definitions named in the table must outlive it.
    const SettingDef& def;
    int32_t value;
  } ints[] = {
      {setting::kCommPort, 7},
      {setting::kLastScroll, PackScrollPosition(-5, 300)},
      {setting::kBaseTimeYear, INT32_MAX},
      {setting::kPowerOn, INT32_MIN},
      {setting::kKeyAction, 0},
  };
  for (const auto& c : ints) {
    SCOPED_TRACE(c.def.entry);
    ASSERT_TRUE(WriteInt(writer, c.def, c.value));
    // On disk before the call returned, in the section of its own.
    EXPECT_NE(ReadFileText(path).find(std::string(c.def.entry) + "=" + std::to_string(c.value)),
              std::string::npos);
    QtSettingsStore reader(Q(path));
    // The extremes INT32_MAX and INT32_MIN and the packed position with a negative part must come
    // back with sign and all bits intact.
    EXPECT_EQ(ReadInt(reader, c.def), c.value);
  }

  const std::u16string texts[] = {
      u"Alarm2.wav",
      u"\\My Documents\\地図\\",
      u"",
      u"目印ログ.txt",
      u"a,b, c",
      u"  spaces around  ",
      u"semi;colon=equals#hash[x]",
      u"@at the start",
      u"quote\" and backslash\\",
      u"line\nbreak\ttab",
      u"鳴らさない",
  };
  // All the texts go into the same entry, each replacing the one before. They hold what an INI
  // file gives a meaning of its own: commas separate list items, a leading @ marks a typed value,
  // and quotes, backslashes, line breaks and outer spaces need escaping or quoting.
  for (const auto& text : texts) {
    ASSERT_TRUE(WriteText(writer, setting::kWavePre, text));
    QtSettingsStore reader(Q(path));
    EXPECT_EQ(ReadText(reader, setting::kWavePre), text);
  }
  ASSERT_TRUE(WriteText(writer, setting::kRecentFile[3], u"/tmp/歩き.mmm"));
  EXPECT_EQ(ReadText(QtSettingsStore(Q(path)), setting::kRecentFile[3]), u"/tmp/歩き.mmm");
  // Integers written before are all still there.
  for (const auto& c : ints) EXPECT_EQ(ReadInt(QtSettingsStore(Q(path)), c.def), c.value);
}

// The value the file holds is not written (and synced) again; what another process wrote in
// the meantime counts, and a damaged file is always replaced.
TEST(QtSettingsStoreTest, AValueTheFileHoldsAlreadyIsNotWrittenAgain) {
  TempDir dir;
  const std::string path = dir.File("pKurevo.conf");
  QtSettingsStore store(Q(path));
  ASSERT_TRUE(WriteInt(store, setting::kLastScroll, PackScrollPosition(120, 80)));
  ASSERT_TRUE(WriteText(store, setting::kBmpLast, u"/maps/歩き,1.bmp"));
  const std::string written = ReadFileText(path);
  // Setting the time far back makes any later rewrite visible, even one within the same second
  // that produces identical bytes.
  ASSERT_TRUE(SetModifiedLongAgo(path));
  EXPECT_TRUE(WriteInt(store, setting::kLastScroll, PackScrollPosition(120, 80)));
  EXPECT_TRUE(WriteText(store, setting::kBmpLast, u"/maps/歩き,1.bmp"));
  // This store has written nothing itself, so it can skip the write only by what the file holds.
  QtSettingsStore fresh(Q(path));
  EXPECT_TRUE(WriteText(fresh, setting::kBmpLast, u"/maps/歩き,1.bmp"));
  EXPECT_EQ(ModifiedSeconds(path), kLongAgo);
  EXPECT_EQ(ReadFileText(path), written);

  // Another process put another value there: the value this store wrote last is written again.
  WriteFileText(path, "[LAST]\nSCROLL=" + std::to_string(PackScrollPosition(5, 5)) + "\n");
  EXPECT_TRUE(WriteInt(store, setting::kLastScroll, PackScrollPosition(120, 80)));
  EXPECT_EQ(ReadInt(QtSettingsStore(Q(path)), setting::kLastScroll), PackScrollPosition(120, 80));
  // The same again, with the other value coming from a second store instead of a raw file.
  QtSettingsStore other(Q(path));
  ASSERT_TRUE(WriteInt(other, setting::kLastScroll, PackScrollPosition(5, 5)));
  EXPECT_TRUE(WriteInt(store, setting::kLastScroll, PackScrollPosition(120, 80)));
  EXPECT_EQ(ReadInt(QtSettingsStore(Q(path)), setting::kLastScroll), PackScrollPosition(120, 80));
  // A value that is only the same number in other words is written as this process writes it.
  WriteFileText(path, "[LAST]\nSCROLL=0x10\n");
  // 0x10 is 16, so comparing numbers alone would skip this write and leave the old spelling in the
  // file.
  EXPECT_TRUE(WriteInt(store, setting::kLastScroll, 16));
  EXPECT_NE(ReadFileText(path).find("SCROLL=16"), std::string::npos) << ReadFileText(path);

  // The same value in a damaged file: the damage goes.
  const std::string damaged = "[COMM]\nPORT=6\n[WAVE";
  WriteFileText(path, damaged);
  // The port line is whole and already says 6; only the unclosed section header after it calls for
  // a rewrite.
  EXPECT_TRUE(WriteInt(store, setting::kCommPort, 6));
  EXPECT_NE(ReadFileText(path), damaged);
  EXPECT_EQ(ReadInt(QtSettingsStore(Q(path)), setting::kCommPort), 6);
}

TEST(QtSettingsStoreTest, DamagedFilesReadAsDefaults) {
  static const char kGarbage[] = "\x01\xff\xfe\x00[[[\n==\n\x00\x80\x81";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"binary garbage", std::string(kGarbage, sizeof kGarbage - 1)},
      {"only NULs", std::string(300, '\0')},
      {"port is not a number", "[COMM]\nPORT=zz\n[WAVE]\nPRE=@Variant(\\0\\0\\0\\x7f)\n"},
      {"port beyond 32 bits", "[COMM]\nPORT=4294967296\n"},
      {"port is a list", "[COMM]\nPORT=1,2\n"},
      {"cut in the middle of a section name", "[COM"},
      {"a byte array where a number belongs", "[COMM]\nPORT=@ByteArray(7)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("pKurevo.conf");
    WriteFileText(path, c.bytes);
    QtSettingsStore store(Q(path));
    // No case holds a usable port, so the default must appear. For 4294967296, which is 2 to the
    // 32nd, keeping the low 32 bits would give 0 instead of 4.
    EXPECT_EQ(ReadInt(store, setting::kCommPort), 4);
    EXPECT_EQ(ReadText(store, setting::kWavePre), u"Alarm1.wav");
    EXPECT_EQ(ReadInt(store, setting::kBaseTimeYear), 2002);
    EXPECT_EQ(ReadFileText(path), c.bytes);  // reading changed nothing
    // Writing replaces the damage, and the value sticks.
    EXPECT_TRUE(WriteInt(store, setting::kCommPort, 6));
    EXPECT_EQ(ReadInt(QtSettingsStore(Q(path)), setting::kCommPort), 6);
  }
}

TEST(QtSettingsStoreTest, UnreadablePlaceGivesDefaultsAndAFailedWrite) {
  TempDir dir;
  const std::string path = dir.File("pKurevo.conf");
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);  // a folder where the file should be
  QtSettingsStore store(Q(path));
  EXPECT_EQ(ReadInt(store, setting::kCommPort), 4);
  EXPECT_EQ(ReadText(store, setting::kBmpFolder), u"\\My Documents\\");
  EXPECT_FALSE(WriteInt(store, setting::kCommPort, 2));
  // The refused 2 must not linger in the store: after a failed write, reads still give the
  // default.
  EXPECT_EQ(ReadInt(store, setting::kCommPort), 4);
}

// The about box writes the port on the user-interface thread while the receiver worker
// reads it whenever it opens the port.
TEST(QtSettingsStoreTest, PortReadOnAnotherThreadWhileWritten) {
  TempDir dir;
  QtSettingsStore store(Q(dir.File("pKurevo.conf")));
  // Written before the thread starts, so the file exists from the worker's first read.
  ASSERT_TRUE(WriteInt(store, setting::kCommPort, 1));
  std::atomic<bool> done{false};
  std::atomic<int> bad{0}, reads{0};
  std::thread worker([&] {
    while (!done) {
      const int32_t port = ReadInt(store, setting::kCommPort);
      // The writer stores 1 + i % 8, which stays within 1 to 8; a number outside that is one
      // nobody wrote.
      if (port < 1 || port > 8) ++bad;
      ++reads;
    }
  });
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(WriteInt(store, setting::kCommPort, 1 + i % 8));
    // A second entry changes as well, so the file is also rewritten for something other than the
    // port while the worker reads it.
    WriteText(store, setting::kBmpLast, u"/maps/" + std::u16string(1, u'a' + i % 26));
  }
  while (reads < 10) std::this_thread::yield();
  // Set only once ten reads are counted, so a worker that starts late still gets its turn.
  done = true;
  worker.join();
  EXPECT_EQ(bad, 0);
  // The last round has i = 199, and 199 % 8 is 7, so the port ends at 8.
  EXPECT_EQ(ReadInt(store, setting::kCommPort), 8);
}

}  // namespace
