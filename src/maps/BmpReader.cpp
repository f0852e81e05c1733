#include "maps/BmpReader.h"

#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "base/Cpus.h"
#include "base/LittleEndian.h"
#include "base/MappedFile.h"

// File layout, all little-endian:
//   file header (14): "BM", u32 file size, u32 reserved, u32 offset of the pixel data
//   core header (12): u32 size, u16 width, u16 height, u16 planes, u16 bits
//   info header (40): u32 size, i32 width, i32 height (negative: rows top-down), u16 planes,
//     u16 bits, u32 compression, u32 image size, i32 x/y resolution, u32 colours used,
//     u32 colours important; V2 (52) adds red, green, blue masks, V3 (56) the alpha mask,
//     V4 (108) and V5 (124) colour space data the reader does not need.
//   bit field masks (12 or 16) after a 40-byte header with compression 3 or 6
//   palette: 4 bytes per colour (blue, green, red, 0), 3 bytes after a core header
//   pixel rows, each padded to 4 bytes, bottom row first unless the height is negative.

namespace {

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;
constexpr uint64_t kMaxSurfaceBytes = uint64_t{1} << 31;
// Pixel data from this size on is read through a mapping of the file; for less, setting the
// mapping up costs more than the system calls it saves.
constexpr size_t kMapFrom = size_t{1} << 20;
// Pixel data from this size on is first read both ways, kProbeBytes each, to choose between
// the mapping and the kernel's read.
constexpr size_t kProbeFrom = size_t{16} << 20;
constexpr size_t kProbeBytes = size_t{256} << 10;
constexpr size_t kProbeRounds = 2;
// The most one piece of a read asks for (the kernel reads less than 2 GiB at a time).
constexpr size_t kMaxPiece = size_t{1} << 30;

std::string Num(uint64_t value) { return std::to_string(value); }

// Where the bytes come from: memory or an open file. Reads are exact: a short read fails.
class Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t size() const = 0;
  virtual bool ReadAt(uint64_t offset, uint8_t* dest, size_t count) = 0;
  // count consecutive rows of rowBytes each, row i into rows[i].
  virtual bool ReadRows(uint64_t offset, size_t rowBytes, uint8_t* const* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (!ReadAt(offset + i * rowBytes, rows[i], rowBytes)) return false;
    }
    return true;
  }
};

class MemorySource final : public Source {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, uint8_t* dest, size_t count) override {
    if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
    if (count) std::memcpy(dest, bytes_.data() + offset, count);
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
};

class FileSource final : public Source {
 public:
  // Takes over fd, open for reading on a regular file of size bytes.
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  uint64_t size() const override { return size_; }

