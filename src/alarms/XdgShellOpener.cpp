/*
 * Starts one opener process per reference and keeps its handle in started, so that a later Open
 * can reap it without ever waiting.
 */
#include "alarms/XdgShellOpener.h"

#include <algorithm>
#include <utility>

#include "base/Text.h"

XdgShellOpener::XdgShellOpener(DeviceFolders folders, std::string opener)
    : folders(std::move(folders)), opener(std::move(opener)) {}

std::string XdgShellOpener::Target(std::u16string_view fileReference) const {
  if (fileReference.starts_with(u"http")) return Utf8FromUtf16(fileReference);
  std::string path = folders.Translate(fileReference);
  if (path.starts_with("-")) path.insert(0, "./");
  return path;
}

void XdgShellOpener::Open(std::u16string_view fileReference) {
  // Reap first, then drop: the predicate of erase_if must not change the elements.
  for (ChildProcess& child : started) child.IsRunning();
  // A reaped child has pid -1, so only openers still running stay in the list.
  std::erase_if(started, [](const ChildProcess& child) { return child.pid() <= 0; });
  // Tested after the clean-up, so an empty reference still reaps ended openers.
  if (fileReference.empty()) return;
  if (auto child = ChildProcess::Spawn({opener, Target(fileReference)})) {
    started.push_back(std::move(*child));
  }
}
