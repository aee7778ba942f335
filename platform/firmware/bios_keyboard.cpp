// The BIOS keyboard: the interrupt 9 routine that turns scan codes into key
// words in the type-ahead buffer, and interrupt 16h that reads them.
#include <array>

#include "platform/firmware/bios.h"
#include "platform/chips/port_bus.h"
#include "platform/cpu/interrupts.h"
#include "platform/memory/address_space.h"
#include "platform/memory/memory_map.h"
#include "platform/chips/pic.h"

namespace pc {

using namespace memory_map;

namespace {

// Shift state, 0040:0017.
constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80;
// Held keys, 0040:0018.
constexpr uint16_t kBdaShiftHeld = 0x18;
constexpr uint8_t kLeftCtrlHeld = 0x01, kLeftAltHeld = 0x02, kScrollHeld = 0x10, kNumHeld = 0x20;
constexpr uint8_t kCapsHeld = 0x40, kInsertHeld = 0x80;
// Keyboard state of enhanced keyboards, 0040:0096.
constexpr uint16_t kBdaKeyboardFlags = 0x96;
// An E0h or E1h prefix arrives in a call of its own, so these two bits carry it over to the next
// byte.
constexpr uint8_t kLastE1 = 0x01, kLastE0 = 0x02, kRightCtrlHeld = 0x04, kRightAltHeld = 0x08;
constexpr uint16_t kBdaBreakFlag = 0x71;

// Doubles as "no key": keyboard_byte drops this word, which is why Ctrl+Break puts its 0000h into
// the buffer directly.
constexpr uint16_t kNone = 0x0000;

// The columns are not combined: when several modifiers are down, translate lets Alt win over Ctrl
// and Ctrl over Shift.
struct KeyWords {
  uint16_t normal, shift, ctrl, alt;
};

// Key words of the keys that are neither letters nor keypad keys, by scan code.
constexpr std::array<KeyWords, 0x59> make_table() {
  // Zero-filled, so a scan code given no row below yields kNone in every column.
  std::array<KeyWords, 0x59> t{};
  t[0x01] = {0x011B, 0x011B, 0x011B, 0x0100};
  const char digits[] = "1234567890", shifted[] = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i) {
    // For i = 1, the 2 key: scan 03h gives 0332h plain, 0340h ('@') shifted and 7900h with Alt.
    auto scan = static_cast<uint16_t>((0x02 + i) << 8);
    t[0x02 + i] = {static_cast<uint16_t>(scan | digits[i]), static_cast<uint16_t>(scan | shifted[i]), kNone,
                   static_cast<uint16_t>((0x78 + i) << 8)};
  }
  // This and the next line must follow the loop, which sets the Ctrl column of every digit to
  // kNone.
  t[0x03].ctrl = 0x0300;  // Ctrl+2: NUL
  t[0x07].ctrl = 0x071E;  // Ctrl+6: RS
  t[0x0C] = {0x0C2D, 0x0C5F, 0x0C1F, 0x8200};
  t[0x0D] = {0x0D3D, 0x0D2B, kNone, 0x8300};
  t[0x0E] = {0x0E08, 0x0E08, 0x0E7F, 0x0E00};
  t[0x0F] = {0x0F09, 0x0F00, 0x9400, 0xA500};
  t[0x1A] = {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00};
  t[0x1B] = {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00};
  t[0x1C] = {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00};
  t[0x27] = {0x273B, 0x273A, kNone, 0x2700};
  t[0x28] = {0x2827, 0x2822, kNone, 0x2800};
  t[0x29] = {0x2960, 0x297E, kNone, 0x2900};
  t[0x2B] = {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00};
  t[0x33] = {0x332C, 0x333C, kNone, 0x3300};
  t[0x34] = {0x342E, 0x343E, kNone, 0x3400};
  t[0x35] = {0x352F, 0x353F, kNone, 0x3500};
  t[0x37] = {0x372A, 0x372A, 0x9600, 0x3700};
  t[0x39] = {0x3920, 0x3920, 0x3920, 0x3920};
  // F1 to F10 carry no ASCII, so each modifier has its own range of codes: F1 gives 3B00h, 5400h,
  // 5E00h or 6800h, F10 gives 4400h, 5D00h, 6700h or 7100h.
  for (int i = 0; i < 10; ++i)
    t[0x3B + i] = {static_cast<uint16_t>((0x3B + i) << 8), static_cast<uint16_t>((0x54 + i) << 8),
                   static_cast<uint16_t>((0x5E + i) << 8), static_cast<uint16_t>((0x68 + i) << 8)};
  t[0x4A] = {0x4A2D, 0x4A2D, 0x8E00, 0x4A00};
  t[0x4E] = {0x4E2B, 0x4E2B, 0x9000, 0x4E00};
  t[0x56] = {0x565C, 0x567C, kNone, kNone};
  t[0x57] = {0x8500, 0x8700, 0x8900, 0x8B00};
  t[0x58] = {0x8600, 0x8800, 0x8A00, 0x8C00};
  return t;
}
constexpr std::array<KeyWords, 0x59> kKeyWords = make_table();

// The US layout's letters by scan code (0 where the key is no letter).
constexpr char letter(uint8_t scan) {
  constexpr const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr uint8_t starts[] = {0x10, 0x1E, 0x2C};
  constexpr uint8_t lengths[] = {10, 9, 7};
  // Scan 1Fh falls in the second row at 1Fh - 1Eh = 1, which is 's'.
  for (int r = 0; r < 3; ++r)
    if (scan >= starts[r] && scan < starts[r] + lengths[r]) return rows[r][scan - starts[r]];
  return 0;
}

// The keypad's cursor block 47h-53h (not 4Ah and 4Eh): its digit, and its
// Ctrl and Alt words; the grey keys share the scan codes.
struct PadKey {
  uint8_t scan;
  char digit;
  // Used by both twins of a key; translate puts E0h in the low byte for the grey one. The Alt word
  // below serves the grey key alone.
  uint16_t ctrl;
  uint16_t alt_grey;
};
constexpr PadKey kPad[] = {
    {0x47, '7', 0x7700, 0x9700}, {0x48, '8', 0x8D00, 0x9800}, {0x49, '9', 0x8400, 0x9900},
    {0x4B, '4', 0x7300, 0x9B00}, {0x4C, '5', 0x8F00, kNone},  {0x4D, '6', 0x7400, 0x9D00},
    {0x4F, '1', 0x7500, 0x9F00}, {0x50, '2', 0x9100, 0xA000}, {0x51, '3', 0x7600, 0xA100},
    {0x52, '0', 0x9200, 0xA200}, {0x53, '.', 0x9300, 0xA300},
};

const PadKey* pad_key(uint8_t scan) {
  for (const PadKey& k : kPad)
    if (k.scan == scan) return &k;
  return nullptr;
}

}  // namespace

