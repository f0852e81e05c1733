#include "data/TextFile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/Cp932.h"
#include "base/FileIo.h"

namespace {

std::span<const uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Exchange files and logs are small; a text file of hundreds of megabytes is not one of them.
constexpr size_t kMaxTextFileBytes = size_t{256} << 20;

}  // namespace

bool TextFile::Open(const std::string& path, std::string* error) {
  bytes_.clear();
  readPosition_ = 0;
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, kMaxTextFileBytes, error);
  if (!bytes) return false;
  bytes_.assign(bytes->begin(), bytes->end());
  return true;
}

void TextFile::WriteText(std::u16string_view text) { written_ += Cp932FromUtf16(text); }

bool TextFile::SaveAs(const std::string& path, std::string* error) const {
  return WriteFileAtomically(path, AsBytes(written_), error);
}

bool TextFile::AppendTo(const std::string& path, std::string* error) const {
  return AppendToFile(path, AsBytes(written_), error);
}

bool TextFile::ReadLine(std::u16string& line) {
  line.clear();
  if (readPosition_ >= bytes_.size()) return false;
  // CP932 trail bytes are never CR or LF, so the line ends can be found in the bytes.
  size_t end = bytes_.find('\n', readPosition_);
  end = end == std::string::npos ? bytes_.size() : end + 1;
  line = Utf16FromCp932(std::string_view(bytes_).substr(readPosition_, end - readPosition_));
  size_t cut = line.find_first_of(u"\r\n");
  if (cut != std::u16string::npos) line.resize(cut);
  readPosition_ = end;
  return true;
}