  bool ReadAt(uint64_t offset, uint8_t* dest, size_t count) override {
    if (offset > size_ || count > size_ - offset) return false;
    while (count > 0) {
      ssize_t n = ::pread(fd_, dest, count, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      dest += n;
      offset += static_cast<uint64_t>(n);
      count -= static_cast<size_t>(n);
    }
    return true;
  }

  // Straight into the surface, out of a mapping of the file where it can be had (the page
  // cache's bytes copied once, with no system call per batch of rows), else by the kernel,
  // one system call per batch. A large picture is copied in up to four parts at once, no
  // more than the CPUs this process may use: the copy out of the page cache and the first
  // touch of the surface's pages are what a load costs, and both spread over cores.
  bool ReadRows(uint64_t offset, size_t rowBytes, uint8_t* const* rows, size_t count) override {
    if (rowBytes == 0 || count == 0) return true;
    if (offset > size_ || count > (size_ - offset) / rowBytes) return false;
    MappedFile mapping;
    if (rowBytes * count >= kMapFrom) mapping = MappedFile(fd_, size_);
    // Where the page cache holds the file in small pieces (a file cp wrote, for one), the
    // mapping takes a page table entry per 4 KiB and its copy costs twice the kernel's read;
    // in large pieces it is the cheaper. Nothing tells which: a large picture's first rows
    // are read both ways, and the rest the way that was quicker.
    const bool mapped =
        mapping.IsMapped() && !ReadSlowerThanMapping(mapping, offset, rowBytes, rows, count);
    if (probed_ > 0) {
      if (probed_ > count) return false;  // a probe failed: the file was cut
      offset += probed_ * rowBytes;
      rows += probed_;
      count -= probed_;
    }
    size_t parts = 1;
    if (rowBytes * count >= (size_t{16} << 20)) {
      parts = std::clamp<size_t>(static_cast<size_t>(UsableCpuCount()), 1, 4);
    }
    const size_t per = (count + parts - 1) / parts;
    std::vector<uint8_t> ok(parts, 0);
    std::vector<std::thread> helpers;
    auto part = [&](size_t p) {
      // With few, very long rows the last parts may get none (and must not point past rows).
      const size_t first = std::min(p * per, count);
      const size_t n = std::min(per, count - first);
      const uint64_t at = offset + first * rowBytes;
      // A file shortened under the mapping fails the copy, as a short read would.
      ok[p] = mapped ? mapping.CopyRows(at, rowBytes, rows + first, n)
                     : ReadRowsHere(at, rowBytes, rows + first, n);
    };
    for (size_t p = 1; p < parts; ++p) {
      try {
        helpers.emplace_back(part, p);
      } catch (const std::system_error&) {
        part(p);  // no thread to be had: read it here
      }
    }
    if (count > 0) part(0);
    for (auto& helper : helpers) helper.join();
    if (!std::all_of(ok.begin(), ok.end(), [](uint8_t v) { return v != 0; })) return false;
    // A file cut within the last page the copy read gives zeros there instead of a fault.
    return !mapping.IsMapped() || StillHolds(offset + count * rowBytes);
  }

 private:
  // Reads the first rows of a large picture out of the mapping and the next ones by the
  // kernel, in turn, kProbeRounds times each, and counts them in probed_ (beyond count when
  // a read failed): true when the mapping's quickest copy was slower than the kernel's
  // quickest read. Taking the quickest of each way keeps an interrupt or a first fault in one
  // of them from deciding the rest. False, nothing read, for a smaller picture.
  bool ReadSlowerThanMapping(const MappedFile& mapping, uint64_t offset, size_t rowBytes,
                             uint8_t* const* rows, size_t count) {
    probed_ = 0;
    const size_t probeRows = std::max<size_t>(1, kProbeBytes / rowBytes);
    if (rowBytes * count < kProbeFrom || 4 * kProbeRounds * probeRows > count) return false;
    // A surface's fresh pages cost their first touch to whichever way reaches them first:
    // touched here, they weigh on neither. Every byte of these rows is written below.
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    for (size_t i = 0; i < 2 * kProbeRounds * probeRows; ++i) {
      for (size_t at = 0; at < rowBytes; at += page) rows[i][at] = 0;
      rows[i][rowBytes - 1] = 0;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration mapped = Clock::duration::max();
    Clock::duration read = Clock::duration::max();
    for (size_t round = 0; round < kProbeRounds; ++round) {
      const size_t at = 2 * round * probeRows;
      const Clock::time_point start = Clock::now();
      const bool copied = mapping.CopyRows(offset + at * rowBytes, rowBytes, rows + at, probeRows);
      const Clock::time_point between = Clock::now();
      const bool readOk = copied && ReadRowsHere(offset + (at + probeRows) * rowBytes, rowBytes,
                                                 rows + at + probeRows, probeRows);
      const Clock::time_point end = Clock::now();
      if (!readOk) {
        probed_ = count + 1;
        return false;
      }
      mapped = std::min(mapped, between - start);
      read = std::min(read, end - between);
    }
    probed_ = 2 * kProbeRounds * probeRows;
    return read < mapped;
  }

  bool StillHolds(uint64_t end) const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 && static_cast<uint64_t>(info.st_size) >= end;
  }

  // Rows that follow one another in memory (a top-down picture) go into one piece of the
  // read: each piece costs the kernel a copy of its own.
  bool ReadRowsHere(uint64_t offset, size_t rowBytes, uint8_t* const* rows, size_t count) {
    std::array<iovec, 512> vec{};
    size_t done = 0;
    while (done < count) {
      size_t pieces = 0, batch = 0;
      while (done + batch < count && pieces < vec.size()) {
        const uintptr_t start = reinterpret_cast<uintptr_t>(rows[done + batch]);
        size_t run = 1;
        while (done + batch + run < count && (run + 1) * rowBytes <= kMaxPiece &&
               reinterpret_cast<uintptr_t>(rows[done + batch + run]) == start + run * rowBytes) {
          ++run;
        }
        vec[pieces++] = iovec{rows[done + batch], run * rowBytes};
        batch += run;
      }
      const uint64_t at = offset + done * rowBytes;
      ssize_t n = ::preadv(fd_, vec.data(), static_cast<int>(pieces), static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (static_cast<size_t>(n) != batch * rowBytes) {
        // A short read: finish this batch row by row.
        for (size_t i = 0; i < batch; ++i) {
          if (!ReadAt(at + i * rowBytes, rows[done + i], rowBytes)) return false;
        }
      }
      done += batch;
    }
    return true;
  }

  int fd_ = -1;
  uint64_t size_ = 0;
  size_t probed_ = 0;  // rows the last ReadRows read in its probe
};

// The input as the bitmap reader reads it: a file through pread or a mapping, bytes as they
// are. Nothing, with error set, when the file cannot be opened.
std::unique_ptr<Source> OpenSource(const PictureInput& input, std::string* error) {
  if (!input.IsFile()) return std::make_unique<MemorySource>(input.bytes());
  uint64_t size = 0;
  const int fd = input.OpenFile(size, error);
  if (fd < 0) return nullptr;
  return std::make_unique<FileSource>(fd, size);
}

// One colour component of a 16- or 32-bit pixel: (pixel & mask) >> shift, reduced to at
// most 8 bits, then widened to 0..255 by a table.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int drop = 0;
  std::array<uint8_t, 256> expand{};

  bool Set(uint32_t m) {
    mask = m;
    if (m == 0) return true;  // a missing component reads as 0
    shift = std::countr_zero(m);
    const uint32_t bits = m >> shift;
    if ((bits & (bits + 1)) != 0) return false;  // not one run of ones
    int width = std::popcount(bits);
    drop = width > 8 ? width - 8 : 0;
    width -= drop;
    const uint32_t max = (uint32_t{1} << width) - 1;
    for (uint32_t v = 0; v <= max; ++v) expand[v] = static_cast<uint8_t>((v * 255 + max / 2) / max);
    return true;
  }
  uint8_t Of(uint32_t pixel) const { return mask ? expand[((pixel & mask) >> shift) >> drop] : 0; }
};

struct Layout {
  int32_t width = 0;
  int32_t height = 0;  // rows, positive
  bool topDown = false;
  int bits = 0;
  uint32_t compression = kRgb;
  uint64_t dataOffset = 0;
  uint64_t rowBytes = 0;                   // bytes per file row of an uncompressed picture
  std::array<uint8_t, 256 * 3> palette{};  // blue, green, red; zero beyond the file's colours
  Channel red, green, blue;
  bool plain32 = false;  // 32 bits as blue, green, red, unused
};

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool ParseHeaders(Source& source, Layout& layout, std::string* error) {
  const uint64_t fileSize = source.size();
  uint8_t head[14 + 124 + 16] = {};
  const size_t headAvailable = static_cast<size_t>(std::min<uint64_t>(fileSize, sizeof head));
  if (headAvailable < 18 || !source.ReadAt(0, head, headAvailable)) {
    return Fail(error, "truncated file: no bitmap header");
  }
  LittleEndianReader file(std::span<const uint8_t>(head, headAvailable));
  if (file.U8() != 'B' || file.U8() != 'M') return Fail(error, "not a BMP file (no \"BM\")");
  file.Skip(8);
  const uint32_t offBits = file.U32();
  const uint32_t headerSize = file.U32();

  const bool core = headerSize == 12;
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124) {
    return Fail(error, "unsupported header size " + Num(headerSize));
  }
  if (14 + headerSize > headAvailable) return Fail(error, "truncated file: header cut short");

