#pragma once

#include <string>
#include <vector>

#include "base/Ui.h"

// The files the program could not write (the landmark file, pass logs, the recording journal).
// A file's failure is told to the user once, in a message box naming the file and the cause,
// when it first fails; the writer keeps what it could not write and tries again, and a file
// that is written again is off the list (a later failure is told anew). Closing the program
// while a file still fails asks first. User-interface thread only.
class WriteFailures {
 public:
  explicit WriteFailures(Ui& ui) : ui_(ui) {}

  // A write of path failed with errnum (an errno value). Told at once the first time; a
  // failure that arrives while a message of this list is open waits until it is closed.
  void Failed(const std::string& path, int errnum);
  // path was written (or what it was to hold is no longer wanted).
  void Written(const std::string& path);

  // While quiet, failures are listed but not told (the closing question tells them).
  void SetQuiet(bool quiet) { quiet_ = quiet; }

  bool Failing(const std::string& path) const;
  bool any() const { return !failing_.empty(); }

  // Before the program ends: true when no file fails, or when the user chooses to leave
  // anyway (the default answer is to stay).
  bool AskBeforeClosing();

  static std::u16string FailureMessage(const std::string& path, int errnum);
  std::u16string ClosingQuestion() const;

 private:
  struct Failure {
    std::string path;
    int errnum = 0;
  };

  Ui& ui_;
  std::vector<Failure> failing_;
  std::vector<Failure> untold_;
  bool telling_ = false;
  bool quiet_ = false;
};
