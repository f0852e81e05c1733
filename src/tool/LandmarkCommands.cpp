// pkurevo-tool landmarks to-mm5 / to-mm4: between the landmark file and the exchange file.

#include <cstdio>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "base/Text.h"
#include "base/Ui.h"
#include "data/Landmark.h"
#include "data/LandmarkExchange.h"
#include "data/LandmarkFile.h"
#include "data/TextFile.h"
#include "tool/ToolCommand.h"

namespace {

// Message boxes become lines on stdout, printed once the command has succeeded; a duplicate
// question is answered "No" (add).
class PrintingUi final : public HeadlessUi {
 public:
  MessageResult MessageBox(const std::u16string& text, const std::u16string&,
                           MessageButtons buttons, MessageIcon) override {
    // Returned before the text is added, so a question leaves no line among the messages.
    if (buttons == MessageButtons::YesNoCancel) return MessageResult::No;
    lines_ += Utf8FromUtf16(text) + "\n";
    return MessageResult::Ok;
  }
  // Prints the collected messages and gives exit code 0. Call it last, after the output file is
  // written, because a command that fails must not print them.
  int Succeed() const {
    std::fputs(lines_.c_str(), stdout);
    return 0;
  }

 private:
  std::string lines_;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "pkurevo-tool: %s\n", message.c_str());
  return 1;
}

// Declared here because the registrations below take their addresses.
int ToMm5(const std::vector<std::string>& args);
int ToMm4(const std::vector<std::string>& args);

// The entry has no name of its own here, so the function finds it again through Command when it
// needs the usage text.
const ToolCommandRegistration kToMm5({{"landmarks", "to-mm5"},
                                      "IN.mm4 OUT.mm5",
                                      "export a landmark file as an exchange file",
                                      ToMm5});
const ToolCommandRegistration kToMm4(
    {{"landmarks", "to-mm4"},
     "IN.mm5 OUT.mm4",
     "import an exchange file into an empty landmark table and write it as a landmark file",
     ToMm4});

// Looks up a registered "landmarks" command by its second word, as in Command("to-mm5").
const ToolCommand& Command(const char* last) {
  for (const ToolCommand& command : ToolCommands()) {
    // The size is tested first, so the second word of a one-word command is not accessed.
    if (command.words.size() == 2 && command.words[0] == "landmarks" && command.words[1] == last)
      return command;
  }
  // Reached when no entry matches. It needs a registry that is not empty, which the two
  // registrations above provide.
  return ToolCommands().front();
}

int ToMm5(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError(Command("to-mm5"));
  int32_t count = 0;
  LandmarkSlots slots;
  std::string error;
  switch (ReadLandmarkFileAt(args[0], count, slots, &error)) {
    case LandmarkReadResult::NoFile:
      // The reader's reason names the path already; a missing file has none.
      return Fail(error.empty() ? "cannot open " + args[0] + ": No such file or directory" : error);
    case LandmarkReadResult::Damaged:
      return Fail("damaged landmark file " + error);
    case LandmarkReadResult::Read:
      break;
  }
  PrintingUi ui;
  // Messages collected in ui are dropped on this path, leaving just the error on stderr.
  if (!ExportLandmarks(args[1], count, slots, ui, &error)) return Fail(error);
  return ui.Succeed();
}

// Checks the first line by itself before the import, so that a file of another kind is refused
// with a clear reason. The same open file then goes to ImportLandmarks.
int ToMm4(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError(Command("to-mm4"));
  TextFile file;
  std::string error;
  if (!file.Open(args[0], &error)) return Fail(error);
  std::u16string first;
  file.ResetReading();
  if (!file.ReadLine(first)) return Fail(args[0] + ": empty file");
  // The count line must start with a number (white space and a sign allowed).
  size_t digit = first.find_first_not_of(u" \t+-");
  // The npos test guards the indexing. " +12" finds the 1 and passes, "abc" stops at the a, and a
  // line of blanks finds nothing.
  if (digit == std::u16string::npos || first[digit] < u'0' || first[digit] > u'9')
    return Fail(args[0] + ": no landmark count on the first line");

  int32_t count = 0;
  LandmarkSlots slots;
  PrintingUi ui;
  ImportResult result = ImportLandmarks(file, count, slots, ui);
  // "-3" passes the digit test, which skips signs, so a negative count is refused here.
  if (result.announced < 0) return Fail(args[0] + ": negative landmark count");
  // With 10 announced and 7 read, the message says "ends after 7 of 10 landmarks". An import that
  // ended in another way is written even when it has fewer records.
  if (result.end == ImportEnd::Finished && result.records < result.announced) {
    return Fail(args[0] + ": ends after " + std::to_string(result.records) + " of " +
                std::to_string(result.announced) + " landmarks");
  }
  // Past the checks, so a refused import leaves an existing output file as it was.
  if (!WriteLandmarkFileAt(args[1], count, slots, &error)) return Fail(error);
  return ui.Succeed();
}

}  // namespace