  LittleEndianReader info(std::span<const uint8_t>(head + 18, headerSize - 4));
  int64_t width = 0, height = 0;
  uint32_t planes = 0, clrUsed = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  if (core) {
    width = info.U16();
    height = info.U16();
    planes = info.U16();
    layout.bits = info.U16();
    layout.compression = kRgb;
  } else {
    width = info.I32();
    height = info.I32();
    planes = info.U16();
    layout.bits = info.U16();
    layout.compression = info.U32();
    info.Skip(12);  // image size, resolutions
    clrUsed = info.U32();
    info.Skip(4);
    if (headerSize >= 52) {
      masks[0] = info.U32();
      masks[1] = info.U32();
      masks[2] = info.U32();
    }
    if (headerSize >= 56) masks[3] = info.U32();
  }
  if (planes != 1) return Fail(error, "unsupported plane count " + Num(planes));
  if (width <= 0) return Fail(error, "width must be positive");
  if (height == 0) return Fail(error, "height must not be zero");
  layout.topDown = height < 0;
  if (height < 0) height = -height;
  if (height > INT32_MAX) return Fail(error, "height out of range");

  const int bits = layout.bits;
  const uint32_t compression = layout.compression;
  bool bitFields = false;
  switch (compression) {
    case kRgb:
      if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 &&
          bits != 32) {
        return Fail(error, "unsupported bit count " + Num(bits));
      }
      break;
    case kRle8:
    case kRle4:
      if (bits != (compression == kRle8 ? 8 : 4)) {
        return Fail(error, "RLE compression with " + Num(bits) + " bits per pixel");
      }
      if (layout.topDown) return Fail(error, "RLE picture stored top-down");
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (bits != 16 && bits != 32) {
        return Fail(error, "bit fields with " + Num(bits) + " bits per pixel");
      }
      bitFields = true;
      break;
    default:
      return Fail(error, "unsupported compression " + Num(compression));
  }

  const uint64_t surfaceBytes =
      static_cast<uint64_t>(DibSurface::StrideFor(width)) * static_cast<uint64_t>(height);
  if (surfaceBytes == 0 || surfaceBytes > kMaxSurfaceBytes) {
    return Fail(error, "picture too large: " + Num(static_cast<uint64_t>(width)) + " x " +
                           Num(static_cast<uint64_t>(height)));
  }
  layout.width = static_cast<int32_t>(width);
  layout.height = static_cast<int32_t>(height);

  uint64_t paletteOffset = 14 + uint64_t{headerSize};
  if (bitFields && headerSize == 40) {
    const size_t count = compression == kAlphaBitFields ? 4 : 3;
    if (paletteOffset + 4 * count > headAvailable) {
      return Fail(error, "truncated file: bit field masks missing");
    }
    LittleEndianReader m(std::span<const uint8_t>(head + paletteOffset, 4 * count));
    for (size_t i = 0; i < count; ++i) masks[i] = m.U32();
    paletteOffset += 4 * count;
  }
  if (bits == 16 || bits == 32) {
    if (!bitFields) {
      masks[0] = bits == 16 ? 0x7C00 : 0xFF0000;
      masks[1] = bits == 16 ? 0x03E0 : 0x00FF00;
      masks[2] = bits == 16 ? 0x001F : 0x0000FF;
    }
    if (bits == 16 && ((masks[0] | masks[1] | masks[2]) >> 16) != 0) {
      return Fail(error, "bit field mask wider than the pixel");
    }
    if (!layout.red.Set(masks[0]) || !layout.green.Set(masks[1]) || !layout.blue.Set(masks[2])) {
      return Fail(error, "bit field mask is not one run of bits");
    }
    layout.plain32 = bits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
  }

  if (offBits < paletteOffset) return Fail(error, "pixel data starts inside the header");
  layout.dataOffset = offBits;

  if (bits <= 8) {
    const size_t entry = core ? 3 : 4;
    uint64_t colours = uint64_t{1} << bits;
    if (core) {
      // Core files often hold fewer colours than the depth allows; the pixel offset says.
      colours = std::min<uint64_t>(colours, (offBits - paletteOffset) / entry);
    } else if (clrUsed != 0) {
      colours = std::min<uint64_t>(colours, clrUsed);
    }
    if (paletteOffset + colours * entry > fileSize) {
      return Fail(error, "palette runs past the end of the file");
    }
    std::array<uint8_t, 256 * 4> raw{};
    if (!source.ReadAt(paletteOffset, raw.data(), static_cast<size_t>(colours * entry))) {
      return Fail(error, "cannot read the palette");
    }
    for (uint64_t i = 0; i < colours; ++i) {
      std::memcpy(&layout.palette[i * 3], &raw[i * entry], 3);
    }
  }

  if (compression == kRle8 || compression == kRle4) {
    if (layout.dataOffset >= fileSize) return Fail(error, "truncated file: no pixel data");
    return true;
  }
  layout.rowBytes = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  // The last row's padding may be missing; its pixels may not.
  const uint64_t needed = (static_cast<uint64_t>(height) - 1) * layout.rowBytes +
                          (static_cast<uint64_t>(width) * bits + 7) / 8;
  if (layout.dataOffset > fileSize || needed > fileSize - layout.dataOffset) {
    return Fail(error, "truncated file: pixel data needs " + Num(needed) + " bytes, " +
                           Num(fileSize > layout.dataOffset ? fileSize - layout.dataOffset : 0) +
                           " present");
  }
  return true;
}

