// The browser page's keyboard: KeyboardEvent codes to the PC's keys, and the
// keys held, as the PC's keyboard should see them.

#include "host/web/page_keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace pc::host {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

TEST(PageKeys, CodesAreKeyPositionsOfThePcKeyboard) {
  const std::pair<const char*, Key> cases[] = {
      {"Escape", Key::Escape},       {"F1", Key::F1},
      {"F5", Key::F5},               {"F12", Key::F12},
      {"KeyA", Key::A},              {"KeyZ", Key::Z},
      {"Digit0", Key::Digit0},       {"Backquote", Key::Grave},
      {"ArrowLeft", Key::Left},      {"ArrowRight", Key::Right},
      {"ArrowUp", Key::Up},          {"ArrowDown", Key::Down},
      {"ControlLeft", Key::LeftCtrl}, {"ControlRight", Key::RightCtrl},
      {"AltRight", Key::RightAlt},   {"IntlBackslash", Key::Iso102nd},
      {"NumpadEnter", Key::KeypadEnter}, {"Numpad7", Key::Keypad7},
      {"Pause", Key::Pause},         {"Quote", Key::Apostrophe},
  };
  for (const auto& [code, key] : cases) EXPECT_EQ(pc_key_for_code(code), key) << code;
}

TEST(PageKeys, CodesThePcKeyboardHasNotAreNoKey) {
  for (const char* code : {"", "MetaLeft", "ContextMenu", "keya", "KeyA ", "F13", "Fn", "AudioVolumeUp"})
    EXPECT_EQ(pc_key_for_code(code), std::nullopt) << code;
}

struct Sent {
  Key key;
  bool pressed;
  friend bool operator==(const Sent&, const Sent&) = default;
};

struct PageKeyboardTest : ::testing::Test {
  std::vector<Sent> sent;
  PageKeyboard keyboard{[this](Key key, bool pressed) { sent.push_back({key, pressed}); }};
};

TEST_F(PageKeyboardTest, AHeldKeyGoesDownOnceHoweverOftenTheBrowserRepeatsIt) {
  EXPECT_TRUE(keyboard.key("ArrowRight", true, false));
  EXPECT_TRUE(keyboard.key("ArrowRight", true, true));
  EXPECT_TRUE(keyboard.key("ArrowRight", true, true));
  EXPECT_TRUE(keyboard.held(Key::Right));
  EXPECT_TRUE(keyboard.key("ArrowRight", false, false));
  EXPECT_THAT(sent, ElementsAre(Sent{Key::Right, true}, Sent{Key::Right, false}));
  EXPECT_FALSE(keyboard.held(Key::Right));
}

TEST_F(PageKeyboardTest, AReleaseOfAKeyNotHeldAndAnUnknownKeySendNothing) {
  // The release of a key pressed before the page had the focus.
  EXPECT_TRUE(keyboard.key("KeyA", false, false));
  // A key the PC has not: the page may act on it itself.
  EXPECT_FALSE(keyboard.key("MetaLeft", true, false));
  EXPECT_FALSE(keyboard.key("MetaLeft", false, false));
  EXPECT_THAT(sent, IsEmpty());
}

TEST_F(PageKeyboardTest, LosingTheFocusLetsGoOfEveryHeldKeyOnce) {
  keyboard.key("ArrowLeft", true, false);
  keyboard.key("ShiftLeft", true, false);
  keyboard.key("KeyX", true, false);
  keyboard.key("KeyX", false, false);
  sent.clear();
  keyboard.release_all();
  EXPECT_THAT(sent, UnorderedElementsAre(Sent{Key::Left, false}, Sent{Key::LeftShift, false}));
  sent.clear();
  // Their releases, when the focus comes back, are not sent again.
  keyboard.key("ArrowLeft", false, false);
  keyboard.release_all();
  EXPECT_THAT(sent, IsEmpty());
}

}  // namespace
}  // namespace pc::host