// Turns a pressed key into its key word, or kNone if it has none. The modifiers come from the BIOS
// data area, so keyboard_byte has to have stored them before it calls this.
uint16_t Bios::translate(uint8_t scan, bool extended) {
  uint8_t shift_state = bda8(kBdaShiftState);
  bool shift = shift_state & (kLeftShift | kRightShift);
  bool ctrl = shift_state & kCtrl;
  bool alt = shift_state & kAlt;
  auto scan_word = static_cast<uint16_t>(scan << 8);

  if (extended) {
    if (scan == 0x1C) return alt ? 0xA600 : ctrl ? 0xE00A : 0xE00D;  // keypad Enter
    if (scan == 0x35) return alt ? 0xA400 : ctrl ? 0x9500 : 0xE02F;  // keypad /
    const PadKey* grey = pad_key(scan);
    // 4Ch, the keypad 5, is in the pad table but is refused here, as it has no grey twin.
    if (!grey || scan == 0x4C) return kNone;
    if (alt) return grey->alt_grey;
    // Ctrl + grey Left: 7300h becomes 73E0h.
    if (ctrl) return static_cast<uint16_t>((grey->ctrl & 0xFF00) | 0xE0);
    return static_cast<uint16_t>(scan_word | 0xE0);
  }
  if (char c = letter(scan)) {
    if (alt) return scan_word;
    // Ctrl+C: scan 2Eh and 'c' - 'a' + 1 = 3 give 2E03h.
    if (ctrl) return static_cast<uint16_t>(scan_word | (c - 'a' + 1));
    // Shift and Caps Lock cancel each other: the A key gives 1E41h with either one, 1E61h with
    // both or neither.
    bool upper = shift != bool(shift_state & kCapsLock);
    return static_cast<uint16_t>(scan_word | static_cast<uint8_t>(upper ? c - 'a' + 'A' : c));
  }
  if (const PadKey* pad = pad_key(scan)) {
    if (alt) return kNone;  // Alt + keypad digits compose a code: not modelled
    if (ctrl) return pad->ctrl;
    // Shift reverses Num Lock in the same way: with Num Lock on, 47h gives 4737h ('7'), and with
    // Shift as well 4700h (Home).
    bool numeric = shift != bool(shift_state & kNumLock);
    if (numeric) return static_cast<uint16_t>(scan_word | static_cast<uint8_t>(pad->digit));
    return scan == 0x4C ? kNone : scan_word;
  }
  // A scan code can be as high as 7Fh while the table ends at 58h, so this check keeps the index
  // inside it.
  if (scan >= kKeyWords.size()) return kNone;
  const KeyWords& w = kKeyWords[scan];
  return alt ? w.alt : ctrl ? w.ctrl : shift ? w.shift : w.normal;
}