// The first `width` pixels of one file row of an uncompressed picture into a surface row.
void ConvertRow(const Layout& layout, const uint8_t* in, uint8_t* out, int32_t width) {
  const uint8_t* palette = layout.palette.data();
  switch (layout.bits) {
    case 1:
    case 2:
    case 4:
    case 8: {
      const int bits = layout.bits;
      const int perByte = 8 / bits;
      const unsigned mask = (1u << bits) - 1;
      for (int32_t x = 0; x < width; ++x) {
        const int slot = x % perByte;
        const unsigned index = (in[x / perByte] >> (8 - bits * (slot + 1))) & mask;
        std::memcpy(out + 3 * x, palette + 3 * index, 3);
      }
      break;
    }
    case 16:
      for (int32_t x = 0; x < width; ++x, in += 2, out += 3) {
        const uint32_t p = uint32_t{in[0]} | uint32_t{in[1]} << 8;
        out[0] = layout.blue.Of(p);
        out[1] = layout.green.Of(p);
        out[2] = layout.red.Of(p);
      }
      break;
    case 24:
      std::memcpy(out, in, static_cast<size_t>(width) * 3);
      break;
    case 32:
      if (layout.plain32) {
        for (int32_t x = 0; x < width; ++x, in += 4, out += 3) {
          out[0] = in[0];
          out[1] = in[1];
          out[2] = in[2];
        }
        break;
      }
      for (int32_t x = 0; x < width; ++x, in += 4, out += 3) {
        const uint32_t p =
            uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
        out[0] = layout.blue.Of(p);
        out[1] = layout.green.Of(p);
        out[2] = layout.red.Of(p);
      }
      break;
  }
}

