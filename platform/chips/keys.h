#pragma once
// The keys of the PC's 101/102-key keyboard and their scan codes (set 1).
//
// A key's make code is its scan code; its break code is the make code | 0x80.
// The grey keys (cursor block, Insert/Delete/Home/End/Page keys, right Ctrl
// and Alt, keypad Enter and /) send 0xE0 before each of their codes.

#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

enum class Key : uint8_t {
  Escape, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Grave, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0, Minus, Equals, Backspace,
  Tab, Q, W, E, R, T, Y, U, I, O, P, LeftBracket, RightBracket, Backslash,
  CapsLock, A, S, D, F, G, H, J, K, L, Semicolon, Apostrophe, Enter,
  LeftShift, Z, X, C, V, B, N, M, Comma, Period, Slash, RightShift, Iso102nd,
  LeftCtrl, LeftAlt, Space, RightAlt, RightCtrl,
  PrintScreen, ScrollLock, Pause,
  Insert, Home, PageUp, Delete, End, PageDown,
  Up, Left, Down, Right,
  NumLock, KeypadSlash, KeypadStar, KeypadMinus, KeypadPlus, KeypadEnter, KeypadPeriod,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  Count
};

struct KeyInfo {
  Key key;
  std::string_view name;  // the name used in key scripts, lower case
  uint8_t make;           // scan code, set 1
  bool extended;          // sends 0xE0 before each code
};

const KeyInfo& key_info(Key key);
std::optional<Key> key_by_name(std::string_view name);

}  // namespace pc
