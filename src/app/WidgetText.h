#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "app/InterfaceLanguage.h"

// The core's UTF-16 texts at the widgets' edge: the user's texts (names, paths, typed
// fields) as they are.
inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
// The program's own texts (the literals and constants of the dialogs) in the interface's
// language.
inline QString ToQString(const char16_t* text) { return Translated(text); }
inline std::u16string FromQString(const QString& text) { return text.toStdU16String(); }
