#pragma once

#include <string>
#include <vector>

#include "alarms/ChildProcess.h"
#include "alarms/ShellOpener.h"
#include "base/DeviceFolders.h"

// Opens file references with the desktop's opener program (xdg-open): "opener TARGET",
// TARGET being the translated path or the address as it is. The opener is started and not
// waited for, since it may stay until the viewer it starts is closed; ended openers are
// reaped at the next Open. UI thread only.
class XdgShellOpener final : public ShellOpener {
 public:
  explicit XdgShellOpener(DeviceFolders folders, std::string opener = "xdg-open");

  void Open(std::u16string_view fileReference) override;

  // What Open hands to the opener for fileReference: an address beginning with "http" as it
  // is, anything else translated to a path of this machine. A path that would read as an
  // option ("-x") is made "./-x".
  std::string Target(std::u16string_view fileReference) const;

 private:
  DeviceFolders folders;
  std::string opener;
  std::vector<ChildProcess> started;
};