uint8_t* SurfaceRow(DibSurface& surface, const Layout& layout, int64_t fileRow) {
  const int64_t y = layout.topDown ? fileRow : layout.height - 1 - fileRow;
  return surface.Row(static_cast<int32_t>(y));
}

// The file rows that land in a surface of `rows` rows: the picture's top rows.
void FileRowsShown(const Layout& layout, int32_t rows, int64_t& first, int64_t& end) {
  const int64_t shown = std::min<int64_t>(rows, layout.height);
  first = layout.topDown ? 0 : layout.height - shown;
  end = layout.topDown ? shown : layout.height;
}

bool DecodeUncompressed(Source& source, const Layout& layout, DibSurface& surface,
                        std::string* error) {
  const int64_t height = layout.height;
  const size_t rowBytes = static_cast<size_t>(layout.rowBytes);
  const size_t pixelBytes = (static_cast<size_t>(layout.width) * layout.bits + 7) / 8;
  // Whole rows where the file holds them; the last row perhaps without its padding.
  const bool lastRowShort = layout.dataOffset + layout.rowBytes * height > source.size();

  if (layout.bits == 24 && surface.width() == layout.width && surface.height() == layout.height) {
    // File rows and surface rows have the same length: read straight into the surface.
    const int64_t full = lastRowShort ? height - 1 : height;
    std::vector<uint8_t*> rows(static_cast<size_t>(full));
    for (int64_t i = 0; i < full; ++i) rows[i] = SurfaceRow(surface, layout, i);
    if (!source.ReadRows(layout.dataOffset, rowBytes, rows.data(), rows.size()) ||
        (lastRowShort && !source.ReadAt(layout.dataOffset + full * rowBytes,
                                        SurfaceRow(surface, layout, full), pixelBytes))) {
      return Fail(error, "cannot read the pixel data");
    }
    // The file's padding bytes landed in the surface's padding: clear them.
    const size_t pad =
        static_cast<size_t>(surface.stride()) - static_cast<size_t>(layout.width) * 3;
    if (pad) {
      for (int32_t y = 0; y < surface.height(); ++y) {
        std::memset(surface.Row(y) + layout.width * 3, 0, pad);
      }
    }
    return true;
  }

  const int32_t width = std::min(surface.width(), layout.width);
  // A surface's padding is black like the rest of what the picture does not cover.
  const size_t pad =
      static_cast<size_t>(surface.stride()) - static_cast<size_t>(surface.width()) * 3;
  int64_t first = 0, end = 0;
  FileRowsShown(layout, surface.height(), first, end);
  const size_t chunkRows = std::max<size_t>(1, (size_t{1} << 20) / rowBytes);
  std::vector<uint8_t> buffer(std::min<size_t>(chunkRows, static_cast<size_t>(end - first)) *
                              rowBytes);
  for (int64_t row = first; row < end;) {
    const size_t count = static_cast<size_t>(std::min<int64_t>(chunkRows, end - row));
    const bool includesLast = row + static_cast<int64_t>(count) == height;
    const size_t bytes =
        count * rowBytes - (includesLast && lastRowShort ? rowBytes - pixelBytes : 0);
    if (!source.ReadAt(layout.dataOffset + row * rowBytes, buffer.data(), bytes)) {
      return Fail(error, "cannot read the pixel data");
    }
    for (size_t i = 0; i < count; ++i) {
      uint8_t* out = SurfaceRow(surface, layout, row + i);
      ConvertRow(layout, buffer.data() + i * rowBytes, out, width);
      if (pad) std::memset(out + surface.width() * 3, 0, pad);
    }
    row += static_cast<int64_t>(count);
  }
  return true;
}

