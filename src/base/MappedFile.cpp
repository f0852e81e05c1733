#include "base/MappedFile.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The fault a shortened file raises is caught only while one of this thread's copies reads
// from the mapping in question; everything else goes on to the handler there was before.
struct Guard {
  sigjmp_buf resume;
  const uint8_t* begin;  // the mapping's pages
  const uint8_t* end;
};

thread_local Guard* activeGuard = nullptr;

struct sigaction previousAction;
bool handlerInstalled = false;
std::once_flag installOnce;
std::atomic<void (*)()> mappedHook{nullptr};

// The course a SIGBUS would have taken without us.
void PassOn(int signal, siginfo_t* info, void* context) {
  const struct sigaction& previous = previousAction;
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction != nullptr) {
      previous.sa_sigaction(signal, info, context);
      return;
    }
  } else if (previous.sa_handler == SIG_IGN) {
    // A signal sent to an ignoring process is dropped; a fault cannot be ignored (returning
    // would only run the faulting instruction again).
    if (info == nullptr || info->si_code <= 0) return;
  } else if (previous.sa_handler != SIG_DFL) {
    previous.sa_handler(signal);
    return;
  }
  // The default action: ends the process with this signal (and a core dump where enabled)
  // once this handler returns and the signal is no longer blocked.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  ::raise(signal);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  Guard* const guard = activeGuard;
  // si_code > 0: raised by the kernel for an access, not sent by a process.
  if (guard != nullptr && info != nullptr && info->si_code > 0) {
    const auto* address = static_cast<const uint8_t*>(info->si_addr);
    if (address >= guard->begin && address < guard->end) siglongjmp(guard->resume, 1);
  }
  PassOn(signal, info, context);
}

// Once per process, before the first mapping; false when the handler cannot be had (the
// caller then does without mappings).
bool InstallHandler() {
  std::call_once(installOnce, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    handlerInstalled = ::sigaction(SIGBUS, &action, &previousAction) == 0;
  });
  return handlerInstalled;
}

size_t PageSize() {
  static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

// Copies of at least this many bytes in all go past the caches: their destination is written
// with streaming stores, which spare reading each line of it in before it is overwritten.
// A smaller destination may well stay in the cache for its first use.
constexpr size_t kStreamingFrom = size_t{4} << 20;

// Streaming stores are combined into whole cache lines before they go to memory, so each
// copy first brings its destination to a line boundary: every line is then written by stores
// of its own, one after the other.
size_t ToLineBoundary(uint8_t*& dest, const uint8_t*& src, size_t count) {
  const size_t head = std::min(count, (64 - (reinterpret_cast<uintptr_t>(dest) & 63)) & 63);
  std::memcpy(dest, src, head);
  dest += head;
  src += head;
  return count - head;
}

void CopyStreamingSse2(uint8_t* dest, const uint8_t* src, size_t count) {
  count = ToLineBoundary(dest, src, count);
#if defined(__SSE2__)
  for (; count >= 64; count -= 64, dest += 64, src += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dest), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dest + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dest + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dest + 48), d);
  }
#endif
  std::memcpy(dest, src, count);
}

#if defined(__x86_64__)
// Two stores a line instead of four: about 15 % faster here, where one core's copy is what
// bounds a map's load.
__attribute__((target("avx2"))) void CopyStreamingAvx2(uint8_t* dest, const uint8_t* src,
                                                       size_t count) {
  count = ToLineBoundary(dest, src, count);
  for (; count >= 64; count -= 64, dest += 64, src += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(dest), a);
    _mm256_stream_si256(reinterpret_cast<__m256i*>(dest + 32), b);
  }
  std::memcpy(dest, src, count);
}
#endif

std::atomic<bool> wideStores {
#if defined(__x86_64__)
  __builtin_cpu_supports("avx2") != 0
#else
  false
#endif
};

#if defined(__x86_64__)
// A fault leaves a copy with 32-byte stores without the instruction that ends their use; on
// some processors every 16-byte instruction after it would be slower until it comes.
__attribute__((target("avx"))) void EndWideStores() { _mm256_zeroupper(); }
#endif

