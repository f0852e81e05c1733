#pragma once

#include <string_view>

// Opens a file or web address with whatever the desktop opens it with, as the device's
// shell "open" verb does. The target is started and left running on its own.
class ShellOpener {
 public:
  virtual ~ShellOpener() = default;

  // fileReference: a device path ("\My Documents\a.jpg", translated at this moment), a path
  // of this machine, or an address beginning with "http" (passed as it is). It is always
  // handed over as one argument, never read by a shell. Failures are not reported.
  virtual void Open(std::u16string_view fileReference) = 0;
};
