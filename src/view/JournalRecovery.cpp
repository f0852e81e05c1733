#include "view/JournalRecovery.h"

#include <ctime>

#include "base/Clock.h"
#include "base/Text.h"
#include "base/Ui.h"
#include "base/UtcInstant.h"
#include "data/LandmarkExchange.h"
#include "geo/LocalOffset.h"
#include "view/DocumentCommands.h"

namespace {

// A left journal that cannot be restored gets this after its name and stays there.
constexpr char kRefusedSuffix[] = ".refused";

std::u16string LocalMinuteText(CalendarTime fixTime, const Clock& clock) {
  CalendarTime local = DeviceTimeOfInstant(fixTime);
  AddLocalOffset(local, clock);
  const std::tm t = LocalBrokenDown(local);
  return FormatInt(t.tm_year + 1900, 4, true) + u"/" + FormatInt(t.tm_mon + 1, 2, true) + u"/" +
         FormatInt(t.tm_mday, 2, true) + u" " + FormatInt(t.tm_hour, 2, true) + u":" +
         FormatInt(t.tm_min, 2, true);
}

std::u16string Reason(const std::string& error) {
  return error.empty() ? std::u16string() : u"\n" + Utf16FromUtf8(error);
}

void Tell(Ui& ui, const std::u16string& text, MessageIcon icon) {
  ui.MessageBox(text, kMessageCaption, MessageButtons::Ok, icon);
}

// Refused journals (another format or program version, a broken header) are moved out of the
// way, never deleted: a later version may read them.
void SetAsideRefused(LeftJournal& journal, const std::string& error, Ui& ui) {
  const std::string original = journal.path();
  const auto aside = journal.SetAside(kRefusedSuffix);
  std::u16string text = u"保存されなかった軌跡の記録 " + Utf16FromUtf8(original) +
                        u" は復元できません。" + Reason(error);
  if (aside) text += u"\n記録は " + Utf16FromUtf8(*aside) + u" に残してあります。";
  Tell(ui, text, MessageIcon::Warning);
}

void KeepAside(LeftJournal& journal, const JournalContents& contents, const Clock& clock, Ui& ui) {
  std::string error;
  const auto kept = KeepJournalAsTrackFile(journal.path(), contents, clock, &error);
  if (!kept) {
    // The journal stays where it is and is offered again at the next start.
    Tell(ui,
         u"保存されなかった軌跡をファイルに残せません。" + Reason(error) + u"\n記録は " +
             Utf16FromUtf8(journal.path()) + u" に残してあります。",
         MessageIcon::Warning);
    return;
  }
  journal.Remove();
  Tell(ui, JournalRecovery::KeptMessage(*kept), MessageIcon::Information);
}

}  // namespace

std::u16string JournalRecovery::Question(const JournalContents& contents, const Clock& clock) {
  return u"前回保存されなかった軌跡（" + FormatInt(contents.track.count) + u"点、" +
         LocalMinuteText(JournalLastTime(contents), clock) + u" まで）があります。復元しますか？";
}

std::u16string JournalRecovery::KeptMessage(const std::string& trackFile) {
  return u"保存されなかった軌跡をファイル " + Utf16FromUtf8(trackFile) + u" に残しました。";
}

bool JournalRecovery::OfferLeftJournals(const std::string& folder, DocumentCommands& documents,
                                        Ui& ui, const Clock& clock) {
  bool restored = false;
  for (LeftJournal& journal : LeftJournal::Find(folder)) {
    std::string error;
    const auto contents = journal.Read(&error);
    if (!contents) {
      SetAsideRefused(journal, error, ui);
      continue;
    }
    if (contents->track.count <= 0) {
      journal.Remove();  // nothing was recorded in it
      continue;
    }
    // One track can be the document; any further one is kept as a file.
    if (!restored &&
        ui.MessageBox(Question(*contents, clock), kMessageCaption, MessageButtons::YesNo,
                      MessageIcon::Question) == MessageResult::Yes) {
      restored = true;
      // Gone only once this run's own journal holds the track (else it stays to be offered
      // again).
      if (documents.RestoreDocument(contents->documentPath, contents->track)) journal.Remove();
      continue;
    }
    KeepAside(journal, *contents, clock, ui);
  }
  return restored;
}
