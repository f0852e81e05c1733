#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "alarms/ShellOpener.h"
#include "alarms/SoundPlayer.h"
#include "alarms/SpeechOutput.h"
#include "alarms/SystemSound.h"
#include "alarms/VoiceRecorder.h"
#include "app/FirstStartPanel.h"
#include "app/QtDialogHost.h"
#include "app/QtUi.h"
#include "base/Clock.h"
#include "base/DeviceFolders.h"
#include "base/PowerControl.h"
#include "data/CMyKurevoDoc.h"
#include "gps/ReceiverWorker.h"
#include "platform/QtDrawingContext.h"
#include "platform/QtSettingsStore.h"
#include "view/CommandRouter.h"
#include "view/CommandTable.h"

class BackgroundMapLoads;
class CMainFrame;
class RecordingJournal;
class CMyKurevoView;
class DocumentCommands;
class DroppedFile;

// What one run of the program works on.
struct AppOptions {
  QString settingsFile;  // empty: the user's ($XDG_CONFIG_HOME/JEK/pKurevo.conf)
  DeviceFolders folders = DeviceFolders::FromEnvironment();
  ReceiverWorker::ChannelFactory receiverChannel;  // empty: the serial port of COMM/PORT
  // The file the program starts with: a track (or a GPX file) becomes the document; a
  // landmark file or a map picture is taken as a drop on the window; empty: a new document.
  std::string trackFile;
  // Where the recording journal lives and what a run that died left is found; empty: no
  // journal (tests).
  std::string journalFolder;
  // Announcements neither played nor spoken, nothing opened, the machine's power left alone
  // (tests).
  bool silent = false;
  // Where the about box looks for serial devices (a test's fake tree).
  std::string deviceRoot = "/dev";
  // Nothing was asked for on the command line: a start before anything was chosen (see
  // NothingChosenYet) offers what to do first (choose the receiver, the demo, a track).
  bool offerFirstSteps = false;
};

// The application object: builds the document, the main frame and the view in the start-up
// order, routes the commands (view, document, application) and takes them down in the
// shutdown order: the frame asks the document, the view goes first (the receiver stopping
// before anything else), the document last (storing the set time).
class CMyKurevoApp {
 public:
  explicit CMyKurevoApp(AppOptions options);
  ~CMyKurevoApp();
  CMyKurevoApp(const CMyKurevoApp&) = delete;
  CMyKurevoApp& operator=(const CMyKurevoApp&) = delete;

  // Creates the document (new, or the command line's track file), shows the main window and
  // offers a track that a run which died left in its journal. False when the document could
  // not be created (the file's problem was shown).
  bool InitInstance();

  // A command as if chosen from the menu; false when nothing handles it.
  bool ExecuteCommand(int id);

  // Files a later start of the program was given, taken one by one as the start takes its
  // file (a track opened, a GPX file imported, a map loaded, landmarks added), each once no
  // dialog or question is open: opened under one it would act behind the user's back.
  void OpenHandedFiles(const std::vector<std::string>& files);

  CMainFrame& frame() { return *frame_; }
  // The first start's panel while it is shown; null otherwise.
  FirstStartPanel* firstStartPanel() const {
    return firstStart_ && !firstStart_->isHidden() ? firstStart_.data() : nullptr;
  }
  // The user chose the demo: the program ends and starts again on it.
  bool restartWithDemo() const { return restartWithDemo_; }
  CMyKurevoView& view() { return *view_; }
  CMyKurevoDoc& document() { return document_; }
  DocumentCommands& documentCommands() { return *documentCommands_; }
  const CommandRouter& router() const { return router_; }
  QtUi& ui() { return ui_; }
  QtDialogHost& dialogs() { return dialogs_; }
  SettingsStore& settings() { return settings_; }

 private:
  void AddCommands();
  void ShowAbout();
  void AfterCommand();
  void OpenNextHandedFile();
  void OfferFirstSteps();

  AppOptions options_;
  QtSettingsStore settings_;
  QtUi ui_;
  QtDialogHost dialogs_;
  QtDrawingContextFactory drawing_;
  SystemClock clock_;
  std::unique_ptr<SoundPlayer> sound_;
  std::unique_ptr<SpeechOutput> speech_;
  // The landmark menus' and editor's: file references opened, sounds played on this
  // thread, voice memos recorded, the desktop's mute state.
  std::unique_ptr<ShellOpener> shell_;
  std::unique_ptr<SoundPlayer> uiSound_;
  std::unique_ptr<VoiceRecorder> recorder_;
  std::unique_ptr<SystemSound> systemSound_;
  std::unique_ptr<PowerControl> power_;
  std::unique_ptr<RecordingJournal> journal_;  // before the document that writes to it
  CMyKurevoDoc document_;
  std::unique_ptr<CMainFrame> frame_;
  // Map pictures read beside the window thread; stopped before the view goes.
  std::unique_ptr<BackgroundMapLoads> mapLoads_;
  std::unique_ptr<CMyKurevoView> view_;
  std::unique_ptr<DocumentCommands> documentCommands_;
  std::unique_ptr<DroppedFile> droppedFile_;
  CommandTable commands_;
  CommandRouter router_;
  bool firstStartPending_ = false;
  QPointer<FirstStartPanel> firstStart_;
  bool restartWithDemo_ = false;
  std::deque<std::string> handedFiles_;
  QTimer* handedTimer_ = nullptr;
  bool openingHanded_ = false;
};
