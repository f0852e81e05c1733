// Loading a 6000 x 4000 24-bit map into a surface, against reading the same bytes and
// throwing them away (what `cat FILE > /dev/null` does), both from a warm page cache: into
// a new surface (the first map of a run), and as the view's map loading reads a map in place
// of one of the same size (the memory of the old map kept, no fresh pages to clear). The
// rows are copied out of a mapping of the file, in parts on the CPUs the process may use:
// pin the run (taskset) to measure one core.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "maps/PictureReader.h"
#include "maps/SurfaceAllocator.h"
#include "support/BmpWriter.h"

namespace {

// Written once per run and removed at exit.
struct MapFile {
  std::string path;
  MapFile(int32_t width, int32_t height, bool topDown) {
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/pkurevo-bench-" +
           std::to_string(::getpid()) + (topDown ? "-topdown" : "") + ".bmp";
    bmpwriter::Image image{width, height, {}};
    image.pixels.resize(static_cast<size_t>(width) * height);
    uint32_t seed = 1;
    for (auto& p : image.pixels) p = (seed = seed * 1664525u + 1013904223u) >> 8;
    bmpwriter::Options options;
    options.topDown = topDown;
    WriteFileAtomically(path, bmpwriter::Write(image, options));
  }
  ~MapFile() { ::unlink(path.c_str()); }
};

// The bottom-up map as cp copies it (copy_file_range): the page cache then holds the copy in
// small pieces, where the single write of MapFile leaves mostly 2 MB ones. A mapping of
// small pieces takes a page table entry per 4 KiB page (large ones one per 2 MB), so this is
// the costlier case for loading, and the common one for a map the user copied in.
struct CopiedFile {
  std::string path;
  explicit CopiedFile(const std::string& from) : path(from + "-copied.bmp") {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in >= 0 && out >= 0) {
      while (::copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0) > 0) {
      }
    }
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
  }
  ~CopiedFile() { ::unlink(path.c_str()); }
};

const MapFile& BottomUp() {
  static const MapFile file(6000, 4000, false);
  return file;
}
const MapFile& TopDown() {
  static const MapFile file(6000, 4000, true);
  return file;
}

const CopiedFile& Copied() {
  static const CopiedFile file(BottomUp().path);
  return file;
}
const CopiedFile& CopiedTopDown() {
  static const CopiedFile file(TopDown().path);
  return file;
}

void SetBytes(benchmark::State& state, const std::string& path) {
  const auto bytes = ReadWholeFile(path, size_t{1} << 31);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes ? bytes->size() : 0));
}

// As cat reads: 128 KiB at a time into a page-aligned buffer, the kernel told the reads are
// sequential. The alignment matters: the kernel's copy into a buffer 16 bytes past a page
// boundary (where malloc puts a block of this size) is several times slower on some CPUs,
// which would make the floor a matter of where the heap put the buffer.
void PlainRead(benchmark::State& state, const std::string& path) {
  constexpr size_t kBuffer = 128 * 1024;
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<uint8_t> memory(kBuffer + page);
  uint8_t* buffer = memory.data() + (page - reinterpret_cast<uintptr_t>(memory.data()) % page);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    while (::read(fd, buffer, kBuffer) > 0) benchmark::DoNotOptimize(buffer);
    ::close(fd);
  }
  SetBytes(state, path);
}

void Load(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    DibSurface surface;
    std::string error;
    if (!PictureReader::Load(path, surface, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(surface.bits());
  }
  SetBytes(state, path);
}

// The same bytes read by the kernel straight into memory of the picture's size, already in
// place (a surface's, so in the same large pages): what a load through read() pays at least
// (the reader's way where a file cannot be mapped). Unlike cat's small buffer, which stays
// in the cache, the destination goes out to main memory, each line of it read in before it
// is overwritten; the copy out of a mapping writes it with streaming stores instead.
void ReadIntoMemory(benchmark::State& state, const std::string& path) {
  const auto size = ReadWholeFile(path, size_t{1} << 31);
  const size_t bytes = size ? size->size() : 0;
  DibSurface memory;
  if (!memory.Create(6000, 4001)) state.SkipWithError("no memory");  // a row for the header
  memory.Clear();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    size_t done = 0;
    while (done < bytes) {
      const ssize_t n = ::pread(fd, memory.bits() + done, bytes - done, static_cast<off_t>(done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(memory.bits());
  }
  SetBytes(state, path);
}

// The picture steps of CMyKurevoView::LoadMapBitmap: the size from the headers, the check
// that the file decodes, the surface from the view's default allocator, the decoding over it.
void Replace(benchmark::State& state, const std::string& path) {
  SurfaceAllocator allocator;
  DibSurface surface;
  // The previous map, its pages already in memory.
  if (!allocator.Create(surface, 6000, 4000)) state.SkipWithError("no surface");
  surface.Clear();
  for (auto _ : state) {
    PictureReader::Size size;
    std::string error;
    if (!PictureReader::ReadSize(path, size, &error) || !PictureReader::Check(path, &error) ||
        !allocator.Create(surface, size.width, size.height) ||
        !PictureReader::LoadOver(path, surface, &error)) {
      state.SkipWithError(error.c_str());
    }
    benchmark::DoNotOptimize(surface.bits());
  }
  SetBytes(state, path);
}

void ReadIntoMemoryBottomUp(benchmark::State& state) { ReadIntoMemory(state, BottomUp().path); }
void ReadIntoMemoryCopied(benchmark::State& state) { ReadIntoMemory(state, Copied().path); }
void PlainReadBottomUp(benchmark::State& state) { PlainRead(state, BottomUp().path); }
void PlainReadCopied(benchmark::State& state) { PlainRead(state, Copied().path); }
void LoadBottomUp(benchmark::State& state) { Load(state, BottomUp().path); }
void LoadTopDown(benchmark::State& state) { Load(state, TopDown().path); }
void ReplaceBottomUp(benchmark::State& state) { Replace(state, BottomUp().path); }
void ReplaceTopDown(benchmark::State& state) { Replace(state, TopDown().path); }
void ReplaceCopied(benchmark::State& state) { Replace(state, Copied().path); }
void ReadIntoMemoryCopiedTopDown(benchmark::State& state) {
  ReadIntoMemory(state, CopiedTopDown().path);
}
void ReplaceCopiedTopDown(benchmark::State& state) { Replace(state, CopiedTopDown().path); }

BENCHMARK(PlainReadBottomUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadIntoMemoryBottomUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadBottomUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadTopDown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReplaceBottomUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReplaceTopDown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainReadCopied)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReplaceCopied)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadIntoMemoryCopied)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReplaceCopiedTopDown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadIntoMemoryCopiedTopDown)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
