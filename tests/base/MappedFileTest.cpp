#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/MappedFile.h"
#include "support/TempDir.h"

namespace {

const size_t kPage = static_cast<size_t>(::sysconf(_SC_PAGESIZE));

uint8_t ByteAt(size_t i) { return static_cast<uint8_t>(i * 7 + (i >> 8)); }

// A file of `size` bytes that says where each byte is, open for reading.
class PatternFile {
 public:
  PatternFile(const TempDir& dir, const std::string& name, size_t size) : path(dir.File(name)) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(ByteAt(i));
    WriteFileText(path, bytes);
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  ~PatternFile() {
    if (fd >= 0) ::close(fd);
  }
  // As another program copying a new file over it does first.
  void ShortenTo(size_t size) const {
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
  }

  std::string path;
  int fd = -1;
};

TEST(MappedFile, CopiesRowsWhereverTheyGoAndNothingOutsideTheFile) {
  TempDir dir;
  const size_t size = 3 * kPage + 100;
  PatternFile file(dir, "f", size);
  const MappedFile mapping(file.fd, size);
  ASSERT_TRUE(mapping.IsMapped());
  EXPECT_EQ(mapping.size(), size);

  // Rows of a bottom-up picture: the file's first row is the last one in memory.
  constexpr size_t kRow = 1000, kRows = 3;
  std::vector<uint8_t> memory(kRow * kRows, 0xAB);
  uint8_t* const rows[kRows] = {&memory[2 * kRow], &memory[kRow], &memory[0]};
  ASSERT_TRUE(mapping.CopyRows(54, kRow, rows, kRows));
  for (size_t r = 0; r < kRows; ++r)
    for (size_t i = 0; i < kRow; ++i)
      ASSERT_EQ(rows[r][i], ByteAt(54 + r * kRow + i)) << "row " << r << " byte " << i;

  struct Case {
    const char* name;
    uint64_t offset;
    size_t rowBytes;
    size_t count;
    bool ok;
  };
  const Case cases[] = {
      {"the whole file", 0, size, 1, true},
      {"the last byte", size - 1, 1, 1, true},
      {"one byte past the end", size - 1, 2, 1, false},
      {"rows running past the end", size - 250, 100, 3, false},
      {"an offset past the end", size + 1, 1, 1, false},
      {"a byte count that overflows", 8, SIZE_MAX / 2, 3, false},
      {"nothing at the end", size, 1, 0, true},
  };
  std::vector<uint8_t> out(size + 1);
  for (const Case& c : cases) {
    std::vector<uint8_t*> to(c.count, out.data());
    for (size_t i = 0; i < c.count && c.rowBytes <= size; ++i) to[i] = out.data() + i * c.rowBytes;
    EXPECT_EQ(mapping.CopyRows(c.offset, c.rowBytes, to.data(), c.count), c.ok) << c.name;
  }
  ASSERT_TRUE(mapping.CopyTo(size - 3, out.data(), 3));
  EXPECT_EQ(out[2], ByteAt(size - 1));
}

TEST(MappedFile, LargeCopiesAreExactAtEveryAlignmentWithEitherStoreWidth) {
  // Large copies go past the caches in whole lines: a destination off a line boundary, a
  // length that is no multiple of a line, and the bytes just outside must all come out right.
  TempDir dir;
  constexpr size_t kSize = (5u << 20) + 777;
  PatternFile file(dir, "big", kSize);
  const MappedFile mapping(file.fd, kSize);
  ASSERT_TRUE(mapping.IsMapped());
  constexpr uint8_t kUntouched = 0xEE;
  std::vector<uint8_t> out(kSize + 128), expected(kSize + 128);
  for (bool wide : {false, true}) {
    if (!MappedFile::UseWideStoresForTests(wide)) continue;  // a processor without them
    for (size_t shift : {0, 1, 15, 16, 33, 63}) {
      for (size_t from : {0, 5}) {
        const size_t count = kSize - from - 100;
        std::fill(out.begin(), out.end(), kUntouched);
        std::fill(expected.begin(), expected.end(), kUntouched);
        for (size_t i = 0; i < count; ++i) expected[shift + i] = ByteAt(from + i);
        ASSERT_TRUE(mapping.CopyTo(from, out.data() + shift, count));
        const auto wrong = std::mismatch(out.begin(), out.end(), expected.begin()).first;
        EXPECT_TRUE(wrong == out.end())
            << (wide ? "wide" : "narrow") << " stores, shift " << shift << ", from " << from
            << ": first wrong byte at " << (wrong - out.begin());
      }
    }
  }
  MappedFile::UseWideStoresForTests(true);  // back to what the processor allows
}

TEST(MappedFile, WhatCannotBeMappedIsLeftUnmapped) {
  TempDir dir;
  PatternFile empty(dir, "empty", 0);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const MappedFile none;
  const MappedFile ofEmpty(empty.fd, 0);
  const MappedFile ofPipe(pipeEnds[0], 4096);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  for (const MappedFile* m : {&none, &ofEmpty, &ofPipe}) {
    EXPECT_FALSE(m->IsMapped());
    uint8_t byte = 0;
    EXPECT_FALSE(m->CopyTo(0, &byte, 1));
  }
}

TEST(MappedFile, ACopyFromAFileShortenedUnderItFailsAndTheProgramGoesOn) {
  // The pages the shorter file still holds read as before (a part page beyond the new end as
  // zeros); a page it no longer holds fails the copy instead of ending the program.
  struct Case {
    const char* name;
    size_t shortenedTo;
    uint64_t offset;
    size_t count;
    bool ok;
  };
  const size_t p = kPage;
  const Case cases[] = {
      {"to nothing", 0, 0, 10, false},
      {"a copy from the pages left", p, 10, p - 10, true},
      {"a copy running into a page gone", p, 10, 2 * p, false},
      {"a copy wholly beyond the new end", p, 3 * p, 100, false},
      {"within the last page left", 2 * p + p / 2, 2 * p, p, true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    PatternFile file(dir, "f", 5 * kPage + 100);
    const MappedFile mapping(file.fd, 5 * kPage + 100);
    ASSERT_TRUE(mapping.IsMapped()) << c.name;
    file.ShortenTo(c.shortenedTo);
    std::vector<uint8_t> out(c.count);
    EXPECT_EQ(mapping.CopyTo(c.offset, out.data(), c.count), c.ok) << c.name;
    // The same again: the handler is still in place, and a second fault is caught as well.
    EXPECT_EQ(mapping.CopyTo(c.offset, out.data(), c.count), c.ok) << c.name << ", again";
  }
  // Large copies take another path (streaming stores): they fail the same way.
  PatternFile big(dir, "big", 6u << 20);
  const MappedFile mapping(big.fd, 6u << 20);
  big.ShortenTo(3u << 20);
  std::vector<uint8_t> out(6u << 20);
  EXPECT_FALSE(mapping.CopyTo(0, out.data(), out.size()));
  EXPECT_TRUE(mapping.CopyTo(0, out.data(), 3u << 20));
  EXPECT_EQ(out[(3u << 20) - 1], ByteAt((3u << 20) - 1));
}

// Death tests run in a fresh process (threadsafe style), so that the handler is installed
// there for the first time: after the one a test put in place, if any.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Ended by SIGBUS; under a sanitizer, whose own handler reports the fault first, ended with
// that report.
constexpr const char* kSanitizerReport = kSanitized ? "BUS on unknown address" : "";
bool EndedBySigbus(int status) {
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) return true;
  return kSanitized && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A writable private mapping of a file cut to nothing: touching it raises SIGBUS.
uint8_t* MapAndShorten(const PatternFile& file) {
  void* p = ::mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE, file.fd, 0);
  if (p == MAP_FAILED) return nullptr;
  file.ShortenTo(0);
  return static_cast<uint8_t*>(p);
}

TEST(MappedFileDeathTest, ASigbusOutsideACopyStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  PatternFile source(dir, "source", kPage);
  PatternFile other(dir, "other", kPage);
  auto withHandler = [&] {
    const MappedFile mapping(source.fd, kPage);  // installs the handler
    uint8_t byte = 0;
    if (!mapping.CopyTo(0, &byte, 1)) _exit(2);
    return byte;
  };
  // A fault reading another mapping, not inside a copy.
  EXPECT_EXIT(
      {
        withHandler();
        volatile uint8_t* gone = MapAndShorten(other);
        if (gone != nullptr) (void)gone[0];
        _exit(0);
      },
      EndedBySigbus, kSanitizerReport);
  // A fault inside a copy, but writing its destination: not the mapping read.
  EXPECT_EXIT(
      {
        withHandler();
        const MappedFile mapping(source.fd, kPage);
        uint8_t* gone = MapAndShorten(other);
        if (gone != nullptr) (void)mapping.CopyTo(0, gone, 16);
        _exit(0);
      },
      EndedBySigbus, kSanitizerReport);
  // A SIGBUS sent to the process.
  EXPECT_EXIT(
      {
        withHandler();
        ::raise(SIGBUS);
        _exit(0);
      },
      EndedBySigbus, kSanitizerReport);
}

void ExitThree(int) { _exit(3); }
void ExitFour(int, siginfo_t*, void*) { _exit(4); }

TEST(MappedFileDeathTest, ASigbusOutsideACopyGoesToTheHandlerInstalledBefore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  PatternFile source(dir, "source", kPage);
  PatternFile other(dir, "other", kPage);
  auto faultWith = [&](const struct sigaction& before) {
    ::sigaction(SIGBUS, &before, nullptr);
    const MappedFile mapping(source.fd, kPage);
    uint8_t byte = 0;
    if (!mapping.CopyTo(0, &byte, 1)) _exit(2);
    volatile uint8_t* gone = MapAndShorten(other);
    if (gone != nullptr) (void)gone[0];
    _exit(0);
  };
  struct sigaction plain {};
  plain.sa_handler = ExitThree;
  EXPECT_EXIT(faultWith(plain), testing::ExitedWithCode(3), "");
  struct sigaction withInfo {};
  withInfo.sa_sigaction = ExitFour;
  withInfo.sa_flags = SA_SIGINFO;
  EXPECT_EXIT(faultWith(withInfo), testing::ExitedWithCode(4), "");
}

}  // namespace
