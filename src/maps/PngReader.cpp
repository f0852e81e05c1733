#include "maps/PngReader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "maps/PictureFile.h"

// libpng reports errors through a callback that must not return; it jumps back to the
// setjmp in Run. Nothing with a destructor lives in Run's frame: the memory it allocates is
// held by the Job outside it and freed there, so the jump skips no destructor.

namespace {

constexpr uint64_t kMaxSurfaceBytes = uint64_t{1} << 31;

enum class Mode { Header, Check, Into };

struct Job {
  Mode mode = Mode::Header;
  DibSurface* surface = nullptr;
  std::FILE* file = nullptr;       // either a file
  std::span<const uint8_t> bytes;  // or bytes in memory
  size_t position = 0;             // read position in bytes
  PngReader::Size size;
  unsigned char* scratch = nullptr;  // one row, malloc'ed; freed by the Job
  unsigned char* wide = nullptr;     // whole rows of an interlaced picture cut to a surface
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
bool Run(Job& job) {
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
  if (job.file) {
    png_init_io(png, job.file);
  } else {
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
  job.size = PngReader::Size{static_cast<int32_t>(width), static_cast<int32_t>(height)};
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
  if (job.wide) {
    for (png_uint_32 y = 0; y < shownRows; ++y) {
      std::memcpy(job.surface->Row(static_cast<int32_t>(y)), job.wide + rowBytes * y, shownBytes);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool RunOnFile(const std::string& path, Job& job, std::string* error) {
  PictureFilePtr file = OpenPictureFile(path, error);
  if (!file) return false;
  job.file = file.get();
  if (!Run(job)) return Fail(error, path + ": " + job.message);
  return true;
}

bool RunOnBytes(std::span<const uint8_t> bytes, Job& job, std::string* error) {
  job.bytes = bytes;
  if (!Run(job)) return Fail(error, job.message);
  return true;
}

bool Decoded(bool ok, DibSurface& surface) {
  if (!ok) surface.Release();
  return ok;
}

bool CreateFor(const PngReader::Size& size, DibSurface& surface, std::string* error) {
  if (surface.Create(size.width, size.height)) return true;
  return Fail(error, "not enough memory for a " + std::to_string(size.width) + " x " +
                         std::to_string(size.height) + " picture");
}

}  // namespace

bool PngReader::ReadSize(const std::string& path, Size& size, std::string* error) {
  Job job;
  if (!RunOnFile(path, job, error)) return false;
  size = job.size;
  return true;
}

bool PngReader::ReadSize(std::span<const uint8_t> bytes, Size& size, std::string* error) {
  Job job;
  if (!RunOnBytes(bytes, job, error)) return false;
  size = job.size;
  return true;
}

bool PngReader::Load(const std::string& path, DibSurface& surface, std::string* error) {
  surface.Release();
  Size size;
  if (!ReadSize(path, size, error) || !CreateFor(size, surface, error)) return false;
  return Decoded(LoadInto(path, surface, error), surface);
}

bool PngReader::Decode(std::span<const uint8_t> bytes, DibSurface& surface, std::string* error) {
  surface.Release();
  Size size;
  if (!ReadSize(bytes, size, error) || !CreateFor(size, surface, error)) return false;
  return Decoded(DecodeInto(bytes, surface, error), surface);
}

bool PngReader::LoadInto(const std::string& path, DibSurface& surface, std::string* error) {
  if (!surface.IsValid()) return Fail(error, "no surface to decode into");
  Job job;
  job.mode = Mode::Into;
  job.surface = &surface;
  return RunOnFile(path, job, error);
}

bool PngReader::DecodeInto(std::span<const uint8_t> bytes, DibSurface& surface,
                           std::string* error) {
  if (!surface.IsValid()) return Fail(error, "no surface to decode into");
  Job job;
  job.mode = Mode::Into;
  job.surface = &surface;
  return RunOnBytes(bytes, job, error);
}

bool PngReader::Check(const std::string& path, std::string* error) {
  Job job;
  job.mode = Mode::Check;
  return RunOnFile(path, job, error);
}

bool PngReader::Check(std::span<const uint8_t> bytes, std::string* error) {
  Job job;
  job.mode = Mode::Check;
  return RunOnBytes(bytes, job, error);
}
