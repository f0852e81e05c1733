#include "data/CMyKurevoDoc.h"

#include <algorithm>
#include <cerrno>

#include "base/FileIo.h"
#include "base/Text.h"
#include "data/GpxFile.h"
#include "data/PassLog.h"
#include "data/RecordingJournal.h"
#include "data/TrackFile.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

namespace {

std::u16string DamagedLandmarkFileMessage() {
  return u"目印ファイル " + Utf16FromUtf8(kLandmarkFileName) +
         u" が壊れているため読み込めませんでした。";
}

}  // namespace

CMyKurevoDoc::CMyKurevoDoc(DeviceFolders folders, SettingsStore& settings, Ui& ui)
    : folders_(std::move(folders)), settings_(settings), ui_(ui), writeFailures_(ui) {
  setTime.Load(settings_);
  ReadTrackMode();
}

void CMyKurevoDoc::ReadTrackMode() { track.capped = ReadInt(settings_, setting::kTrack3000) != 0; }

TrackZone CMyKurevoDoc::TrackFileZone() {
  const std::u16string name = ReadText(settings_, setting::kTrackFileZone);
  std::string unknown;
  TrackZone zone = TrackZone::Named(Utf8FromUtf16(name), &unknown);
  if (!unknown.empty()) {
    ui_.MessageBox(u"軌跡ファイルの時間帯 " + name +
                       u" が見つかりません。このコンピューターの時間帯を使います。",
                   kMessageCaption, MessageButtons::Ok, MessageIcon::Warning);
  }
  return zone;
}

CMyKurevoDoc::~CMyKurevoDoc() { setTime.Store(settings_); }

std::string CMyKurevoDoc::LandmarkFilePath() const {
  return folders_.documents + "/" + kLandmarkFileName;
}

bool CMyKurevoDoc::KeepLandmarkChanges() {
  // A table that could not be written is tried again here, and later, and at the close.
  return !LandmarksUnwritten() || WriteLandmarkFile(landmarkCount);
}

bool CMyKurevoDoc::OnNewDocument() {
  // The file would bring back the table as it was before the changes it could not take.
  if (KeepLandmarkChanges()) LoadLandmarkTable();
  track.trackCount = 0;
  track.segments.clear();
  track.penUp = false;
  EndJournal();
  return true;
}

bool CMyKurevoDoc::OnOpenDocument(const std::string& path) {
  lastError_.clear();
  if (!OpenCheckedTrackFile(path, track, &lastError_, TrackFileZone())) return false;
  EndJournal();
  KeepLandmarkChanges();
  return true;
}

bool CMyKurevoDoc::OnSaveDocument(const std::string& path) {
  // A GPX file carries its instants; only the device's file needs the zone.
  const TrackZone zone = IsGpxName(path) ? TrackZone() : TrackFileZone();
  if (!SaveTrackByName(path, track, &lastError_, zone)) return false;
  // Only a save that landed: a failed one leaves the journal as the one copy.
  EndJournal();
  KeepLandmarkChanges();
  return true;
}

bool CMyKurevoDoc::AppendTrack(const std::string& path) {
  return AppendTrackFile(path, track, &lastError_, TrackFileZone());
}

bool CMyKurevoDoc::JournalResult(bool written) {
  if (!journal_) return true;
  if (written) {
    writeFailures_.Written(journal_->path());
  } else {
    writeFailures_.Failed(journal_->path(), journal_->lastErrorCode());
  }
  return written;
}

bool CMyKurevoDoc::JournalPointStored(int32_t slot) {
  if (!journal_) return true;
  if (journal_->active()) return JournalResult(journal_->Append(slot, track));
  return JournalResult(journal_->Rewrite(documentPath_, track));
}

void CMyKurevoDoc::JournalWholeTrack() {
  if (journal_) JournalResult(journal_->Rewrite(documentPath_, track));
}

void CMyKurevoDoc::JournalTrackChanged() {
  if (journal_ && journal_->active()) JournalResult(journal_->Rewrite(documentPath_, track));
}

void CMyKurevoDoc::EndJournal() {
  if (!journal_) return;
  // The track is safe elsewhere or thrown away: what the journal could not take is not wanted.
  writeFailures_.Written(journal_->path());
  journal_->End();
}

