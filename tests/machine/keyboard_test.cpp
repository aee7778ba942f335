// Host key events into scan codes at port 60h, IRQ 1, the BIOS keyboard
// routine, its type-ahead buffer and interrupt 16h; the BIOS wait.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/keyboard_controller.h"
#include "platform/machine.h"
#include "platform/memory_map.h"
#include "tests/support/test_machine.h"

namespace pc {
namespace {

using namespace memory_map;
using testing::boot_headless;
using testing::run_for;

// Pairs a byte with the machine time at which the handler read it, so one equality check covers
// both data and timing. The stream operator is what gtest prints on a mismatch; std::dec undoes
// the hex setting.
struct Received {
  PcTime time;
  uint8_t byte;
  friend bool operator==(const Received&, const Received&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Received& r) {
    return os << r.time / kMillisecond << "ms:" << std::hex << int{r.byte} << std::dec;
  }
};
// Global because the interrupt handler takes no arguments. It outlives the machine, so it must be
// cleared whenever a test boots a new one.
std::vector<Received> received;

// A handler like a game's own: one byte from port 60h per interrupt, then EOI.
void recording_keyboard_handler() {
  // The braces evaluate left to right, so the time is taken before the port is read. A prefixed
  // key such as Left makes two entries, E0h and 4Bh, from two interrupts.
  received.push_back({machine().now(), in_byte(0x60)});
  // Without this the interrupt controller would keep IRQ 1 in service and hold back the bytes that
  // follow.
  out_byte(0x20, 0x20);
}

struct KeyEvent {
  PcTime at_ms;
  Key key;
  bool down;
};

// Only schedules the events: nothing reaches the keyboard until run_for or a waiting BIOS call
// moves the clock. Each event is copied into its callback because the script may be a temporary
// that is gone by then.
void play(const std::vector<KeyEvent>& script) {
  Machine& m = machine();
  for (const KeyEvent& e : script)
    m.schedule(e.at_ms * kMillisecond, [&m, e] { m.keyboard().key_event(e.key, e.down); });
}

std::vector<uint8_t> bytes_of(const std::vector<Received>& list) {
  std::vector<uint8_t> out;
  for (const auto& r : list) out.push_back(r.byte);
  return out;
}

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    boot_headless();
    received.clear();
  }
  // Takes vector 09h away from the BIOS routine, so the type-ahead buffer stays empty while this
  // handler is installed.
  void record() { set_vect(0x09, recording_keyboard_handler); }
};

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
  // A release is the press code plus 80h, so 1Eh becomes 9Eh. Left and Keypad4 share 4Bh and
  // differ only in the E0h prefix, which is sent again before the release code.
  EXPECT_EQ(bytes_of(received), (std::vector<uint8_t>{0x1E, 0x9E, 0xE0, 0x4B, 0xE0, 0xCB, 0x4B, 0xCB, 0xE0, 0x1D, 0xE0,
                                                      0x9D, 0x01, 0x81}));
  EXPECT_EQ(received.front().time, 10 * kMillisecond);  // IRQ 1 taken at the moment of the event
}

