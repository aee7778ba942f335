// The BIOS keyboard routine, its type-ahead buffer and interrupt 16h; the
// BIOS wait.
#include <algorithm>

#include "tests/platform/chips/keyboard_fixture.h"

namespace pc::keyboard_test {
namespace {

// Function 00h removes the key it returns, with the scan code in the high byte and the character
// in the low byte. On an empty buffer it lets machine time run until a key arrives.
uint16_t key_wait() {
  Regs r;
  r.set_ah(0x00);
  int86(0x16, r);
  return r.ax;
}

std::pair<bool, uint16_t> key_peek(uint8_t function = 0x01) {
  Regs r;
  r.set_ah(function);
  int86(0x16, r);
  return {!r.zero, r.ax};
}

void tap(Key key) {
  machine().keyboard().key_event(key, true);
  machine().keyboard().key_event(key, false);
  run_for(kMillisecond);
}

TEST_F(Keyboard, BiosTurnsKeysIntoKeyWords) {
  struct Case {
    std::vector<Key> held;
    Key key;
    uint16_t word;
  };
  // A gives 1Eh and 'a', 61h. Keys without a character have a low byte of 0, so the scan byte
  // alone tells them apart: F1 is 3Bh, and 54h with Shift.
  const Case cases[] = {
      {{}, Key::A, 0x1E61},
      {{Key::LeftShift}, Key::A, 0x1E41},
      {{Key::RightShift}, Key::Digit1, 0x0221},
      {{Key::LeftCtrl}, Key::C, 0x2E03},
      {{Key::LeftAlt}, Key::X, 0x2D00},
      {{}, Key::Enter, 0x1C0D},
      {{}, Key::Escape, 0x011B},
      {{}, Key::Space, 0x3920},
      {{}, Key::F1, 0x3B00},
      {{Key::LeftShift}, Key::F1, 0x5400},
      {{}, Key::F12, 0x8600},
      {{}, Key::Keypad8, 0x4800},
      {{}, Key::Up, 0x4800},  // function 0: a grey key reads like its keypad twin
      {{Key::RightCtrl}, Key::Left, 0x7300},
      {{}, Key::KeypadEnter, 0x1C0D},
      {{}, Key::KeypadSlash, 0x352F},
      {{Key::LeftShift}, Key::Keypad7, 0x4737},
      {{}, Key::Minus, 0x0C2D},
      {{Key::LeftShift}, Key::Slash, 0x353F},
  };
  for (const Case& c : cases) {
    boot_headless();
    KeyboardController& kbc = machine().keyboard();
    // Held keys go down first so that the tapped key sees them. They are never released; the boot
    // at the start of each case clears them.
    for (Key k : c.held) kbc.key_event(k, true);
    tap(c.key);
    EXPECT_EQ(key_wait(), c.word) << key_info(c.key).name;
  }
}

TEST_F(Keyboard, EnhancedFunctionsKeepTheGreyKeysE0) {
  tap(Key::Down);
  EXPECT_EQ(key_peek(0x11), (std::pair<bool, uint16_t>{true, 0x50E0}));
  EXPECT_EQ(key_peek(0x01), (std::pair<bool, uint16_t>{true, 0x5000}));
  Regs r;
  r.set_ah(0x10);
  int86(0x16, r);
  EXPECT_EQ(r.ax, 0x50E0);
}

TEST_F(Keyboard, ShiftStateAndLocksInTheDataArea) {
  KeyboardController& kbc = machine().keyboard();
  kbc.key_event(Key::LeftShift, true);
  kbc.key_event(Key::RightAlt, true);
  run_for(kMillisecond);
  // Left Shift is 02h and either Alt key counts as 08h. Function 02h returns the same byte, 0Ah,
  // in AL.
  EXPECT_EQ(peek_byte(kBiosDataSegment, kBdaShiftState), 0x02 | 0x08);
  Regs r;
  r.set_ah(0x02);
  int86(0x16, r);
  EXPECT_EQ(r.al(), 0x0A);
  kbc.key_event(Key::LeftShift, false);
  kbc.key_event(Key::RightAlt, false);
  run_for(kMillisecond);
  EXPECT_EQ(peek_byte(kBiosDataSegment, kBdaShiftState), 0x00);

  // Caps Lock toggles once per press, even while the keyboard repeats it.
  kbc.key_event(Key::CapsLock, true);
  run_for(kSecond);
  kbc.key_event(Key::CapsLock, false);
  run_for(kMillisecond);
  EXPECT_EQ(peek_byte(kBiosDataSegment, kBdaShiftState), 0x40);
  tap(Key::Q);
  EXPECT_EQ(key_wait(), 0x1051);  // 'Q'
  kbc.key_event(Key::LeftShift, true);
  tap(Key::Q);
  EXPECT_EQ(key_wait(), 0x1071);  // shift under caps lock: 'q'
}

TEST_F(Keyboard, BufferHoldsFifteenKeysAndDropsTheRest) {
  const Key keys[] = {Key::A, Key::B, Key::C, Key::D, Key::E, Key::F, Key::G, Key::H,
                      Key::I, Key::J, Key::K, Key::L, Key::M, Key::N, Key::O, Key::P};
  for (Key k : keys) tap(k);
  std::vector<uint8_t> scans;
  while (key_peek().first) scans.push_back(static_cast<uint8_t>(key_wait() >> 8));
  // Stops the test on a wrong count, since front and back are undefined on an empty vector.
  ASSERT_EQ(scans.size(), 15u);
  EXPECT_EQ(scans.front(), 0x1E);
  EXPECT_EQ(scans.back(), 0x18);  // O; P was lost
  EXPECT_EQ(peek_word(kBiosDataSegment, kBdaKeyboardHead), peek_word(kBiosDataSegment, kBdaKeyboardTail));
}

TEST_F(Keyboard, PeekLeavesTheKeyAndEmptyBufferSetsZero) {
  EXPECT_FALSE(key_peek().first);
  tap(Key::Z);
  EXPECT_EQ(key_peek(), (std::pair<bool, uint16_t>{true, 0x2C7A}));
  EXPECT_EQ(key_peek(), (std::pair<bool, uint16_t>{true, 0x2C7A}));
  EXPECT_EQ(key_wait(), 0x2C7A);
  EXPECT_FALSE(key_peek().first);
}

TEST_F(Keyboard, WaitForKeyLetsTimePassUntilOneArrives) {
  play({{300, Key::K, true}, {350, Key::K, false}});
  // Nothing here calls run_for: the scheduled press arrives only because the wait itself advances
  // the clock. It returns at the press, 50 ms before the release.
  EXPECT_EQ(key_wait(), 0x256B);
  EXPECT_EQ(machine().now(), 300 * kMillisecond);
  EXPECT_TRUE(interrupts_enabled());
}

TEST_F(Keyboard, ClearedPointersAndCorruptPointersLeaveAnEmptyBuffer) {
  tap(Key::A);
  // Moving the tail to the head discards the waiting A without reading it.
  poke_word(kBiosDataSegment, kBdaKeyboardTail, peek_word(kBiosDataSegment, kBdaKeyboardHead));
  EXPECT_FALSE(key_peek().first);
  poke_word(kBiosDataSegment, kBdaKeyboardHead, 0x0101);  // a stray store
  EXPECT_FALSE(key_peek().first);
  tap(Key::S);
  EXPECT_EQ(key_wait(), 0x1F73);
}

TEST_F(Keyboard, ProgramHandlerSeesNoBiosBufferFill) {
  record();
  // The program's handler takes both bytes from the port and does not pass them on to the BIOS
  // routine.
  tap(Key::A);
  EXPECT_FALSE(key_peek().first);
  EXPECT_EQ(bytes_of(received), (std::vector<uint8_t>{0x1E, 0x9E}));
}

TEST(BiosWait, Function86hWaitsCxDxMicrosecondsWithTicksMeanwhile) {
  for (uint32_t us : {0u, 1000u, 250000u, 1000000u, 3500000u}) {
    boot_headless();
    PcTime start = machine().now();
    Regs r;
    r.set_ah(0x86);
    // CX holds the high half and DX the low half: 250000 is 3D090h, so CX is 3 and DX is D090h.
    r.cx = static_cast<uint16_t>(us >> 16);
    r.dx = static_cast<uint16_t>(us);
    // Set beforehand so that a clear carry afterwards must come from the call.
    r.carry = true;
    int86(0x15, r);
    EXPECT_FALSE(r.carry);
    // The wait covers the call's own microsecond; a wait of 0 takes just that.
    EXPECT_EQ(machine().now() - start, std::max<PcTime>(us, 1) * kMicrosecond);
    // Rounds down to whole ticks counted from boot: 1000000 us is 18.2 ticks, so 18, and 1000 us
    // gives none. The data area must show them straight after the call, so the timer interrupt has
    // to be served during the wait.
    uint32_t expected_ticks = static_cast<uint32_t>(uint64_t{us} * 1193182 / 65536 / 1000000);
    EXPECT_EQ(peek_word(kBiosDataSegment, kBdaTimerTicks), expected_ticks) << us;
  }
}

}  // namespace
}  // namespace pc::keyboard_test
