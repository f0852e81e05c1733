// Exchange files come from anywhere: the import must take any bytes, keep the table inside
// its 120 slots and give a file that exports again.
// Seeds (fuzz/corpus/exchange_file/): two records at nearly one position, CR LF, CP932; a
// full table of 120 records with every field (21 KB, the export of landmark_file/full120).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Ui.h"
#include "data/LandmarkExchange.h"
#include "data/TextFile.h"

namespace {

// Answers the duplicate questions in turn with No, Yes and No again; never cancels.
class AnsweringUi final : public HeadlessUi {
 public:
  MessageResult MessageBox(const std::u16string&, const std::u16string&, MessageButtons buttons,
                           MessageIcon) override {
    if (buttons != MessageButtons::YesNoCancel) return MessageResult::Ok;
    return (turn_++ % 3 == 1) ? MessageResult::Yes : MessageResult::No;
  }

 private:
  int turn_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextFile file(std::string(reinterpret_cast<const char*>(data), size));
  LandmarkSlots slots;
  int32_t count = 0;
  AnsweringUi ui;
  ImportResult result = ImportLandmarks(file, count, slots, ui);
  if (count < 0 || count > kLandmarkSlots || result.added != count) std::abort();
  TextFile exported = EncodeLandmarkExchange(count, slots);
  // Every line of the export fits its buffer.
  TextFile lines(exported.written());
  std::u16string line;
  while (lines.ReadLine(line)) {
    if (line.size() > kExchangeLineUnits - 3) std::abort();
  }
  return 0;
}
