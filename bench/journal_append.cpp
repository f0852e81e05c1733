// The recording journal's cost per recorded point: one 44-byte record appended and synced
// with fdatasync, on the disk $TMPDIR is on (point it at the disk the state folder is on).
// A point comes every 5 or 10 s; this is what each one costs the user-interface thread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchFolder.h"
#include "data/RecordingJournal.h"
#include "data/TrackStore.h"

namespace {

// A walk in progress: each iteration records one more point. Past the store's last slot the
// points replace it, as a full track's do (the journal then rewrites itself now and then).
void BM_JournalAppendPerPoint(benchmark::State& state) {
  BenchFolder folder;
  TrackStore track;
  RecordingJournal journal(folder.path);
  if (!journal.Rewrite("", track)) {
    state.SkipWithError(journal.lastError().c_str());
    return;
  }
  int32_t i = 0;
  for (auto _ : state) {
    const int32_t slot = track.NextSlot();
    TrackPoint p;
    p.time = 1700000000 + 10 * i;
    p.latitude = 128400.0 + i * 0.01;
    p.longitude = 503100.0 - i * 0.01;
    track.AppendPoint(p);
    ++i;
    if (!journal.Append(slot, track)) {
      state.SkipWithError(journal.lastError().c_str());
      return;
    }
  }
}
BENCHMARK(BM_JournalAppendPerPoint)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The start of a journal (or its rewrite after a range cut) with a full track: 3000 records
// written to a new file and renamed over the old one, with its syncs.
void BM_JournalRewriteFullTrack(benchmark::State& state) {
  BenchFolder folder;
  TrackStore track;
  for (int32_t i = 0; i < TrackStore::kCapacity; ++i) track.AppendPoint(TrackPoint{});
  RecordingJournal journal(folder.path);
  for (auto _ : state) {
    if (!journal.Rewrite("/home/user/Documents/walk.mmm", track)) {
      state.SkipWithError(journal.lastError().c_str());
      return;
    }
  }
}
BENCHMARK(BM_JournalRewriteFullTrack)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
