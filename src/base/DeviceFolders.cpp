/*
 * Finds this machine's documents, sounds and state folders from environment variables with
 * fallbacks, and converts paths between the device's form and this machine's. FromEnvironment
 * fills both folders and trims their trailing slashes; the conversions in both directions rely on
 * that trimmed form. The desktop's user-dirs.dirs file is read only when neither KUREVO_DOCUMENTS
 * nor XDG_DOCUMENTS_DIR names a folder. The conversions work on the text alone and never check
 * that a file exists.
 */
#include "base/DeviceFolders.h"

#include <cstdlib>
#include <fstream>

#include "base/Text.h"

#ifndef PK_SOUNDS_DIR
#define PK_SOUNDS_DIR "/usr/local/share/pkurevo/sounds"
#endif

namespace {

// An unset variable and an empty one both come back empty, so one empty() test in the callers
// covers both.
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
  // The prefix must end at a folder boundary: "\Windows\a.wav" matches "\Windows", but
  // "\Windows2\a.wav" does not.
  return path.size() == prefix.size() || path[prefix.size()] == '\\' || path[prefix.size()] == '/';
}

// Stops at one character, so the root "/" survives instead of becoming empty.
std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The folder a key of user-dirs.dirs names, read as xdg-user-dirs reads it: a line
// KEY="$HOME/..." or KEY="/...", backslash escaping the next character; comments, other keys
// and lines of any other shape are skipped. The last valid line for the key wins. Empty when
// the file is missing or names none.
std::string UserDirsFolder(const std::string& file, std::string_view key, const std::string& home) {
  std::ifstream in(file);
  std::string line, found;
  while (std::getline(in, line)) {
    std::string_view rest = line;
    auto skipBlanks = [&rest] {
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    };
    skipBlanks();
    if (rest.substr(0, key.size()) != key) continue;
    rest.remove_prefix(key.size());
    skipBlanks();
    // This also rejects longer keys that merely begin with the wanted one, since another character
    // then stands where "=" must be.
    if (rest.empty() || rest.front() != '=') continue;
    rest.remove_prefix(1);
    skipBlanks();
    if (rest.empty() || rest.front() != '"') continue;
    rest.remove_prefix(1);
    std::string folder;
    if (rest.substr(0, 5) == "$HOME") {
      rest.remove_prefix(5);
      // Only the whole name $HOME counts: "$HOMES/x" is skipped.
      if (!rest.empty() && rest.front() != '/' && rest.front() != '"') continue;
      folder = home;
    } else if (rest.empty() || rest.front() != '/') {
      continue;
    }
    bool closed = false;
    while (!rest.empty()) {
      char c = rest.front();
      rest.remove_prefix(1);
      if (c == '"') {
        closed = true;
        break;
      }
      // Taken after the quote test, so an escaped quote joins the folder name instead of ending
      // it.
      if (c == '\\' && !rest.empty()) {
        c = rest.front();
        rest.remove_prefix(1);
      }
      folder += c;
    }
    // A value without its closing quote leaves an earlier valid one in place.
    if (closed && !folder.empty()) found = folder;
  }
  return found;
}

// The desktop's documents folder: $XDG_DOCUMENTS_DIR, else what user-dirs.dirs in
// $XDG_CONFIG_HOME (else ~/.config) names, else ~/Documents.
std::string XdgDocumentsFolder() {
  std::string folder = Env("XDG_DOCUMENTS_DIR");
  if (!folder.empty()) return folder;
  const std::string home = WithoutTrailingSlash(Env("HOME"));
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') config = home + "/.config";
  folder =
      UserDirsFolder(WithoutTrailingSlash(config) + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR", home);
  return folder.empty() ? home + "/Documents" : folder;
}

}  // namespace

DeviceFolders DeviceFolders::FromEnvironment() {
  DeviceFolders folders;
  folders.documents = Env("KUREVO_DOCUMENTS");
  if (folders.documents.empty()) folders.documents = XdgDocumentsFolder();
  folders.sounds = Env("KUREVO_SOUNDS");
  if (folders.sounds.empty()) folders.sounds = PK_SOUNDS_DIR;
  // With "/d/" left untrimmed, Translate would give "/d//a.wav", and ToDevicePath would look for
  // the separator one character too late.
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
    // 13 is the length of "\My Documents"; the rest keeps its leading separator, which joins it to
    // the folder.
    rest = path.substr(13);
  } else if (StartsWithFolder(path, "\\Windows")) {
    out = sounds;
    rest = path.substr(8);
  }
  // Only the remainder is converted, so a backslash in the configured folder's own name stays.
  for (char c : rest) out += (c == '\\') ? '/' : c;
  return out;
}

std::string DeviceFolders::Translate(std::u16string_view devicePath) const {
  return Translate(std::string_view(Utf8FromUtf16(devicePath)));
}

std::u16string DeviceFolders::ToDevicePath(std::string_view path) const {
  // Case matters here, unlike in Translate. With documents "/d", "/d/a/b.wav" becomes "\My
  // Documents\a\b.wav", while "/d" itself and "/d2/b.wav" come back unchanged.
  if (documents.empty() || documents == "/" || path.size() <= documents.size() ||
      path.substr(0, documents.size()) != documents || path[documents.size()] != '/') {
    return Utf16FromUtf8(path);
  }
  std::u16string out = u"\\My Documents";
  for (char16_t c : Utf16FromUtf8(path.substr(documents.size()))) out += c == u'/' ? u'\\' : c;
  return out;
}
