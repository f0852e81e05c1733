#include "maps/JpegReader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// clang-format off: jpeglib.h needs stdio first and has no include of its own for it.
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

#include "maps/PictureFile.h"

// libjpeg reports errors through a callback that must not return; it jumps back to the
// setjmp in Run. Nothing with a destructor lives in Run's frame: everything it allocates is
// held by the Job outside it and freed there, so the jump skips no destructor.

namespace {

constexpr uint64_t kMaxSurfaceBytes = uint64_t{1} << 31;
// Progressive pictures keep all their coefficients in memory; a hostile header must not
// make the decoder ask for more than this (it then fails with "insufficient memory").
constexpr long kMaxDecoderMemory = 1L << 30;

enum class Mode { Header, Check, Into };

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

// Warnings pass, except the two that mean data is missing: the decoder would fill the rest
// of the picture with grey and call it a success.
void EmitMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  const int code = info->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) ErrorExit(info);
  info->err->num_warnings++;
}

struct Job {
  Mode mode = Mode::Header;
  DibSurface* surface = nullptr;
  PictureSize size;
  unsigned char* scratch = nullptr;  // one output row, malloc'ed; freed by the Job
  std::string message;

  ~Job() { std::free(scratch); }
};

// The decode itself. Returns false with job.message set on any failure.
bool Run(const PictureFile& picture, Job& job) {
  jpeg_decompress_struct info;
  ErrorManager manager;
  info.err = jpeg_std_error(&manager.base);
  manager.base.error_exit = ErrorExit;
  manager.base.emit_message = EmitMessage;
  manager.message[0] = '\0';
  jpeg_create_decompress(&info);
  if (setjmp(manager.jump)) {
    jpeg_destroy_decompress(&info);
    job.message = manager.message[0] ? manager.message : "damaged JPEG data";
    return false;
  }
  info.mem->max_memory_to_use = kMaxDecoderMemory;
  if (picture.stream()) {
    jpeg_stdio_src(&info, picture.stream());
  } else {
    if (picture.bytes().empty()) {
      jpeg_destroy_decompress(&info);
      job.message = "empty file";
      return false;
    }
    jpeg_mem_src(&info, picture.bytes().data(), static_cast<unsigned long>(picture.bytes().size()));
  }
  jpeg_read_header(&info, TRUE);
  const uint64_t width = info.image_width;
  const uint64_t height = info.image_height;
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
      static_cast<uint64_t>(DibSurface::StrideFor(static_cast<int64_t>(width))) * height >
          kMaxSurfaceBytes) {
    jpeg_destroy_decompress(&info);
    job.message = "picture too large: " + std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&info);
    job.message = "CMYK pictures are not supported";
    return false;
  }
  job.size = PictureSize{static_cast<int32_t>(width), static_cast<int32_t>(height)};
  if (job.mode == Mode::Header) {
    jpeg_destroy_decompress(&info);
    return true;
  }

  // Straight into the surface's byte order: blue, green, red.
  info.out_color_space = JCS_EXT_BGR;
  if (job.mode == Mode::Check) {
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
  }
  jpeg_start_decompress(&info);
  const JDIMENSION outWidth = info.output_width;
  job.scratch = static_cast<unsigned char*>(std::malloc(size_t{outWidth} * 3));
  if (!job.scratch) {
    jpeg_destroy_decompress(&info);
    job.message = "not enough memory";
    return false;
  }
  JDIMENSION shownRows = 0;
  JDIMENSION shownColumns = 0;
  if (job.mode == Mode::Into) {
    shownRows =
        std::min<JDIMENSION>(info.output_height, static_cast<JDIMENSION>(job.surface->height()));
    shownColumns = std::min<JDIMENSION>(outWidth, static_cast<JDIMENSION>(job.surface->width()));
  }
  while (info.output_scanline < shownRows) {
    const JDIMENSION y = info.output_scanline;
    uint8_t* row = job.surface->Row(static_cast<int32_t>(y));
    // A surface as wide as the picture takes the row directly; a narrower one its left part.
    const bool direct = shownColumns == outWidth;
    JSAMPROW target = direct ? row : job.scratch;
    jpeg_read_scanlines(&info, &target, 1);
    if (!direct) std::memcpy(row, job.scratch, size_t{shownColumns} * 3);
  }
  if (info.output_scanline < info.output_height) {
    // Below the surface: read, but not converted. The last row is decoded for real: a skip
    // to the very end would not read the data at all.
    const JDIMENSION rest = info.output_height - info.output_scanline;
    if (job.mode == Mode::Into && rest > 1) jpeg_skip_scanlines(&info, rest - 1);
    while (info.output_scanline < info.output_height) {
      JSAMPROW target = job.scratch;
      jpeg_read_scanlines(&info, &target, 1);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// Runs the decoder over the input; false with error set on any failure.
bool Read(const PictureInput& input, Job& job, std::string* error) {
  const PictureFile picture(input, error);
  return picture.IsOpen() && (Run(picture, job) || picture.Fail(job.message, error));
}

}  // namespace

bool JpegReader::ReadSize(const PictureInput& input, PictureSize& size, std::string* error) {
  Job job;
  if (!Read(input, job, error)) return false;
  size = job.size;
  return true;
}

bool JpegReader::Check(const PictureInput& input, std::string* error) {
  Job job;
  job.mode = Mode::Check;
  return Read(input, job, error);
}

bool JpegReader::DecodeInto(const PictureInput& input, DibSurface& surface, std::string* error) {
  Job job;
  job.mode = Mode::Into;
  job.surface = &surface;
  return Read(input, job, error);
}
