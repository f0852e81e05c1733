#pragma once

#include <functional>
#include <string>
#include <string_view>

// The interface's language for texts the core draws itself (the status panels, the track's
// marks). The core writes them in Japanese; the application installs the translation of
// the chosen language once, before any window is made. Without one a text stays as it is.
// The disambiguation tells apart one Japanese text of two meanings ("終了": exit, the end).
using UiTextTranslation =
    std::function<std::u16string(std::u16string_view japanese, const char* disambiguation)>;

void SetUiTextTranslation(UiTextTranslation translation);
std::u16string UiText(std::u16string_view japanese, const char* disambiguation = nullptr);
