#pragma once

#include <cstdint>
#include <string>

#include "data/RecordingJournal.h"

class Clock;
class DocumentCommands;
class Ui;

// Start-up's offer of the tracks that runs which did not end cleanly left in their journals.
// Yes restores one as the unsaved document it was; No keeps it as a track file beside the
// journal and says where. Nothing recorded is ever deleted unseen.
class JournalRecovery {
 public:
  // "前回保存されなかった軌跡（N点、YYYY/MM/DD HH:MM まで）があります。復元しますか？", the time
  // being the last point's, local.
  static std::u16string Question(const JournalContents& contents, const Clock& clock);
  // "保存されなかった軌跡をファイル PATH に残しました。"
  static std::u16string KeptMessage(const std::string& trackFile);

  // documents, ui and clock must outlive the call. Returns whether a track was restored.
  static bool OfferLeftJournals(const std::string& folder, DocumentCommands& documents, Ui& ui,
                                const Clock& clock);
};