// RLE8 and RLE4, rows bottom-up. Pairs (n > 0, v): n pixels of v (RLE4: the two nibbles of v
// in turn). (0, 0) end of line, (0, 1) end of bitmap, (0, 2, dx, dy) move right and up,
// (0, n >= 3) n literal pixels, padded to an even byte count.
bool DecodeRle(Source& source, const Layout& layout, DibSurface& surface, std::string* error) {
  const bool four = layout.compression == kRle4;
  const int64_t width = layout.width;
  const int64_t height = layout.height;
  // No real stream is longer than a literal copy of every pixel plus a few bytes per row;
  // reading more would only feed a hostile file.
  const uint64_t limit = static_cast<uint64_t>(width * height) * 2 + height * 4 + (1u << 20);
  const uint64_t available = std::min(source.size() - layout.dataOffset, limit);
  std::vector<uint8_t> data(static_cast<size_t>(available));
  if (!source.ReadAt(layout.dataOffset, data.data(), data.size())) {
    return Fail(error, "cannot read the pixel data");
  }
  const uint8_t* palette = layout.palette.data();
  const size_t size = data.size();
  size_t i = 0;
  int64_t x = 0, row = 0;
  // Pixels beyond a smaller surface are checked like the others, then dropped.
  const int64_t shownWidth = std::min<int64_t>(surface.width(), width);
  const int64_t shownHeight = std::min<int64_t>(surface.height(), height);
  auto put = [&](unsigned index) {
    const int64_t y = height - 1 - row;
    if (x < shownWidth && y < shownHeight) {
      std::memcpy(surface.Row(static_cast<int32_t>(y)) + x * 3, palette + 3 * index, 3);
    }
    ++x;
  };
  for (;;) {
    if (size - i < 2) {
      if (row >= height) return true;  // every row done; the end code is missing
      return Fail(error, "truncated RLE data (no end of bitmap)");
    }
    const unsigned a = data[i], b = data[i + 1];
    i += 2;
    if (a > 0) {
      if (row >= height || x + a > width) return Fail(error, "RLE run past the end of the row");
      if (four) {
        for (unsigned k = 0; k < a; ++k) put(k % 2 == 0 ? b >> 4 : b & 15);
      } else {
        for (unsigned k = 0; k < a; ++k) put(b);
      }
    } else if (b == 0) {
      x = 0;
      ++row;
    } else if (b == 1) {
      return true;
    } else if (b == 2) {
      if (size - i < 2) return Fail(error, "truncated RLE data (delta)");
      x += data[i];
      row += data[i + 1];
      i += 2;
      if (x > width || row > height) return Fail(error, "RLE delta moves past the picture");
    } else {
      const size_t bytes = four ? (b + 1) / 2 : b;
      if (size - i < bytes) return Fail(error, "truncated RLE data (literal run)");
      if (row >= height || x + b > width) return Fail(error, "RLE run past the end of the row");
      for (unsigned k = 0; k < b; ++k) {
        put(four ? (k % 2 == 0 ? data[i + k / 2] >> 4 : data[i + k / 2] & 15) : data[i + k]);
      }
      i += bytes + (bytes & 1);
      if (i > size) i = size;
    }
  }
}

