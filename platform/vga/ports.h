#pragma once
// The VGA's ports, register indices and register bits: facts of the hardware,
// written down once for the VGA model and for the programs that drive it.

#include <cstdint>

namespace vga {

// ---- Ports ----
constexpr uint16_t kAttributeController = 0x3C0;  // write: index and data through one flip-flop; read: index
constexpr uint16_t kAttributeDataRead = 0x3C1;
constexpr uint16_t kMiscOutputWrite = 0x3C2;       // read: Input Status 0
constexpr uint16_t kInputStatus0 = 0x3C2;
constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kSequencerData = 0x3C5;
constexpr uint16_t kDacPelMask = 0x3C6;
constexpr uint16_t kDacReadIndex = 0x3C7;          // read: the DAC state
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kFeatureControlRead = 0x3CA;
constexpr uint16_t kMiscOutputRead = 0x3CC;
constexpr uint16_t kGraphicsIndex = 0x3CE;
constexpr uint16_t kGraphicsData = 0x3CF;
// The CRT controller, Input Status 1 and Feature Control (write) answer at 3Dx
// with colour addressing (misc output bit 0), at 3Bx without.
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint16_t kMonoCrtcIndex = 0x3B4;
constexpr uint16_t kMonoCrtcData = 0x3B5;
constexpr uint16_t kMonoInputStatus1 = 0x3BA;
constexpr uint16_t kColourPortBase = 0x3D0;
constexpr uint16_t kMonoPortBase = 0x3B0;

// ---- Input Status 1 ----
constexpr uint8_t kDisplayDisabled = 0x01;   // the beam is outside the displayed area
constexpr uint8_t kVerticalRetrace = 0x08;

// ---- Input Status 0 ----
constexpr uint8_t kVerticalInterruptPending = 0x80;  // a vertical retrace has begun since CRTC 11h bit 4 was set
constexpr uint8_t kInputStatus0Inputs = 0x70;        // bits 4-6: the switch sense and the feature inputs, read as 1

// ---- Misc output ----
constexpr uint8_t kColourAddressing = 0x01;

// ---- Sequencer ----
constexpr uint8_t kSeqReset = 0x00;
constexpr uint8_t kSeqClockingMode = 0x01;
constexpr uint8_t kSeqMapMask = 0x02;          // bits 0-3: CPU writes reach planes 0-3
constexpr uint8_t kSeqCharMapSelect = 0x03;
constexpr uint8_t kSeqMemoryMode = 0x04;
constexpr uint8_t kScreenOff = 0x20;           // clocking mode bit 5
constexpr uint8_t kExtendedMemory = 0x02;      // memory mode bits
constexpr uint8_t kOddEvenDisable = 0x04;
constexpr uint8_t kChain4 = 0x08;

// ---- Graphics controller ----
constexpr uint8_t kGcSetReset = 0x00;
constexpr uint8_t kGcEnableSetReset = 0x01;
constexpr uint8_t kGcColorCompare = 0x02;
constexpr uint8_t kGcDataRotate = 0x03;        // bits 0-2 rotate count, bits 3-4 logical function
constexpr uint8_t kGcReadMapSelect = 0x04;
constexpr uint8_t kGcMode = 0x05;              // bits 0-1 write mode, bit 3 read mode, bit 4 odd/even
constexpr uint8_t kGcMisc = 0x06;              // bits 2-3 memory map select
constexpr uint8_t kGcColorDontCare = 0x07;
constexpr uint8_t kGcBitMask = 0x08;
constexpr uint8_t kWriteModeBits = 0x03;       // mode register
constexpr uint8_t kFunctionReplace = 0x00;     // data rotate bits 3-4
constexpr uint8_t kFunctionAnd = 0x08;
constexpr uint8_t kFunctionOr = 0x10;
constexpr uint8_t kFunctionXor = 0x18;

// ---- CRT controller ----
constexpr uint8_t kCrtcStartHigh = 0x0C;
constexpr uint8_t kCrtcStartLow = 0x0D;
constexpr uint8_t kCrtcVerticalRetraceEnd = 0x11;  // bit 7 protects registers 00-07
constexpr uint8_t kVerticalInterruptArmed = 0x10;  // 11h bit 4: 0 clears Input Status 0 bit 7 and holds it clear
constexpr uint8_t kVerticalInterruptDisabled = 0x20;  // 11h bit 5: 1 disables the vertical interrupt
constexpr uint8_t kCrtcOverflow = 0x07;            // bit 4: line compare bit 8
constexpr uint8_t kCrtcMaxScanLine = 0x09;         // bits 0-4 scan lines per row - 1, bit 6 line compare bit 9,
                                                   // bit 7 double scan
constexpr uint8_t kCrtcLineCompare = 0x18;         // line compare bits 0-7
constexpr uint8_t kOverflowLineCompare8 = 0x10;
constexpr uint8_t kMaxScanLineCompare9 = 0x40;
constexpr uint8_t kMaxScanLineRows = 0x1F;
constexpr uint8_t kDoubleScan = 0x80;
constexpr uint8_t kCrtcOffset = 0x13;
constexpr uint8_t kCrtcUnderline = 0x14;       // bit 6 doubleword addressing
constexpr uint8_t kCrtcModeControl = 0x17;     // bit 6 byte addressing (else word)
constexpr uint8_t kDoublewordAddressing = 0x40;
constexpr uint8_t kByteAddressing = 0x40;

// ---- Attribute controller ----
constexpr uint8_t kAttrModeControl = 0x10;
constexpr uint8_t kPanningCompatibility = 0x20;       // mode control bit 5: no panning below the line compare
constexpr uint8_t kAttrPelPanning = 0x13;
constexpr uint8_t kAttributePaletteToDisplay = 0x20;  // index bit 5: the display owns the palette

// ---- DAC ----
constexpr uint16_t kDacEntries = 256;
constexpr uint16_t kPaletteBytes = 3 * kDacEntries;   // red, green, blue of every entry, 6 bits each

}  // namespace vga