void Bios::keyboard_irq(Regs&) {
  uint8_t code = ports_.in8(0x60);
  keyboard_byte(code);
  // Sent only after the byte has been handled; until then the interrupt controller holds back
  // further keyboard interrupts.
  ports_.out8(Pic::kCommandPort, Pic::kNonSpecificEoi);
}

// Handles one byte of the keyboard's stream. Prefixes are only remembered; modifier and lock keys
// update the state in the BIOS data area and return; the other keys are translated on their make
// code and put into the buffer.
void Bios::keyboard_byte(uint8_t code) {
  uint8_t flags = bda8(kBdaKeyboardFlags);
  if (code == 0xE0 || code == 0xE1) {
    set_bda8(kBdaKeyboardFlags, static_cast<uint8_t>((flags & ~(kLastE0 | kLastE1)) | (code == 0xE0 ? kLastE0 : kLastE1)));
    return;
  }
  // With E1h pending, 1Dh leaves the flag set and 45h clears it; 9Dh and C5h do the same after the
  // second E1h. So 45h inside Pause does not toggle Num Lock.
  if (flags & kLastE1) {
    // Pause: E1 1D 45 E1 9D C5. The Ctrl code inside it is no Ctrl key.
    if ((code & 0x7F) == 0x1D) return;
    set_bda8(kBdaKeyboardFlags, static_cast<uint8_t>(flags & ~kLastE1));
    return;
  }
  bool extended = flags & kLastE0;
  // The local copy is cleared too, because store() writes flags back and would otherwise set the
  // prefix bit again.
  if (extended) set_bda8(kBdaKeyboardFlags, flags = static_cast<uint8_t>(flags & ~kLastE0));
  bool make = !(code & 0x80);
  auto scan = static_cast<uint8_t>(code & 0x7F);

  uint8_t shift_state = bda8(kBdaShiftState);
  uint8_t held = bda8(kBdaShiftHeld);
  auto set_bit = [](uint8_t& bits, uint8_t bit, bool on) {
    bits = static_cast<uint8_t>(on ? bits | bit : bits & ~bit);
  };
  // Ctrl and Alt are worked out from their left and right held bits, so releasing one of a pair
  // while the other is down leaves the modifier on.
  auto store = [&] {
    set_bit(shift_state, kCtrl, (held & kLeftCtrlHeld) || (flags & kRightCtrlHeld));
    set_bit(shift_state, kAlt, (held & kLeftAltHeld) || (flags & kRightAltHeld));
    set_bda8(kBdaShiftState, shift_state);
    set_bda8(kBdaShiftHeld, held);
    set_bda8(kBdaKeyboardFlags, flags);
  };
  // A lock key toggles on its first make only, not on the keyboard's repeats.
  auto lock = [&](uint8_t state_bit, uint8_t held_bit) {
    // Tests the held bit before the next line updates it; in the other order a first press would
    // look like a repeat.
    if (make && !(held & held_bit)) shift_state ^= state_bit;
    set_bit(held, held_bit, make);
    store();
  };

  switch (scan) {
    case 0x2A:
    case 0x36:
      if (extended) return;  // the fake shifts around grey keys and Print Screen
      set_bit(shift_state, scan == 0x2A ? kLeftShift : kRightShift, make);
      store();
      return;
    case 0x1D:
      if (extended) set_bit(flags, kRightCtrlHeld, make);
      else set_bit(held, kLeftCtrlHeld, make);
      store();
      return;
    case 0x38:
      if (extended) set_bit(flags, kRightAltHeld, make);
      else set_bit(held, kLeftAltHeld, make);
      store();
      return;
    case 0x3A:
      lock(kCapsLock, kCapsHeld);
      return;
    case 0x45:
      if (!extended) lock(kNumLock, kNumHeld);
      return;
    case 0x46:
      if (extended) {  // Ctrl+Break: the buffer is emptied, a 0000 key put in, int 1Bh called
        if (!make) return;
        // Tail equal to head means empty, so the push below finds room.
        set_bda16(kBdaKeyboardTail, bda16(kBdaKeyboardHead));
        set_bda8(kBdaBreakFlag, static_cast<uint8_t>(bda8(kBdaBreakFlag) | 0x80));
        push_key(0x0000);
        InterruptTable& table = interrupts_;
        // The vector is looked up at the moment of the key, so a handler the program has installed
        // is the one called.
        table.call(table.vector(0x1B));
        return;
      }
      lock(kScrollLock, kScrollHeld);
      return;
    case 0x37:
      if (extended) return;  // Print Screen
      break;
    case 0x52: {  // Insert toggles the insert state and is also a key
      // Insert counts as the digit 0 only on the keypad, and only when exactly one of Shift and
      // Num Lock is on; then the insert state stays as it is.
      bool numeric = !extended && ((shift_state & (kLeftShift | kRightShift)) != 0) != bool(shift_state & kNumLock);
      if (!numeric && !(shift_state & (kCtrl | kAlt))) {
        if (make && !(held & kInsertHeld)) shift_state ^= kInsert;
        set_bit(held, kInsertHeld, make);
        store();
      }
      break;
    }
    default:
      break;
  }
  // Releases produce no key word, while the keyboard's repeated make codes each produce another.
  if (!make) return;
  uint16_t word = translate(scan, extended);
  if (word != kNone) push_key(word);
}

