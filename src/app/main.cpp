// pkurevo: the GPS track logger and map viewer.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/CMainFrame.h"
#include "app/CMyKurevoApp.h"
#include "app/CommandLine.h"
#include "app/DemoSetup.h"
#include "app/InterfaceLanguage.h"
#include "app/ProgramData.h"
#include "app/SingleInstance.h"
#include "app/StallLog.h"
#include "gps/GpsdSource.h"
#include "gps/ReplaySource.h"
#include "platform/QtSettingsStore.h"
#include "settings/Settings.h"

namespace {

QStringList Arguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "pkurevo: %s\nTry 'pkurevo --help' for more information.\n",
               message.c_str());
  return 2;
}

// The receiver's byte source as the command line asks; empty for the serial port.
bool ChooseReceiver(const CommandLine& line, const DemoSetup* demo,
                    ReceiverWorker::ChannelFactory& factory, std::string& error) {
  if (demo) {
    const std::string path = demo->walkLog.toStdString();
    const double speed = line.demoSpeed;
    factory = [path, speed] { return std::make_unique<ReplaySource>(path, speed, true); };
  } else if (!line.replay.empty()) {
    auto request = ReplaySource::ParseRequest(line.replay);
    if (!request) {
      error = "--replay needs FILE or FILE@SPEED, not '" + line.replay + "'";
      return false;
    }
    factory = [request = *request] {
      return std::make_unique<ReplaySource>(request.path, request.speed, false);
    };
  } else if (line.useGpsd) {
    auto address = GpsdSource::ParseAddress(line.gpsd);
    if (!address) {
      error = "--gpsd needs HOST, HOST:PORT or :PORT, not '" + line.gpsd + "'";
      return false;
    }
    factory = [address = *address] {
      return std::make_unique<GpsdSource>(address.host, address.port);
    };
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Help and version need no display.
  const CommandLine line = CommandLine::Parse(Arguments(argc, argv));
  if (!line.error.empty()) return Fail(line.error);
  if (line.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (line.version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }

  StallLog::Application application(argc, argv);
  StallLog::Install();
  QApplication::setOrganizationName("JEK");
  QApplication::setApplicationName("pKurevo");
  QApplication::setApplicationDisplayName("Kurevo");
  QGuiApplication::setDesktopFileName("pkurevo");
  const QString data = ProgramDataFolder();
  // The lead sounds of a program run from its build tree or installed under any prefix.
  if (qEnvironmentVariableIsEmpty("KUREVO_SOUNDS")) {
    qputenv("KUREVO_SOUNDS", (data + "/sounds").toLocal8Bit());
  }

  AppOptions options;
  DemoSetup demo;
  if (line.demo) {
    demo = DemoSetup::Prepare(data);
    if (!demo.error.isEmpty()) return Fail(demo.error.toStdString());
    qputenv("KUREVO_DOCUMENTS", demo.documents.toLocal8Bit());
    options.settingsFile = demo.settingsFile;
  }
  // Before any window, so every window and every one of Qt's dialogs reads in it.
  {
    const QtSettingsStore settings =
        options.settingsFile.isEmpty() ? QtSettingsStore() : QtSettingsStore(options.settingsFile);
    InstallInterfaceLanguage(application,
                             ChooseInterfaceLanguage(ReadInt(settings, setting::kDisplayLanguage),
                                                     LocaleNameOfEnvironment()));
  }
  options.folders = DeviceFolders::FromEnvironment();
  // The demo starts fresh every time from a replayed walk: nothing of it is the user's to
  // lose, and a demo ended by a kill (as scripts/run ends it) must not ask at the next one.
  if (!line.demo) options.journalFolder = DeviceFolders::StateFolder();
  options.trackFile = line.trackFile;
  options.offerFirstSteps =
      !line.demo && line.trackFile.empty() && line.replay.empty() && !line.useGpsd;
  std::string error;
  if (!ChooseReceiver(line, line.demo ? &demo : nullptr, options.receiverChannel, error)) {
    return Fail(error);
  }

  // The one instance's lock and the window end before a restart on the demo.
  bool demoNext = false;
  int code = 0;
  {
    SingleInstance instance;
    QStringList handed;
    if (!line.trackFile.empty()) handed << QString::fromStdString(line.trackFile);
    if (instance.Start(handed) == SingleInstance::Result::Another) {
      // The running program keeps the receiver it has.
      if (line.demo || !line.replay.empty() || line.useGpsd) {
        std::fputs("pkurevo: already running; its receiver stays as it is\n", stderr);
      }
      return 0;
    }

    CMyKurevoApp app(std::move(options));
    instance.raiseRequested = [&app] { app.frame().BringToFront(); };
    instance.filesHanded = [&app](const QStringList& files) {
      std::vector<std::string> paths;
      for (const QString& file : files) paths.push_back(file.toStdString());
      app.OpenHandedFiles(paths);
    };
    if (!app.InitInstance()) {
      std::fprintf(stderr, "pkurevo: cannot open the track file %s\n", line.trackFile.c_str());
      return 1;
    }
    code = application.exec();
    demoNext = app.restartWithDemo();
  }
  if (demoNext) {
    // The first start's "デモを見る": the same program again, on the demo.
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    char demoOption[] = "--demo";
    char* arguments[] = {const_cast<char*>(program.constData()), demoOption, nullptr};
    execv(program.constData(), arguments);
    std::perror("pkurevo: cannot start the demo");
    return 1;
  }
  return code;
}
