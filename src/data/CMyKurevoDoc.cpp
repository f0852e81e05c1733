#include "data/CMyKurevoDoc.h"

#include "base/FileIo.h"
#include "base/Text.h"
#include "data/PassLog.h"
#include "data/RecordingJournal.h"
#include "data/TrackFile.h"
#include "settings/SettingsStore.h"

namespace {

std::u16string DamagedLandmarkFileMessage() {
  return u"目印ファイル " + Utf16FromUtf8(kLandmarkFileName) +
         u" が壊れているため読み込めませんでした。";
}

}  // namespace

CMyKurevoDoc::CMyKurevoDoc(DeviceFolders folders, SettingsStore& settings, Ui& ui)
    : folders_(std::move(folders)), settings_(settings), ui_(ui) {
  setTime.Load(settings_);
}

CMyKurevoDoc::~CMyKurevoDoc() { setTime.Store(settings_); }

std::string CMyKurevoDoc::LandmarkFilePath() const {
  return folders_.documents + "/" + kLandmarkFileName;
}

void CMyKurevoDoc::KeepLandmarkChanges() {
  if (modified_) WriteLandmarkFile(landmarkCount);
  modified_ = false;
}

bool CMyKurevoDoc::OnNewDocument() {
  KeepLandmarkChanges();
  LoadLandmarkTable();
  track.trackCount = 0;
  EndJournal();
  return true;
}

bool CMyKurevoDoc::OnOpenDocument(const std::string& path) {
  lastError_.clear();
  if (!OpenCheckedTrackFile(path, track, &lastError_)) return false;
  EndJournal();
  KeepLandmarkChanges();
  return true;
}

bool CMyKurevoDoc::OnSaveDocument(const std::string& path) {
  if (!SaveTrackFile(path, track, &lastError_)) return false;
  // Only a save that landed: a failed one leaves the journal as the one copy.
  EndJournal();
  KeepLandmarkChanges();
  return true;
}

bool CMyKurevoDoc::AppendTrack(const std::string& path) {
  return AppendTrackFile(path, track, &lastError_);
}

void CMyKurevoDoc::JournalPointStored(int32_t slot) {
  if (!journal_) return;
  if (journal_->active()) {
    journal_->Append(slot, track);
  } else {
    journal_->Rewrite(documentPath_, track);
  }
}

void CMyKurevoDoc::JournalWholeTrack() {
  if (journal_) journal_->Rewrite(documentPath_, track);
}

void CMyKurevoDoc::JournalTrackChanged() {
  if (journal_ && journal_->active()) journal_->Rewrite(documentPath_, track);
}

void CMyKurevoDoc::EndJournal() {
  if (journal_) journal_->End();
}

bool CMyKurevoDoc::CanCloseFrame() {
  if (modified_) WriteLandmarkFile(landmarkCount);
  modified_ = false;
  return true;
}

void CMyKurevoDoc::LoadLandmarkTable() {
  if (ReadLandmarkFile() == LandmarkReadResult::Damaged) {
    ui_.MessageBox(DamagedLandmarkFileMessage(), kMessageCaption, MessageButtons::Ok,
                   MessageIcon::Warning);
  }
}

LandmarkReadResult CMyKurevoDoc::ReadLandmarkFile() {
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
  bool written = WriteLandmarkFileAt(LandmarkFilePath(), count, landmarks, &lastError_);
  modified_ = false;
  return written;
}

bool CMyKurevoDoc::ExportLandmarks(const std::string& path) {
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

bool CMyKurevoDoc::AppendPassLog(const Landmark& landmark, CalendarTime now) const {
  return ::AppendPassLog(landmark, folders_.documents, now);
}
