// Recording journals are read at start-up from whatever a killed or crashed run (or a broken
// disk) left in the state folder.
// Seed (fuzz/corpus/journal_file/): a journal of an untitled track with three points whose
// last record is cut short (torn3.pkj).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "data/RecordingJournal.h"
#include "data/TrackFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto contents = ParseJournal(std::span(data, size));
  if (!contents) return 0;
  const TrackFileImage& track = contents->track;
  // At least the device's slots; a longer track grows one record at a time.
  if (track.records.size() < kTrackSlots ||
      track.records.size() > kTrackSlots + contents->records) {
    std::abort();
  }
  if (track.count < 0 || static_cast<size_t>(track.count) > track.records.size()) std::abort();
  // Segment marks ascending, inside the slots written.
  for (size_t i = 0; i < track.segments.size(); ++i) {
    if (track.segments[i].first < 0 ||
        static_cast<size_t>(track.segments[i].first) >= track.records.size() ||
        (i > 0 && track.segments[i].first <= track.segments[i - 1].first)) {
      std::abort();
    }
  }
  if (contents->droppedBytes > size ||
      contents->records * kJournalRecordSize + contents->droppedBytes > size) {
    std::abort();
  }
  const auto bytes = TrackFileBytes(track.count, track.records);
  if (bytes.size() != kTrackFileSize) std::abort();
  return 0;
}