bool DecodeLaidOut(Source& source, const Layout& layout, DibSurface& surface, std::string* error) {
  return layout.compression == kRle8 || layout.compression == kRle4
             ? DecodeRle(source, layout, surface, error)
             : DecodeUncompressed(source, layout, surface, error);
}

// An uncompressed picture at least as large as the surface writes every pixel and the
// padding of every row.
bool WritesEveryByte(const Layout& layout, const DibSurface& surface) {
  return layout.compression != kRle8 && layout.compression != kRle4 &&
         surface.width() <= layout.width && surface.height() <= layout.height;
}

// over: the surface's bytes may hold anything, and every one of them is to be written.
bool Decode(const PictureInput& input, DibSurface& surface, bool over, std::string* error) {
  const std::unique_ptr<Source> source = OpenSource(input, error);
  Layout layout;
  if (!source || !ParseHeaders(*source, layout, error)) return false;
  if (over && !WritesEveryByte(layout, surface)) surface.Clear();
  return DecodeLaidOut(*source, layout, surface, error);
}

}  // namespace

bool BmpReader::ReadSize(const PictureInput& input, PictureSize& size, std::string* error) {
  const std::unique_ptr<Source> source = OpenSource(input, error);
  Layout layout;
  if (!source || !ParseHeaders(*source, layout, error)) return false;
  size = PictureSize{layout.width, layout.height};
  return true;
}

bool BmpReader::Check(const PictureInput& input, std::string* error) {
  DibSurface pixel;
  if (!pixel.Create(1, 1)) return Fail(error, "not enough memory");
  return DecodeInto(input, pixel, error);
}

bool BmpReader::DecodeInto(const PictureInput& input, DibSurface& surface, std::string* error) {
  return Decode(input, surface, false, error);
}

bool BmpReader::DecodeOver(const PictureInput& input, DibSurface& surface, std::string* error) {
  return Decode(input, surface, true, error);
}
