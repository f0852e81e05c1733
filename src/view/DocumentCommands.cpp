#include "view/DocumentCommands.h"

#include <algorithm>
#include <bit>

#include "base/CommandIds.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "data/GpxCommands.h"
#include "data/GpxFile.h"
#include "data/RecordingJournal.h"
#include "data/TrackFile.h"
#include "view/CMyKurevoView.h"
#include "view/MenuTables.h"

namespace {

// FNV-1a over what a point is (time, position, altitude: not the reserved word) and where
// the segments begin.
uint64_t Fingerprint(const TrackStore& track) {
  uint64_t hash = 0xcbf29ce484222325ull;
  const auto mix = [&hash](uint64_t value) {
    for (int i = 0; i < 8; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
  };
  const int32_t count = track.Count();
  for (int32_t i = 0; i < count; ++i) {
    const TrackPoint& p = track.points[static_cast<size_t>(i)];
    // Compared as values, as before: 0.0 and -0.0 are one altitude.
    mix(p.time);
    mix(std::bit_cast<uint64_t>(p.latitude + 0.0));
    mix(std::bit_cast<uint64_t>(p.longitude + 0.0));
    mix(std::bit_cast<uint64_t>(p.altitude + 0.0));
  }
  for (const TrackSegment& s : track.segments) mix((uint64_t{s.route} << 32) | uint32_t(s.first));
  return hash;
}

std::u16string FileName(const std::string& path) { return Utf16FromUtf8(FileNameOf(path)); }

std::u16string Reason(const std::string& error) {
  return error.empty() ? std::u16string() : u"\n" + Utf16FromUtf8(error);
}

}  // namespace

DocumentCommands::DocumentCommands(CMyKurevoView& view, SettingsStore& settings, Ui& ui,
                                   const Clock& clock)
    : view_(view), ui_(ui), clock_(clock), recent_(settings) {
  AddCommands();
  AddSetTimeCommands();
}

void DocumentCommands::AddSetTimeCommands() {
  SetTime& setTime = view_.document().setTime;
  commands_.Add(
      command::kToggleSetTime,
      [this, &setTime] { setTime.OnCommand(command::kToggleSetTime, clock_); },
      [&setTime](CommandState& state) {
        state.text = setTime.ToggleText();
        state.checked = setTime.ToggleChecked();
      });
  // Enabled while off too; they then do nothing.
  for (const SetTime::AddCommand& add : SetTime::kAddCommands) {
    commands_.Add(add.id, [this, &setTime, id = add.id] { setTime.OnCommand(id, clock_); });
  }
}

void DocumentCommands::AddCommands() {
  commands_.Add(command::kFileNew, [this] {
    if (SaveModified()) NewDocument();
  });
  commands_.Add(command::kFileOpen, [this] { Open(); });
  commands_.Add(command::kFileSave, [this] { DoSave(path_); });
  commands_.Add(command::kFileSaveAs, [this] { DoSave(std::string()); });
  commands_.Add(command::kAppendTrack, [this] { AppendTrack(); });
  commands_.Add(command::kImportTrackGpx, [this] { ImportGpxTrack(); });
  for (int i = 0; i < command::kRecentCount; ++i) {
    commands_.Add(
        command::kRecentFirst + i, [this, i] { OpenRecent(static_cast<size_t>(i)); },
        [this, i](CommandState& state) {
          const auto& entries = recent_.entries();
          if (static_cast<size_t>(i) < entries.size()) {
            state.text = RecentFileMenuText(i, entries[static_cast<size_t>(i)]);
          } else {
            // The placeholder stands grayed while the list is empty.
            state.enabled = false;
          }
        });
  }
}

// A GPX track replaces the track as opening a track file does, so a changed track is asked
// about first. The document is then untitled: "上書き保存" asks for a name instead of
// overwriting the track file opened before, and the new track counts as changed.
void DocumentCommands::ImportGpxTrack() {
  if (!SaveModified()) return;
  if (!ImportTrackGpx(view_.document(), ui_)) return;
  TookGpxTrack();
}

void DocumentCommands::ImportGpxTrackFrom(const std::string& path) {
  if (!SaveModified()) return;
  if (!ImportTrackGpxFrom(view_.document(), ui_, path)) return;
  TookGpxTrack();
}

bool DocumentCommands::IsGpxFile(const std::string& path) {
  const auto head = ReadFilePrefix(path, kGpxSniffBytes);
  // A compressed GPX file shows no XML; its name says what it is.
  return head && (LooksLikeGpx(*head) || (HasExtension(path, ".gpx.gz") && head->size() >= 2 &&
                                          (*head)[0] == 0x1f && (*head)[1] == 0x8b));
}

// A GPX file chosen as a track (by a file manager, the recent list, "開く..."): its import is
// offered, since read as a track it would be refused, and saved over it would be lost.
bool DocumentCommands::OfferGpxImport(const std::string& path) {
  const MessageResult answer =
      ui_.MessageBox(u"ファイル " + Utf16FromUtf8(path) +
                         u" は軌跡データ(.mmm)ではなくGPXファイルです。\nGPXとして読み込みますか?",
                     kTitle, MessageButtons::YesNo, MessageIcon::Question);
  if (answer != MessageResult::Yes) return false;
  if (!ImportTrackGpxFrom(view_.document(), ui_, path)) return false;
  TookGpxTrack();
  return true;
}

void DocumentCommands::TookGpxTrack() {
  // The track comes from a file again (the receiver's next point journals it anew).
  view_.document().EndJournal();
  SetPath(std::string());
  view_.OnInitialUpdate();
  Changed();
}

bool DocumentCommands::StartDocument(const std::string& commandLineFile) {
  if (commandLineFile.empty()) {
    NewDocument();
    return true;
  }
  if (IsGpxFile(commandLineFile)) {
    // Declined or unreadable, the program still starts, on a new document.
    NewDocument();
    OfferGpxImport(commandLineFile);
    return true;
  }
  // The table is read whatever the program starts with: a track file given by a file
  // manager would otherwise leave it empty, and its next write would empty the file too.
  view_.document().LoadLandmarkTable();
  return OpenDocumentFile(commandLineFile);
}

void DocumentCommands::NewDocument() {
  view_.document().OnNewDocument();
  SetPath(std::string());
  MarkSaved();
  view_.OnInitialUpdate();
  Changed();
}

bool DocumentCommands::OpenDocumentFile(const std::string& path) {
  if (IsGpxFile(path)) return OfferGpxImport(path);
  CMyKurevoDoc& document = view_.document();
  if (!document.OnOpenDocument(path)) {
    ui_.MessageBox(
        u"ファイル " + Utf16FromUtf8(path) + u" を開けません。" + Reason(document.lastError()),
        kTitle, MessageButtons::Ok, MessageIcon::Warning);
    return false;
  }
  SetPath(path);
  recent_.Add(Utf16FromUtf8(path));
  MarkSaved();
  view_.OnInitialUpdate();
  Changed();
  return true;
}

void DocumentCommands::Open() {
  if (!SaveModified()) return;
  const std::u16string chosen = ChooseTrackFile(false);
  if (!chosen.empty()) OpenDocumentFile(Utf8FromUtf16(chosen));
}

void DocumentCommands::OpenAfterQuestion(const std::string& path) {
  if (SaveModified()) OpenDocumentFile(path);
}

void DocumentCommands::OpenRecent(size_t index) {
  if (index >= recent_.entries().size()) return;
  const std::u16string path = recent_.entries()[index];
  if (!SaveModified()) return;
  // A file that cannot be opened any more leaves the list, as the platform does.
  if (!OpenDocumentFile(Utf8FromUtf16(path))) {
    const auto& entries = recent_.entries();
    auto it = std::find(entries.begin(), entries.end(), path);
    if (it != entries.end()) recent_.Remove(static_cast<size_t>(it - entries.begin()));
    Changed();
  }
}

bool DocumentCommands::DoSave(const std::string& path) {
  std::string target = path;
  if (target.empty()) {
    const std::u16string chosen = ChooseTrackFile(true);
    if (chosen.empty()) return false;
    target = Utf8FromUtf16(chosen);
  }
  CMyKurevoDoc& document = view_.document();
  if (!AskLongTrackFormat(target)) return false;
  if (!document.OnSaveDocument(target)) {
    ui_.MessageBox(u"ファイル " + Utf16FromUtf8(target) + u" を保存できません。" +
                       Reason(document.lastError()),
                   kTitle, MessageButtons::Ok, MessageIcon::Warning);
    return false;
  }
  SetPath(target);
  recent_.Add(Utf16FromUtf8(target));
  MarkSaved();
  Changed();
  return true;
}

void DocumentCommands::AppendTrack() {
  const std::u16string chosen = ChooseTrackFile(false);
  if (chosen.empty()) return;
  // A track file that cannot be read changes nothing, silently; a GPX file's points are
  // appended too, and one that cannot be read is reported.
  CMyKurevoDoc& document = view_.document();
  const std::string path = Utf8FromUtf16(chosen);
  if (IsGpxFile(path) ? !AppendTrackGpxFrom(document, ui_, path) : !document.AppendTrack(path)) {
    return;
  }
  // Points gained while the receiver records are journalled like recorded ones.
  if (view_.ReceiverStateOrNull() != nullptr) {
    document.JournalWholeTrack();
  } else {
    document.JournalTrackChanged();
  }
  view_.OnUpdate();
}

bool DocumentCommands::AskLongTrackFormat(std::string& target) {
  const int32_t count = view_.document().track.Count();
  if (IsGpxName(target) || count <= TrackStore::kCapacity) return true;
  const MessageResult answer =
      ui_.MessageBox(u"軌跡が " + FormatInt(count) +
                         u" 点あります。.mmm には最後の 3000 点だけ保存できます。GPX "
                         u"で保存しますか？",
                     kTitle, MessageButtons::YesNoCancel, MessageIcon::Question);
  if (answer == MessageResult::No) return true;
  if (answer != MessageResult::Yes) return false;
  FileChooserRequest request;
  request.save = true;
  request.filter = kGpxFilter;
  request.defaultExtension = u"gpx";
  std::string offered = target;
  if (HasExtension(offered, ".mmm")) offered.resize(offered.size() - 4);
  request.initialPath = Utf16FromUtf8(offered + ".gpx");
  const auto chosen = ui_.ChooseFile(request);
  if (!chosen) return false;
  target = Utf8FromUtf16(*chosen);
  // A name typed without ".gpx" is still saved whole.
  if (!IsGpxName(target)) target += ".gpx";
  return true;
}

std::u16string DocumentCommands::ChooseTrackFile(bool save) {
  FileChooserRequest request;
  request.save = save;
  request.filter = kFilter;
  request.defaultExtension = kExtension;
  const std::u16string documents = Utf16FromUtf8(view_.document().folders().documents);
  if (!path_.empty()) {
    request.initialPath = Utf16FromUtf8(path_);
  } else if (save) {
    // An untitled document is offered under its title, as the framework does.
    request.initialPath = documents + u"/" + kUntitled + u"." + kExtension;
  } else {
    request.initialPath = documents;
  }
  return ui_.ChooseFile(request).value_or(std::u16string());
}

bool DocumentCommands::RestoreDocument(const std::string& path, const TrackFileImage& track) {
  CMyKurevoDoc& document = view_.document();
  LoadTrackImage(track, document.track);
  SetPath(path);
  MarkSaved();
  // Never saved as it stands: the question before it is thrown away applies.
  restoredUnsaved_ = true;
  // The restored track is journalled at once by this run, before the old journal goes.
  document.JournalWholeTrack();
  view_.OnInitialUpdate();
  Changed();
  return document.journal() != nullptr && document.journal()->active();
}

void DocumentCommands::SetPath(const std::string& path) {
  path_ = path;
  view_.document().SetDocumentPath(path);
}

bool DocumentCommands::IsTrackModified() const {
  if (restoredUnsaved_) return true;
  const TrackStore& track = view_.document().track;
  return track.trackCount != savedCount_ || Fingerprint(track) != savedFingerprint_;
}

void DocumentCommands::MarkSaved() {
  const TrackStore& track = view_.document().track;
  savedCount_ = track.trackCount;
  savedFingerprint_ = Fingerprint(track);
  restoredUnsaved_ = false;
}

bool DocumentCommands::SaveModified() {
  if (!IsTrackModified()) return true;
  switch (ui_.MessageBox(DocumentName() + u" への変更を保存しますか?", kTitle,
                         MessageButtons::YesNoCancel, MessageIcon::Warning)) {
    case MessageResult::Yes:
      return DoSave(path_);
    case MessageResult::No:
      return true;
    default:
      return false;
  }
}

bool DocumentCommands::CanCloseFrame() {
  if (!SaveModified()) return false;
  CMyKurevoDoc& document = view_.document();
  // The track is saved or thrown away on purpose: what its journal could not take is not
  // asked about. The landmark file and the pass logs are; a user who stays because one of
  // them cannot be written keeps recording into the journal.
  if (const RecordingJournal* journal = document.journal()) {
    document.writeFailures().Written(journal->path());
  }
  if (!document.CanCloseFrame()) return false;
  // Saved or thrown away on purpose: nothing is left to restore at the next start, and a
  // timer that still fires before the program ends must not start a journal again.
  document.EndJournal();
  document.AttachJournal(nullptr);
  return true;
}

std::u16string DocumentCommands::DocumentName() const {
  return path_.empty() ? std::u16string(kUntitled) : FileName(path_);
}

std::u16string DocumentCommands::WindowTitle() const {
  return path_.empty() ? std::u16string(kTitle) : FileName(path_) + u" - " + kTitle;
}

void DocumentCommands::Changed() {
  if (documentChanged) documentChanged();
}
