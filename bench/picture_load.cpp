// Loading a 6000 x 4000 map as JPEG and as PNG into a surface, against the plain decoders
// on the same file: djpeg (the libjpeg-turbo program, writing to /dev/null) and libjpeg or
// libpng decoding rows into a buffer with their defaults. Also what the map catalogue pays
// per picture to learn that its data decodes (Check), beside the bitmap reader's check.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "alarms/ChildProcess.h"
#include "base/FileIo.h"
#include "maps/PictureReader.h"
#include "support/BmpWriter.h"
#include "support/PictureWriter.h"

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;

// Something like a scanned map: smooth shaded ground, a grid of roads, some grain.
bmpwriter::Image MapLikeImage() {
  bmpwriter::Image image{kWidth, kHeight, {}};
  image.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
  uint32_t seed = 7;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const uint32_t grain = seed >> 29;
      const bool road = x % 250 < 4 || y % 310 < 3;
      const auto r = static_cast<uint8_t>(road ? 40 : 200 + (x / 60) % 40 + grain);
      const auto g = static_cast<uint8_t>(road ? 40 : 190 + (y / 50) % 50 + grain);
      const auto b = static_cast<uint8_t>(road ? 40 : 150 + ((x + y) / 80) % 60);
      image.pixels[static_cast<size_t>(y) * kWidth + x] = Rgb(r, g, b);
    }
  }
  return image;
}

// Written once per run and removed at exit.
struct MapFiles {
  std::string jpeg, png, bmp;
  MapFiles() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/pkurevo-bench-" + std::to_string(::getpid());
    jpeg = base + ".jpg";
    png = base + ".png";
    bmp = base + ".bmp";
    const bmpwriter::Image image = MapLikeImage();
    WriteFileAtomically(jpeg, picturewriter::Jpeg(image, {90}));
    WriteFileAtomically(png, picturewriter::Png(image));
    WriteFileAtomically(bmp, bmpwriter::Write(image, {}));
  }
  ~MapFiles() {
    ::unlink(jpeg.c_str());
    ::unlink(png.c_str());
    ::unlink(bmp.c_str());
  }
};

const MapFiles& Files() {
  static const MapFiles files;
  return files;
}

void Load(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    DibSurface surface;
    std::string error;
    if (!PictureReader::Load(path, surface, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(surface.bits());
  }
}

void Check(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    std::string error;
    if (!PictureReader::Check(path, &error)) state.SkipWithError(error.c_str());
  }
}

void JpegLoad(benchmark::State& state) { Load(state, Files().jpeg); }
void PngLoad(benchmark::State& state) { Load(state, Files().png); }
void JpegCheck(benchmark::State& state) { Check(state, Files().jpeg); }
void PngCheck(benchmark::State& state) { Check(state, Files().png); }
void BmpCheck(benchmark::State& state) { Check(state, Files().bmp); }

void Djpeg(benchmark::State& state) {
  const std::string& path = Files().jpeg;
  for (auto _ : state) {
    std::string error;
    auto child = ChildProcess::Spawn({"djpeg", "-outfile", "/dev/null", path}, &error);
    if (!child) {
      state.SkipWithError(("djpeg: " + error).c_str());
      break;
    }
    const auto status = child->Wait(std::chrono::minutes(1));
    if (!status || *status != 0) state.SkipWithError("djpeg failed");
  }
}

// libjpeg with its defaults (RGB output, the default IDCT), rows into one buffer.
void PlainLibjpeg(benchmark::State& state) {
  const auto bytes = ReadWholeFile(Files().jpeg);
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes->data(), bytes->size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = pixels.data() + size_t{info.output_scanline} * info.output_width * 3;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.data());
  }
}

// libpng with its defaults (RGB rows as stored), rows into one buffer, from the file.
void PlainLibpng(benchmark::State& state) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  for (auto _ : state) {
    std::FILE* file = std::fopen(Files().png.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    for (int32_t y = 0; y < kHeight; ++y) {
      png_read_row(png, pixels.data() + size_t(y) * kWidth * 3, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.data());
  }
}

BENCHMARK(JpegLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainLibjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PngLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainLibpng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(JpegCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PngCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BmpCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
