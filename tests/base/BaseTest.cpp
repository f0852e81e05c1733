/*
 * Exercises byte encoding, whole-file reads and atomic writes, UTF conversion, and the mapping of
 * device paths and environment variables to local folders. The file tests work in a TempDir of
 * their own, so they share no files. The two environment tests run through tables: each case sets
 * its variables through ScopedEnv, asks DeviceFolders for the folder and gets the old values put
 * back at the end of the scope. Environment variables belong to the whole process, so without that
 * a case would leak into the next one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/DeviceFolders.h"
#include "base/FileIo.h"
#include "base/LittleEndian.h"
#include "base/Text.h"
#include "support/TempDir.h"

TEST(LittleEndian, RoundTripAndShortRead) {
  LittleEndianWriter w;
  w.U16(0x1234);
  w.I32(-2);
  w.F64(128400.0);
  std::vector<uint8_t> bytes = w.Take();
  // Fields are packed without padding: 2 + 4 + 8 bytes make 14. Byte 2 is the lowest byte of -2,
  // which is 0xFFFFFFFE in 32 bits, hence 0xFE.
  ASSERT_EQ(bytes.size(), 14u);
  EXPECT_EQ(bytes[0], 0x34);
  EXPECT_EQ(bytes[2], 0xFE);

  LittleEndianReader r(bytes);
  EXPECT_EQ(r.U16(), 0x1234);
  EXPECT_EQ(r.I32(), -2);
  EXPECT_EQ(r.F64(), 128400.0);
  // Using up the last byte is no error yet; the read beyond it yields 0 and turns ok() false. A
  // returned 0 alone does not tell the caller that the data ran out.
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.U8(), 0);  // past the end
  EXPECT_FALSE(r.ok());
}

TEST(FileIo, AtomicWriteReplacesAndLeavesNoTemporary) {
  TempDir dir;
  std::string path = dir.File("a.bin");
  std::vector<uint8_t> first{1, 2, 3};
  std::vector<uint8_t> second{9};
  ASSERT_TRUE(WriteFileAtomically(path, first));
  ASSERT_TRUE(WriteFileAtomically(path, second));
  EXPECT_EQ(*ReadWholeFile(path), second);
  EXPECT_EQ(ReadFileText(path), std::string("\x09"));
  // Only the file itself is in the folder.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(FileIo, FailedWriteKeepsThePreviousFile) {
  TempDir dir;
  std::string path = dir.File("a.bin");
  ASSERT_TRUE(WriteFileAtomically(path, std::vector<uint8_t>{7}));
  std::string error;
  // The parent folder does not exist, and the write must not create it but report a reason.
  EXPECT_FALSE(WriteFileAtomically(dir.File("missing/a.bin"), std::vector<uint8_t>{1}, &error));
  EXPECT_FALSE(error.empty());
  if (::geteuid() != 0) {  // root writes into read-only folders anyway
    ::chmod(dir.path().c_str(), 0555);
    // The file itself is still writable here, only its folder is not. A write in place would
    // succeed, so the refusal shows that replacing needs a new entry in the folder.
    EXPECT_FALSE(WriteFileAtomically(path, std::vector<uint8_t>{8}));
    ::chmod(dir.path().c_str(), 0755);
  }
  EXPECT_EQ(*ReadWholeFile(path), std::vector<uint8_t>{7});
  EXPECT_FALSE(ReadWholeFile(dir.File("nothing")).has_value());
  EXPECT_FALSE(ReadWholeFile(dir.path()).has_value());
}

TEST(Text, Utf8AndUtf16) {
  std::u16string text = u"自宅。3回目です \U0001F600";
  EXPECT_EQ(Utf16FromUtf8(Utf8FromUtf16(text)), text);
  EXPECT_EQ(Utf8FromUtf16(u"A"), "A");
  // The literal is split because a hex escape takes every hex digit that follows: in one piece,
  // the A would become part of the escape.
  EXPECT_EQ(Utf16FromUtf8("\xff"
                          "A"),
            u"\uFFFDA");
  // Two bytes of a three-byte character: each one gives its own replacement character, not one for
  // the pair.
  EXPECT_EQ(Utf16FromUtf8("\xe3\x81"), u"\uFFFD\uFFFD");  // cut short
}

// The device prefix matches in any letter case but has to end at a separator or at the end of the
// text. So "\My DocumentsX\a" is not mapped and only has its backslashes turned into slashes.
TEST(DeviceFolders, TranslatesDevicePaths) {
  DeviceFolders folders{"/home/u/Documents", "/usr/share/pkurevo/sounds"};
  struct Row {
    const char* device;
    const char* local;
  } rows[] = {
      {"\\My Documents\\Kurevo\\a.wav", "/home/u/Documents/Kurevo/a.wav"},
      {"\\my documents\\x.bmp", "/home/u/Documents/x.bmp"},
      {"\\Windows\\Alarm1.wav", "/usr/share/pkurevo/sounds/Alarm1.wav"},
      {"\\My Documents", "/home/u/Documents"},
      {"\\My DocumentsX\\a", "/My DocumentsX/a"},
      {"/tmp/a.jpg", "/tmp/a.jpg"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(folders.Translate(std::string_view(row.device)), row.local) << row.device;
}

TEST(FileIo, NonRegularFilesAreRefusedWithAClearReason) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(ReadWholeFile(dir.path(), 100, &error).has_value());
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
  // Opening a pipe that has no writer normally blocks a reader, so the refusal must come without
  // waiting for one.
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(ReadFilePrefix(dir.File("pipe"), 80, &error).has_value());
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

namespace {

// Sets or unsets an environment variable for the scope, restoring it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    // Copied at once, since the setenv or unsetenv below may invalidate the pointer getenv
    // returned.
    if (old) old_ = old;
    // Keeps a variable that was unset apart from one set to empty text; old_ is empty in both
    // cases.
    had_ = old != nullptr;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Not a copy: the name must outlive this object, as the string literals used here do.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(StateFolder, FollowsXdgStateHomeElseTheHomeFolder) {
  struct Case {
    const char* name;
    // nullptr unsets the variable, while "" sets it to empty text; both must fall back to the home
    // folder.
    const char* stateHome;
    const char* expected;
  };
  const Case cases[] = {
      {"set", "/x/state", "/x/state/pkurevo"},
      {"with a trailing slash", "/x/state/", "/x/state/pkurevo"},
      {"unset", nullptr, "/h/.local/state/pkurevo"},
      {"empty", "", "/h/.local/state/pkurevo"},
      {"relative, which the base directory rules ignore", "state", "/h/.local/state/pkurevo"},
  };
  ScopedEnv home("HOME", "/h");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv state("XDG_STATE_HOME", c.stateHome);
    EXPECT_EQ(DeviceFolders::StateFolder(), c.expected);
  }
}

TEST(DocumentsFolder, FollowsTheDesktopsUserDirsUnlessOverridden) {
  TempDir dir;
  const std::string home = dir.File("home");
  const std::string config = dir.File("config");
  std::filesystem::create_directories(home + "/ドキュメント");
  std::filesystem::create_directories(config);
  const std::string japanese =
      "# This file is written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n"
      "XDG_MUSIC_DIR=\"$HOME/音楽\"\n";
  struct Case {
    const char* name;
    // nullptr leaves KUREVO_DOCUMENTS unset, so the file or the default decides.
    const char* override;
    const char* file;  // nullptr: no user-dirs.dirs
    std::string expected;
  };
  // The last valid line counts, so in the broken lines case the good line comes first: had any of
  // the five after it been accepted, the result would no longer be home/ok. "$HOMEX" must not be
  // read as $HOME, nor the longer key XDG_DOCUMENTS_DIRS as the wanted one.
  const Case cases[] = {
      {"a Japanese desktop", nullptr, japanese.c_str(), home + "/ドキュメント"},
      {"the override wins", "/k/docs/", japanese.c_str(), "/k/docs"},
      {"no file", nullptr, nullptr, home + "/Documents"},
      {"an absolute folder, escaped quote", nullptr, "  XDG_DOCUMENTS_DIR = \"/srv/a\\\"b\"\n",
       "/srv/a\"b"},
      {"the last valid line wins", nullptr,
       "XDG_DOCUMENTS_DIR=\"$HOME/one\"\nXDG_DOCUMENTS_DIR=\"$HOME/two\"\n", home + "/two"},
      {"broken lines are skipped", nullptr,
       "XDG_DOCUMENTS_DIR=\"$HOME/ok\"\n"
       "XDG_DOCUMENTS_DIR=\"relative\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOMEX/x\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/unclosed\n"
       "XDG_DOCUMENTS_DIRS=\"$HOME/other\"\n"
       "#XDG_DOCUMENTS_DIR=\"$HOME/comment\"\n",
       home + "/ok"},
      {"a file naming no documents folder", nullptr, "garbage\n\x01\x02\n", home + "/Documents"},
  };
  ScopedEnv homeEnv("HOME", home.c_str());
  ScopedEnv configEnv("XDG_CONFIG_HOME", config.c_str());
  // The file's key is also a possible variable name; it is cleared so that a value set outside the
  // tests cannot affect the result.
  ScopedEnv xdgDocuments("XDG_DOCUMENTS_DIR", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv kurevo("KUREVO_DOCUMENTS", c.override);
    // Clears what the previous case wrote, or the case without a file would read it. Removing a
    // missing file is no error.
    std::filesystem::remove(config + "/user-dirs.dirs");
    if (c.file) WriteFileText(config + "/user-dirs.dirs", c.file);
    EXPECT_EQ(DeviceFolders::FromEnvironment().documents, c.expected);
  }
  // Without XDG_CONFIG_HOME the file is looked for in ~/.config.
  ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
  // The guard inside the loop has already restored the outside value, so the override must be
  // cleared again here.
  ScopedEnv kurevo("KUREVO_DOCUMENTS", nullptr);
  std::filesystem::create_directories(home + "/.config");
  WriteFileText(home + "/.config/user-dirs.dirs", japanese);
  EXPECT_EQ(DeviceFolders::FromEnvironment().documents, home + "/ドキュメント");
}

}  // namespace