bool CMyKurevoDoc::CanCloseFrame() {
  // One question names whatever still fails, instead of a message for each first.
  writeFailures_.SetQuiet(true);
  FlushPassLogs();
  if (LandmarksUnwritten()) WriteLandmarkFile(landmarkCount);
  writeFailures_.SetQuiet(false);
  return writeFailures_.AskBeforeClosing();
}

void CMyKurevoDoc::LoadLandmarkTable() {
  if (ReadLandmarkFile() == LandmarkReadResult::Damaged) {
    ui_.MessageBox(DamagedLandmarkFileMessage(), kMessageCaption, MessageButtons::Ok,
                   MessageIcon::Warning);
  }
}

LandmarkReadResult CMyKurevoDoc::ReadLandmarkFile() {
  // Cleared first, so that an earlier track or landmark error is not taken for this read's.
  lastError_.clear();
  return ReadLandmarkFileAt(LandmarkFilePath(), landmarkCount, landmarks, &lastError_);
}

bool CMyKurevoDoc::WriteLandmarkFile(int32_t count) {
  if (count < 0) count = 0;
  if (count > kLandmarkSlots) count = kLandmarkSlots;
  landmarkCount = count;
  lastError_.clear();
  // The documents folder always exists on the device; here it may not yet (a fresh home
  // without ~/Documents), and without it every landmark change would be lost.
  MakeDirectories(folders_.documents);
  const std::string path = LandmarkFilePath();
  const bool written = WriteLandmarkFileAt(path, count, landmarks, &lastError_);
  const int cause = errno;
  // The flag is cleared either way; a table that did not reach its file is remembered on its
  // own, so that the next try and the close write it again and closing does not pretend that
  // it is kept.
  landmarkWriteFailed_ = !written;
  modified_ = false;
  if (written) {
    writeFailures_.Written(path);
  } else {
    writeFailures_.Failed(path, cause);
  }
  return written;
}

bool CMyKurevoDoc::ExportLandmarks(const std::string& path) {
  // The leading :: picks the free function; the plain name would find this member, which hides it.
  return ::ExportLandmarks(path, landmarkCount, landmarks, ui_);
}

ImportResult CMyKurevoDoc::ImportLandmarks(const std::string& path) {
  const ImportResult result = ::ImportLandmarks(path, landmarkCount, landmarks, ui_);
  KeepImportedLandmarks(result);
  return result;
}

void CMyKurevoDoc::KeepImportedLandmarks(const ImportResult& result) {
  if (result.added <= 0) return;
  // Nothing else would write them: the import sets no flag of its own, and a cancelled
  // or full import keeps what it added too. A failed write leaves the flag for the close.
  if (!WriteLandmarkFile(landmarkCount)) SetModifiedFlag();
}

bool CMyKurevoDoc::AppendPassLog(const Landmark& landmark, CalendarTime now) {
  if (landmark.logMode == 0) return false;
  const std::string path =
      PassLogPath(landmark, folders_.documents + "/" + std::string(kLogFolderName));
  if (path.empty()) return false;  // not a file name: the pass is not logged
  const std::u16string line = PassLogLine(landmark, now);
  // Behind the lines of the same file that wait already, so the log keeps the passes' order.
  auto waiting = std::find_if(pendingPassLogs_.begin(), pendingPassLogs_.end(),
                              [&](const PendingPassLog& p) { return p.path == path; });
  if (waiting != pendingPassLogs_.end()) {
    waiting->lines += line;
  } else {
    pendingPassLogs_.push_back({path, line});
  }
  FlushPassLogs();
  return std::none_of(pendingPassLogs_.begin(), pendingPassLogs_.end(),
                      [&](const PendingPassLog& p) { return p.path == path; });
}

bool CMyKurevoDoc::FlushPassLogs() {
  for (auto it = pendingPassLogs_.begin(); it != pendingPassLogs_.end();) {
    const std::string folder = it->path.substr(0, it->path.rfind('/'));
    errno = 0;
    if (MakeDirectories(folder) && AppendPassLogLines(it->path, it->lines)) {
      writeFailures_.Written(it->path);
      it = pendingPassLogs_.erase(it);
    } else {
      writeFailures_.Failed(it->path, errno != 0 ? errno : ENOTDIR);
      ++it;
    }
  }
  return pendingPassLogs_.empty();
}

bool CMyKurevoDoc::RetryFailedWrites() {
  FlushPassLogs();
  if (landmarkWriteFailed_) WriteLandmarkFile(landmarkCount);
  return pendingPassLogs_.empty() && !landmarkWriteFailed_;
}
