// A real writer (the tool's bmp-to-ppm) stopped by SIGKILL at the very moment of its rename,
// and the syncs of a finished write in their order, both seen through strace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "render/DrawingContext.h"
#include "support/BmpWriter.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

const char kRenames[] = "rename,renameat,renameat2";

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

class KilledWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsOnPath("strace")) GTEST_SKIP() << "strace is not installed";
    bmpwriter::Image image{2, 1, {Rgb(1, 2, 3), Rgb(4, 5, 6)}};
    const auto bytes = bmpwriter::Write(image, bmpwriter::Options{});
    WriteFileText(dir_.File("in.bmp"), std::string(bytes.begin(), bytes.end()));
  }
  std::string Folder() const { return dir_.path() + "/out"; }
  std::string Out() const { return Folder() + "/map.ppm"; }
  // bmp-to-ppm in.bmp out/map.ppm under strace with the given options.
  ProgramResult Convert(std::vector<std::string> args) {
    args.insert(args.begin(), "strace");
    // The leak checker of a sanitizer build cannot work under ptrace; the tool's leaks are
    // checked by its other tests.
    const char* asan = std::getenv("ASAN_OPTIONS");
    args.insert(args.begin(),
                std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
    for (const std::string& a : {std::string("--"), std::string(PK_TOOL), std::string("bmp-to-ppm"),
                                 dir_.File("in.bmp"), Out()}) {
      args.push_back(a);
    }
    return RunProgram("/usr/bin/env", args);
  }
  TempDir dir_;
  const std::string ppm_ = std::string("P6\n2 1\n255\n\x01\x02\x03\x04\x05\x06", 17);
};

TEST_F(KilledWrite, TheNextWriteRemovesWhatTheKilledOneLeft) {
  std::filesystem::create_directory(Folder());
  WriteFileText(Out(), "the old picture");
  const ProgramResult killed =
      Convert({"-f", "-qq", "-o", "/dev/null", "-e", std::string("trace=") + kRenames, "-e",
               std::string("inject=") + kRenames + ":signal=SIGKILL"});
  EXPECT_NE(killed.exitCode, 0);
  // Killed between its sync and its rename: the old file whole, the new one beside it.
  ASSERT_EQ(Names(Folder()).size(), 2u);
  EXPECT_EQ(ReadFileText(Out()), "the old picture");

  const ProgramResult next = Convert({"-qq", "-o", "/dev/null", "-e", "trace=none"});
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(Names(Folder()), (std::set<std::string>{"map.ppm"}));
  EXPECT_EQ(ReadFileText(Out()), ppm_);
}

// The file's data is synced before the rename, the folder after it: a power cut then leaves
// the old file or the whole new one, and never undoes a write that was reported done.
TEST_F(KilledWrite, TheFolderIsSyncedAfterTheRename) {
  std::filesystem::create_directory(Folder());  // a new file: only the folder's sync keeps it
  const std::string log = dir_.File("strace.log");
  const ProgramResult r = Convert({"-f", "-qq", "-s", "4096", "-o", log, "-e",
                                   std::string("trace=openat,fsync,fdatasync,") + kRenames});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::ifstream in(log);
  std::string line, folderFd, tempFd;
  enum { kBefore, kSynced, kRenamed, kFolderSynced } stage = kBefore;
  auto resultOf = [](const std::string& l) { return l.substr(l.rfind("= ") + 2); };
  while (std::getline(in, line)) {
    if (line.find("openat(") != std::string::npos &&
        line.find("\"" + Folder() + "\", O_RDONLY") != std::string::npos &&
        line.find("O_DIRECTORY") != std::string::npos) {
      folderFd = resultOf(line);
    } else if (line.find("openat(") != std::string::npos &&
               line.find(Out() + ".tmp-") != std::string::npos) {
      tempFd = resultOf(line);
    } else if (!tempFd.empty() && stage == kBefore &&
               line.find("fsync(" + tempFd + ")") != std::string::npos) {
      stage = kSynced;
    } else if (stage == kSynced && line.find("rename") != std::string::npos &&
               line.find("\"" + Out() + "\"") != std::string::npos) {
      stage = kRenamed;
    } else if (stage == kRenamed && !folderFd.empty() &&
               line.find("fsync(" + folderFd + ")") != std::string::npos) {
      stage = kFolderSynced;
    }
  }
  EXPECT_EQ(stage, kFolderSynced) << ReadFileText(log);
  EXPECT_EQ(ReadFileText(Out()), ppm_);
}

}  // namespace
