#pragma once
// Input and utilities: the multi-key keyboard handler (KEYINTR) and the small
// BIOS, DOS and text helpers (UTIL).

#include <cstdint>

#include "platform/dos.h"

// ---- Keyboard handler (KEYINTR) ----

// _key[c] is 1 while the key with scan code c (set 1, release bit removed) is
// held, 0 otherwise. Written by the interrupt-9 handler and Multi_Clear.
extern int8_t _key[128];
// Held keys as the handler counted them: presses it saw minus releases it saw,
// modulo 256. Only the handler writes it.
extern uint8_t _key_press;
// 1 while new_key_vect is installed on interrupt 9.
extern uint8_t MULTI_KEY_FLAG;
// The interrupt-9 handler that was in place when Multi_Key installed ours.
extern pc::InterruptVector old_key_vect;

void Multi_Key();        // installs new_key_vect on interrupt 9 (once)
void Restore_Key();      // puts the saved vector back (when installed)
uint8_t Multi_Kbhit();   // 1 when any entry of _key is 1
void Multi_Clear();      // all entries of _key to 0; _key_press stays
void new_key_vect();     // the interrupt-9 handler; called by the hardware only

// ---- Utilities (UTIL) ----

// Waits ms milliseconds through the BIOS wait service (int 15h, AH = 86h).
void Delay(uint16_t ms);
// Video refresh control (int 10h, AH = 12h, BL = 36h) with AL = ~value:
// 0xFF switches the display on, 0xFE off.
void Monitor(uint8_t value);
// Waits for a key in the BIOS type-ahead buffer, drains the buffer and returns
// the last key: its character code, or its scan code x 256 when that is 0.
uint16_t Get_Key();
// 0 at once when the BIOS buffer is empty, else Get_Key().
uint16_t Action_Key();
void Char_To_Int(uint8_t high, uint8_t low, pc::FarPtr<uint16_t> word);
void Int_To_Char(uint16_t value, pc::FarPtr<uint8_t> high, pc::FarPtr<uint8_t> low);
// Cuts a zero-terminated path after its last backslash, keeping the directory.
// A path without a backslash has no directory part and becomes empty.
void Get_Path(pc::FarPtr<char> path);
// The decimal text of value in a buffer shared by all calls.
pc::FarPtr<char> str(int16_t value);
// Empties the BIOS type-ahead buffer (tail := head).
void Clear_Key();
// DOS delete file (int 21h, AH = 41h): -1 when DOS reports failure, else 0.
int16_t Delete_File(pc::FarPtr<char> name);
// 1 when the file opens for binary reading, else 0.
uint8_t File_Exist(pc::FarPtr<char> name);
