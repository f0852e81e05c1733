#pragma once

#include <array>
#include <functional>
#include <string>

#include "base/Clock.h"
#include "base/Ui.h"
#include "data/RecentFileList.h"
#include "data/TrackFile.h"
#include "data/TrackStore.h"
#include "view/CommandTable.h"

class CMyKurevoView;
class SettingsStore;

// The document's file commands as the platform's single-document framework runs them: new,
// open (and the recent files), save, save as, "追加で開く..." and "GPX読み込み..." of the track,
// the set time's commands ("時間差セット" and the five of "未来をセット"), the document's path and
// title, and the question before a changed track is thrown away. The track is saved only on
// request, so a track that differs from what was last opened, saved or made new is asked about on
// new, open and exit.
class DocumentCommands {
 public:
  // The template's document string: title, filter and extension of the track files.
  static constexpr char16_t kTitle[] = u"Kurevo";
  static constexpr char16_t kFilter[] = u"軌跡データ(*.mmm)";
  static constexpr char16_t kExtension[] = u"mmm";
  static constexpr char16_t kUntitled[] = u"無題";

  // view (and its document), settings, ui and clock must outlive the commands.
  DocumentCommands(CMyKurevoView& view, SettingsStore& settings, Ui& ui, const Clock& clock);

  const CommandTable& commands() const { return commands_; }
  RecentFileList& recentFiles() { return recent_; }

  // Start-up's document: a new one, or the command line's track file. False (after a
  // message naming the file and the reason) when that file cannot be read.
  bool StartDocument(const std::string& commandLineFile);

  // A new document without asking (start-up, after the question).
  void NewDocument();
  // Opens a track file as the document; on failure a message and false, nothing changed. A
  // GPX file offers its import instead (true when taken).
  bool OpenDocumentFile(const std::string& path);
  // A file given without the chooser (dropped onto the window): what "開く..." and the
  // track's "GPX読み込み..." do with the chosen file, the question about a changed track first.
  void OpenAfterQuestion(const std::string& path);
  void ImportGpxTrackFrom(const std::string& path);
  // A track restored from the journal a run left: it becomes the document, under its track
  // file's path (empty: untitled), changed since that file was saved. True when this run's
  // journal holds it now (the old journal may go).
  bool RestoreDocument(const std::string& path, const TrackFileImage& track);
  // Saves under path (empty: asks for a name); false when cancelled or not written.
  bool DoSave(const std::string& path);

  // The framework's "save changes?" for a changed track: Yes saves (a cancelled or failed
  // save keeps the document), No throws the changes away. True: the caller may go on.
  bool SaveModified();
  // The frame may close: the track question, then the document's own check (the landmark
  // file).
  bool CanCloseFrame();

  bool IsTrackModified() const;
  const std::string& path() const { return path_; }
  // The window title: "Kurevo" for a new document, "NAME - Kurevo" for a track file.
  std::u16string WindowTitle() const;

  // Told after the document's path or contents were replaced (title, menus).
  std::function<void()> documentChanged;

 private:
  void AddCommands();
  void AddSetTimeCommands();
  void Open();
  void OpenRecent(size_t index);
  void AppendTrack();
  void ImportGpxTrack();
  static bool IsGpxFile(const std::string& path);
  // True when the user took the import and the track was read.
  bool OfferGpxImport(const std::string& path);
  // After a GPX track replaced the track: an untitled, changed document.
  void TookGpxTrack();
  std::u16string DocumentName() const;
  void MarkSaved();
  void SetPath(const std::string& path);
  void Changed();
  std::u16string ChooseTrackFile(bool save);
  // A track longer than a ".mmm" holds, saved as one: asks whether to save it as GPX (target
  // then becomes the GPX file chosen), its last 3000 points, or nothing (false).
  bool AskLongTrackFormat(std::string& target);

  CMyKurevoView& view_;
  Ui& ui_;
  const Clock& clock_;
  RecentFileList recent_;
  CommandTable commands_;
  std::string path_;
  // The track as last opened, saved or made new.
  // A fingerprint stands for the points (a copy of a million would double the memory).
  int32_t savedCount_ = 0;
  uint64_t savedFingerprint_ = 0;
  bool restoredUnsaved_ = false;
};