void Bios::buffer_pointers(uint16_t& head, uint16_t& tail) {
  head = bda16(kBdaKeyboardHead);
  tail = bda16(kBdaKeyboardTail);
  // The offsets must be even because keys are stored as words, and the end offset itself is
  // already outside the buffer.
  auto valid = [](uint16_t p) { return p >= kBdaKeyboardBuffer && p < kBdaKeyboardBufferEnd && p % 2 == 0; };
  if (!valid(head) || !valid(tail)) {
    head = tail = kBdaKeyboardBuffer;
    set_bda16(kBdaKeyboardHead, head);
    set_bda16(kBdaKeyboardTail, tail);
  }
}

bool Bios::push_key(uint16_t word) {
  uint16_t head, tail;
  buffer_pointers(head, tail);
  auto next = static_cast<uint16_t>(tail + 2);
  if (next == kBdaKeyboardBufferEnd) next = kBdaKeyboardBuffer;
  // One slot always stays empty: if it were filled, tail would equal head and a full buffer would
  // look empty.
  if (next == head) return false;  // full: the key is lost
  set_bda16(tail, word);
  set_bda16(kBdaKeyboardTail, next);
  return true;
}

bool Bios::take_key(uint16_t& word, bool remove) {
  uint16_t head, tail;
  buffer_pointers(head, tail);
  if (head == tail) return false;
  // Without remove this is a peek: head stays put and the next call returns the same word.
  word = bda16(head);
  if (remove) {
    auto next = static_cast<uint16_t>(head + 2);
    if (next == kBdaKeyboardBufferEnd) next = kBdaKeyboardBuffer;
    set_bda16(kBdaKeyboardHead, next);
  }
  return true;
}

