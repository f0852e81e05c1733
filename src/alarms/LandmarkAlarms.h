#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "alarms/ShellOpener.h"
#include "base/Clock.h"
#include "data/CMyKurevoDoc.h"
#include "data/Landmark.h"
#include "data/SetTime.h"
#include "settings/SettingsStore.h"

// Landmark passes: once a second the position of the current fix is checked against the
// landmark table of the document. The first armed landmark whose square holds the position
// is counted, logged and marked, and its announcement composed; landmarks whose waiting time
// ran out are re-armed on the way. User-interface thread only.
class LandmarkAlarms {
 public:
  // Everything must outlive this object.
  LandmarkAlarms(CMyKurevoDoc& document, const Clock& clock, const SettingsStore& settings,
                 ShellOpener& shell);

  // Checks the position (seconds of arc) against the table. message receives the
  // announcement of a pass: a sentence to speak, or "|" and a sound file (type 5).
  // noSecondMessage (PROP/NOSECONDMSG) announces every pass with the plain text only.
  // True when there is something to announce: a pass of a landmark whose spoken part is not
  // empty, or of type 5. Types 6 to 8 also open their file reference when SETA/EXEC is 1.
  bool CheckLandmarks(double latitude, double longitude, std::u16string& message,
                      bool noSecondMessage);

  // Whether a check since the last call changed the pass state of the table (a pass counted,
  // a landmark re-armed), which the caller then writes to the landmark file; cleared.
  bool TakePassStateChanged() { return std::exchange(passStateChanged_, false); }

  // A position exactly on the border of the square counts as inside.
  static bool Contains(const Landmark& landmark, double latitude, double longitude);

  // The announcement of a pass of landmark at now, with passCount already the new number and
  // lastPass still the previous pass (before the type-5 replacement by "|" + file).
  static std::u16string ComposeMessage(const Landmark& landmark, CalendarTime now,
                                       const SetTime& setTime, bool noSecondMessage);
  // "前回訪れてから" + days, hours, minutes since lastPass (rounded to the minute) +
  // "経過しています".
  static std::u16string PreviousVisitPart(CalendarTime lastPass, CalendarTime now);

 private:
  // Re-arms landmark when the minutes component of the time since its pass exceeds its
  // waiting minutes.
  void CheckRearm(Landmark& landmark, CalendarTime now);
  bool HandlePass(Landmark& landmark, CalendarTime now, std::u16string& message,
                  bool noSecondMessage);

  CMyKurevoDoc& document;
  const Clock& clock;
  const SettingsStore& settings;
  ShellOpener& shell;
  bool passStateChanged_ = false;
};
