// bmp-to-ppm: decodes a ".bmp" with the program's own reader and writes it as binary PPM.

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "maps/PictureReader.h"
#include "tool/ToolCommand.h"

namespace {

// The longest int32 takes 11 characters, so the buffer always suffices; to_chars writes no
// terminator, and result.ptr marks the end.
void AppendNumber(std::vector<uint8_t>& out, int32_t value) {
  char text[16];
  auto result = std::to_chars(text, text + sizeof text, value);
  out.insert(out.end(), text, result.ptr);
}

// Declared ahead because the command entry and the function refer to each other.
int BmpToPpm(const std::vector<std::string>& args);

const ToolCommand kBmpToPpm{{"bmp-to-ppm"},
                            "IN.bmp OUT.ppm",
                            "decode a bitmap and write it as binary PPM (P6, RGB)",
                            BmpToPpm};

int BmpToPpm(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError(kBmpToPpm);
  DibSurface surface;
  std::string error;
  // Read as a bitmap whatever its name says.
  if (!PictureReader::Decode(PictureFormat::Bmp, PictureInput::File(args[0]), surface, &error)) {
    std::fprintf(stderr, "pkurevo-tool: %s: %s\n", args[0].c_str(), error.c_str());
    return 1;
  }
  std::vector<uint8_t> out{'P', '6', '\n'};
  AppendNumber(out, surface.width());
  out.push_back(' ');
  AppendNumber(out, surface.height());
  const char maxval[] = "\n255\n";
  // Five bytes leave out the string's terminating zero, which would otherwise count as the first
  // pixel byte. A 2 x 1 picture gets an 11-byte header, then 6 bytes of pixels.
  out.insert(out.end(), maxval, maxval + 5);
  out.reserve(out.size() + static_cast<size_t>(surface.width()) * surface.height() * 3);
  for (int32_t y = 0; y < surface.height(); ++y) {
    const uint8_t* p = surface.Row(y);
    for (int32_t x = 0; x < surface.width(); ++x, p += 3) {
      // The surface stores blue, green, red; PPM wants red first, so each triple is written
      // backwards.
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
    }
  }
  if (!WriteFileAtomically(args[1], out, &error)) {
    std::fprintf(stderr, "pkurevo-tool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Must stay below kBmpToPpm: objects in one source file are initialised in order of definition.
const ToolCommandRegistration kRegistration{kBmpToPpm};

}  // namespace
