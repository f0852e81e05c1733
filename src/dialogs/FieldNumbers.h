#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers typed into the dialogs' edit fields, read and shown as the platform's dialog data
// exchange does: blanks (space, tab) around the number are allowed, the notation is the "C"
// one whatever the user's locale, and anything else is refused with the framework's message
// while the dialog stays open with the focus on the field.

// What a refused field reports: the control it belongs to and the framework's message.
struct FieldError {
  int controlId = 0;
  std::u16string message;
};

inline constexpr char16_t kEnterIntegerMessage[] = u"整数を入力してください。";
inline constexpr char16_t kEnterNumberMessage[] = u"数値を入力してください。";

// A decimal integer with an optional sign. Empty texts, trailing characters and numbers
// beyond the signed 32-bit range are refused (the device would have wrapped them silently).
std::optional<int32_t> ParseFieldInt(std::u16string_view text);
// A real number in the "C" notation (sign, fraction, exponent). Infinities and NaN are
// refused: no field of the program means them.
std::optional<double> ParseFieldDouble(std::u16string_view text);

std::u16string FormatFieldInt(int32_t value);
// The shortest general form with 15 significant digits ("%.15g"), as the platform shows reals.
std::u16string FormatFieldDouble(double value);
