#pragma once
// Where things live in the emulated PC's first megabyte.

#include <cstdint>

namespace pc::memory_map {

constexpr uint16_t kVectorTableSegment = 0x0000;  // 256 far pointers
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kDataSegment = 0x0100;         // the program's static far data, 64 KiB
constexpr uint16_t kCodeSegment = 0x1100;         // addresses standing for the program's handlers
constexpr uint16_t kHeapFirstSegment = 0x1200;    // far heap up to the end of conventional memory
constexpr uint16_t kHeapEndSegment = 0xA000;
constexpr uint16_t kRomSegment = 0xF000;
constexpr uint16_t kBiosHandlerOffset = 0xE000;   // F000:E000 upward: addresses of the BIOS's handlers
constexpr uint16_t kFontOffset = 0xFA6E;          // F000:FA6E: the 8 x 8 font, 256 glyphs of 8 bytes

// BIOS data area offsets (segment 0040).
constexpr uint16_t kBdaShiftState = 0x17;
constexpr uint16_t kBdaKeyboardHead = 0x1A;
constexpr uint16_t kBdaKeyboardTail = 0x1C;
constexpr uint16_t kBdaKeyboardBuffer = 0x1E;     // 16 words, 1E..3D
constexpr uint16_t kBdaKeyboardBufferEnd = 0x3E;
constexpr uint16_t kBdaVideoMode = 0x49;
constexpr uint16_t kBdaScreenColumns = 0x4A;
constexpr uint16_t kBdaTimerTicks = 0x6C;         // 32-bit tick count
constexpr uint16_t kBdaTimerOverflow = 0x70;

}  // namespace pc::memory_map