TEST_F(Keyboard, PauseAndPrintScreenSendTheirSequences) {
  struct Case {
    std::vector<KeyEvent> script;
    std::vector<uint8_t> bytes;
  };
  // Ctrl changes Pause from the E1h sequence to E0h 46h, and Alt changes Print Screen to the
  // single code 54h. Print Screen alone puts a left-shift code, 2Ah, before its own 37h and
  // releases the two in reverse order.
  const Case cases[] = {
      {{{0, Key::Pause, true}, {10, Key::Pause, false}}, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
      {{{0, Key::LeftCtrl, true}, {5, Key::Pause, true}, {10, Key::Pause, false}, {15, Key::LeftCtrl, false}},
       {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}},
      {{{0, Key::PrintScreen, true}, {10, Key::PrintScreen, false}}, {0xE0, 0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA}},
      {{{0, Key::LeftAlt, true}, {5, Key::PrintScreen, true}, {10, Key::PrintScreen, false}, {15, Key::LeftAlt, false}},
       {0x38, 0x54, 0xD4, 0xB8}},
  };
  for (const Case& c : cases) {
    // A fresh machine for each case keeps held keys and waiting bytes from reaching the next one;
    // the handler then has to be installed again.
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
  // The press at 100 ms first repeats at 100 + 500 = 600 ms, then every 100 ms. The repeat due at
  // 1000 ms never comes because the key goes up at 950 ms.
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
  // A would have repeated at 500 ms, but pressing Right restarts the delay: 300 + 500 = 800 ms,
  // then 900 ms. Entries 3 and 5 are the E0h prefixes of those two repeats. A still sends its
  // release code, 9Eh, at 1500 ms.
  const std::vector<uint8_t> expected = {0x1E, 0xE0, 0x4D, 0xE0, 0x4D, 0xE0, 0x4D, 0xE0, 0xCD, 0x9E};
  EXPECT_EQ(bytes_of(received), expected);
  EXPECT_EQ(received[3].time, 800 * kMillisecond);
  EXPECT_EQ(received[5].time, 900 * kMillisecond);
}

TEST_F(Keyboard, HostRepeatsAndStrayReleasesSendNothing) {
  record();
  // The press at 50 ms is dropped because B is already down, and the last two releases because
  // their keys are already up. B is released before the 500 ms delay ends, so the keyboard adds no
  // repeats of its own.
  play({{0, Key::B, true}, {50, Key::B, true}, {100, Key::B, false}, {150, Key::B, false}, {200, Key::C, false}});
  run_for(300 * kMillisecond);
  EXPECT_EQ(bytes_of(received), (std::vector<uint8_t>{0x30, 0xB0}));
}

TEST_F(Keyboard, ControllerQueuesBytesBehindTheOutputBuffer) {
  out_byte(0x21, 0x02);  // IRQ 1 masked: the program polls
  EXPECT_EQ(in_byte(0x64) & 1, 0);
  KeyboardController& kbc = machine().keyboard();
  // Both events happen with no time passing, so four bytes pile up before the first read. Bit 0 of
  // port 64h says whether a byte is waiting and ends the loop below.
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
  // Returns an int so that -1, for no byte waiting, cannot be mistaken for a data byte.
  auto next_byte = [] { return (in_byte(0x64) & 1) ? in_byte(0x60) : -1; };
  out_byte(0x60, 0xEE);  // echo
  EXPECT_EQ(next_byte(), 0xEE);
  out_byte(0x60, 0xF3);  // typematic: 250 ms, then 30 a second
  // The command and its parameter byte are acknowledged separately, so FAh is expected twice and
  // then nothing.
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

uint16_t key_wait() {
  Regs r;
  r.set_ah(0x00);
  int86(0x16, r);
  return r.ax;
}

// The zero flag set means no key is waiting, so the first member is its inverse. The key word
// counts only when that member is true.
std::pair<bool, uint16_t> key_peek(uint8_t function = 0x01) {
  Regs r;
  r.set_ah(function);
  int86(0x16, r);
  return {!r.zero, r.ax};
}

// Press and release come at the same moment; the millisecond that follows lets the interrupt
// routine take their bytes before the caller looks at the result.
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
    for (Key k : c.held) kbc.key_event(k, true);
    tap(c.key);
    EXPECT_EQ(key_wait(), c.word) << key_info(c.key).name;
  }
}

TEST_F(Keyboard, EnhancedFunctionsKeepTheGreyKeysE0) {
  tap(Key::Down);
  // Both functions look at the same waiting key. The buffer must therefore keep the E0h, and
  // function 01h hides it only in what it returns, since function 10h still finds 50E0h
  // afterwards.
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
  // One second is past the 500 ms repeat delay, so several more press codes arrive. Toggling on
  // each of them could leave the lock off.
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
  // Sixteen keys go into a ring of sixteen words. One slot stays free, because equal head and tail
  // pointers mean empty and a full ring would look the same.
  for (Key k : keys) tap(k);
  std::vector<uint8_t> scans;
  while (key_peek().first) scans.push_back(static_cast<uint8_t>(key_wait() >> 8));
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
  EXPECT_EQ(key_wait(), 0x256B);
  EXPECT_EQ(machine().now(), 300 * kMillisecond);
  EXPECT_TRUE(interrupts_enabled());
}

TEST_F(Keyboard, ClearedPointersAndCorruptPointersLeaveAnEmptyBuffer) {
  tap(Key::A);
  poke_word(kBiosDataSegment, kBdaKeyboardTail, peek_word(kBiosDataSegment, kBdaKeyboardHead));
  EXPECT_FALSE(key_peek().first);
  // This head lies outside the buffer. It must read as empty, and the next key must still be
  // stored and returned.
  poke_word(kBiosDataSegment, kBdaKeyboardHead, 0x0101);  // a stray store
  EXPECT_FALSE(key_peek().first);
  tap(Key::S);
  EXPECT_EQ(key_wait(), 0x1F73);
}

TEST_F(Keyboard, ProgramHandlerSeesNoBiosBufferFill) {
  record();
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
    r.cx = static_cast<uint16_t>(us >> 16);
    r.dx = static_cast<uint16_t>(us);
    r.carry = true;
    int86(0x15, r);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(machine().now() - start, PcTime{us} * kMicrosecond);
    // The timer ticks 1193182 / 65536 times a second, about 18.2, so 250000 us gives 4 whole ticks
    // and 3500000 us gives 63. The product needs 64 bits, and multiplying first keeps the fraction
    // until the end.
    uint32_t expected_ticks = static_cast<uint32_t>(uint64_t{us} * 1193182 / 65536 / 1000000);
    EXPECT_EQ(peek_word(kBiosDataSegment, kBdaTimerTicks), expected_ticks) << us;
  }
}

}  // namespace
}  // namespace pc
