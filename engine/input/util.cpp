// Small services for game code: BIOS wait, refresh control and keyboard reads,
// byte packing, path and number text, and DOS file helpers.
#include <cstdio>
#include <cstring>
#include <string>

#include "input/input.h"

namespace {

constexpr uint8_t kBiosVideo = 0x10;
constexpr uint8_t kBiosSystem = 0x15;
constexpr uint8_t kBiosKeyboard = 0x16;
constexpr uint8_t kDos = 0x21;

constexpr uint16_t kBiosDataSegment = 0x40;
constexpr uint16_t kKeyboardHead = 0x1A;
constexpr uint16_t kKeyboardTail = 0x1C;

constexpr uint32_t kSegmentBytes = 0x10000;

// Room for "-32768" and its terminating zero.
pc::FarArray<char, 7> g_number_text;

// int 16h AH = 1: true when a key is waiting (the BIOS clears ZF).
bool bios_key_waiting() {
  pc::Regs regs;
  regs.set_ah(0x01);
  pc::int86(kBiosKeyboard, regs);
  return !regs.zero;
}

uint16_t bios_read_key() {
  pc::Regs regs;
  regs.set_ah(0x00);
  pc::int86(kBiosKeyboard, regs);
  return regs.ax;
}

}  // namespace

void Delay(uint16_t ms) {
  uint32_t microseconds = uint32_t{ms} * 1000u;
  pc::Regs regs;
  regs.set_ah(0x86);
  regs.cx = static_cast<uint16_t>(microseconds >> 16);
  regs.dx = static_cast<uint16_t>(microseconds);
  pc::int86(kBiosSystem, regs);
}

void Monitor(uint8_t value) {
  pc::Regs regs;
  regs.set_ah(0x12);
  regs.set_bl(0x36);
  regs.set_al(static_cast<uint8_t>(~value));
  pc::int86(kBiosVideo, regs);
}

uint16_t Get_Key() {
  uint16_t key = bios_read_key();
  while (bios_key_waiting()) key = bios_read_key();
  uint8_t character = static_cast<uint8_t>(key);
  if (character != 0) return character;
  return static_cast<uint16_t>(key & 0xFF00);
}

uint16_t Action_Key() {
  if (!bios_key_waiting()) return 0;
  return Get_Key();
}

void Char_To_Int(uint8_t high, uint8_t low, pc::FarPtr<uint16_t> word) {
  *word = static_cast<uint16_t>(high * 256 + low);
}

void Int_To_Char(uint16_t value, pc::FarPtr<uint8_t> high, pc::FarPtr<uint8_t> low) {
  *low = static_cast<uint8_t>(value);
  *high = static_cast<uint8_t>(value >> 8);
}

namespace {

// The directory part of a path: the text up to its last backslash. Reads at
// most limit bytes; a path without a terminator within them is left as it is.
template <class Text>
void cut_after_last_backslash(Text& text, size_t limit) {
  size_t cut = 0;  // just after the last backslash; 0 when there is none
  for (size_t i = 0; i < limit; ++i) {
    const char c = text.at(i);
    if (c == '\0') {
      text.put(cut, '\0');
      return;
    }
    if (c == '\\') cut = i + 1;
  }
}

struct FarText {
  pc::FarPtr<char> p;
  char at(size_t i) const { return p[static_cast<int32_t>(i)]; }
  void put(size_t i, char c) { p[static_cast<int32_t>(i)] = c; }
};

struct HostText {
  char* p;
  char at(size_t i) const { return p[i]; }
  void put(size_t i, char c) { p[i] = c; }
};

}  // namespace

void Get_Path(pc::FarPtr<char> path) {
  // The scan stays inside the string's segment.
  FarText text{path};
  cut_after_last_backslash(text, kSegmentBytes);
}

void Get_Path(char* path, size_t capacity) {
  if (path == nullptr) return;
  HostText text{path};
  cut_after_last_backslash(text, capacity);
}

pc::FarPtr<char> str(int16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  pc::FarPtr<char> out = g_number_text.ptr();
  for (int i = 0;; ++i) {
    out[i] = text[i];
    if (text[i] == '\0') break;
  }
  return out;
}

void Clear_Key() {
  pc::poke_word(kBiosDataSegment, kKeyboardTail, pc::peek_word(kBiosDataSegment, kKeyboardHead));
}

int16_t Delete_File(pc::FarPtr<char> name) {
  pc::Regs regs;
  regs.set_ah(0x41);
  regs.ds = name.segment();
  regs.dx = name.offset();
  pc::int86(kDos, regs);
  return regs.carry ? int16_t{-1} : int16_t{0};
}

int16_t Delete_File(const char* name) {
  if (name == nullptr) return -1;
  // DOS takes the name at DS:DX, in the PC's memory.
  const size_t bytes = std::strlen(name) + 1;
  if (bytes > kSegmentBytes) return -1;
  pc::FarPtr<char> copy = pc::far_malloc(static_cast<uint32_t>(bytes)).as<char>();
  if (copy.is_null()) return -1;
  for (size_t i = 0; i < bytes; ++i) copy[static_cast<int32_t>(i)] = name[i];
  const int16_t result = Delete_File(copy);
  pc::far_free(copy);
  return result;
}

uint8_t File_Exist(pc::FarPtr<char> name) {
  std::string text;
  if (!pc::far_string(name, kSegmentBytes, text)) return 0;
  return File_Exist(text.c_str());
}

uint8_t File_Exist(const char* name) {
  std::FILE* file = util::open_dos_file(name);
  if (file == nullptr) return 0;
  std::fclose(file);
  return 1;
}
