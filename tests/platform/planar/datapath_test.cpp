// The planar datapath's word-wide functions against the VGA's datapath
// worked out one bit of one plane at a time, as the hardware's description
// states it.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/planar/datapath.h"

namespace {

// Raw register values, shared by the bitwise model and by datapath_of, so both sides start from
// the same input.
struct Registers {
  uint8_t write_mode, rotate, function, set_reset, enable_set_reset, bit_mask, color_compare, color_dont_care;
};

int bit(uint32_t word, int i) { return (word >> i) & 1; }

// Bit i of plane p after a write of value over latches.
int modelled_bit(const Registers& r, uint8_t value, uint32_t latches, int p, int i) {
  // Plane p occupies bits 8p to 8p+7 of the word: bit 3 of plane 2 is bit 19.
  const int latch = bit(latches, 8 * p + i);
  // Mode 1 copies the latches and returns before the function and the bit mask can act.
  if (r.write_mode == 1) return latch;
  // The & 7 turns the left shift of 8 into 0 when rotate is 0, leaving the value as it is. With
  // rotate 1, 0x01 becomes 0x80.
  const uint8_t rotated = static_cast<uint8_t>((value >> r.rotate) | (value << ((8 - r.rotate) & 7)));
  int data = 0;
  int mask = bit(r.bit_mask, i);
  switch (r.write_mode) {
    case 0: data = bit(r.enable_set_reset, p) ? bit(r.set_reset, p) : bit(rotated, i); break;
    // The value is a colour here: its bit p fills all eight pixels of plane p.
    case 2: data = bit(value, p); break;
    default:
      // Set/reset applies without its enable bits, and the rotated value narrows the bit mask
      // instead of supplying data.
      data = bit(r.set_reset, p);
      mask &= bit(rotated, i);
      break;
  }
  switch (r.function) {
    case 1: data &= latch; break;
    case 2: data |= latch; break;
    case 3: data ^= latch; break;
    default: break;
  }
  // The mask comes after the function, so masked-off bits keep the latch unchanged.
  return mask ? data : latch;
}

// The datapath as the graphics controller derives it from its registers.
pc::Datapath datapath_of(const Registers& r) {
  pc::Datapath d;
  d.write_mode = r.write_mode;
  d.rotate = r.rotate;
  // Inverted, because a plane takes the CPU's byte when set/reset is not enabled for it: enable
  // 0x5 gives 0xFF00FF00.
  d.cpu_planes = ~pc::expand_planes(r.enable_set_reset);
  d.set_reset = pc::expand_planes(r.set_reset);
  d.function = pc::logical_function(r.function);
  d.bit_mask = pc::spread(r.bit_mask);
  d.compare_value = pc::expand_planes(r.color_compare);
  d.compare_planes = pc::expand_planes(r.color_dont_care);
  return d;
}

// The fixed start makes a failing round repeatable. The shift folds high bits into the low ones,
// which on their own repeat quickly in such a generator and which the & 15 uses rely on.
class Random {
 public:
  uint32_t next() { return state_ = state_ * 1664525u + 1013904223u, state_ ^ (state_ >> 15); }

 private:
  uint32_t state_ = 2024;
};

TEST(PlanarDatapath, EveryWriteModeAndFunctionStoresWhatTheBitwiseModelStores) {
  Random random;
  for (int round = 0; round < 4000; ++round) {
    // The low seven bits of round count through the 4 * 8 * 4 combinations of mode, rotate and
    // function, so 4000 rounds meet each at least 31 times with fresh random data.
    const Registers r{static_cast<uint8_t>(round & 3),         static_cast<uint8_t>((round >> 2) & 7),
                      static_cast<uint8_t>((round >> 5) & 3),  static_cast<uint8_t>(random.next() & 15),
                      static_cast<uint8_t>(random.next() & 15), static_cast<uint8_t>(random.next()),
                      0, 0};
    const auto value = static_cast<uint8_t>(random.next());
    const uint32_t latches = random.next();
    const uint32_t written = pc::write_data(datapath_of(r), value, latches);
    for (int p = 0; p < 4; ++p)
      for (int i = 0; i < 8; ++i)
        ASSERT_EQ(bit(written, 8 * p + i), modelled_bit(r, value, latches, p, i))
            << "write mode " << int(r.write_mode) << ", rotate " << int(r.rotate) << ", function "
            << int(r.function) << ", plane " << p << ", bit " << i;
    // The separate mode 0 function must agree with the general one.
    if (r.write_mode == 0) {
      ASSERT_EQ(pc::write_mode_0_data(datapath_of(r), value, latches), written);
    }
  }
}

TEST(PlanarDatapath, AStoreChangesOnlyThePlanesThatTakeIt) {
  const uint32_t cell = 0x11223344u, data = 0xAABBCCDDu;
  EXPECT_EQ(pc::store_planes(cell, data, pc::expand_planes(0x0)), cell);
  EXPECT_EQ(pc::store_planes(cell, data, pc::expand_planes(0xF)), data);
  // Mask 0x5 selects planes 0 and 2, so bytes DD and BB come from the data.
  EXPECT_EQ(pc::store_planes(cell, data, pc::expand_planes(0x5)), 0x11BB33DDu);
}

TEST(PlanarDatapath, ColourCompareSetsThePixelsOfTheColourInThePlanesThatCount) {
  Random random;
  for (int round = 0; round < 2000; ++round) {
    const uint32_t cell = random.next();
    const auto colour = static_cast<uint8_t>(random.next() & 15);
    const auto planes = static_cast<uint8_t>(random.next() & 15);
    const uint8_t got = pc::compare_colour(cell, pc::expand_planes(colour), pc::expand_planes(planes));
    for (int i = 0; i < 8; ++i) {
      // A pixel matches until a counted plane disagrees; with no planes counted, all eight match.
      int matches = 1;
      for (int p = 0; p < 4; ++p)
        if (bit(planes, p) && bit(cell, 8 * p + i) != bit(colour, p)) matches = 0;
      ASSERT_EQ(bit(got, i), matches) << "cell " << std::hex << cell << ", colour " << int(colour) << ", planes "
                                      << int(planes) << ", pixel " << i;
    }
  }
}

}  // namespace
