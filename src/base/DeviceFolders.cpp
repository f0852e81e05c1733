/*
 * Finds the documents, sounds and state folders from the environment and maps paths between the
 * device's form and this machine's. Translate swaps a known device prefix for the local folder and
 * turns backslashes into slashes; ToDevicePath undoes this for paths inside the documents folder.
 * Both join folder and rest at the separator, which is why the folders lose their trailing slashes
 * first.
 */
#include "base/DeviceFolders.h"

#include <cstdlib>

#include "base/Text.h"

#ifndef PK_SOUNDS_DIR
#define PK_SOUNDS_DIR "/usr/local/share/pkurevo/sounds"
#endif

namespace {

// An unset variable reads as empty, so callers treat both alike.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool StartsWithFolder(std::string_view path, std::string_view prefix) {
  if (path.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = path[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  // The prefix must end at a separator or the path's end: "\Windows2\a.wav" is not inside
  // "\Windows".
  return path.size() == prefix.size() || path[prefix.size()] == '\\' || path[prefix.size()] == '/';
}

std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

DeviceFolders DeviceFolders::FromEnvironment() {
  DeviceFolders folders;
  folders.documents = Env("KUREVO_DOCUMENTS");
  if (folders.documents.empty()) folders.documents = Env("XDG_DOCUMENTS_DIR");
  if (folders.documents.empty()) folders.documents = Env("HOME") + "/Documents";
  folders.sounds = Env("KUREVO_SOUNDS");
  if (folders.sounds.empty()) folders.sounds = PK_SOUNDS_DIR;
  folders.documents = WithoutTrailingSlash(folders.documents);
  folders.sounds = WithoutTrailingSlash(folders.sounds);
  return folders;
}

std::string DeviceFolders::StateFolder() {
  // A relative XDG_STATE_HOME is invalid by the base directory rules and is ignored.
  std::string state = Env("XDG_STATE_HOME");
  if (state.empty() || state.front() != '/') state = Env("HOME") + "/.local/state";
  return WithoutTrailingSlash(state) + "/pkurevo";
}

std::string DeviceFolders::Translate(std::string_view path) const {
  std::string out;
  std::string_view rest = path;
  if (StartsWithFolder(path, "\\My Documents")) {
    out = documents;
    // 13 is the length of "\My Documents", so rest keeps its leading separator: with documents
    // "/d", "\My Documents\a.wav" gives "/d/a.wav".
    rest = path.substr(13);
  } else if (StartsWithFolder(path, "\\Windows")) {
    out = sounds;
    rest = path.substr(8);
  }
  for (char c : rest) out += (c == '\\') ? '/' : c;
  return out;
}

std::string DeviceFolders::Translate(std::u16string_view devicePath) const {
  return Translate(std::string_view(Utf8FromUtf16(devicePath)));
}

std::u16string DeviceFolders::ToDevicePath(std::string_view path) const {
  // The match is case-sensitive and needs a slash right after the folder: with documents "/d",
  // neither "/d2/a.wav" nor "/d" itself is translated.
  if (documents.empty() || documents == "/" || path.size() <= documents.size() ||
      path.substr(0, documents.size()) != documents || path[documents.size()] != '/') {
    return Utf16FromUtf8(path);
  }
  std::u16string out = u"\\My Documents";
  for (char16_t c : Utf16FromUtf8(path.substr(documents.size()))) out += c == u'/' ? u'\\' : c;
  return out;
}
