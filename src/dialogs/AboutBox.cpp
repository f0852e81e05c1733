#include "dialogs/AboutBox.h"

#include <utility>

#include "base/CommandIds.h"
#include "base/Text.h"
#include "gps/SerialPortNames.h"
#include "settings/Settings.h"

AboutBox::AboutBox(SettingsStore& settings, PostCommand postToMainWindow)
    : settings_(settings), postToMainWindow_(std::move(postToMainWindow)) {}

std::vector<std::u16string> AboutBox::PortItems() const {
  std::vector<std::u16string> items{u"選択"};
  for (int32_t n = 1; n <= kPortCount; ++n) {
    items.push_back(Utf16FromUtf8(SerialPortLabel(n) + " " + SerialDeviceForPort(n, &settings_)));
  }
  return items;
}

void AboutBox::OnInitDialog() {
  portIndex = ReadInt(settings_, setting::kCommPort);
  if (portIndex < 0 || portIndex > kPortCount) portIndex = -1;
}

void AboutBox::OnInitialiseReceiver() { postToMainWindow_(command::kInitialiseReceiver); }

void AboutBox::OnOk() {
  if (portIndex < 0 || portIndex > kPortCount) return;
  WriteInt(settings_, setting::kCommPort, portIndex);
}
