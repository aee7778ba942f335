#include "platform/memory/address_space.h"

#include <gtest/gtest.h>

#include <map>

namespace pc {
namespace {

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
  mem.raw()[0xFFA6E] = 0x18;
  mem.write8(FarAddr{0xF000, 0xFA6E}, 0x00);
  EXPECT_EQ(mem.read8(FarAddr{0xF000, 0xFA6E}), 0x18);
}

}  // namespace
}  // namespace pc
