#include "app/CMyKurevoApp.h"

#include <QApplication>

#include "alarms/CommandSpeechOutput.h"
#include "alarms/SilentOutputs.h"
#include "alarms/XdgShellOpener.h"
#include "app/CMainFrame.h"
#include "app/InterfaceLanguage.h"
#include "app/MapWidget.h"
#include "app/MenuBuilder.h"
#include "app/ProgressLine.h"
#include "app/VoiceRecorderDialog.h"
#include "base/CommandIds.h"
#include "data/RecordingJournal.h"
#include "dialogs/AboutBox.h"
#include "platform/LinuxPowerControl.h"
#include "platform/PulseSoundPlayer.h"
#include "platform/PulseSystemSound.h"
#include "platform/SpeechProgram.h"
#include "view/BackgroundMapLoads.h"
#include "view/CMyKurevoView.h"
#include "view/DocumentCommands.h"
#include "view/DroppedFile.h"
#include "view/FirstSteps.h"
#include "view/JournalRecovery.h"

namespace {

QtSettingsStore MakeSettings(const QString& file) {
  return file.isEmpty() ? QtSettingsStore() : QtSettingsStore(file);
}

}  // namespace

CMyKurevoApp::CMyKurevoApp(AppOptions options)
    : options_(std::move(options)),
      settings_(MakeSettings(options_.settingsFile)),
      journal_(options_.journalFolder.empty()
                   ? nullptr
                   : std::make_unique<RecordingJournal>(options_.journalFolder)),
      document_(options_.folders, settings_, ui_) {
  firstStartPending_ = options_.offerFirstSteps && NothingChosenYet(settings_);
  document_.AttachJournal(journal_.get());
  // A silent run opens, plays and knows nothing of the desktop's sound.
  if (options_.silent) {
    sound_ = std::make_unique<SilentSoundPlayer>();
    speech_ = std::make_unique<SilentSpeechOutput>();
    uiSound_ = std::make_unique<SilentSoundPlayer>();
  } else {
    sound_ = std::make_unique<PulseSoundPlayer>(options_.folders);
    speech_ = std::make_unique<CommandSpeechOutput>(SpeechProgram(settings_));
    uiSound_ = std::make_unique<PulseSoundPlayer>(options_.folders);
    shell_ = std::make_unique<XdgShellOpener>(options_.folders);
    systemSound_ = std::make_unique<PulseSystemSound>();
    power_ = std::make_unique<LinuxPowerControl>();
  }
  frame_ = std::make_unique<CMainFrame>();
  ui_.SetProgressLine(new ProgressLine(frame_->mapWidget(), frame_.get()));
  if (!options_.silent) recorder_ = std::make_unique<QtVoiceRecorder>(frame_.get());
  MapWidget* window = frame_->mapWidget();
  ViewServices services{settings_, ui_,     dialogs_, drawing_,         *window,
                        clock_,    *sound_, *speech_, options_.folders, options_.receiverChannel};
  services.power = power_.get();
  services.shell = shell_.get();
  services.uiSound = uiSound_.get();
  services.recorder = recorder_.get();
  services.systemSound = systemSound_.get();
  // A load's result comes back as a queued call of the window's event loop.
  mapLoads_ = std::make_unique<BackgroundMapLoads>([window](std::function<void()> task) {
    QMetaObject::invokeMethod(window, std::move(task), Qt::QueuedConnection);
  });
  services.mapLoads = mapLoads_.get();
  view_ = std::make_unique<CMyKurevoView>(document_, services);
  window->Attach(view_.get());
  dialogs_.SetOwner(frame_.get());
  documentCommands_ = std::make_unique<DocumentCommands>(*view_, settings_, ui_, clock_);
  AddCommands();
  router_.AddTable(view_->commands());
  router_.AddTable(documentCommands_->commands());
  router_.AddTable(commands_);

  ui_.Attach(window->viewport(), &router_, [this](int id) {
    view_->OnTimer(id);
    frame_->RefreshCommandBar();
  });
  ui_.commandRan = [this] { AfterCommand(); };
  window->onPostedCommand = [this](int id) { ExecuteCommand(id); };
  window->afterInput = [this] { frame_->RefreshCommandBar(); };
  droppedFile_ = std::make_unique<DroppedFile>(*view_, *documentCommands_, ui_);
  window->onDroppedFile = [this](const std::string& path) {
    if (droppedFile_->Open(path)) AfterCommand();
  };
  documentCommands_->documentChanged = [this] {
    frame_->setWindowTitle(Translated(documentCommands_->WindowTitle()));
  };
  frame_->BuildMenus(router_);
  frame_->actions()->afterCommand = [this](int) { AfterCommand(); };
  frame_->canClose = [this] { return documentCommands_->CanCloseFrame(); };
  frame_->setWindowTitle(QString::fromUtf16(DocumentCommands::kTitle));
}

