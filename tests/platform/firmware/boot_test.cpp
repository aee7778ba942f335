/*
 * Checks what a headless boot leaves in emulated memory: the BIOS data area, the interrupt vectors
 * and the ROM font, and that a second boot gives the same low memory. Each test boots for itself
 * before it peeks, pokes or reads a vector, because those calls name no machine and work on the
 * one just booted.
 */
#include <gtest/gtest.h>

#include "platform/firmware/bios.h"
#include "platform/dos.h"
#include "platform/cpu/interrupts.h"
#include "platform/machine/devices.h"
#include "platform/machine/machine.h"
#include "platform/memory/memory_map.h"
#include "platform/firmware/rom_font.h"
#include "tests/support/test_machine.h"

namespace pc {
namespace {

using namespace memory_map;

TEST(MachineBoot, DataAreaAndVectorsAreSetUp) {
  testing::boot_headless();
  EXPECT_EQ(peek_word(kBiosDataSegment, kBdaKeyboardHead), kBdaKeyboardBuffer);
  EXPECT_EQ(peek_word(kBiosDataSegment, kBdaKeyboardTail), kBdaKeyboardBuffer);
  EXPECT_EQ(peek_word(kBiosDataSegment, kBdaTimerTicks), 0);
  EXPECT_EQ(peek_byte(kBiosDataSegment, kBdaVideoMode), 0x03);
  EXPECT_EQ(peek_word(kBiosDataSegment, kBdaScreenColumns), 80);
  EXPECT_EQ(get_vect(0x43).addr(), (FarAddr{kRomSegment, kFontOffset}));
  for (int n = 0; n < 256; ++n) {
    if (n == 0x43 || n == 0x1F) continue;
    FarAddr v = get_vect(static_cast<uint8_t>(n)).addr();
    EXPECT_EQ(v.segment, kRomSegment) << "vector " << n;
    EXPECT_GE(v.offset, kBiosHandlerOffset) << "vector " << n;
  }
}

TEST(MachineBoot, FontIsInRomWhereVector43hPoints) {
  testing::boot_headless();
  FarPtr<uint8_t> font(get_vect(0x43).addr());
  for (int i = 0; i < 256 * 8; ++i) ASSERT_EQ(font[i], kRomFont8x8[i]) << "byte " << i;
  // ROM cannot be written by the program.
  font[8 * 'A'] = static_cast<uint8_t>(~kRomFont8x8[8 * 'A']);
  // The value written was the complement of the glyph byte, so a write that got through would show
  // here whatever the font holds.
  EXPECT_EQ(font[8 * 'A'], kRomFont8x8[8 * 'A']);
}

TEST(MachineBoot, TwoBootsAreIdentical) {
  // 600h bytes take in the vector table (0 to 3FFh) and the BIOS data area that starts at 400h.
  auto snapshot = [] {
    std::vector<uint8_t> low(0x600);
    memory().read_block(FarAddr{0, 0}, low.data(), low.size());
    return low;
  };
  testing::boot_headless();
  poke_word(kBiosDataSegment, kBdaTimerTicks, 1234);
  set_vect(0x60, [] {});
  testing::boot_headless();
  auto first = snapshot();
  testing::boot_headless();
  EXPECT_EQ(snapshot(), first);
}

}  // namespace
}  // namespace pc