void CopyStreaming(uint8_t* dest, const uint8_t* src, size_t count) {
#if defined(__x86_64__)
  if (wideStores.load(std::memory_order_relaxed)) {
    CopyStreamingAvx2(dest, src, count);
    return;
  }
#endif
  CopyStreamingSse2(dest, src, count);
}

struct RowCopy {
  const uint8_t* src;
  size_t rowBytes;
  uint8_t* const* rows;
  size_t count;
};

// Kept out of line: nothing between the jump's target and a fault in here has a destructor
// to skip.
[[gnu::noinline]] void CopyRowsUnguarded(const RowCopy& copy) {
  const bool streaming = copy.rowBytes * copy.count >= kStreamingFrom;
  const uint8_t* src = copy.src;
  for (size_t i = 0; i < copy.count; ++i, src += copy.rowBytes) {
    if (streaming) {
      CopyStreaming(copy.rows[i], src, copy.rowBytes);
    } else {
      std::memcpy(copy.rows[i], src, copy.rowBytes);
    }
  }
#if defined(__SSE2__)
  // Streaming stores are weakly ordered: make them visible before the copy counts as done.
  if (streaming) _mm_sfence();
#endif
}

// Runs the copy with the faults of reading [begin, end) caught; false when one cut it short.
bool CopyGuarded(const uint8_t* begin, const uint8_t* end, const RowCopy& copy) {
  Guard guard;
  guard.begin = begin;
  guard.end = end;
  // The signal mask is saved and restored by the jump: the handler leaves SIGBUS blocked.
  if (sigsetjmp(guard.resume, 1) != 0) {
    activeGuard = nullptr;
#if defined(__SSE2__)
    _mm_sfence();  // the streaming stores made before the fault, ordered before what follows
#endif
#if defined(__x86_64__)
    if (wideStores.load(std::memory_order_relaxed)) EndWideStores();
#endif
    return false;
  }
  activeGuard = &guard;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  CopyRowsUnguarded(copy);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  activeGuard = nullptr;
  return true;
}

}  // namespace

MappedFile::MappedFile(int fd, uint64_t size) {
  if (size == 0 || size > SIZE_MAX - PageSize() || !InstallHandler()) return;
  const size_t length = (static_cast<size_t>(size) + PageSize() - 1) / PageSize() * PageSize();
  // Not MAP_POPULATE: where the page cache holds the file in small pieces (a file written by
  // cp, for one), filling every page table entry up front costs more than the faults during
  // the copy, each of which maps several pages around it.
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
  if (p == MAP_FAILED) return;
  data_ = static_cast<const uint8_t*>(p);
  size_ = size;
  length_ = length;
  if (void (*hook)() = mappedHook.load()) hook();
}

MappedFile::~MappedFile() { Unmap(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      length_(std::exchange(other.length_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Unmap();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    length_ = std::exchange(other.length_, 0);
  }
  return *this;
}

void MappedFile::Unmap() {
  if (data_ != nullptr) ::munmap(const_cast<uint8_t*>(data_), length_);
  data_ = nullptr;
  size_ = 0;
  length_ = 0;
}

bool MappedFile::CopyTo(uint64_t offset, uint8_t* dest, size_t count) const {
  uint8_t* const rows[1] = {dest};
  return CopyRows(offset, count, rows, 1);
}

bool MappedFile::CopyRows(uint64_t offset, size_t rowBytes, uint8_t* const* rows,
                          size_t count) const {
  if (rowBytes == 0 || count == 0) return true;
  if (!IsMapped() || offset > size_ || count > (size_ - offset) / rowBytes) return false;
  return CopyGuarded(data_, data_ + length_, RowCopy{data_ + offset, rowBytes, rows, count});
}

void MappedFile::SetMappedHookForTests(void (*hook)()) { mappedHook.store(hook); }

bool MappedFile::UseWideStoresForTests(bool wide) {
#if defined(__x86_64__)
  if (wide && !__builtin_cpu_supports("avx2")) return false;
#else
  if (wide) return false;
#endif
  wideStores.store(wide);
  return true;
}
