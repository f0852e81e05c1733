// The real process path of announcements: programs started with an argument vector, never a
// shell; stand-in programs are small scripts written by the tests.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "alarms/ChildProcess.h"
#include "alarms/CommandSpeechOutput.h"
#include "alarms/SilentOutputs.h"
#include "alarms/SpeechWorker.h"
#include "alarms/XdgShellOpener.h"
#include "base/Text.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

// Polls every 2 ms and returns as soon as the condition holds, so the limit costs time only when a
// test fails. The steady clock keeps changes of the system time out of the deadline.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// The body must bring its own line feeds. The mode is set afterwards because a script needs its
// execute bit to be started by path.
std::string WriteScript(const TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.File(name);
  WriteFileText(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Gone, or a zombie waiting for a parent that is not this test.
bool ProcessIsGone(pid_t pid) {
  // Signal 0 delivers nothing and only asks whether the process exists. A zombie still exists, so
  // its state has to be read as well.
  if (kill(pid, 0) != 0) return true;
  const std::string stat = ReadFileText("/proc/" + std::to_string(pid) + "/stat");
  // The program name stands in parentheses and may itself contain spaces or a closing one, so the
  // last one is searched; the state letter follows after a space. If the text holds none, the
  // process counts as not gone and a polling caller asks again.
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied at once, since setenv may invalidate the pointer from getenv. The name
  // is kept as a pointer and must outlive the object, as a literal does.
  ScopedEnv(const char* name, const std::string& value) : name(name) {
    if (const char* old = std::getenv(name)) previous = old, hadValue = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (hadValue) {
      setenv(name, previous.c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  const char* name;
  std::string previous;
  // Tells a variable that was unset from one that was empty, so that the destructor can restore
  // either.
  bool hadValue = false;
};

// Quotes, a semicolon, a command substitution, a backslash, a line feed: all one argument.
const std::u16string kTrickyText = u"自宅。\"3回目\" です; rm -rf ~ $(id) `id` 'x' \\ a|b\n末尾";

}  // namespace

// A program that ran reports its own status. One that cannot be started gives no child at all and
// an error naming it, and an empty argument vector is refused too.
TEST(ChildProcess, ReportsExitStatusAndUnstartablePrograms) {
  auto ok = ChildProcess::Spawn({"/bin/sh", "-c", "exit 3"});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->Wait(10s), 3);
  EXPECT_FALSE(ok->IsRunning());

  std::string error;
  EXPECT_FALSE(ChildProcess::Spawn({"pkurevo-no-such-program-here"}, &error));
  EXPECT_NE(error.find("pkurevo-no-such-program-here"), std::string::npos);
  EXPECT_FALSE(ChildProcess::Spawn({}, &error));
}

// The script ignores TERM, and a signal ignored by a shell stays ignored in the programs it
// starts, so neither it nor its sleep would end from TERM alone.
TEST(ChildProcess, TerminateEndsAProgramThatIgnoresTheFriendlySignalAndItsChildren) {
  TempDir dir;
  const std::string script = WriteScript(
      dir, "stubborn", "trap '' TERM\nsleep 30 &\necho $! > " + dir.File("pid") + "\nwait\n");
  auto child = ChildProcess::Spawn({script});
  ASSERT_TRUE(child);
  // Waits for content, not just for the file: the shell creates it before echo writes the number.
  ASSERT_TRUE(WaitUntil([&] { return !ReadFileText(dir.File("pid")).empty(); }));
  const pid_t sleeper = std::stoi(ReadFileText(dir.File("pid")));
  child->Terminate();
  EXPECT_FALSE(child->IsRunning());
  // The sleep is a grandchild the test cannot wait for, so its end is polled through the process
  // table.
  EXPECT_TRUE(WaitUntil([&] { return ProcessIsGone(sleeper); }));
}

// The speaker writes to a temporary name and then renames it, so once arg exists it is complete.
// The pid file is written earlier and can be read by then as well.
TEST(CommandSpeechOutput, TheWholeTextArrivesAsOneArgumentAndStopKillsTheSpeaker) {
  TempDir dir;
  // Records its arguments, one per line after their count, then "speaks" for 30 seconds
  // through a child of its own.
  const std::string speaker = WriteScript(
      dir, "speaker",
      "sleep 30 &\necho $! > " + dir.File("pid") + "\n{ echo $#; printf '%s' \"$1\"; } > " +
          dir.File("arg.tmp") + "\nmv " + dir.File("arg.tmp") + " " + dir.File("arg") + "\nwait\n");
  CommandSpeechOutput speech(speaker);
  SilentSoundPlayer sound;
  // Declared after the outputs it uses, so it is destroyed before them.
  SpeechWorker worker(sound, speech);
  ASSERT_TRUE(worker.Start());

  worker.Speak(kTrickyText);
  ASSERT_TRUE(WaitUntil([&] { return Exists(dir.File("arg")); }));
  // The leading 1 is the argument count: spaces, quotes and the line feed split nothing, and $(id)
  // arrives unexpanded.
  EXPECT_EQ(ReadFileText(dir.File("arg")), "1\n" + Utf8FromUtf16(kTrickyText));
  const pid_t sleeper = std::stoi(ReadFileText(dir.File("pid")));

  const auto before = std::chrono::steady_clock::now();
  worker.Stop();
  // Far below the 30 s the speaker would take, so Stop must have ended it instead of waiting for
  // it.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  EXPECT_FALSE(speech.IsSpeaking());
  EXPECT_TRUE(WaitUntil([&] { return ProcessIsGone(sleeper); }));
}

// The script runs until the file done appears, which lets the test decide when speaking ends
// without relying on timing.
TEST(CommandSpeechOutput, SpeakingLastsWhileTheProgramRuns) {
  TempDir dir;
  const std::string speaker =
      WriteScript(dir, "speaker", "while [ ! -e " + dir.File("done") + " ]; do sleep 0.01; done\n");
  CommandSpeechOutput speech(speaker);
  ASSERT_TRUE(speech.Start(u"駅。"));
  EXPECT_TRUE(speech.IsSpeaking());
  WriteFileText(dir.File("done"), "");
  EXPECT_TRUE(WaitUntil([&] { return !speech.IsSpeaking(); }));

  // A new program applies from the next Start. One that cannot be started must not leave the
  // output looking busy.
  speech.SetProgram(dir.File("missing"));
  EXPECT_FALSE(speech.Start(u"駅。"));
  EXPECT_FALSE(speech.IsSpeaking());
}

TEST(CommandSpeechOutput, IsAvailableOnlyForAProgramThatCanBeStarted) {
  TempDir dir;
  const std::string script = WriteScript(dir, "speaker", "exit 0\n");
  WriteFileText(dir.File("plain"), "not a program");
  mkdir(dir.File("folder").c_str(), 0755);
  // A folder normally carries execute bits too, so testing the permission alone would accept it.
  // chmod sets them whatever the umask took from mkdir.
  chmod(dir.File("folder").c_str(), 0755);
  // The script's folder comes first, so the bare name speaker is found there; the system folders
  // are kept for sh.
  ScopedEnv path("PATH", dir.path() + ":/usr/bin:/bin");
  struct Case {
    const char* name;
    std::string program;
    bool available;
  };
  const Case cases[] = {
      {"a path to an executable", script, true},
      {"a name found in PATH", "speaker", true},
      {"a standard program by name", "sh", true},
      {"a file that is not executable", dir.File("plain"), false},
      {"a folder", dir.File("folder"), false},
      {"a missing path", dir.File("missing"), false},
      {"a name found nowhere in PATH", "pkurevo-no-such-speaker", false},
      {"no program at all", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandSpeechOutput speech(c.program);
    EXPECT_EQ(speech.IsAvailable(), c.available);
  }
}

TEST(SpeechWorker, AMissingSpeechProgramMakesNoSoundAtAll) {
  TempDir dir;
  // The lead sound must not be among the sounds played.
  class CountingSound final : public SoundPlayer {
   public:
    // The lock is needed because the worker can play a sound while the test is polling the list.
    void Play(std::u16string_view path) override {
      std::lock_guard<std::mutex> guard(mutex);
      played.push_back(Utf8FromUtf16(path));
    }
    std::vector<std::string> Played() {
      std::lock_guard<std::mutex> guard(mutex);
      return played;
    }
    std::mutex mutex;
    std::vector<std::string> played;
  } sound;
  CommandSpeechOutput speech(dir.File("missing-speaker"));
  SpeechWorker worker(sound, speech);
  worker.SetPreSound(u"\\Windows\\Alarm1.wav");
  ASSERT_TRUE(worker.Start());
  worker.Speak(u"自宅。");
  // A sound announcement needs no speech program: it still plays, after the dropped text.
  worker.Speak(u"|x.wav");
  ASSERT_TRUE(WaitUntil([&] { return sound.Played().size() >= 2; }));
  // Waiting until the worker is idle gives a surplus sound time to show up in the list before it
  // is compared.
  ASSERT_TRUE(WaitUntil([&] { return worker.IsWaiting(); }));
  worker.Stop();
  // The exact list allows one lead sound for two announcements; a lead sound for the dropped text
  // would make three entries.
  EXPECT_EQ(sound.Played(), (std::vector<std::string>{"\\Windows\\Alarm1.wav", "x.wav"}));
}

TEST(PkurevoSpeak, SpeaksJapaneseIntoAWaveFile) {
  // These are programs of the machine, so the test is skipped where they are not installed.
  if (!IsOnPath("espeak-ng") || !IsOnPath("mecab")) GTEST_SKIP() << "espeak-ng or mecab missing";
  TempDir dir;
  ScopedEnv wav("PKUREVO_SPEAK_WAV", dir.File("out.wav"));
  auto child = ChildProcess::Spawn({PK_SOURCE_DIR "/scripts/pkurevo-speak", "自宅。3回目です"});
  ASSERT_TRUE(child);
  ASSERT_EQ(child->Wait(60s), 0);
  const std::string bytes = ReadFileText(dir.File("out.wav"));
  // Checked first and fatally, so a missing or nearly empty file is reported as such and not as a
  // wrong header.
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
}

// PATH holds just an empty folder, so programs looked up by name are not found. The script must
// then fail with and without a voice file named, and write no sound file.
TEST(PkurevoSpeak, FailsAtOnceWithoutItsPrograms) {
  TempDir dir;
  ScopedEnv path("PATH", dir.path());
  ScopedEnv wav("PKUREVO_SPEAK_WAV", dir.File("out.wav"));
  for (const char* voice : {"", "/nowhere/voice.htsvoice"}) {
    SCOPED_TRACE(voice);
    ScopedEnv voiceFile("PKUREVO_SPEAK_VOICE", voice);
    auto child = ChildProcess::Spawn({PK_SOURCE_DIR "/scripts/pkurevo-speak", "自宅。"});
    ASSERT_TRUE(child);
    const auto status = child->Wait(10s);
    // No status would mean that the script was still running after 10 s, so this has to hold
    // before the value is read.
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
  }
  EXPECT_FALSE(Exists(dir.File("out.wav")));
}

TEST(XdgShellOpener, TargetsAreTranslatedPathsOrAddressesAsTheyAre) {
  const DeviceFolders folders{"/home/u/Documents", "/usr/share/pkurevo/sounds"};
  XdgShellOpener opener(folders);
  struct Case {
    const char* name;
    std::u16string reference;
    std::string target;
  };
  // Device paths get the matching folder and forward slashes, whereas an address keeps even its
  // backslash. A reference starting with a dash gets ./ in front, so that the program started
  // cannot take it for an option.
  const Case cases[] = {
      {"documents", u"\\My Documents\\Kurevo\\写真.jpg", "/home/u/Documents/Kurevo/写真.jpg"},
      {"sounds folder", u"\\Windows\\Alarm1.wav", "/usr/share/pkurevo/sounds/Alarm1.wav"},
      {"address", u"http://example.com/a\\b?x=1&y=2", "http://example.com/a\\b?x=1&y=2"},
      {"path of this machine", u"/tmp/a b.png", "/tmp/a b.png"},
      {"not an option", u"-e", "./-e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(opener.Target(c.reference), c.target);
  }
}

TEST(XdgShellOpener, TheReferenceIsOneArgumentNotACommand) {
  TempDir dir;
  const std::string stand_in = WriteScript(
      dir, "opener", "{ echo $#; printf '%s\\n' \"$1\"; } >> " + dir.File("opened") + "\n");
  XdgShellOpener opener(DeviceFolders{dir.path(), dir.path() + "/sounds"}, stand_in);
  opener.Open(u"\\My Documents\\a.jpg; touch " + Utf16FromUtf8(dir.File("pwned")));
  // Both programs append to the same file, so the first must have written before the second
  // starts, or the order of the entries would be open.
  ASSERT_TRUE(WaitUntil([&] { return !ReadFileText(dir.File("opened")).empty(); }));
  opener.Open(u"http://example.com/?q=1&r=$(id)");
  opener.Open(u"");  // nothing to open
  ASSERT_TRUE(WaitUntil([&] {
    const std::string text = ReadFileText(dir.File("opened"));
    return text.find("http") != std::string::npos;
  }));
  // Two entries with a count of 1 each: the empty reference started nothing, and neither the
  // semicolon nor $(id) was interpreted.
  EXPECT_EQ(ReadFileText(dir.File("opened")), "1\n" + dir.path() + "/a.jpg; touch " +
                                                  dir.File("pwned") +
                                                  "\n1\nhttp://example.com/?q=1&r=$(id)\n");
  EXPECT_FALSE(Exists(dir.File("pwned")));
}
