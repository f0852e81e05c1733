/*
 * Offers the receivers as one run of item numbers and stores the one chosen. Item 0 is the prompt,
 * 1 to kPortCount are the numbered ports, and otherReceivers, filled by the constructor, follow
 * from kPortCount + 1. OnInitDialog turns the stored choice into portIndex and OnOk turns
 * portIndex back into a choice, so both, like PortItems, OtherItems and ReplayItem, must keep to
 * this numbering.
 */
#include "dialogs/AboutBox.h"

#include <algorithm>
#include <utility>

#include "base/CommandIds.h"
#include "base/Text.h"
#include "gps/SerialPortNames.h"
#include "settings/Settings.h"

AboutBox::AboutBox(SettingsStore& settings, PostCommand postToMainWindow,
                   const std::string& devRoot)
    : settings_(settings), postToMainWindow_(std::move(postToMainWindow)) {
  const ReceiverChoice stored = ReadReceiverChoice(settings_);
  std::vector<std::string> devices = ListSerialDevices(devRoot);
  // A chosen device that is unplugged now stays choosable: it is the one that was meant.
  if (stored.kind == ReceiverChoice::Kind::Device &&
      std::find(devices.begin(), devices.end(), stored.device) == devices.end()) {
    devices.push_back(stored.device);
  }
  for (std::string& device : devices) {
    ReceiverChoice choice;
    choice.kind = ReceiverChoice::Kind::Device;
    choice.device = std::move(device);
    otherReceivers.push_back(std::move(choice));
  }
  ReceiverChoice gpsd;
  gpsd.kind = ReceiverChoice::Kind::Gpsd;
  if (stored.kind == ReceiverChoice::Kind::Gpsd) gpsd = stored;
  otherReceivers.push_back(gpsd);
  replay.kind = ReceiverChoice::Kind::Replay;
  if (stored.kind == ReceiverChoice::Kind::Replay) replay = stored;
  // Must stay the last entry: ReplayItem finds it by the length of the list.
  otherReceivers.push_back(replay);
}

std::vector<std::u16string> AboutBox::PortItems() const {
  std::vector<std::u16string> items{u"選択"};
  for (int32_t n = 1; n <= kPortCount; ++n) {
    items.push_back(Utf16FromUtf8(SerialPortLabel(n) + " " + SerialDeviceForPort(n, &settings_)));
  }
  return items;
}

std::vector<std::u16string> AboutBox::OtherItems() const {
  std::vector<std::u16string> items;
  for (const ReceiverChoice& choice : otherReceivers) {
    switch (choice.kind) {
      case ReceiverChoice::Kind::Device:
        items.push_back(Utf16FromUtf8(choice.device));
        break;
      case ReceiverChoice::Kind::Gpsd: {
        // An IPv6 address holds colons itself, so brackets set the port apart: ::1 with port 2947
        // reads [::1]:2947.
        const bool v6 = choice.host.find(':') != std::string::npos;
        const std::string host = v6 ? "[" + choice.host + "]" : choice.host;
        items.push_back(Utf16FromUtf8("gpsd (" + host + ":" + std::to_string(choice.port) + ")"));
        break;
      }
      case ReceiverChoice::Kind::Replay:
      case ReceiverChoice::Kind::Port:
        items.push_back(kReplayText);
        break;
    }
  }
  return items;
}

int32_t AboutBox::ReplayItem() const {
  // Entry 0 is item kPortCount + 1, so the last entry's item is kPortCount plus the length: with
  // four entries, kPortCount + 4.
  return kPortCount + static_cast<int32_t>(otherReceivers.size());
}

void AboutBox::OnInitDialog() {
  const ReceiverChoice stored = ReadReceiverChoice(settings_);
  if (stored.kind != ReceiverChoice::Kind::Port) {
    for (size_t i = 0; i < otherReceivers.size(); ++i) {
      if (otherReceivers[i].kind != stored.kind) continue;
      // Several devices share one kind, so the name has to match too; gpsd and replay have one
      // entry each.
      if (stored.kind == ReceiverChoice::Kind::Device &&
          otherReceivers[i].device != stored.device) {
        continue;
      }
      portIndex = kPortCount + 1 + static_cast<int32_t>(i);
      return;
    }
  }
  portIndex = ReadInt(settings_, setting::kCommPort);
  // -1 stands for no item, and OnOk writes nothing for it.
  if (portIndex < 0 || portIndex > kPortCount) portIndex = -1;
}

void AboutBox::OnInitialiseReceiver() { postToMainWindow_(command::kInitialiseReceiver); }

void AboutBox::OnOk() {
  if (portIndex < 0) return;
  if (portIndex <= kPortCount) {
    WriteInt(settings_, setting::kCommPort, portIndex);
    // Only a box that chose something else before has anything to empty.
    if (!ReadText(settings_, setting::kCommReceiver).empty()) {
      WriteReceiverChoice(settings_, ReceiverChoice{});
    }
    return;
  }
  const auto other = static_cast<size_t>(portIndex - kPortCount - 1);
  if (other >= otherReceivers.size()) return;
  if (static_cast<int32_t>(other) + kPortCount + 1 == ReplayItem()) {
    // Without a file there is nothing to replay, and the stored choice stays.
    if (replay.replayFile.empty()) return;
    // The member is written, not its copy in otherReceivers, which does not follow a file set in
    // replay after construction.
    WriteReceiverChoice(settings_, replay);
    return;
  }
  WriteReceiverChoice(settings_, otherReceivers[other]);
}
