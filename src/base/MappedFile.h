#pragma once

#include <cstddef>
#include <cstdint>

// A read-only private mapping of a regular file: its bytes read straight out of the page
// cache, with no copy into a buffer on the way.
//
// A mapped file may be shortened while it is mapped (another program copying a new file over
// it: cp truncates in place and then writes). Reading a page past the new end raises SIGBUS,
// which would end the program; so the mapping's bytes are only reached through the copies
// below, which turn that fault into a failed copy. A SIGBUS anywhere else (another mapping, a
// signal sent to the process) takes the course it took before the first mapping was made:
// the handler installed before, or the default action, which ends the process.
class MappedFile {
 public:
  MappedFile() = default;
  // Maps the first `size` bytes of the file open for reading on fd (the descriptor may be
  // closed afterwards). Unmapped when size is 0 or the kernel refuses (a file that cannot be
  // mapped, no address space left): the caller reads the file instead.
  MappedFile(int fd, uint64_t size);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;

  bool IsMapped() const { return data_ != nullptr; }
  uint64_t size() const { return size_; }

  // Copies count bytes from offset into dest. False, with dest partly written, when the
  // range lies outside the mapping or the file no longer holds all of it.
  bool CopyTo(uint64_t offset, uint8_t* dest, size_t count) const;
  // count consecutive rows of rowBytes each from offset, row i into rows[i]: a picture's rows
  // into a surface whose rows run the other way, or have other gaps between them. False as
  // for CopyTo; the rows before the fault are whole, the rest may hold anything.
  bool CopyRows(uint64_t offset, size_t rowBytes, uint8_t* const* rows, size_t count) const;

  // For tests: called right after each mapping is made, so that a test can shorten the file
  // between the mapping and the copies out of it. nullptr for none (the default).
  static void SetMappedHookForTests(void (*hook)());
  // For tests: large copies with 32-byte stores (where the processor has them, the default)
  // or with 16-byte ones. False, with nothing changed, when the processor lacks the wide ones.
  static bool UseWideStoresForTests(bool wide);

 private:
  void Unmap();

  const uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
  size_t length_ = 0;  // of the mapping: size_ rounded up to whole pages
};
