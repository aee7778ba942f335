/*
 * Holds one constant table with the script name and set 1 make code of each key, and answers two
 * lookups on it. key_info uses the enum value as an index, while key_by_name searches the names
 * and gives back the Key. The direct index works only while the table stands in enum order, which
 * is checked at compile time, so no set-up call is needed before the first lookup.
 */
#include "platform/chips/keys.h"

#include <array>

namespace pc {
namespace {

// The last field separates keys that share a make code: 0x1D is LeftCtrl without the prefix and
// RightCtrl with it, and 0x53 is KeypadPeriod or Delete. Pause and NumLock both hold 0x45 without
// the prefix, so a make code and flag do not always lead back to one key. A new key must go at the
// same position here as in the enum.
constexpr std::array<KeyInfo, static_cast<size_t>(Key::Count)> kKeys{{
    {Key::Escape, "esc", 0x01, false},        {Key::F1, "f1", 0x3B, false},
    {Key::F2, "f2", 0x3C, false},             {Key::F3, "f3", 0x3D, false},
    {Key::F4, "f4", 0x3E, false},             {Key::F5, "f5", 0x3F, false},
    {Key::F6, "f6", 0x40, false},             {Key::F7, "f7", 0x41, false},
    {Key::F8, "f8", 0x42, false},             {Key::F9, "f9", 0x43, false},
    {Key::F10, "f10", 0x44, false},           {Key::F11, "f11", 0x57, false},
    {Key::F12, "f12", 0x58, false},           {Key::Grave, "grave", 0x29, false},
    {Key::Digit1, "1", 0x02, false},          {Key::Digit2, "2", 0x03, false},
    {Key::Digit3, "3", 0x04, false},          {Key::Digit4, "4", 0x05, false},
    {Key::Digit5, "5", 0x06, false},          {Key::Digit6, "6", 0x07, false},
    {Key::Digit7, "7", 0x08, false},          {Key::Digit8, "8", 0x09, false},
    {Key::Digit9, "9", 0x0A, false},          {Key::Digit0, "0", 0x0B, false},
    {Key::Minus, "minus", 0x0C, false},       {Key::Equals, "equals", 0x0D, false},
    {Key::Backspace, "backspace", 0x0E, false}, {Key::Tab, "tab", 0x0F, false},
    {Key::Q, "q", 0x10, false},               {Key::W, "w", 0x11, false},
    {Key::E, "e", 0x12, false},               {Key::R, "r", 0x13, false},
    {Key::T, "t", 0x14, false},               {Key::Y, "y", 0x15, false},
    {Key::U, "u", 0x16, false},               {Key::I, "i", 0x17, false},
    {Key::O, "o", 0x18, false},               {Key::P, "p", 0x19, false},
    {Key::LeftBracket, "lbracket", 0x1A, false}, {Key::RightBracket, "rbracket", 0x1B, false},
    {Key::Backslash, "backslash", 0x2B, false}, {Key::CapsLock, "capslock", 0x3A, false},
    {Key::A, "a", 0x1E, false},               {Key::S, "s", 0x1F, false},
    {Key::D, "d", 0x20, false},               {Key::F, "f", 0x21, false},
    {Key::G, "g", 0x22, false},               {Key::H, "h", 0x23, false},
    {Key::J, "j", 0x24, false},               {Key::K, "k", 0x25, false},
    {Key::L, "l", 0x26, false},               {Key::Semicolon, "semicolon", 0x27, false},
    {Key::Apostrophe, "apostrophe", 0x28, false}, {Key::Enter, "enter", 0x1C, false},
    {Key::LeftShift, "lshift", 0x2A, false},  {Key::Z, "z", 0x2C, false},
    {Key::X, "x", 0x2D, false},               {Key::C, "c", 0x2E, false},
    {Key::V, "v", 0x2F, false},               {Key::B, "b", 0x30, false},
    {Key::N, "n", 0x31, false},               {Key::M, "m", 0x32, false},
    {Key::Comma, "comma", 0x33, false},       {Key::Period, "period", 0x34, false},
    {Key::Slash, "slash", 0x35, false},       {Key::RightShift, "rshift", 0x36, false},
    {Key::Iso102nd, "iso102nd", 0x56, false}, {Key::LeftCtrl, "lctrl", 0x1D, false},
    {Key::LeftAlt, "lalt", 0x38, false},      {Key::Space, "space", 0x39, false},
    {Key::RightAlt, "ralt", 0x38, true},      {Key::RightCtrl, "rctrl", 0x1D, true},
    {Key::PrintScreen, "printscreen", 0x37, true}, {Key::ScrollLock, "scrolllock", 0x46, false},
    {Key::Pause, "pause", 0x45, false},       {Key::Insert, "insert", 0x52, true},
    {Key::Home, "home", 0x47, true},          {Key::PageUp, "pageup", 0x49, true},
    {Key::Delete, "delete", 0x53, true},      {Key::End, "end", 0x4F, true},
    {Key::PageDown, "pagedown", 0x51, true},  {Key::Up, "up", 0x48, true},
    {Key::Left, "left", 0x4B, true},          {Key::Down, "down", 0x50, true},
    {Key::Right, "right", 0x4D, true},        {Key::NumLock, "numlock", 0x45, false},
    {Key::KeypadSlash, "kp_slash", 0x35, true}, {Key::KeypadStar, "kp_star", 0x37, false},
    {Key::KeypadMinus, "kp_minus", 0x4A, false}, {Key::KeypadPlus, "kp_plus", 0x4E, false},
    {Key::KeypadEnter, "kp_enter", 0x1C, true}, {Key::KeypadPeriod, "kp_period", 0x53, false},
    {Key::Keypad0, "kp_0", 0x52, false},      {Key::Keypad1, "kp_1", 0x4F, false},
    {Key::Keypad2, "kp_2", 0x50, false},      {Key::Keypad3, "kp_3", 0x51, false},
    {Key::Keypad4, "kp_4", 0x4B, false},      {Key::Keypad5, "kp_5", 0x4C, false},
    {Key::Keypad6, "kp_6", 0x4D, false},      {Key::Keypad7, "kp_7", 0x47, false},
    {Key::Keypad8, "kp_8", 0x48, false},      {Key::Keypad9, "kp_9", 0x49, false},
}};

// Compares each entry's key with its index. Swapping F1 and F2 would put 2 at index 1 and fail. An
// entry left out fails too: the array is sized by Key::Count, so the unfilled last element is
// zeroed and its key reads as Escape, which is 0.
constexpr bool table_in_enum_order() {
  for (size_t i = 0; i < kKeys.size(); ++i)
    if (static_cast<size_t>(kKeys[i].key) != i) return false;
  return true;
}
// Without this check a misplaced entry would still compile, and key_info would return another
// key's scan code.
static_assert(table_in_enum_order(), "key table must follow the order of Key");

}  // namespace

// The key must be a real one: Key::Count is the table's size, so it would index one past the end.
// The reference points into the constant table and stays valid for the whole run.
const KeyInfo& key_info(Key key) { return kKeys[static_cast<size_t>(key)]; }

// Linear search with an exact, case-sensitive match: "1" gives Digit1, "kp_1" gives Keypad1, and
// "ESC" gives nothing because the table's names are lower case.
std::optional<Key> key_by_name(std::string_view name) {
  for (const auto& k : kKeys)
    if (k.name == name) return k.key;
  return std::nullopt;
}

}  // namespace pc
