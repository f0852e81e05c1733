#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "gps/ByteSource.h"
#include "gps/FixSnapshot.h"
#include "gps/GnssSystem.h"

// The latest values decoded from the receiver's NMEA text, and the text still waiting.
//
// The receiver worker owns one state: each cycle it calls FillText (no lock) and then
// DecodeCycle with `lock` held. The user-interface thread takes positions only through
// TakeSnapshot, which takes `lock` itself, so a snapshot never mixes two sentences.
//
// The display fields (altitude .. status below) are read by the status panels without the
// lock. They are atomics so that those reads are well defined; each value is whole, but two
// values read one after the other may come from different sentences, which a panel redrawn
// every 800 ms does not mind. Read them with .load() or by plain conversion. The sentence
// copies lastRmc and lastGga cannot be read atomically: read them through LastRmcText() and
// LastGgaText(), which take the lock.
//
// RMC, GGA, GSA and GSV sentences are decoded whatever their talker ("$GP", "$GN", "$GL",
// "$GA", "$GB", "$BD", "$GQ", "$QZ", any two capital letters but a proprietary "$P"), so that
// receivers of several satellite systems are read as GPS-only ones always were:
//  - GSA: a receiver sends one per system in each epoch. The GSA sentences between two
//    position sentences (RMC or GGA) form one epoch: the first sets the fix mode and the
//    satellites used, the others of further systems raise the fix mode to the best reported
//    and add their satellites to the free slots. A GSA of a system the epoch already holds
//    starts a new one, so a GPS-only stream reads exactly as before.
//  - GSV: each system's "m of n" sequence fills a table of its own, so GLONASS messages never
//    overwrite GPS rows; the satellite table shown is GPS, GLONASS, Galileo, BeiDou, QZSS,
//    NavIC and then the "GN" ones, with each row's system. GPS keeps its 12 rows (messages 1
//    to 3); the other systems take messages 1 to 9. NMEA 4.10's signal id at the end of a
//    GSV is read: a system's table shows the first signal it was reported on, and its
//    sequences of other signals (the same satellites again, on L2 or L5) are left out.
//
// Fields are read in place as atol/atof would read them, and only up to the sentence's end.
// A sentence ends at its carriage return or at the next "$", whichever comes first; what
// cannot be one whole sentence the receiver sent is dropped whole (nothing decoded or
// copied, droppedSentences counts it):
//  - a sentence cut by the next "$" (an unplug or noise took its line end);
//  - a sentence with "*hh" whose checksum is wrong (one without "*" is decoded unchecked);
//  - a stretch from "$" to carriage return longer than 399 bytes (noise swallowed the line
//    ends);
//  - a sentence holding a byte that is not printable ASCII (a NUL, which no checksum sees).
// Commas after the 199th field start are not counted: fields beyond entry 199 do not exist.
// A negative satellite count clears the whole satellite table.
// NUL bytes from line noise are ordinary bytes when sentences are searched, so they neither
// hide the sentences after them nor hold up decoding; a field scan still ends at a NUL.
class ReceiverState {
 public:
  static constexpr int32_t kTextSize = 8000;
  static constexpr int32_t kTextLimit = 7000;
  static constexpr int32_t kCopySize = 400;
  static constexpr int32_t kFieldCount = 200;
  static constexpr int32_t kUsedSlots = 12;  // satellites used, as GSA lists them
  // The satellite table: room for four full systems.
  static constexpr int32_t kSatellites = 64;
  static constexpr int32_t kGpsSatellites = 12;     // GPS rows: messages 1 to 3, as ever
  static constexpr int32_t kSystemSatellites = 36;  // other systems: messages 1 to 9

  // What the last DecodeNextSentence did (for replays and tests; the panels never look).
  // kDropped: a damaged sentence (cut short, too long, wrong checksum), counted in
  // droppedSentences.
  enum class Decoded { kNothing, kSkipped, kDropped, kGga, kGsa, kGsv, kRmc, kRmcIgnored };

  ReceiverState();
  ReceiverState(const ReceiverState&) = delete;
  ReceiverState& operator=(const ReceiverState&) = delete;

  // Moves what the source holds into `text` (worker thread, no lock).
  void FillText(ByteSource& source);
  // Decodes at most one sentence and removes it from `text`; the caller holds `lock`.
  void DecodeNextSentence();
  // One worker cycle's decoding, the caller holding `lock`: one sentence, and while more than
  // kCatchUpBytes are held, the further whole sentences (at most kCatchUpSentences). A
  // receiver of several systems sends more sentences a second than the ten a one-per-cycle
  // decoder takes (a u-blox on USB: a dozen and more), and would otherwise fall ever further
  // behind until the held text overflows and is dropped. A GPS-only receiver at 4800 baud
  // delivers less than a sentence a cycle and never reaches the mark.
  void DecodeCycle();
  static constexpr int32_t kCatchUpBytes = 512;
  static constexpr int kCatchUpSentences = 50;
  // Fills `fields` for the sentence starting at s (its "$").
  void SplitFields(const char* s);
  bool DecodeGga(const char* s);
  bool DecodeGsa(const char* s);
  bool DecodeGsv(const char* s);
  // False when the sentence has no usable date or time, or a position no receiver gives
  // (beyond 90 or 180 degrees, 60 minutes or more, nan, inf); nothing is stored then.
  bool DecodeRmc(const char* s);
  void SetStatus(int32_t value) { status = value; }
  // Forgets the text held (worker thread, no lock): what a closed port left is no start of
  // the next port's sentences.
  void ClearText();
  // A consistent position; false (out untouched) without a valid RMC and a 2D/3D fix, and
  // while status says the receiver does not talk.
  bool TakeSnapshot(FixSnapshot& out);

