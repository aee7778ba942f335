/*
 * Translates the browser's key codes into PC keys and passes presses and releases to the callback
 * given at construction. PageKeyboard::key looks a code up with pc_key_for_code, drops repeats and
 * asks held_ whether the event changes anything before it sends; release_all sends a release for
 * each key that held_ hands it.
 */
#include "host/web/page_keys.h"

#include <array>
#include <utility>

namespace pc::host {
namespace {

// One row of the table. A code names the physical position of a key, not the character it types,
// so KeyQ gives the same PC key whatever layout the user has chosen. The view points at a string
// literal, which lasts as long as the program.
struct CodeKey {
  std::string_view code;
  Key key;
};

// The codes of the UI Events KeyboardEvent code values for the keys of a PC
// keyboard.
constexpr std::array kCodes = {
    CodeKey{"Escape", Key::Escape},      CodeKey{"F1", Key::F1},
    CodeKey{"F2", Key::F2},              CodeKey{"F3", Key::F3},
    CodeKey{"F4", Key::F4},              CodeKey{"F5", Key::F5},
    CodeKey{"F6", Key::F6},              CodeKey{"F7", Key::F7},
    CodeKey{"F8", Key::F8},              CodeKey{"F9", Key::F9},
    CodeKey{"F10", Key::F10},            CodeKey{"F11", Key::F11},
    CodeKey{"F12", Key::F12},

    CodeKey{"Backquote", Key::Grave},    CodeKey{"Digit1", Key::Digit1},
    CodeKey{"Digit2", Key::Digit2},      CodeKey{"Digit3", Key::Digit3},
    CodeKey{"Digit4", Key::Digit4},      CodeKey{"Digit5", Key::Digit5},
    CodeKey{"Digit6", Key::Digit6},      CodeKey{"Digit7", Key::Digit7},
    CodeKey{"Digit8", Key::Digit8},      CodeKey{"Digit9", Key::Digit9},
    CodeKey{"Digit0", Key::Digit0},      CodeKey{"Minus", Key::Minus},
    CodeKey{"Equal", Key::Equals},       CodeKey{"Backspace", Key::Backspace},

    CodeKey{"Tab", Key::Tab},            CodeKey{"KeyQ", Key::Q},
    CodeKey{"KeyW", Key::W},             CodeKey{"KeyE", Key::E},
    CodeKey{"KeyR", Key::R},             CodeKey{"KeyT", Key::T},
    CodeKey{"KeyY", Key::Y},             CodeKey{"KeyU", Key::U},
    CodeKey{"KeyI", Key::I},             CodeKey{"KeyO", Key::O},
    CodeKey{"KeyP", Key::P},             CodeKey{"BracketLeft", Key::LeftBracket},
    CodeKey{"BracketRight", Key::RightBracket},
    // Backslash is also the key left of Enter on ISO boards, as SDL's NONUSHASH.
    CodeKey{"Backslash", Key::Backslash},

    CodeKey{"CapsLock", Key::CapsLock},  CodeKey{"KeyA", Key::A},
    CodeKey{"KeyS", Key::S},             CodeKey{"KeyD", Key::D},
    CodeKey{"KeyF", Key::F},             CodeKey{"KeyG", Key::G},
    CodeKey{"KeyH", Key::H},             CodeKey{"KeyJ", Key::J},
    CodeKey{"KeyK", Key::K},             CodeKey{"KeyL", Key::L},
    CodeKey{"Semicolon", Key::Semicolon}, CodeKey{"Quote", Key::Apostrophe},
    CodeKey{"Enter", Key::Enter},

    CodeKey{"ShiftLeft", Key::LeftShift}, CodeKey{"IntlBackslash", Key::Iso102nd},
    CodeKey{"KeyZ", Key::Z},             CodeKey{"KeyX", Key::X},
    CodeKey{"KeyC", Key::C},             CodeKey{"KeyV", Key::V},
    CodeKey{"KeyB", Key::B},             CodeKey{"KeyN", Key::N},
    CodeKey{"KeyM", Key::M},             CodeKey{"Comma", Key::Comma},
    CodeKey{"Period", Key::Period},      CodeKey{"Slash", Key::Slash},
    CodeKey{"ShiftRight", Key::RightShift},

    CodeKey{"ControlLeft", Key::LeftCtrl}, CodeKey{"AltLeft", Key::LeftAlt},
    CodeKey{"Space", Key::Space},        CodeKey{"AltRight", Key::RightAlt},
    CodeKey{"ControlRight", Key::RightCtrl},

    CodeKey{"PrintScreen", Key::PrintScreen}, CodeKey{"ScrollLock", Key::ScrollLock},
    CodeKey{"Pause", Key::Pause},

    CodeKey{"Insert", Key::Insert},      CodeKey{"Home", Key::Home},
    CodeKey{"PageUp", Key::PageUp},      CodeKey{"Delete", Key::Delete},
    CodeKey{"End", Key::End},            CodeKey{"PageDown", Key::PageDown},
    CodeKey{"ArrowUp", Key::Up},         CodeKey{"ArrowLeft", Key::Left},
    CodeKey{"ArrowDown", Key::Down},     CodeKey{"ArrowRight", Key::Right},

    CodeKey{"NumLock", Key::NumLock},    CodeKey{"NumpadDivide", Key::KeypadSlash},
    CodeKey{"NumpadMultiply", Key::KeypadStar}, CodeKey{"NumpadSubtract", Key::KeypadMinus},
    CodeKey{"NumpadAdd", Key::KeypadPlus}, CodeKey{"NumpadEnter", Key::KeypadEnter},
    CodeKey{"NumpadDecimal", Key::KeypadPeriod}, CodeKey{"Numpad0", Key::Keypad0},
    CodeKey{"Numpad1", Key::Keypad1},    CodeKey{"Numpad2", Key::Keypad2},
    CodeKey{"Numpad3", Key::Keypad3},    CodeKey{"Numpad4", Key::Keypad4},
    CodeKey{"Numpad5", Key::Keypad5},    CodeKey{"Numpad6", Key::Keypad6},
    CodeKey{"Numpad7", Key::Keypad7},    CodeKey{"Numpad8", Key::Keypad8},
    CodeKey{"Numpad9", Key::Keypad9},
};

}  // namespace

// Compares whole codes, case included, and the first match wins, so a second row with the same
// code would never be reached. A code without a row, such as MetaLeft, gives nullopt.
std::optional<Key> pc_key_for_code(std::string_view code) {
  for (const CodeKey& entry : kCodes)
    if (entry.code == code) return entry.key;
  return std::nullopt;
}

// send must hold a callable, since calling an empty std::function throws, and whatever it refers
// to must live as long as the keyboard uses it.
PageKeyboard::PageKeyboard(std::function<void(Key, bool)> send) : send_(std::move(send)) {}

// The result says whether the code names a PC key, not whether anything was sent: an automatic
// repeat of KeyA returns true and sends nothing.
bool PageKeyboard::key(std::string_view code, bool pressed, bool repeat) {
  const auto pc_key = pc_key_for_code(code);
  // Leaves before held_ is touched, so unknown keys are never tracked or released later.
  if (!pc_key) return false;
  // The repeat test comes first, so a repeat never reaches held_. For other events send_ runs only
  // if held_.change returns true.
  if (!repeat && held_.change(*pc_key, pressed)) send_(*pc_key, pressed);
  return true;
}

// A page that has lost the focus gets no key-up events, so a key held at that moment would stay
// down for the PC unless it is released this way.
void PageKeyboard::release_all() {
  held_.release_all([&](Key key) { send_(key, false); });
}

}  // namespace pc::host
