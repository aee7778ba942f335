// The multi-key keyboard handler: interrupt 9 keeps a table of held keys by
// scan code instead of feeding the BIOS type-ahead buffer.
#include "input/input.h"

namespace {
constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kReleaseBit = 0x80;
}  // namespace

int8_t _key[128];
uint8_t _key_press;
uint8_t MULTI_KEY_FLAG;
pc::InterruptVector old_key_vect;

void new_key_vect() {
  pc::disable();
  uint8_t code = pc::in_byte(kKeyboardData);
  if ((code & kReleaseBit) == 0) {
    // A make code for a key already held is the keyboard's auto-repeat.
    if (_key[code] == 0) {
      _key[code] = 1;
      ++_key_press;
    }
  } else {
    // The E0 and E1 prefixes land here as releases of 60h and 61h, which no
    // key holds, so the grey keys count as their keypad twins.
    uint8_t released = static_cast<uint8_t>(code & ~kReleaseBit);
    if (_key[released] != 0) {
      _key[released] = 0;
      --_key_press;
    }
  }
  pc::out_byte(kPicCommand, kEndOfInterrupt);
  // Interrupts come back on with the flags restored by the return, as STI
  // just before IRET does: no second keyboard interrupt nests in here.
}

void Multi_Key() {
  if (MULTI_KEY_FLAG != 0) return;
  old_key_vect = pc::get_vect(kKeyboardVector);
  pc::set_vect(kKeyboardVector, new_key_vect);
  MULTI_KEY_FLAG = 1;
}

void Restore_Key() {
  if (MULTI_KEY_FLAG == 0) return;
  pc::set_vect(kKeyboardVector, old_key_vect);
  MULTI_KEY_FLAG = 0;
}

uint8_t Multi_Kbhit() {
  // A loop that waits on this sees the key arrive: the query takes a moment.
  pc::moment();
  for (int8_t state : _key)
    if (state == 1) return 1;
  return 0;
}

void Multi_Clear() {
  for (int8_t& state : _key) state = 0;
}
