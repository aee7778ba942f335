// Host key events into scan codes at port 60h and IRQ 1: prefixes, typematic
// repeat, the controller's queue and the keyboard's commands.
#include "tests/platform/chips/keyboard_fixture.h"

namespace pc::keyboard_test {
namespace {

TEST_F(Keyboard, ScriptBecomesScanCodesWithPrefixesAndReleases) {
  record();
  play({{10, Key::A, true},
        {20, Key::A, false},
        {30, Key::Left, true},
        {40, Key::Left, false},
        {50, Key::Keypad4, true},
        {60, Key::Keypad4, false},
        {70, Key::RightCtrl, true},
        {80, Key::RightCtrl, false},
        {90, Key::Escape, true},
        {95, Key::Escape, false}});
  run_for(200 * kMillisecond);
  EXPECT_EQ(bytes_of(received), (std::vector<uint8_t>{0x1E, 0x9E, 0xE0, 0x4B, 0xE0, 0xCB, 0x4B, 0xCB, 0xE0, 0x1D, 0xE0,
                                                      0x9D, 0x01, 0x81}));
  EXPECT_EQ(received.front().time, 10 * kMillisecond);  // IRQ 1 taken at the moment of the event
}

TEST_F(Keyboard, PauseAndPrintScreenSendTheirSequences) {
  struct Case {
    std::vector<KeyEvent> script;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {{{0, Key::Pause, true}, {10, Key::Pause, false}}, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
      {{{0, Key::LeftCtrl, true}, {5, Key::Pause, true}, {10, Key::Pause, false}, {15, Key::LeftCtrl, false}},
       {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}},
      {{{0, Key::PrintScreen, true}, {10, Key::PrintScreen, false}}, {0xE0, 0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA}},
      {{{0, Key::LeftAlt, true}, {5, Key::PrintScreen, true}, {10, Key::PrintScreen, false}, {15, Key::LeftAlt, false}},
       {0x38, 0x54, 0xD4, 0xB8}},
  };
  for (const Case& c : cases) {
    boot_headless();
    received.clear();
    record();
    play(c.script);
    run_for(100 * kMillisecond);
    EXPECT_EQ(bytes_of(received), c.bytes);
  }
}

TEST_F(Keyboard, HeldKeyRepeatsAfter500msThen10ASecond) {
  record();
  play({{100, Key::A, true}, {950, Key::A, false}});
  run_for(1500 * kMillisecond);
  const std::vector<Received> expected = {
      {100 * kMillisecond, 0x1E}, {600 * kMillisecond, 0x1E}, {700 * kMillisecond, 0x1E},
      {800 * kMillisecond, 0x1E}, {900 * kMillisecond, 0x1E}, {950 * kMillisecond, 0x9E},
  };
  EXPECT_EQ(received, expected);
}

TEST_F(Keyboard, OnlyTheLastPressedKeyRepeatsAndNotAfterItIsReleased) {
  record();
  // A held; Right pressed at 300 ms takes the repeat over (with its prefix);
  // releasing Right ends all repeating although A is still held.
  play({{0, Key::A, true}, {300, Key::Right, true}, {950, Key::Right, false}, {1500, Key::A, false}});
  run_for(2000 * kMillisecond);
  const std::vector<uint8_t> expected = {0x1E, 0xE0, 0x4D, 0xE0, 0x4D, 0xE0, 0x4D, 0xE0, 0xCD, 0x9E};
  EXPECT_EQ(bytes_of(received), expected);
  EXPECT_EQ(received[3].time, 800 * kMillisecond);
  EXPECT_EQ(received[5].time, 900 * kMillisecond);
}

TEST_F(Keyboard, HostRepeatsAndStrayReleasesSendNothing) {
  record();
  play({{0, Key::B, true}, {50, Key::B, true}, {100, Key::B, false}, {150, Key::B, false}, {200, Key::C, false}});
  run_for(300 * kMillisecond);
  EXPECT_EQ(bytes_of(received), (std::vector<uint8_t>{0x30, 0xB0}));
}

TEST_F(Keyboard, ControllerQueuesBytesBehindTheOutputBuffer) {
  out_byte(0x21, 0x02);  // IRQ 1 masked: the program polls
  EXPECT_EQ(in_byte(0x64) & 1, 0);
  KeyboardController& kbc = machine().keyboard();
  kbc.key_event(Key::Up, true);
  kbc.key_event(Key::Up, false);
  std::vector<uint8_t> bytes;
  while (in_byte(0x64) & 1) bytes.push_back(in_byte(0x60));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8}));
  EXPECT_EQ(in_byte(0x60), 0xC8);  // an empty buffer reads its last byte again
  out_byte(0x61, 0x03);
  EXPECT_EQ(in_byte(0x61), 0x03);
}

TEST_F(Keyboard, KeyboardCommandsAreAcknowledgedAndSetTheRepeatRate) {
  out_byte(0x21, 0x02);  // polled
  auto next_byte = [] { return (in_byte(0x64) & 1) ? in_byte(0x60) : -1; };
  out_byte(0x60, 0xEE);  // echo
  EXPECT_EQ(next_byte(), 0xEE);
  out_byte(0x60, 0xF3);  // typematic: 250 ms, then 30 a second
  EXPECT_EQ(next_byte(), 0xFA);
  out_byte(0x60, 0x00);
  EXPECT_EQ(next_byte(), 0xFA);
  EXPECT_EQ(next_byte(), -1);
  KeyboardController& kbc = machine().keyboard();
  EXPECT_EQ(kbc.repeat_delay(), 250 * kMillisecond);
  EXPECT_EQ(kbc.repeat_period(), kSecond / 30);
  out_byte(0x64, 0x20);  // read the controller's command byte
  EXPECT_EQ(next_byte(), 0x45);
  out_byte(0x64, 0xAD);  // keyboard disabled: bytes wait in the queue
  kbc.key_event(Key::X, true);
  EXPECT_EQ(next_byte(), -1);
  out_byte(0x64, 0xAE);
  EXPECT_EQ(next_byte(), 0x2D);
}

}  // namespace
}  // namespace pc::keyboard_test
