#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers in the dialogs' edit fields, read and shown as the platform's data exchange does,
// whatever the locale: leading and trailing blanks are allowed, anything else is refused.

std::u16string FormatDecimal(int64_t value);
// "%.15g", the form in which a real number field shows its value.
std::u16string FormatRealField(double value);

// An unsigned decimal number; nothing for an empty, negative or non-numeric field.
std::optional<int64_t> ParseUnsignedField(std::u16string_view text);
// A real number ("1.2", "-3", "1e2"); nothing when the field does not hold one.
std::optional<double> ParseRealField(std::u16string_view text);

// The data exchange's messages.
std::u16string IntegerRangeMessage(int64_t low, int64_t high);
inline constexpr char16_t kRealFieldMessage[] = u"数値を入力してください。";
