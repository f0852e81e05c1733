#include "app/CMyKurevoApp.h"

#include "alarms/CommandSpeechOutput.h"
#include "alarms/SilentOutputs.h"
#include "alarms/XdgShellOpener.h"
#include "app/CMainFrame.h"
#include "app/MapWidget.h"
#include "app/MenuBuilder.h"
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
    frame_->setWindowTitle(QString::fromStdU16String(documentCommands_->WindowTitle()));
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
  return true;
}

bool CMyKurevoApp::ExecuteCommand(int id) {
  const bool handled = router_.Execute(id);
  AfterCommand();
  return handled;
}

void CMyKurevoApp::AfterCommand() { frame_->RefreshCommandBar(); }

void CMyKurevoApp::ShowAbout() {
  AboutBox box(settings_, [window = frame_->mapWidget()](int id) { window->PostCommand(id); });
  dialogs_.Run(box);
}
