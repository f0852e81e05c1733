#pragma once

// The device's virtual-key codes of the keys the view handles; the widget turns its own key
// events into these.
namespace virtual_key {

inline constexpr int kReturn = 0x0D;  // the action button
inline constexpr int kEscape = 0x1B;  // ends the ruler
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;

}  // namespace virtual_key
