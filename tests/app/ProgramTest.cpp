// The real program as processes: one instance per user, a stale socket left by a crash,
// and the command line a Linux user expects.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <QProcess>

#include "AppTestSupport.h"
#include "app/CommandLine.h"
#include "app/MapWidget.h"
#include "base/Text.h"
#include "data/TrackFile.h"
#include "platform/QtSettingsStore.h"
#include "settings/Settings.h"
#include "support/BmpWriter.h"

namespace {

// Runs the built program as child processes and judges it from outside, by its exit code, its
// output, its socket file and its settings file. The fixture gives the processes of one test a
// shared environment whose folders lie under one temporary folder, so they can find each other and
// leave the user's own settings alone. A test starts a process with Launch, waits until Listening
// holds, and only then makes the next start, since a process that has merely started may not have
// claimed the socket yet. CommandLine::Parse is also checked directly, without a process.
class Program : public ::testing::Test {
 protected:
  Program() {
    TestApplication();
    const QString root = QString::fromStdString(temp.path());
    runtime = root + "/run";
    // The XDG rules want the runtime folder to belong to the user with mode 0700, and the program
    // does not get one from a login session here, so it is made before the first start.
    mkdir(runtime.toLocal8Bit().constData(), 0700);
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("XDG_CONFIG_HOME", root + "/config");
    environment.insert("XDG_CACHE_HOME", root + "/cache");
    environment.insert("XDG_STATE_HOME", root + "/state");
    environment.insert("KUREVO_DOCUMENTS", root + "/Documents");
    // Lets the windows open without a display server.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
  }
  // The body runs before the members are destroyed, so the processes have been killed and waited
  // for before temp goes away. A process that has already ended is not harmed by the kill.
  ~Program() override {
    for (auto& process : running) {
      process->kill();
      process->waitForFinished(5000);
    }
  }

  // The returned reference stays valid when later launches make the vector grow, because the
  // vector moves the pointers and not the processes. An empty folder leaves the process in the
  // test's own working folder.
  QProcess& Launch(const QStringList& arguments = {}, const QString& folder = {}) {
    running.push_back(std::make_unique<QProcess>());
    QProcess& process = *running.back();
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    // Errors of the process appear in the test's own log, while its standard output is still kept
    // for ExpectSecondStartEnds to read.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(PK_APP, arguments);
    EXPECT_TRUE(process.waitForStarted(10000));
    return process;
  }
  QString SocketPath() const { return runtime + "/pKurevo_JEK_APP"; }
  // Tells that the socket file exists, not that a process answers on it. The crash test relies on
  // this: the file of a killed process still counts.
  bool Listening() const { return QFileInfo(SocketPath()).exists(); }
  // Starts a second program and expects it to end at once, quietly and successfully.
  void ExpectSecondStartEnds() {
    QProcess& second = Launch();
    // A failed ASSERT leaves this helper only; the calling test goes on to its next line.
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
  }

  TempDir temp;
  QString runtime;
  QProcessEnvironment environment;
  std::vector<std::unique_ptr<QProcess>> running;
};

}  // namespace

TEST_F(Program, SecondStartRaisesTheFirstAndEnds) {
  QProcess& first = Launch();
  ASSERT_TRUE(ProcessUntil([&] { return Listening(); }, 15000));
  ExpectSecondStartEnds();
  EXPECT_EQ(first.state(), QProcess::Running);
}

