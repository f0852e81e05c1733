#include "maps/DibSurface.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr int64_t kMaxPixelBytes = int64_t{1} << 31;
// Large pictures get pages of their own straight from the kernel (already zero, and huge
// pages where the kernel allows them, so a map load takes few page faults).
constexpr size_t kMappedFrom = size_t{1} << 20;

uint8_t* Allocate(size_t bytes) {
  if (bytes >= kMappedFrom) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return static_cast<uint8_t*>(p);
  }
  return static_cast<uint8_t*>(std::calloc(bytes, 1));
}

// A mapping of its own takes a new size without copying: shrunk in place (the tail goes
// back to the kernel) or grown by moving page tables, not bytes; only added pages are new.
uint8_t* Resize(uint8_t* p, size_t from, size_t to) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  if ((from + page - 1) / page == (to + page - 1) / page) return p;
  void* q = ::mremap(p, from, to, MREMAP_MAYMOVE);
  if (q == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
  if (to > from) ::madvise(q, to, MADV_HUGEPAGE);
#endif
  return static_cast<uint8_t*>(q);
}

void Free(uint8_t* p, size_t bytes) {
  if (!p) return;
  if (bytes >= kMappedFrom) {
    ::munmap(p, bytes);
  } else {
    std::free(p);
  }
}

}  // namespace

std::atomic<size_t> DibSurface::memoryLimit_{0};

DibSurface::~DibSurface() { Release(); }

DibSurface::DibSurface(DibSurface&& other) noexcept
    : cursor_(std::exchange(other.cursor_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      stride_(std::exchange(other.stride_, 0)),
      bits_(std::exchange(other.bits_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)) {}

DibSurface& DibSurface::operator=(DibSurface&& other) noexcept {
  if (this != &other) {
    Release();
    cursor_ = std::exchange(other.cursor_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    stride_ = std::exchange(other.stride_, 0);
    bits_ = std::exchange(other.bits_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

int64_t DibSurface::StrideFor(int64_t width) {
  if (width <= 0 || width > kMaxPixelBytes) return 0;
  return ((width * 24 + 31) >> 3) & ~int64_t{3};
}

void DibSurface::SetMemoryLimit(size_t bytes) { memoryLimit_.store(bytes); }

bool DibSurface::Allowed(int32_t width, int32_t height, int64_t& bytes, int64_t& stride) {
  if (width <= 0 || height <= 0) return false;
  stride = StrideFor(width);
  bytes = stride * height;
  if (stride == 0 || bytes > kMaxPixelBytes) return false;
  const size_t limit = memoryLimit_.load();
  return limit == 0 || static_cast<size_t>(bytes) <= limit;
}

bool DibSurface::Create(int32_t width, int32_t height) {
  Release();
  int64_t bytes = 0, stride = 0;
  if (!Allowed(width, height, bytes, stride)) return false;
  uint8_t* memory = Allocate(static_cast<size_t>(bytes));
  if (!memory) return false;
  bits_ = memory;
  bytes_ = static_cast<size_t>(bytes);
  width_ = width;
  height_ = height;
  stride_ = static_cast<int32_t>(stride);
  return true;
}

bool DibSurface::Recreate(int32_t width, int32_t height) {
  int64_t bytes = 0, stride = 0;
  if (!Allowed(width, height, bytes, stride)) {
    Release();
    return false;
  }
  // Only a mapping of its own can change size; small surfaces live on the heap.
  const size_t wanted = static_cast<size_t>(bytes);
  if (!IsValid() || bytes_ < kMappedFrom || wanted < kMappedFrom) return Create(width, height);
  uint8_t* memory = Resize(bits_, bytes_, wanted);
  if (!memory) return Create(width, height);  // the old mapping is still whole: give it up
  bits_ = memory;
  bytes_ = wanted;
  cursor_ = nullptr;
  width_ = width;
  height_ = height;
  stride_ = static_cast<int32_t>(stride);
  return true;
}

void DibSurface::Release() {
  Free(bits_, bytes_);
  bits_ = nullptr;
  bytes_ = 0;
  cursor_ = nullptr;
  width_ = 0;
  height_ = 0;
  stride_ = 0;
}

void DibSurface::Clear() {
  if (bits_) std::memset(bits_, 0, bytes_);
}

void DibSurface::Tint(Colour colour, int32_t percent) {
  if (percent < 0 || percent > 100 || !IsValid()) return;
  // One table per component: every byte value goes to the same result, so each byte of
  // the picture costs one look-up.
  uint8_t table[3][256];
  const int target[3] = {BlueOf(colour), GreenOf(colour), RedOf(colour)};
  for (int c = 0; c < 3; ++c) {
    for (int b = 0; b < 256; ++b) {
      table[c][b] = static_cast<uint8_t>(b + (target[c] - b) * percent / 100);
    }
  }
  for (int32_t y = 0; y < height_; ++y) {
    uint8_t* p = Row(y);
    for (int32_t x = 0; x < width_; ++x, p += 3) {
      p[0] = table[0][p[0]];
      p[1] = table[1][p[1]];
      p[2] = table[2][p[2]];
    }
  }
}

uint8_t* DibSurface::Locate(int32_t x, int32_t y) {
  if (!IsValid() || x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  cursor_ = Row(y) + static_cast<ptrdiff_t>(x) * 3;
  return cursor_;
}

Colour DibSurface::PixelAt(int32_t x, int32_t y) const {
  if (!IsValid() || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* p = Row(y) + static_cast<ptrdiff_t>(x) * 3;
  return Rgb(p[2], p[1], p[0]);
}

void DibSurface::SetPixel(int32_t x, int32_t y, Colour colour) {
  if (!IsValid() || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = Row(y) + static_cast<ptrdiff_t>(x) * 3;
  p[0] = BlueOf(colour);
  p[1] = GreenOf(colour);
  p[2] = RedOf(colour);
}
