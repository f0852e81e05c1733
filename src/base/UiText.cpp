/*
 * Keeps one translation function for the whole process and passes each text through it; while none
 * is installed, the Japanese comes back as a copy.
 */
#include "base/UiText.h"

namespace {

UiTextTranslation& Installed() {
  static UiTextTranslation translation;
  return translation;
}

}  // namespace

void SetUiTextTranslation(UiTextTranslation translation) { Installed() = std::move(translation); }

std::u16string UiText(std::u16string_view japanese, const char* disambiguation) {
  const UiTextTranslation& translation = Installed();
  return translation ? translation(japanese, disambiguation) : std::u16string(japanese);
}
