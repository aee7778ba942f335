/*
 * Checks where AddressSpace sends a byte: to plain memory, to an attached device, to ROM that
 * ignores stores, or to nothing at all. Each test builds its own space, so no bytes carry over,
 * and compares far addresses with linear ones to show which wrap applied. The last test reads a C
 * string back through the same wrapping offsets.
 */
#include "platform/memory/address_space.h"

#include <gtest/gtest.h>

#include <string>

#include <map>

namespace pc {
namespace {

// A read answers with the low byte of the linear address, so a test can tell which address reached
// the device without preparing any contents.
class RecordingDevice : public MemoryMappedDevice {
 public:
  bool maps(uint32_t linear) const override { return linear >= 0xA0000 && linear < 0xB0000; }
  uint8_t read(uint32_t linear) override { return static_cast<uint8_t>(linear); }
  void write(uint32_t linear, uint8_t value) override { writes[linear] = value; }
  std::map<uint32_t, uint8_t> writes;
};

TEST(AddressSpace, SegmentOffsetWrapsInsideTheSegment) {
  AddressSpace mem;
  mem.write16(FarAddr{0x2000, 0xFFFF}, 0xBEEF);
  EXPECT_EQ(mem.read8(0x2FFFFu), 0xEF);
  EXPECT_EQ(mem.read8(0x20000u), 0xBE);  // the high byte went to offset 0, not to 3000:0000
  EXPECT_EQ(mem.read8(0x30000u), 0x00);
}

TEST(AddressSpace, LinearAddressWrapsAtOneMebibyte) {
  AddressSpace mem;
  mem.write8(FarAddr{0xFFFF, 0x0010}, 0x42);  // FFFF:0010 is linear 0x100000, i.e. 0
  EXPECT_EQ(mem.read8(0u), 0x42);
}

TEST(AddressSpace, DeviceWindowGoesToTheDeviceAndUnmappedUpperMemoryFloats) {
  AddressSpace mem;
  RecordingDevice vga;
  mem.attach_device(&vga);
  mem.write8(FarAddr{0xA000, 0x1234}, 0x77);
  EXPECT_EQ(vga.writes.at(0xA1234), 0x77);
  EXPECT_EQ(mem.read8(FarAddr{0xA000, 0x0056}), 0x56);
  mem.write8(FarAddr{0xB800, 0x0000}, 0x11);  // not mapped by the device: lost
  EXPECT_EQ(mem.read8(FarAddr{0xB800, 0x0000}), 0xFF);
}

TEST(AddressSpace, ProgramCannotWriteRom) {
  AddressSpace mem;
  // raw() goes round the write protection that write8 applies, which is how the ROM byte gets
  // there.
  mem.raw()[0xFFA6E] = 0x18;
  mem.write8(FarAddr{0xF000, 0xFA6E}, 0x00);
  EXPECT_EQ(mem.read8(FarAddr{0xF000, 0xFA6E}), 0x18);
}

}  // namespace
TEST(AddressSpace, FarStringStopsAtItsTerminatorOrItsLimitAndWrapsInTheSegment) {
  AddressSpace memory;
  const char text[] = "NAME.PAL";
  // sizeof counts the terminator, so nine bytes go in; the cast takes the fifth one from 0x10000
  // to offset 0.
  for (size_t i = 0; i < sizeof text; ++i)
    memory.write8(FarAddr{0x2000, static_cast<uint16_t>(0xFFFC + i)}, static_cast<uint8_t>(text[i]));
  std::string out;
  EXPECT_TRUE(read_far_string(memory, FarAddr{0x2000, 0xFFFC}, 64, out));
  EXPECT_EQ(out, "NAME.PAL");  // "NAME" at FFFC-FFFF, ".PAL" from offset 0
  // The limit of 8 covers the characters but not the terminator, so the read fails and leaves the
  // string empty.
  EXPECT_FALSE(read_far_string(memory, FarAddr{0x2000, 0xFFFC}, sizeof text - 1, out));
  EXPECT_EQ(out, "");
  for (uint32_t i = 0; i < 0x10000; ++i) memory.write8(FarAddr{0x3000, static_cast<uint16_t>(i)}, 'x');
  EXPECT_FALSE(read_far_string(memory, FarAddr{0x3000, 0x1234}, 1 << 20, out));  // once round the segment only
}

}  // namespace pc
