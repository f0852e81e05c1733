#include "maps/PngReader.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "maps/PictureFile.h"

// libpng reports errors through a callback that must not return; it jumps back to the
// setjmp in Run. Nothing with a destructor lives in Run's frame: the memory it allocates is
// held by the Job outside it and freed there, so the jump skips no destructor.

namespace {

constexpr uint64_t kMaxSurfaceBytes = uint64_t{1} << 31;

enum class Mode { Header, Into };

struct Job {
  Mode mode = Mode::Header;
  DibSurface* surface = nullptr;
  std::span<const uint8_t> bytes;  // a picture in memory
  size_t position = 0;             // read position in bytes
  PictureSize size;
  int depth = 0, colourType = 0, interlace = 0;  // from the header, for Check
  unsigned char* scratch = nullptr;              // one row, malloc'ed; freed by the Job
  unsigned char* wide = nullptr;  // whole rows of an interlaced picture cut to a surface
  char message[200] = "";

  ~Job() {
    std::free(scratch);
    std::free(wide);
  }
};

[[noreturn]] void ErrorFn(png_structp png, png_const_charp text) {
  auto* job = static_cast<Job*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", text ? text : "damaged PNG data");
  png_longjmp(png, 1);
}

void WarningFn(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, size_t count) {
  auto* job = static_cast<Job*>(png_get_io_ptr(png));
  if (job->bytes.size() - job->position < count) png_error(png, "the file ends early");
  std::memcpy(out, job->bytes.data() + job->position, count);
  job->position += count;
}

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The decode itself. Returns false with job.message set on any failure.
bool Run(const PictureFile& picture, Job& job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, ErrorFn, WarningFn);
  if (!png) {
    std::snprintf(job.message, sizeof job.message, "not enough memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(job.message, sizeof job.message, "not enough memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (picture.stream()) {
    png_init_io(png, picture.stream());
  } else {
    job.bytes = picture.bytes();
    png_set_read_fn(png, &job, ReadBytes);
  }
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
  if (width > INT32_MAX || height > INT32_MAX ||
      static_cast<uint64_t>(DibSurface::StrideFor(width)) * height > kMaxSurfaceBytes) {
    std::snprintf(job.message, sizeof job.message, "picture too large: %u x %u", width, height);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  job.size = PictureSize{static_cast<int32_t>(width), static_cast<int32_t>(height)};
  job.depth = depth;
  job.colourType = colourType;
  job.interlace = interlace;
  if (job.mode == Mode::Header) {
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
  }

  // Every kind of pixel becomes 8-bit blue, green, red; alpha and transparency are dropped.
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (depth == 16) png_set_scale_16(png);
  png_set_strip_alpha(png);
  if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t{width} * 3) {
    std::snprintf(job.message, sizeof job.message, "unsupported PNG pixel format");
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }

  const size_t rowBytes = size_t{width} * 3;
  job.scratch = static_cast<unsigned char*>(std::malloc(rowBytes));
  png_uint_32 shownRows = 0;
  size_t shownBytes = 0;
  bool direct = false;  // the surface is at least as wide as the picture: rows go straight in
  if (job.mode == Mode::Into) {
    shownRows = std::min<png_uint_32>(height, static_cast<png_uint_32>(job.surface->height()));
    shownBytes = std::min<size_t>(rowBytes, size_t(job.surface->width()) * 3);
    direct = shownBytes == rowBytes;
    // The passes of an interlaced picture each fill part of a row: a cut row needs the whole
    // row kept between passes.
    if (!direct && passes > 1)
      job.wide = static_cast<unsigned char*>(std::malloc(rowBytes * shownRows));
  }
  if (!job.scratch || (!direct && passes > 1 && shownRows > 0 && !job.wide)) {
    std::snprintf(job.message, sizeof job.message, "not enough memory");
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      unsigned char* target = job.scratch;
      if (y < shownRows) {
        if (direct) {
          target = job.surface->Row(static_cast<int32_t>(y));
        } else if (job.wide) {
          target = job.wide + rowBytes * y;
        }
      }
      png_read_row(png, target, nullptr);
      if (y < shownRows && !direct && !job.wide) {
        std::memcpy(job.surface->Row(static_cast<int32_t>(y)), job.scratch, shownBytes);
      }
    }
  }
  // The chunks after the image data up to the end marker: a file cut there is damaged too.
  png_read_end(png, nullptr);
  if (job.wide) {
    for (png_uint_32 y = 0; y < shownRows; ++y) {
      std::memcpy(job.surface->Row(static_cast<int32_t>(y)), job.wide + rowBytes * y, shownBytes);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Runs the decoder over the input; false with error set on any failure.
bool Read(const PictureInput& input, Job& job, std::string* error) {
  const PictureFile picture(input, error);
  return picture.IsOpen() && (Run(picture, job) || picture.Fail(job.message, error));
}

// The image data as libpng takes it: one zlib stream over the run of IDAT chunks, inflating
// to at least every row of every pass (more is passed over), each row led by a filter type
// the decoder knows, and ending, checksum and all, before the run ends. Each of these the
// decoder refuses; checksums of the chunks alone miss a writer's broken stream. Inflates
// into a small buffer, unfiltering nothing.
class ImageDataCheck {
 public:
  ImageDataCheck(const PictureSize& size, int depth, int colourType, bool interlaced) {
    int channels = 1;
    if (colourType == PNG_COLOR_TYPE_RGB) channels = 3;
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
    if (colourType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
    const uint64_t bits = uint64_t(channels) * uint64_t(depth);
    const auto width = uint64_t(size.width);
    const auto height = uint64_t(size.height);
    auto add = [&](uint64_t columns, uint64_t rows) {
      if (columns > 0 && rows > 0) passes_.push_back({1 + (columns * bits + 7) / 8, rows});
    };
    if (!interlaced) {
      add(width, height);
    } else {
      // Adam7: the first column and row of each pass, and its steps.
      constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
      for (const auto& [x0, y0, dx, dy] : kPass) {
        add(width > uint64_t(x0) ? (width - x0 + dx - 1) / dx : 0,
            height > uint64_t(y0) ? (height - y0 + dy - 1) / dy : 0);
      }
    }
    ready_ = inflateInit(&stream_) == Z_OK;
    if (!ready_) failed_ = true;
  }
  ImageDataCheck(const ImageDataCheck&) = delete;
  ImageDataCheck& operator=(const ImageDataCheck&) = delete;
  ~ImageDataCheck() {
    if (ready_) inflateEnd(&stream_);
  }

  // False as soon as the data cannot decode. Bytes after the stream's end are passed over.
  bool Feed(const uint8_t* data, size_t size) {
    if (failed_ || ended_) return !failed_;
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    do {
      stream_.next_out = buffer_;
      stream_.avail_out = sizeof buffer_;
      const int result = inflate(&stream_, Z_NO_FLUSH);
      Scan(buffer_, sizeof buffer_ - stream_.avail_out);
      if (failed_) return false;
      if (result == Z_STREAM_END) {
        ended_ = true;
        break;
      }
      if (result != Z_OK && result != Z_BUF_ERROR) return Fail("damaged PNG data (compressed)");
      if (result == Z_BUF_ERROR) break;  // all input taken
    } while (stream_.avail_in > 0 || stream_.avail_out == 0);
    return true;
  }
  // True when the stream fed was whole and held every row.
  bool Finish() {
    if (failed_) return false;
    if (pass_ < passes_.size()) return Fail("the image data ends early");
    if (!ended_) return Fail("the image data's compressed stream ends early");
    return true;
  }
  const char* message() const { return message_; }

 private:
  struct Pass {
    uint64_t rowBytes;  // filter type and pixels
    uint64_t rows;
  };

  bool Fail(const char* text) {
    if (!failed_) message_ = text;
    failed_ = true;
    return false;
  }
  // Steps through the rows, checking the filter type at the start of each.
  void Scan(const uint8_t* data, size_t size) {
    size_t i = 0;
    while (i < size && pass_ < passes_.size()) {
      if (rowLeft_ == 0) {
        if (data[i] > PNG_FILTER_VALUE_PAETH) {
          Fail("damaged PNG data (filter type)");
          return;
        }
        rowLeft_ = passes_[pass_].rowBytes;
      }
      const auto n = static_cast<size_t>(std::min<uint64_t>(rowLeft_, size - i));
      rowLeft_ -= n;
      i += n;
      if (rowLeft_ == 0 && ++row_ == passes_[pass_].rows) {
        ++pass_;
        row_ = 0;
      }
    }
  }

  std::vector<Pass> passes_;
  size_t pass_ = 0;
  uint64_t row_ = 0;
  uint64_t rowLeft_ = 0;
  z_stream stream_{};
  bool ready_ = false;
  bool ended_ = false;
  bool failed_ = false;
  const char* message_ = "";
  uint8_t buffer_[1 << 16];
};

// The file as a chain of chunks (length, type, data, CRC-32 of type and data): the signature,
// IHDR first, at least one IDAT, IEND last, every checksum right. Bytes are fed by the
// caller in pieces of any size. The first run of IDAT chunks goes to the image data check.
class ChunkWalk {
 public:
  explicit ChunkWalk(ImageDataCheck& image) : image_(image) {}

  // False as soon as the bytes cannot be a whole PNG file.
  bool Feed(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size;) {
      if (failed_) return false;
      if (ended_) return true;  // what follows the end marker is never read
      if (at_ < 8) {            // the signature
        if (data[i++] != kSignature[at_++]) return Fail("not a PNG file");
        continue;
      }
      if (headerFill_ < 8) {  // length and type of the next chunk
        header_[headerFill_++] = data[i++];
        if (headerFill_ == 8) StartChunk();
        if (failed_) return false;
        continue;
      }
      if (dataLeft_ > 0) {  // chunk data, into the checksum
        const size_t n = static_cast<size_t>(std::min<uint64_t>(dataLeft_, size - i));
        crc_ = crc32(crc_, data + i, static_cast<uInt>(n));
        if (inImage_ && !image_.Feed(data + i, n)) return Fail(image_.message());
        dataLeft_ -= n;
        i += n;
        continue;
      }
      stored_ = stored_ << 8 | data[i++];
      if (++crcFill_ == 4) EndChunk();
      if (failed_) return false;
    }
    return !failed_;
  }
  // True when the bytes fed were one whole file.
  bool Finish() {
    if (failed_) return false;
    if (!ended_) return Fail(sawData_ ? "the file ends early" : "no image data");
    return true;
  }
  const char* message() const { return message_; }

 private:
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

  bool Fail(const char* text) {
    if (!failed_) message_ = text;
    failed_ = true;
    return false;
  }
  bool Is(const char* type) const { return std::memcmp(header_ + 4, type, 4) == 0; }
  void StartChunk() {
    const uint32_t length = uint32_t{header_[0]} << 24 | uint32_t{header_[1]} << 16 |
                            uint32_t{header_[2]} << 8 | header_[3];
    if (length > 0x7fffffffu) {
      Fail("damaged PNG chunk length");
      return;
    }
    // The decoder passes over ancillary chunks that come before the header; the first
    // critical chunk must be IHDR.
    const bool ancillary = (header_[4] & 0x20) != 0;
    if (!sawHeader_ && !ancillary && !Is("IHDR")) {
      Fail("no PNG header");
      return;
    }
    if (Is("IHDR")) sawHeader_ = true;
    // The decoder reads image data from the first run of IDAT chunks only.
    const bool firstRun = Is("IDAT") && (!sawData_ || inImage_);
    if (inImage_ && !firstRun && !image_.Finish()) {
      Fail(image_.message());
      return;
    }
    inImage_ = firstRun;
    if (Is("IDAT")) sawData_ = true;
    dataLeft_ = length;
    crc_ = crc32(crc32(0L, Z_NULL, 0), header_ + 4, 4);
    stored_ = 0;
    crcFill_ = 0;
  }
  void EndChunk() {
    // A damaged ancillary chunk (text, time...) is dropped by the decoder, not refused.
    const bool ancillary = (header_[4] & 0x20) != 0;
    if (stored_ != crc_ && !ancillary) {
      Fail(sawData_ ? "damaged PNG data (checksum)" : "damaged PNG chunk (checksum)");
      return;
    }
    if (Is("IEND")) {
      if (!sawData_) Fail("no image data");
      ended_ = true;
    }
    headerFill_ = 0;
  }

  size_t at_ = 0;
  uint8_t header_[8] = {};
  size_t headerFill_ = 0;
  uint64_t dataLeft_ = 0;
  uLong crc_ = 0;
  uint32_t stored_ = 0;
  int crcFill_ = 0;
  bool sawHeader_ = false;
  bool sawData_ = false;
  bool ended_ = false;
  bool failed_ = false;
  bool inImage_ = false;
  ImageDataCheck& image_;
  const char* message_ = "";
};

// Every byte of the file through the walk, until it ends or the walk fails; false when the
// file cannot be read.
bool WalkFile(std::FILE* file, ChunkWalk& walk) {
  std::vector<uint8_t> buffer(size_t{1} << 16);
  while (true) {
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
    if (n == 0) break;
    if (!walk.Feed(buffer.data(), n)) break;
  }
  return !std::ferror(file);
}

}  // namespace

bool PngReader::ReadSize(const PictureInput& input, PictureSize& size, std::string* error) {
  Job job;
  if (!Read(input, job, error)) return false;
  size = job.size;
  return true;
}

// The catalogue checks every picture of the folder, so it walks the chunks and inflates the
// image data without unfiltering or converting a pixel: a file cut short or changed anywhere
// fails its structure, a checksum or the stream, at the cost of reading it once.
bool PngReader::Check(const PictureInput& input, std::string* error) {
  Job header;
  if (!Read(input, header, error)) return false;
  const PictureFile picture(input, error);
  if (!picture.IsOpen()) return false;
  ImageDataCheck image(header.size, header.depth, header.colourType,
                       header.interlace != PNG_INTERLACE_NONE);
  ChunkWalk walk(image);
  if (!picture.stream()) {
    walk.Feed(picture.bytes().data(), picture.bytes().size());
  } else if (!WalkFile(picture.stream(), walk)) {
    return Fail(error, "cannot read " + input.path());
  }
  return walk.Finish() || picture.Fail(walk.message(), error);
}

bool PngReader::DecodeInto(const PictureInput& input, DibSurface& surface, std::string* error) {
  Job job;
  job.mode = Mode::Into;
  job.surface = &surface;
  return Read(input, job, error);
}
