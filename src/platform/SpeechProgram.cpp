/*
 * Picks the speech command: a non-empty setting wins and is returned unchecked, otherwise the
 * helper is sought beside the running program, then in the install folder, then among the source
 * scripts.
 */
#include "platform/SpeechProgram.h"

#include <unistd.h>

#include <array>

#include "base/Text.h"
#include "settings/Settings.h"

#ifndef PK_INSTALL_BINDIR
#define PK_INSTALL_BINDIR "/usr/local/bin"
#endif
#ifndef PK_SOURCE_DIR
#define PK_SOURCE_DIR "."
#endif

namespace {

constexpr const char* kHelperName = "pkurevo-speak";

std::string ExecutableFolder() {
  std::array<char, 4096> buffer{};
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  // readlink writes no terminating zero, so the string takes its length from the result.
  std::string path(buffer.data(), static_cast<size_t>(length));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

}  // namespace

std::string ShippedSpeechHelper() {
  const std::string besideProgram = ExecutableFolder();
  for (const std::string& folder :
       {besideProgram, std::string(PK_INSTALL_BINDIR), std::string(PK_SOURCE_DIR "/scripts")}) {
    // When the program's own folder is unknown, joining would give "/pkurevo-speak", a file in the
    // root directory.
    if (folder.empty()) continue;
    const std::string path = folder + "/" + kHelperName;
    if (IsExecutable(path)) return path;
  }
  // With no executable found, the bare name is returned, so the result is never empty.
  return kHelperName;
}

std::string SpeechProgram(const SettingsStore& store) {
  const std::u16string command = ReadText(store, setting::kSpeechCommand);
  if (!command.empty()) return Utf8FromUtf16(command);
  return ShippedSpeechHelper();
}