// A second start with a file: the first takes it as its own start would (the track opened,
// the map loaded), the name counted from the second's working folder; the second ends.
TEST_F(Program, SecondStartHandsItsFileToTheFirst) {
  std::vector<TrackPoint> points(3);
  for (size_t i = 0; i < points.size(); ++i) {
    // Positions are in seconds of arc: 128400 / 3600 is 35°40' and 503100 / 3600 is 139°45'. The
    // points step by 3 seconds of latitude, so the last lies at 128406.
    points[i].time = 1715475600 + 10 * static_cast<uint32_t>(i);
    points[i].latitude = 128400.0 + 3.0 * static_cast<double>(i);
    points[i].longitude = 503100.0;
  }
  // The space and the Japanese letters must survive both the command line and the hand-over to the
  // first process.
  const std::string track = temp.File("歩き 1.mmm");
  ASSERT_TRUE(WriteTrackFile(track, 3, points));
  bmpwriter::Image picture{16, 12, std::vector<uint32_t>(16 * 12, 0x00336699)};
  const std::vector<uint8_t> bmp = bmpwriter::Write(picture, bmpwriter::Options{});
  const std::string map = temp.File("map.bmp");
  WriteFileText(map, std::string(bmp.begin(), bmp.end()));
  // Lies below the XDG_CONFIG_HOME set in the fixture, so this is the file the started processes
  // use.
  const QString settingsFile = QString::fromStdString(temp.File("config/JEK/pKurevo.conf"));
  auto setting = [&](const SettingDef& def) {
    QtSettingsStore store(settingsFile);  // read afresh: the first process writes the file
    return Utf8FromUtf16(ReadText(store, def));
  };

  QProcess& first = Launch();
  ASSERT_TRUE(ProcessUntil([&] { return Listening(); }, 15000));
  QProcess& second = Launch({"歩き 1.mmm"}, QString::fromStdString(temp.path()));
  ASSERT_TRUE(second.waitForFinished(15000));
  EXPECT_EQ(second.exitCode(), 0);
  // The second process may end before the first has dealt with the file, so the setting is polled.
  // It must hold the full path although only the bare name was passed.
  EXPECT_TRUE(ProcessUntil([&] { return setting(setting::kRecentFile[0]) == track; }, 10000))
      << setting(setting::kRecentFile[0]);

  QProcess& third = Launch({QString::fromStdString(map)});
  ASSERT_TRUE(third.waitForFinished(15000));
  EXPECT_TRUE(ProcessUntil([&] { return setting(setting::kBmpLast) == map; }, 10000));
  EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(Program, StaleSocketOfACrashedRunDoesNotBlock) {
  QProcess& crashed = Launch();
  ASSERT_TRUE(ProcessUntil([&] { return Listening(); }, 15000));
  crashed.kill();  // no clean-up: the socket file stays behind
  ASSERT_TRUE(crashed.waitForFinished(5000));
  // Without a file left behind, the next start would meet no obstacle and the test would prove
  // nothing.
  ASSERT_TRUE(Listening());

  QProcess& next = Launch();
  // It runs on, and it is the one instance a later start finds.
  ASSERT_FALSE(next.waitForFinished(1500));
  ExpectSecondStartEnds();
  EXPECT_EQ(next.state(), QProcess::Running);
}

TEST_F(Program, HelpVersionAndBadArguments) {
  struct Case {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* output;  // expected in stdout
  };
  const Case cases[] = {
      {"help", {"--help"}, 0, "Usage: pkurevo"},
      {"short help", {"-h"}, 0, "--demo"},
      {"version", {"--version"}, 0, "1.20"},
      {"unknown option", {"--frobnicate"}, 2, ""},
      {"demo speed not a number", {"--demo-speed", "fast"}, 2, ""},
      {"two tracks", {"a.mmm", "b.mmm"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Not started with Launch, which would forward the error output; the rows with exit code 2
    // need to read it here.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(PK_APP, c.arguments);
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_EQ(process.exitCode(), c.exitCode);
    EXPECT_TRUE(process.readAllStandardOutput().contains(c.output));
    if (c.exitCode != 0) {
      EXPECT_TRUE(process.readAllStandardError().contains("pkurevo:"));
    }
  }
  // None of them claimed the one-instance socket.
  EXPECT_FALSE(Listening());
}

TEST(CommandLine, Parses) {
  struct Case {
    const char* name;
    QStringList arguments;
    bool demo;
    double speed;
    std::string track, replay;
    bool error;
  };
  const Case cases[] = {
      {"nothing", {}, false, 1.0, "", "", false},
      {"a track", {"walk.mmm"}, false, 1.0, "walk.mmm", "", false},
      {"demo", {"--demo"}, true, 1.0, "", "", false},
      {"demo speed", {"--demo", "--demo-speed", "8"}, true, 8.0, "", "", false},
      {"demo speed joined, alone", {"--demo-speed=2.5"}, true, 2.5, "", "", false},
      {"zero speed", {"--demo-speed", "0"}, false, 1.0, "", "", true},
      {"speed missing", {"--demo-speed"}, false, 1.0, "", "", true},
      {"replay", {"--replay", "log.nmea@4", "t.mmm"}, false, 1.0, "t.mmm", "log.nmea@4", false},
      {"replay and gpsd", {"--replay", "x", "--gpsd"}, false, 1.0, "", "x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = CommandLine::Parse(c.arguments);
    EXPECT_EQ(!line.error.empty(), c.error) << line.error;
    // For a refused command line only the error counts; the other columns of such a row are not
    // compared.
    if (c.error) continue;
    // The row "--demo-speed=2.5" expects true here: giving a speed turns the demo on even without
    // "--demo".
    EXPECT_EQ(line.demo, c.demo);
    EXPECT_DOUBLE_EQ(line.demoSpeed, c.speed);
    EXPECT_EQ(line.trackFile, c.track);
    // The text after "--replay" comes through whole, with its "@4" still attached.
    EXPECT_EQ(line.replay, c.replay);
  }
  const CommandLine gpsd = CommandLine::Parse({"--gpsd", "host:3000", "walk.mmm"});
  EXPECT_TRUE(gpsd.useGpsd);
  EXPECT_EQ(gpsd.gpsd, "host:3000");
  EXPECT_EQ(gpsd.trackFile, "walk.mmm");
  // The address after "--gpsd" is optional: "host:3000" is taken as one, but a track's name is
  // not.
  EXPECT_EQ(CommandLine::Parse({"--gpsd", "walk.mmm"}).gpsd, "");
}
