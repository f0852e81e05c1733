#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/DeviceFolders.h"
#include "base/TrackZone.h"
#include "base/Ui.h"
#include "data/Landmark.h"
#include "data/LandmarkExchange.h"
#include "data/LandmarkFile.h"
#include "data/SetTime.h"
#include "data/TrackStore.h"
#include "data/WriteFailures.h"

class RecordingJournal;
class SettingsStore;

// The one document of the program: the track, the landmark table and the set time, for the
// whole run. The application's document hooks call the lifecycle operations below; every
// other part reads and writes the fields directly. User-interface thread only.
//
// The modified flag means that the landmark table has changed since the landmark file was
// last written; it says nothing about the track, which is saved only on request.
class CMyKurevoDoc {
 public:
  // Empty landmark table; the set time comes from the settings. settings and ui must outlive
  // the document.
  CMyKurevoDoc(DeviceFolders folders, SettingsStore& settings, Ui& ui);
  // Stores the set time in the settings (the application's end).
  ~CMyKurevoDoc();
  CMyKurevoDoc(const CMyKurevoDoc&) = delete;
  CMyKurevoDoc& operator=(const CMyKurevoDoc&) = delete;

  // New document (start-up and "新規作成"): the landmark file is read into the table and the
  // track is emptied (its slots keep their contents). Without a landmark file the table stays
  // as it is; a damaged one is reported and changes nothing either.
  bool OnNewDocument();
  // Open ("開く..."): the track file replaces the track; the landmark table is not touched.
  // False, with nothing changed and lastError() saying why, when the file cannot be read or
  // is no track (see TrackFileDoubt).
  bool OnOpenDocument(const std::string& path);
  // Save and save-as of the track: GPX for a ".gpx" or ".gpx.gz" name, else the ".mmm".
  bool OnSaveDocument(const std::string& path);
  // "追加で開く...": the file's points are appended to the track.
  bool AppendTrack(const std::string& path);
  // Before the frame closes: writes the landmark file when the table changed and the pass log
  // lines still waiting, so closing never asks about the track. True: the frame may close;
  // while a file cannot be written the user is asked first (false: stay).
  bool CanCloseFrame();

  // The track's mode from the setting "軌跡を3000点までにする" (read at construction and
  // again whenever the settings change).
  void ReadTrackMode();
  // The zone of ".mmm" files from the setting (empty: the machine's). A name the system does
  // not know is said in a message and the machine's zone is used.
  TrackZone TrackFileZone();

  bool IsModified() const { return modified_; }
  // Set by announced passes, re-arming and the display toggles.
  void SetModifiedFlag(bool modified = true) { modified_ = modified; }

  // Reads the landmark file into the table (nothing changes when it is missing or damaged).
  LandmarkReadResult ReadLandmarkFile();
  // The same for the program's start and a new document: a damaged file is also reported.
  void LoadLandmarkTable();
  // Sets landmarkCount to count (kept inside 0..120), replaces the landmark file with the
  // table (making the documents folder when missing) and clears the modified flag, even when
  // the file cannot be written. A write that fails is told to the user once (writeFailures())
  // and leaves the table unwritten: the next try (RetryFailedWrites), a new, opened or saved
  // document and the close write it again, and closing asks first while it still fails;
  // false then, and lastError() says why.
  bool WriteLandmarkFile(int32_t count);
  // The table has changes that are not in the landmark file: marked changed, or its last
  // write failed.
  bool LandmarksUnwritten() const { return modified_ || landmarkWriteFailed_; }

  // "書き出し" and "読み込み" of the landmark menu. An import that added landmarks writes
  // the landmark file, as passes do.
  bool ExportLandmarks(const std::string& path);
  ImportResult ImportLandmarks(const std::string& path);
  // After any import into the table (the exchange file, GPX): the landmark file is written
  // when it added landmarks; a failed write leaves the table marked modified.
  void KeepImportedLandmarks(const ImportResult& result);

  // The pass log line of landmark at now (see PassLog.h). A line that cannot be written is
  // told to the user once and kept, in order, for the next try; false then. A landmark that
  // is not logged, or whose name cannot be a file name, is not logged, silently.
  bool AppendPassLog(const Landmark& landmark, CalendarTime now);
  // Tries again what could not be written: the pass log lines kept and a landmark table that
  // did not reach its file. True when nothing is left unwritten.
  bool RetryFailedWrites();
  // The files that could not be written, each told to the user once.
  WriteFailures& writeFailures() { return writeFailures_; }
  const WriteFailures& writeFailures() const { return writeFailures_; }

  // The recording journal, the crash-safe copy of an unsaved recorded track; none (tests,
  // tools): nothing is journalled. It must outlive its use here.
  void AttachJournal(RecordingJournal* journal) { journal_ = journal; }
  RecordingJournal* journal() const { return journal_; }
  // The track file the document belongs to, as the journal names it (empty: untitled).
  void SetDocumentPath(std::string path) { documentPath_ = std::move(path); }
  // A point the track gained while the receiver records, in slot as written: appended to
  // the journal, which starts with the whole track when none is running.
  // False when the journal could not take it (told to the user once; the next point starts
  // the journal again whole); true when it is on disk or nothing is journalled.
  bool JournalPointStored(int32_t slot);
  // The track gained many points at once while the receiver records (an appended track
  // file): the journal starts again with the whole track.
  void JournalWholeTrack();
  // The track changed other than by growing (a range cut): a running journal is written anew.
  void JournalTrackChanged();
  // The track is saved, replaced or thrown away: the journal ends.
  void EndJournal();

  const DeviceFolders& folders() const { return folders_; }
  std::string LandmarkFilePath() const;
  // Why the last landmark file read or write failed (empty when it did not).
  const std::string& lastError() const { return lastError_; }

  TrackStore track;
  int32_t landmarkCount = 0;
  LandmarkSlots landmarks;
  SetTime setTime;

 private:
  // The framework clears the modified flag when a track is opened, saved or a new document
  // made; unsaved landmark changes are written first so that they are not lost.
  // False when they could not be written (the table then stays marked changed).
  bool KeepLandmarkChanges();
  // Writes the kept pass log lines, file by file in the order they came.
  bool FlushPassLogs();
  // Rewrites or appends to the journal and says how it went.
  bool JournalResult(bool written);

  struct PendingPassLog {
    std::string path;
    std::u16string lines;
  };

  DeviceFolders folders_;
  SettingsStore& settings_;
  Ui& ui_;
  RecordingJournal* journal_ = nullptr;
  std::string documentPath_;
  bool modified_ = false;
  bool landmarkWriteFailed_ = false;
  std::string lastError_;
  std::vector<PendingPassLog> pendingPassLogs_;
  WriteFailures writeFailures_;
};
