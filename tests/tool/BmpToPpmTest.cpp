/*
 * Runs the built tool through a shell on small BMP files and checks its exit status, its messages
 * and the PPM it writes.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "base/FileIo.h"
#include "render/DrawingContext.h"
#include "support/BmpWriter.h"
#include "support/TempDir.h"

namespace {

struct Result {
  int status = -1;
  std::string output;
};

// Runs the real tool; output is what it printed on stderr.
Result RunTool(const std::string& args) {
  Result r;
  // The shell joins stderr to stdout, the one stream popen reads. It also splits args at spaces,
  // so paths in it must contain none.
  FILE* pipe = ::popen((std::string(PK_TOOL) + " " + args + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) r.output.append(buffer, n);
  // pclose waits for the shell and returns a wait status, which still has to be decoded.
  const int raw = ::pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

}  // namespace

TEST(BmpToPpm, WritesTheDecodedPictureAsRgbPpm) {
  TempDir dir;
  bmpwriter::Image image{3,
                         2,
                         {Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9),  //
                          Rgb(10, 11, 12), Rgb(13, 14, 15), Rgb(255, 0, 128)}};
  bmpwriter::Options options;
  options.bits = 4;
  options.coding = bmpwriter::Coding::Rle;
  // The six pixels all differ and fit the 16 colours that 4 bits can index, so they serve as the
  // palette too.
  options.palette = image.pixels;
  const auto bytes = bmpwriter::Write(image, options);
  WriteFileText(dir.File("in.bmp"), std::string(bytes.begin(), bytes.end()));
  const Result r = RunTool("bmp-to-ppm " + dir.File("in.bmp") + " " + dir.File("out.ppm"));
  ASSERT_EQ(r.status, 0) << r.output;
  // Three by two pixels of three bytes make 18 bytes after the header. The last three are given
  // with a length, because the zero in ff 00 80 would end a C string.
  const std::string expected = std::string("P6\n3 2\n255\n") +
                               "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f" +
                               std::string("\xff\x00\x80", 3);
  EXPECT_EQ(ReadFileText(dir.File("out.ppm")), expected);
}

TEST(BmpToPpm, RefusedFileGivesItsErrorAndExitStatusOne) {
  TempDir dir;
  // The length keeps the zero bytes. At 16 bytes the file stops inside the info header, which
  // follows the 14-byte file header.
  WriteFileText(dir.File("bad.bmp"), std::string("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0", 16));
  Result r = RunTool("bmp-to-ppm " + dir.File("bad.bmp") + " " + dir.File("out.ppm"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("truncated"), std::string::npos) << r.output;
  EXPECT_FALSE(FileExists(dir.File("out.ppm")));
  r = RunTool("bmp-to-ppm " + dir.File("missing.bmp") + " " + dir.File("out.ppm"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("cannot open"), std::string::npos) << r.output;
  // A missing argument gives 2, apart from the 1 of a file that could not be converted.
  EXPECT_EQ(RunTool("bmp-to-ppm onlyone").status, 2);
}
