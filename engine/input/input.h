#pragma once
/// \defgroup input input/: the keyboard handler and utilities
/// Input and utilities: the multi-key keyboard handler (KEYINTR) and the small
/// BIOS, DOS and text helpers (UTIL).
/// @{

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/dos.h"

// ---- Keyboard handler (KEYINTR) ----

/// _key[c] is 1 while the key with scan code c (set 1, release bit removed) is
/// held, 0 otherwise. Written by the interrupt-9 handler and Multi_Clear.
extern int8_t _key[128];
/// Held keys as the handler counted them: presses it saw minus releases it saw,
/// modulo 256. Only the handler writes it.
extern uint8_t _key_press;
/// 1 while new_key_vect is installed on interrupt 9.
extern uint8_t MULTI_KEY_FLAG;
/// The interrupt-9 handler that was in place when Multi_Key installed ours.
extern pc::InterruptVector old_key_vect;

void Multi_Key();        ///< installs new_key_vect on interrupt 9 (once)
void Restore_Key();      ///< puts the saved vector back (when installed)
uint8_t Multi_Kbhit();   ///< 1 when any entry of _key is 1
void Multi_Clear();      ///< all entries of _key to 0; _key_press stays
void new_key_vect();     ///< the interrupt-9 handler; called by the hardware only

// ---- Utilities (UTIL) ----

/// Waits ms milliseconds through the BIOS wait service (int 15h, AH = 86h).
void Delay(uint16_t ms);
/// Video refresh control (int 10h, AH = 12h, BL = 36h) with AL = ~value:
/// 0xFF switches the display on, 0xFE off.
void Monitor(uint8_t value);
/// Waits for a key in the BIOS type-ahead buffer, drains the buffer and returns
/// the last key: its character code, or its scan code x 256 when that is 0.
uint16_t Get_Key();
/// 0 at once when the BIOS buffer is empty, else Get_Key().
uint16_t Action_Key();
/// *word := high x 256 + low.
void Char_To_Int(uint8_t high, uint8_t low, pc::FarPtr<uint16_t> word);
/// *high := the high byte of value, *low := its low byte.
void Int_To_Char(uint16_t value, pc::FarPtr<uint8_t> high, pc::FarPtr<uint8_t> low);
/// Cuts a zero-terminated path after its last backslash, keeping the directory.
/// A path without a backslash has no directory part and becomes empty. A host
/// buffer is read and cut within its capacity.
void Get_Path(pc::FarPtr<char> path);
/// Get_Path of a host buffer of capacity bytes.
void Get_Path(char* path, size_t capacity);
/// Get_Path of a char array, whose capacity the compiler knows.
template <size_t N>
void Get_Path(char (&path)[N]) { Get_Path(path, N); }
/// The decimal text of value in a buffer shared by all calls.
pc::FarPtr<char> str(int16_t value);
/// Empties the BIOS type-ahead buffer (tail := head).
void Clear_Key();
/// DOS delete file (int 21h, AH = 41h): -1 when DOS reports failure, else 0.
/// Constant text is handed to DOS in a copy in the PC's memory.
int16_t Delete_File(pc::FarPtr<char> name);
/// Delete_File of constant text.
int16_t Delete_File(const char* name);
/// 1 when the file opens for binary reading, else 0: only a regular file does
/// (not a directory, a device or a FIFO), as with every loader.
uint8_t File_Exist(pc::FarPtr<char> name);
/// File_Exist of a host name.
uint8_t File_Exist(const char* name);

// ---- File names of the loaders and savers (file_name.cpp) ----
/// Every file operation of the engine takes its name in the same forms. A name
/// without any '.' gets the operation's extension (".pal", ".spr", ...):
/// appended to the caller's buffer in place when the buffer (of `capacity`
/// bytes, terminating zero included) has room for it, otherwise only to the
/// name that is opened; the buffer is never written past its end, and one
/// without a terminating zero is read only up to its capacity. A name with a
/// '.' anywhere is used as it is. Const text is completed in a copy; a far
/// name is completed in a host copy whose changes go back into the PC's memory.
///
/// A name may be written the DOS way (DATA\ACAD.MAP): its backslashes stand
/// for the host's '/'. Only a regular file opens, as on DOS, where a directory
/// is not a file: a directory, a device or a FIFO is a file that does not open.
/// A save replaces the old file only once the new one is completely written
/// (platform/host_files/host_files.h); a failed save leaves the old file as it was.
namespace util {

/// The name to open: `name` itself or, when it cannot take the extension in
/// place, `spare`.
const char* completed_name(char* name, size_t capacity, const char* extension, std::string& spare);
/// A DOS-style name opened for binary reading; null for a null name or
/// anything but a regular file that opens.
std::FILE* open_dos_file(const char* name);
/// open_dos_file of the completed name.
std::FILE* open_named(char* name, size_t capacity, const char* extension);
/// Saves to the completed name: write gets the stream and answers whether it
/// wrote everything. False when nothing was saved.
bool save_named(char* name, size_t capacity, const char* extension, const std::function<bool(std::FILE*)>& write);

/// Calls operation(buffer, capacity) with a writable copy of name (null and 0 for a null name), for the operations that take a buffer.
template <class Operation>
void with_writable_copy(const char* name, Operation operation) {
  if (name == nullptr) {
    operation(nullptr, size_t{0});
    return;
  }
  std::string copy(name);
  operation(copy.data(), copy.size() + 1);
}

/// Calls operation(buffer, capacity) with a host copy of the far name of capacity bytes, and writes back into the PC's memory the bytes the operation changed.
template <class Operation>
void with_far_name(pc::FarPtr<char> name, uint16_t capacity, Operation operation) {
  if (name.is_null()) {
    operation(nullptr, size_t{0});
    return;
  }
  std::string copy(capacity, '\0');
  for (uint16_t i = 0; i < capacity; ++i) copy[i] = name[i];
  const std::string before = copy;
  operation(copy.data(), size_t{capacity});
  for (uint16_t i = 0; i < capacity; ++i)
    if (copy[i] != before[i]) name[i] = copy[i];
}

}  // namespace util

/// @}