CMyKurevoApp::~CMyKurevoApp() {
  // The view goes before its window, stopping the receiver worker first; the document goes
  // last and stores the set time.
  frame_->mapWidget()->Detach();
  ui_.Attach(nullptr, nullptr, nullptr);
  frame_->mapWidget()->onDroppedFile = nullptr;
  droppedFile_.reset();
  documentCommands_.reset();
  mapLoads_->Stop();
  view_.reset();
  mapLoads_.reset();
  recorder_.reset();
  frame_.reset();
}

void CMyKurevoApp::AddCommands() {
  commands_.Add(command::kAppAbout, [this] { ShowAbout(); });
  commands_.Add(command::kAppExit, [this] { frame_->close(); });
}

bool CMyKurevoApp::InitInstance() {
  // The window shows first, so that every start-up message (a damaged landmark file, a track
  // file that cannot be opened, a last map that cannot be read, the recovery question) stands
  // over it rather than alone in a corner of the screen. What the view's first update posts
  // (the receiver's start) waits for those questions: run inside a question's event loop, the
  // receiver would record onto a track that answering Yes then replaces.
  MapWidget* window = frame_->mapWidget();
  window->HoldPostedCommands();
  frame_->show();
  // A file manager hands over landmark files and map pictures too: the program starts on a
  // new document and takes them as a drop on its window would.
  const std::string& file = options_.trackFile;
  const DroppedFile::Kind kind = DroppedFile::KindOf(file);
  const bool takenAsDropped = kind == DroppedFile::Kind::LandmarkExchange ||
                              kind == DroppedFile::Kind::LandmarkFile ||
                              kind == DroppedFile::Kind::Map;
  // A failed start ends the program: what was posted stays held.
  if (!documentCommands_->StartDocument(takenAsDropped ? std::string() : file)) {
    frame_->hide();
    return false;
  }
  if (journal_) {
    JournalRecovery::OfferLeftJournals(options_.journalFolder, *documentCommands_, ui_, clock_);
  }
  if (takenAsDropped) droppedFile_->Open(file);
  window->ReleasePostedCommands();
  frame_->RefreshCommandBar();
  if (firstStartPending_) OfferFirstSteps();
  return true;
}

bool CMyKurevoApp::ExecuteCommand(int id) {
  const bool handled = router_.Execute(id);
  // Runs for unhandled ids too; the refresh only renews action states.
  AfterCommand();
  return handled;
}

void CMyKurevoApp::AfterCommand() {
  frame_->RefreshCommandBar();
  // Something was done in the window: the first start's offer has had its day.
  if (firstStart_) {
    firstStart_->hide();
    firstStart_->deleteLater();
  }
}

void CMyKurevoApp::OfferFirstSteps() {
  firstStartPending_ = false;
  firstStart_ = new FirstStartPanel(frame_->mapWidget());
  firstStart_->chooseReceiver = [this] { ExecuteCommand(command::kAppAbout); };
  firstStart_->openTrack = [this] { ExecuteCommand(command::kFileOpen); };
  firstStart_->showDemo = [this] {
    restartWithDemo_ = true;
    frame_->close();
    if (frame_->isVisible()) restartWithDemo_ = false;  // the close was refused
  };
  firstStart_->show();
  firstStart_->raise();
}

void CMyKurevoApp::OpenHandedFiles(const std::vector<std::string>& files) {
  handedFiles_.insert(handedFiles_.end(), files.begin(), files.end());
  if (!handedTimer_) {
    handedTimer_ = new QTimer(frame_.get());
    handedTimer_->setInterval(100);
    QObject::connect(handedTimer_, &QTimer::timeout, [this] { OpenNextHandedFile(); });
  }
  OpenNextHandedFile();
}

void CMyKurevoApp::OpenNextHandedFile() {
  // A question of the previous file, or any other dialog, is still open, or a command waits
  // for its work: later.
  if (openingHanded_ || QApplication::activeModalWidget() || ui_.Waiting()) {
    handedTimer_->start();
    return;
  }
  if (handedFiles_.empty()) {
    handedTimer_->stop();
    return;
  }
  const std::string path = handedFiles_.front();
  handedFiles_.pop_front();
  openingHanded_ = true;
  // As at the start: what has no other kind is opened as a track (and refused as one).
  if (DroppedFile::KindOf(path) == DroppedFile::Kind::None) {
    documentCommands_->OpenAfterQuestion(path);
  } else {
    droppedFile_->Open(path);
  }
  openingHanded_ = false;
  AfterCommand();
  if (!handedFiles_.empty()) handedTimer_->start();
}

void CMyKurevoApp::ShowAbout() {
  AboutBox box(
      settings_, [window = frame_->mapWidget()](int id) { window->PostCommand(id); },
      options_.deviceRoot);
  dialogs_.Run(box);
}
