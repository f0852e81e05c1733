#pragma once

#include <string>
#include <string_view>

class CMyKurevoView;
class DocumentCommands;
class Ui;

// A file dropped onto the window, taken by its name as the command of its kind takes the file
// its chooser gives: a track file as "開く...", a GPX file as the track's "GPX読み込み...", a
// landmark exchange file as "読み込み" (a landmark file's landmarks are added the same way),
// a map picture as "地図 読取".
class DroppedFile {
 public:
  enum class Kind { None, Track, Gpx, LandmarkExchange, LandmarkFile, Map };

  // Everything must outlive the handler.
  DroppedFile(CMyKurevoView& view, DocumentCommands& documents, Ui& ui);

  // The kind a name says (its extension, in any case); None for any other name.
  static Kind KindOf(std::string_view name);

  // Runs the kind's command on path, its questions and messages included; false, doing
  // nothing, for a name of no kind.
  bool Open(const std::string& path);

 private:
  void ImportLandmarkFile(const std::string& path);

  CMyKurevoView& view_;
  DocumentCommands& documents_;
  Ui& ui_;
};
