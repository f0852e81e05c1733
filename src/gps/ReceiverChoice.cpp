/*
 * Turns the user's receiver choice into its one-line setting text and back, and into the factory
 * that builds the matching channel. Stored text goes through FromText to a ReceiverChoice, which
 * ChannelFactoryFor switches on; ToText is the way back into the settings. Parsing and writing
 * share the prefixes below, so the two directions must change together. Separately, the device
 * listing scans a folder for serial ports that could be offered.
 */
#include "gps/ReceiverChoice.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "base/Text.h"
#include "gps/GpsdSource.h"
#include "gps/ReplaySource.h"
#include "gps/SerialChannel.h"
#include "settings/Settings.h"

namespace {

constexpr std::string_view kGpsdPrefix = "gpsd:";
constexpr std::string_view kReplayPrefix = "replay:";

// Text shorter than the prefix compares unequal, so no length check is needed first.
bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::optional<ReceiverChoice> ParseReplay(const std::string& rest) {
  // Only the first colon splits, so the file name may hold more: "2:/logs/a:b.txt" gives speed 2
  // and file "/logs/a:b.txt".
  const size_t colon = rest.find(':');
  if (colon == std::string::npos || colon + 1 >= rest.size()) return {};
  ReceiverChoice choice;
  choice.kind = ReceiverChoice::Kind::Replay;
  const char* first = rest.data();
  const char* last = rest.data() + colon;
  const auto [end, error] = std::from_chars(first, last, choice.replaySpeed);
  // The whole part before the colon must be a number, so "2x" fails. The negated comparison also
  // rejects nan, and the upper bound rejects inf.
  if (error != std::errc() || end != last || !(choice.replaySpeed >= 0) ||
      choice.replaySpeed > 1e6) {
    return {};
  }
  choice.replayFile = rest.substr(colon + 1);
  return choice;
}

// "ttyUSB10" after "ttyUSB2": the same stem, then the number by value.
bool NaturalLess(const std::string& a, const std::string& b) {
  auto split = [](const std::string& name) {
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    unsigned long number = 0;
    // With no digits, or too many for the type, number stays 0; "ttyUSB10" splits into "ttyUSB"
    // and 10.
    std::from_chars(name.data() + digits, name.data() + name.size(), number);
    return std::pair{name.substr(0, digits), number};
  };
  return split(a) < split(b);
}

}  // namespace

ReceiverChoice ReceiverChoice::FromText(const std::u16string& text) {
  const std::string utf8 = Utf8FromUtf16(text);
  // Starts as Kind::Port, and a branch whose parse fails leaves it untouched.
  ReceiverChoice choice;
  if (!utf8.empty() && utf8[0] == '/') {
    choice.kind = Kind::Device;
    choice.device = utf8;
  } else if (StartsWith(utf8, kGpsdPrefix)) {
    if (auto address = GpsdSource::ParseAddress(utf8.substr(kGpsdPrefix.size()))) {
      choice.kind = Kind::Gpsd;
      choice.host = address->host;
      choice.port = address->port;
    }
  } else if (StartsWith(utf8, kReplayPrefix)) {
    if (auto replay = ParseReplay(utf8.substr(kReplayPrefix.size()))) choice = *replay;
  }
  return choice;
}

std::u16string ReceiverChoice::ToText() const {
  switch (kind) {
    case Kind::Port:
      return {};
    case Kind::Device:
      return Utf16FromUtf8(device);
    case Kind::Gpsd: {
      // An IPv6 host has colons of its own, so brackets keep the port apart: "::1" with 2947
      // becomes "gpsd:[::1]:2947".
      const bool v6 = host.find(':') != std::string::npos;
      const std::string shown = v6 ? "[" + host + "]" : host;
      return Utf16FromUtf8(std::string(kGpsdPrefix) + shown + ":" + std::to_string(port));
    }
    case Kind::Replay: {
      char speed[32];
      // Shortest form that reads back as the same double (1.0 gives "1"), which fits well within
      // 32 characters.
      const auto result = std::to_chars(speed, speed + sizeof speed, replaySpeed);
      return Utf16FromUtf8(std::string(kReplayPrefix) + std::string(speed, result.ptr) + ":" +
                           replayFile);
    }
  }
  return {};
}

ReceiverChoice ReadReceiverChoice(const SettingsStore& settings) {
  return ReceiverChoice::FromText(ReadText(settings, setting::kCommReceiver));
}

bool WriteReceiverChoice(SettingsStore& settings, const ReceiverChoice& choice) {
  return WriteText(settings, setting::kCommReceiver, choice.ToText());
}

ReceiverWorker::ChannelFactory ChannelFactoryFor(const ReceiverChoice& choice,
                                                 const SettingsStore& settings) {
  switch (choice.kind) {
    case ReceiverChoice::Kind::Port:
      return {};
    case ReceiverChoice::Kind::Device:
      // The path is copied, so the choice may go away, but settings is held by reference and is
      // used at each call.
      return [device = choice.device, &settings] {
        auto channel = std::make_unique<SerialChannel>(&settings);
        channel->SetDevicePath(device);
        return channel;
      };
    case ReceiverChoice::Kind::Gpsd:
      return [host = choice.host, port = choice.port] {
        return std::make_unique<GpsdSource>(host, port);
      };
    case ReceiverChoice::Kind::Replay:
      return [file = choice.replayFile, speed = choice.replaySpeed] {
        return std::make_unique<ReplaySource>(file, speed, false);
      };
  }
  return {};
}

std::vector<std::string> ListSerialDevices(const std::string& devRoot) {
  namespace fs = std::filesystem;
  std::vector<std::string> byId;
  std::vector<std::string> plain;
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(devRoot) / "serial" / "by-id", error)) {
    byId.push_back(entry.path().string());
  }
  std::sort(byId.begin(), byId.end());
  // One scan per stem keeps the groups in this order, whatever order the folder lists its entries
  // in.
  for (const char* stem : {"ttyUSB", "ttyACM", "rfcomm"}) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(devRoot, error)) {
      const std::string name = entry.path().filename().string();
      if (StartsWith(name, stem)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    for (const std::string& name : names) plain.push_back((fs::path(devRoot) / name).string());
  }
  // A device with a by-id link can appear twice, under its link and its plain name.
  byId.insert(byId.end(), plain.begin(), plain.end());
  return byId;
}
