// pkurevo: the GPS track logger and map viewer.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/CMainFrame.h"
#include "app/CMyKurevoApp.h"
#include "app/CommandLine.h"
#include "app/DemoSetup.h"
#include "app/ProgramData.h"
#include "app/QtTranslations.h"
#include "app/SingleInstance.h"
#include "app/StallLog.h"
#include "gps/GpsdSource.h"
#include "gps/ReplaySource.h"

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
  // Before any window, so every one of Qt's dialogs reads in it.
  InstallQtTranslations(application);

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
  options.folders = DeviceFolders::FromEnvironment();
  // The demo starts fresh every time from a replayed walk: nothing of it is the user's to
  // lose, and a demo ended by a kill (as scripts/run ends it) must not ask at the next one.
  if (!line.demo) options.journalFolder = DeviceFolders::StateFolder();
  options.trackFile = line.trackFile;
  std::string error;
  if (!ChooseReceiver(line, line.demo ? &demo : nullptr, options.receiverChannel, error)) {
    return Fail(error);
  }

  SingleInstance instance;
  if (instance.Start() == SingleInstance::Result::Another) return 0;

  CMyKurevoApp app(std::move(options));
  instance.raiseRequested = [&app] { app.frame().BringToFront(); };
  if (!app.InitInstance()) {
    std::fprintf(stderr, "pkurevo: cannot open the track file %s\n", line.trackFile.c_str());
    return 1;
  }
  return application.exec();
}