  // The sentence copies, read under `lock`.
  std::string LastRmcText();
  std::string LastGgaText();

  int32_t textFill = 0;
  char text[kTextSize];  // NUL at index textFill
  std::mutex lock;
  char lastRmc[kCopySize];  // last RMC sentence without its line end, NUL-terminated
  char lastGga[kCopySize];  // the same for GGA
  std::array<const char*, kFieldCount> fields{};  // field starts; null beyond the last
  Decoded lastDecoded = Decoded::kNothing;        // written with the lock held

  // Display fields.
  std::atomic<double> altitude{0.0};  // metres
  std::atomic<int32_t> quality{-1};   // GGA fix quality: 0 invalid, 1 GPS, 2 differential
  std::atomic<int32_t> fixMode{0};    // GSA: 1 none, 2 two-dimensional, 3 three-dimensional
  std::array<std::atomic<int32_t>, kUsedSlots> usedPrn{};  // -1 marks an empty slot
  // As sent; with several systems the sum of theirs. May exceed the rows of the table.
  std::atomic<int32_t> satsInView{0};
  std::atomic<int32_t> satelliteRows{0};  // entries of the table worth showing
  std::array<std::atomic<int32_t>, kSatellites> prn{};
  std::array<std::atomic<int32_t>, kSatellites> elevation{};  // degrees
  std::array<std::atomic<int32_t>, kSatellites> azimuth{};    // degrees from true north
  std::array<std::atomic<int32_t>, kSatellites> snr{};        // 0 when not tracked
  std::array<std::atomic<GnssSystem>, kSatellites>
      satelliteSystem{};                 // unknown in a table made by hand
  std::atomic<bool> rmcValid{false};     // status of the last RMC began with "A"
  std::atomic<CalendarTime> fixTime{0};  // calendar time of the last accepted RMC
  // The same moment as a UTC instant (timegm of the fields), the time a recorded point takes.
  std::atomic<CalendarTime> fixInstant{0};
  std::atomic<int32_t> latDeg{0};  // the six position parts carry the sign of the value
  std::atomic<int32_t> latMin{0};
  std::atomic<double> latSec{0.0};
  std::atomic<int32_t> lonDeg{0};
  std::atomic<int32_t> lonMin{0};
  std::atomic<double> lonSec{0.0};
  std::atomic<double> speedKnots{0.0};  // as sent (km/h = x 1.852)
  std::atomic<double> course{0.0};      // degrees from true north
  // -1 no communication (port closed, or the receiver silent for 3 s), 0 RMC sentences arrive
  std::atomic<int32_t> status{-1};
  std::atomic<int32_t> droppedSentences{0};  // damaged sentences left undecoded

  // Entries of the satellite table worth showing (one GPS-only receiver: min(satsInView, 12)).
  int32_t SatelliteRows() const { return satelliteRows.load(); }

 private:
  // One system's satellites as its GSV sequence last reported them.
  struct SystemSatellites {
    bool reported = false;
    int32_t inView = 0;
    int32_t signal = -1;  // the signal its rows show: NMEA 4.10's id, 0 without one; -1 none yet
    std::array<int32_t, kSystemSatellites> prn{}, elevation{}, azimuth{}, snr{};
  };

  bool HasField(int index) const { return index < kFieldCount && fields[index] != nullptr; }
  int32_t FieldInt(int index) const;
  double FieldReal(int index) const;
  void CopySentence(char (&copy)[kCopySize], const char* dollar, const char* cr);
  // Counts the damaged sentence at the text's first "$" and removes it up to stop.
  void Drop(char* stop);
  // Removes the text before `from`.
  void Consume(char* from);
  GnssSystem GsaSystem(const char* s) const;
  void PublishSatellites();
  struct Angle {
    int32_t deg = 0, min = 0;
    double sec = 0.0;
  };
  // Angle ddmm.mmmm in field index, hemisphere in index + 1, positive when it is `positive`;
  // false for what is no angle of at most limitDegrees (nan, 9100.0, 3575.0).
  bool ReadAngle(int index, char positive, int32_t limitDegrees, Angle& out) const;

  // Worker-thread state of the decoding: the GSA epoch and each system's GSV table.
  bool gsaEpochOpen = false;
  uint32_t gsaEpochSystems = 0;  // bit per GnssSystem
  std::array<SystemSatellites, kGnssSystemCount> systems{};
  int32_t publishedRows = 0;  // rows of the shown table that may hold a satellite
  int fieldsSet = 0;          // entries of `fields` the last SplitFields set
  int fieldCount = 0;         // fields of the last split sentence, also those beyond the table
};

// The calendar time of a broken-down UTC date and time of the receiver, through the
// local-time conversion (mktime), as every user of fix times expects. Out-of-range fields
// carry over as mktime carries them; a moment before 1970 gives 0 and one after the last
// calendar time (2106) gives kLatestCalendarTime, so that a garbage date never wraps.
CalendarTime ReceiverCalendarTime(int year, int month, int day, int hour, int minute, int second);