void Bios::keyboard(Regs& regs) {
  uint8_t function = regs.ah();
  bool enhanced = function >= 0x10;
  auto compatible = [enhanced](uint16_t word) {
    // Functions 0 and 1 show grey keys as their keypad twins, and the keypad's
    // Enter and / as the main keyboard's.
    if (enhanced) return word;
    // 4BE0h (grey Left) becomes 4B00h. A word 00E0h has no scan code, so it is a character and is
    // kept.
    if ((word & 0xFF) == 0xE0 && (word >> 8) != 0) return static_cast<uint16_t>(word & 0xFF00);
    // E00Dh becomes 1C0Dh, E00Ah becomes 1C0Ah and E02Fh becomes 352Fh.
    if ((word >> 8) == 0xE0) return static_cast<uint16_t>(((word & 0xFF) == 0x2F ? 0x3500 : 0x1C00) | (word & 0xFF));
    return word;
  };
  switch (function) {
    case 0x00:
    case 0x10: {  // wait for a key and take it
      uint16_t word = 0;
      // Keys reach the buffer through interrupt 9, so with interrupts off the wait could not end.
      // The loop tests again after each halt, since a timer tick ends one too.
      interrupts_.enable();
      while (!take_key(word, true)) host_.halt();
      regs.ax = compatible(word);
      break;
    }
    case 0x01:
    case 0x11: {  // is a key waiting?
      uint16_t word = 0;
      if (take_key(word, false)) {
        regs.zero = false;
        regs.ax = compatible(word);
      } else {
        // AX is left unchanged when no key is waiting; the caller has to test the zero flag first.
        regs.zero = true;
      }
      break;
    }
    case 0x02:
      regs.set_al(bda8(kBdaShiftState));
      break;
    case 0x12: {
      uint8_t held = bda8(kBdaShiftHeld), flags = bda8(kBdaKeyboardFlags);
      // Left and right keys are reported apart here: right Alt and Caps Lock held together give
      // 08h | 40h = 48h.
      uint8_t high = static_cast<uint8_t>((held & (kLeftCtrlHeld | kLeftAltHeld)) |
                                          ((flags & kRightCtrlHeld) ? 0x04 : 0) | ((flags & kRightAltHeld) ? 0x08 : 0) |
                                          (held & (kScrollHeld | kNumHeld | kCapsHeld)));
      regs.set_al(bda8(kBdaShiftState));
      regs.set_ah(high);
      break;
    }
    case 0x05:  // put a key word into the buffer
      // AL returns 0 when the word in CX was stored and 1 when the buffer was full.
      regs.set_al(push_key(regs.cx) ? 0 : 1);
      break;
    default:
      break;
  }
}

}  // namespace pc
