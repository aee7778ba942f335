// rep movsb and rep stos through the VGA, and the bus's fast path for single
// loads and stores: in every register state they must leave the planes, the
// latches and RAM exactly as the full datapath does one byte at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "tests/support/test_machine.h"
#include "tests/platform/vga/vga_fixture.h"

namespace vgatest {
namespace {

struct RegisterState {
  const char* name;
  uint8_t memory_mode;  // SR 04h
  uint8_t map_mask;     // SR 02h
  uint8_t mode;         // GC 05h
  uint8_t rotate;       // GC 03h
  uint8_t bit_mask;     // GC 08h
  uint8_t set_reset;    // GC 00h
  uint8_t enable;       // GC 01h
  uint8_t misc;         // GC 06h
  uint8_t read_map;     // GC 04h
};

void PrintTo(const RegisterState& s, std::ostream* os) { *os << s.name; }

// Programs a register state through set(port, index, value), an index write
// followed by a data write.
template <class Set>
void program(const RegisterState& s, Set set) {
  set(0x3C4, 0x04, s.memory_mode);
  set(0x3C4, 0x02, s.map_mask);
  set(0x3CE, 0x05, s.mode);
  set(0x3CE, 0x03, s.rotate);
  set(0x3CE, 0x08, s.bit_mask);
  set(0x3CE, 0x00, s.set_reset);
  set(0x3CE, 0x01, s.enable);
  set(0x3CE, 0x06, s.misc);
  set(0x3CE, 0x04, s.read_map);
  set(0x3CE, 0x02, 0x05);  // colour compare
  set(0x3CE, 0x07, 0x0D);  // colour don't care
}

const RegisterState kStates[] = {
    {"UnchainedPlainAllPlanes", 0x06, 0xF, 0x40, 0x00, 0xFF, 0, 0, 0x05, 0},
    {"UnchainedPlainTwoPlanes", 0x06, 0x5, 0x40, 0x00, 0xFF, 0, 0, 0x05, 2},
    {"UnchainedPlainNoPlane", 0x06, 0x0, 0x40, 0x00, 0xFF, 0, 0, 0x05, 1},
    {"UnchainedPlainPlane0", 0x06, 0x1, 0x40, 0x00, 0xFF, 0, 0, 0x05, 0},
    {"UnchainedPlainPlane3", 0x06, 0x8, 0x40, 0x00, 0xFF, 0, 0, 0x05, 3},
    {"UnchainedOnePlaneBitMask", 0x06, 0x4, 0x40, 0x00, 0x3C, 0, 0, 0x05, 2},
    {"LatchCopyOnePlane", 0x06, 0x2, 0x41, 0x00, 0xFF, 0, 0, 0x05, 1},
    {"LatchCopyAllPlanes", 0x06, 0xF, 0x41, 0x00, 0xFF, 0, 0, 0x05, 0},
    {"LatchCopyPartialMask", 0x06, 0x6, 0x41, 0x18, 0x0F, 0xF, 0xF, 0x05, 3},
    {"LatchCopyReadModeOne", 0x06, 0xF, 0x49, 0x00, 0xFF, 0, 0, 0x05, 0},
    {"Mode0XorRotateBitMask", 0x06, 0xF, 0x40, 0x1B, 0x3C, 0, 0, 0x05, 1},
    {"Mode0SetReset", 0x06, 0xB, 0x40, 0x00, 0xFF, 0x5, 0x3, 0x05, 0},
    {"Mode2Or", 0x06, 0xF, 0x42, 0x10, 0xF0, 0, 0, 0x05, 0},
    {"Mode3And", 0x06, 0x7, 0x43, 0x0A, 0xFF, 0x9, 0, 0x05, 0},
    {"ReadModeOneCompare", 0x06, 0xF, 0x48, 0x00, 0xFF, 0, 0, 0x05, 0},
    {"ChainFour", 0x0E, 0xF, 0x40, 0x00, 0xFF, 0, 0, 0x05, 0},
    {"ChainFourLatchCopy", 0x0E, 0xD, 0x41, 0x00, 0xFF, 0, 0, 0x05, 0},
    {"OddEven", 0x02, 0xF, 0x50, 0x00, 0xFF, 0, 0, 0x07, 0},
    {"OddEvenReadOnly", 0x06, 0xF, 0x51, 0x00, 0xFF, 0, 0, 0x05, 1},
    {"Window128KLatchCopy", 0x06, 0xF, 0x41, 0x00, 0xFF, 0, 0, 0x01, 0},
    {"Window128KPlain", 0x06, 0xF, 0x40, 0x00, 0xFF, 0, 0, 0x01, 0},
    {"WindowB8000Plain", 0x06, 0xF, 0x40, 0x00, 0xFF, 0, 0, 0x0D, 0},
    {"WindowB0000LatchCopy", 0x06, 0xF, 0x41, 0x00, 0xFF, 0, 0, 0x09, 0},
};

// A VGA with its bus, planes and RAM filled with the same noise every time.
struct Rig {
  Rig() {
    vga.attach(bus);
    memory->attach_device(&vga);
    pc::load_video_mode(vga, bus, 0x13);
    const std::vector<uint8_t>& bytes = noise();
    for (int plane = 0; plane < 4; ++plane)
      for (uint32_t offset = 0; offset < 0x10000; ++offset)
        vga.set_plane_byte(plane, static_cast<uint16_t>(offset), bytes[plane * 0x10000u + offset]);
    std::memcpy(memory->raw(), bytes.data() + 0x40000, pc::AddressSpace::kSize);
  }
  static const std::vector<uint8_t>& noise() {
    static const std::vector<uint8_t> bytes = [] {
      std::vector<uint8_t> v(0x40000 + pc::AddressSpace::kSize);
      std::mt19937 random(99);
      for (uint8_t& b : v) b = static_cast<uint8_t>(random());
      return v;
    }();
    return bytes;
  }

  void set(uint16_t port, uint8_t index, uint8_t value) {
    bus.out8(port, index);
    bus.out8(static_cast<uint16_t>(port + 1), value);
  }
  void apply(const RegisterState& s) {
    program(s, [this](uint16_t port, uint8_t index, uint8_t value) { set(port, index, value); });
  }

  // The full datapath, one byte: the VGA itself where it answers, else the bus.
  static bool in_device_area(uint32_t linear) { return linear >= 0xA0000 && linear < 0xC0000; }
  uint8_t full_read(pc::FarAddr a) {
    const uint32_t linear = a.linear();
    if (!in_device_area(linear)) return memory->read8(linear);
    return vga.maps(linear) ? vga.read(linear) : 0xFF;
  }
  void full_write(pc::FarAddr a, uint8_t value) {
    const uint32_t linear = a.linear();
    if (!in_device_area(linear)) return memory->write8(linear, value);
    if (vga.maps(linear)) vga.write(linear, value);
  }

  // Stores the latches at plane offset FFFF of every plane, where they can be read.
  void store_latches() {
    set(0x3C4, 0x04, 0x06);
    set(0x3C4, 0x02, 0x0F);
    set(0x3CE, 0x06, 0x05);
    set(0x3CE, 0x05, 0x41);
    vga.write(0xAFFFF, 0);
  }

  FakeHost host;
  pc::Vga vga{host};
  pc::PortBus bus;
  std::unique_ptr<pc::AddressSpace> memory = std::make_unique<pc::AddressSpace>();
};

void expect_same(Rig& bulk, Rig& bytewise) {
  for (int plane = 0; plane < 4; ++plane) {
    int differing = 0;
    for (uint32_t offset = 0; offset < 0x10000; ++offset)
      differing += bulk.vga.plane_byte(plane, static_cast<uint16_t>(offset)) !=
                   bytewise.vga.plane_byte(plane, static_cast<uint16_t>(offset));
    EXPECT_EQ(differing, 0) << "bytes of plane " << plane << " differ";
  }
  EXPECT_EQ(std::memcmp(bulk.memory->raw(), bytewise.memory->raw(), pc::AddressSpace::kSize), 0) << "RAM differs";
  bulk.store_latches();
  bytewise.store_latches();
  for (int plane = 0; plane < 4; ++plane)
    EXPECT_EQ(bulk.vga.plane_byte(plane, 0xFFFF), bytewise.vga.plane_byte(plane, 0xFFFF)) << "latch " << plane;
}

struct Copy {
  pc::FarAddr dst, src;
  uint32_t count;
};
const Copy kCopies[] = {
    {{0xA000, 32000}, {0xA000, 0}, 16000},          // the engine's block copy
    {{0xA000, 0x0101}, {0xA000, 0x0100}, 3000},     // destination one above: smears
    {{0xA000, 0x0105}, {0xA000, 0x0100}, 3000},     // destination five above
    {{0xA000, 0x0100}, {0xA000, 0x0105}, 3000},     // destination below
    {{0xA000, 0x0100}, {0xA000, 0x0100}, 500},      // onto itself
    {{0xA000, 0x4000}, {0xA000, 0xFF00}, 0x200},    // source offset wraps
    {{0xA000, 0xFFF0}, {0xA000, 0x0000}, 0x40},     // destination wraps onto the source
    {{0xA800, 0x7F00}, {0xA000, 0x1000}, 0x200},    // across B0000
    {{0xB800, 0x0000}, {0xA000, 0x0000}, 0x100},    // between two parts of the device area
    {{0xA000, 0x0200}, {0x1000, 0x0000}, 1000},     // RAM to video
    {{0x1000, 0x0000}, {0xA000, 0x0300}, 1000},     // video to RAM
    {{0x9000, 0xFF00}, {0xA000, 0x0000}, 0x200},    // into video across its start
    {{0xA000, 0x0000}, {0xA000, 0x0001}, 65535},    // a whole segment
};

struct Fill {
  pc::FarAddr dst;
  uint32_t count;
  uint8_t first, second;
};
const Fill kFills[] = {
    {{0xA000, 0x0000}, 64000, 0x3C, 0x3C},  // a screen by rep stosb
    {{0xA000, 0x0011}, 4001, 0x12, 0x34},   // rep stosw, odd start
    {{0xA000, 0xFFF1}, 0x40, 0x56, 0x78},   // wraps in the segment
    {{0xA800, 0x7FF1}, 0x41, 0x9A, 0xBC},   // across B0000
    {{0x9000, 0xFFF3}, 0x41, 0xDE, 0xF0},   // from RAM into video
    {{0xB800, 0x0000}, 0x100, 0x07, 0x20},  // the text window
};

struct Rect {
  pc::FarAddr dst;
  uint16_t dst_stride;
  pc::FarAddr src;
  uint16_t src_stride;
  uint32_t width, rows;
};
const Rect kRects[] = {
    {{0xA000, 0x0052}, 164, {0xA000, 0x0000}, 164, 2, 200},     // a latch column copy
    {{0xA000, 0x4000}, 80, {0xA000, 0x0000}, 80, 80, 50},       // a block of whole lines
    {{0xA000, 0x0102}, 80, {0xA000, 0x0100}, 80, 30, 40},       // rows overlapping their sources
    {{0xA000, 0x0100}, 80, {0xA000, 0x0150}, 80, 40, 40},       // upward onto rows still to come
    {{0xA000, 0x0101}, 80, {0xA000, 0x0100}, 80, 2, 50},        // narrow rows, one cell on: smears
    {{0xA000, 0x0200}, 1, {0xA000, 0x0201}, 1, 2, 40},          // each row onto the last one's source
    {{0xA000, 0x0300}, 3, {0xA000, 0x0302}, 2, 5, 30},          // strides apart, rows overlapping
    {{0xA000, 0xFF00}, 0x2000, {0xA000, 0xF000}, 0x1100, 33, 9},  // strides wrapping the offsets
    {{0xA000, 0xFFF8}, 80, {0xA000, 0x0000}, 80, 16, 4},        // a row wrapping its segment
    {{0xA800, 0x7FF0}, 80, {0xA000, 0x1000}, 80, 0x20, 3},      // a row across B0000
    {{0xB800, 0x0000}, 160, {0xA000, 0x0000}, 80, 20, 10},      // into the text window
    {{0xA000, 0x0200}, 80, {0x1000, 0x0000}, 16, 16, 16},       // RAM to video
    {{0x1000, 0x0000}, 16, {0xA000, 0x0300}, 80, 16, 16},       // video to RAM
};

struct Column {
  pc::FarAddr dst;
  uint16_t dst_step;
  pc::FarAddr src;
  uint16_t src_step;
  uint32_t count;
};
const Column kColumns[] = {
    {{0xA000, 0x12C0}, 80, {0x1000, 0x0007}, 42, 42},        // a sprite's column
    {{0xA000, 0x12C0}, 0xFFB0, {0x1000, 0x0900}, 0xFFFF, 43}, // up the screen, back along a row
    {{0xA000, 0xFFB0}, 80, {0x1000, 0xFFF0}, 8, 20},         // both wrapping their segments
    {{0xA000, 0x0020}, 0xFFB0, {0x1000, 0x0004}, 0xFFFF, 9},  // stepping back across offset 0
    {{0xB800, 0x0010}, 160, {0x1000, 0x0000}, 1, 30},        // into the text window
    {{0x1000, 0x0000}, 1, {0xA000, 0x0100}, 80, 50},         // a grab: video to RAM
    {{0xA000, 0x0050}, 80, {0xA000, 0x0000}, 80, 100},       // video to video
    {{0xA000, 0x0005}, 80, {0x9FF0, 0x0000}, 1, 300},        // a source running into video
};

// The column walk on the full datapath, a byte at a time.
void walk_bytewise(Rig& rig, const Column& c, bool skip_zero) {
  pc::FarAddr dst = c.dst, src = c.src;
  for (uint32_t i = 0; i < c.count; ++i, dst = dst.advanced(c.dst_step), src = src.advanced(c.src_step)) {
    const uint8_t v = rig.full_read(src);
    if (!skip_zero || v != 0) rig.full_write(dst, v);
  }
}

class VgaStringOps : public ::testing::TestWithParam<RegisterState> {};

TEST_P(VgaStringOps, RepMovsb2dGivesWhatTheRowLoopGives) {
  for (const Rect& c : kRects) {
    SCOPED_TRACE(::testing::Message() << std::hex << "rect " << c.src.segment << ":" << c.src.offset << " to "
                                      << c.dst.segment << ":" << c.dst.offset << std::dec << ", " << c.width << " x "
                                      << c.rows);
    Rig bulk, bytewise;
    bulk.apply(GetParam());
    bytewise.apply(GetParam());
    bulk.memory->read8(pc::FarAddr{0xA000, 0x2345});
    bytewise.full_read(pc::FarAddr{0xA000, 0x2345});
    bulk.memory->copy_rect(c.dst, c.dst_stride, c.src, c.src_stride, c.width, c.rows);
    pc::FarAddr dst = c.dst, src = c.src;
    for (uint32_t row = 0; row < c.rows; ++row, dst = dst.advanced(c.dst_stride), src = src.advanced(c.src_stride))
      for (uint32_t i = 0; i < c.width; ++i) {
        const auto step = static_cast<int32_t>(i);
        bytewise.full_write(dst.advanced(step), bytewise.full_read(src.advanced(step)));
      }
    expect_same(bulk, bytewise);
  }
}

TEST_P(VgaStringOps, ColumnCopiesGiveWhatTheByteLoopGives) {
  for (const Column& c : kColumns)
    for (bool skip_zero : {false, true}) {
      SCOPED_TRACE(::testing::Message() << std::hex << "column " << c.src.segment << ":" << c.src.offset << " to "
                                        << c.dst.segment << ":" << c.dst.offset << std::dec << ", " << c.count
                                        << (skip_zero ? ", zero bytes skipped" : ""));
      Rig bulk, bytewise;
      bulk.apply(GetParam());
      bytewise.apply(GetParam());
      for (uint32_t i = 0x10000; i < 0x20000; i += 3) {  // transparent bytes in the source
        bulk.memory->raw()[i] = 0;
        bytewise.memory->raw()[i] = 0;
      }
      bulk.memory->read8(pc::FarAddr{0xA000, 0x3456});
      bytewise.full_read(pc::FarAddr{0xA000, 0x3456});
      bulk.memory->copy_column(c.dst, c.dst_step, c.src, c.src_step, c.count, skip_zero);
      walk_bytewise(bytewise, c, skip_zero);
      expect_same(bulk, bytewise);
    }
}

TEST_P(VgaStringOps, RepMovsbGivesWhatTheByteLoopGives) {
  for (const Copy& c : kCopies) {
    SCOPED_TRACE(::testing::Message() << std::hex << "copy " << c.src.segment << ":" << c.src.offset << " to "
                                      << c.dst.segment << ":" << c.dst.offset << std::dec << ", " << c.count);
    Rig bulk, bytewise;
    bulk.apply(GetParam());
    bytewise.apply(GetParam());
    bulk.memory->read8(pc::FarAddr{0xA000, 0x1234});  // latches with something in them
    bytewise.full_read(pc::FarAddr{0xA000, 0x1234});
    bulk.memory->copy_forward(c.dst, c.src, c.count);
    for (uint32_t i = 0; i < c.count; ++i) {
      const auto step = static_cast<int32_t>(i);
      bytewise.full_write(c.dst.advanced(step), bytewise.full_read(c.src.advanced(step)));
    }
    expect_same(bulk, bytewise);
  }
}

TEST_P(VgaStringOps, RepStosGivesWhatTheByteLoopGives) {
  for (const Fill& f : kFills) {
    SCOPED_TRACE(::testing::Message() << std::hex << "fill " << f.dst.segment << ":" << f.dst.offset << std::dec
                                      << ", " << f.count);
    Rig bulk, bytewise;
    bulk.apply(GetParam());
    bytewise.apply(GetParam());
    bulk.memory->read8(pc::FarAddr{0xA000, 0x4321});
    bytewise.full_read(pc::FarAddr{0xA000, 0x4321});
    bulk.memory->fill(f.dst, f.count, f.first, f.second);
    for (uint32_t i = 0; i < f.count; ++i)
      bytewise.full_write(f.dst.advanced(static_cast<int32_t>(i)), (i & 1) ? f.second : f.first);
    expect_same(bulk, bytewise);
  }
}

// Single loads and stores take the bus's fast path where it applies.
TEST_P(VgaStringOps, SingleLoadsAndStoresMatchTheFullDatapath) {
  Rig fast, full;
  fast.apply(GetParam());
  full.apply(GetParam());
  for (uint32_t i = 0; i < 3000; ++i) {
    const pc::FarAddr at{static_cast<uint16_t>(i % 3 == 0 ? 0xA000 : 0xB000 + (i % 2) * 0x800),
                         static_cast<uint16_t>(i * 7919)};
    if (i % 4 == 0) {
      ASSERT_EQ(fast.memory->read8(at), full.full_read(at)) << "load " << i;
    } else {
      fast.memory->write8(at, static_cast<uint8_t>(i * 13));
      full.full_write(at, static_cast<uint8_t>(i * 13));
    }
  }
  expect_same(fast, full);
}

INSTANTIATE_TEST_SUITE_P(States, VgaStringOps, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

// Register states drawn at random, mostly unchained as the engine keeps them,
// each followed by a random mix of every operation with a fast path: the
// planes, the latches and RAM must stay as the full datapath leaves them.
TEST(VgaRandomStates, EveryFastPathMatchesTheFullDatapath) {
  std::mt19937 random(31337);
  const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  const uint8_t kMemoryModes[] = {0x06, 0x06, 0x06, 0x0E, 0x02};
  const uint8_t kMiscs[] = {0x05, 0x05, 0x05, 0x01, 0x09, 0x0D};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    Rig fast, full;
    const auto set_both = [&](uint16_t port, uint8_t index, uint8_t value) {
      fast.set(port, index, value);
      full.set(port, index, value);
    };
    for (int writes = 0; writes < 12; ++writes) {
      switch (pick(12)) {
        case 0: set_both(0x3C4, 0x04, kMemoryModes[pick(5)]); break;
        case 1: set_both(0x3C4, 0x02, static_cast<uint8_t>(pick(256))); break;
        case 2: set_both(0x3CE, 0x05, static_cast<uint8_t>((pick(2) ? 0x41 : 0x40) | (pick(4) == 0 ? 0x08 : 0) |
                                                           (pick(8) == 0 ? 0x10 : 0) | (pick(6) == 0 ? 0x02 : 0)));
                break;
        case 3: set_both(0x3CE, 0x03, static_cast<uint8_t>(pick(2) ? pick(32) : 0)); break;
        case 4: set_both(0x3CE, 0x08, static_cast<uint8_t>(pick(2) ? pick(256) : 0xFF)); break;
        case 5: set_both(0x3CE, 0x00, static_cast<uint8_t>(pick(16))); break;
        case 6: set_both(0x3CE, 0x01, static_cast<uint8_t>(pick(3) ? 0 : pick(16))); break;
        case 7: set_both(0x3CE, 0x06, kMiscs[pick(6)]); break;
        case 8: set_both(0x3CE, 0x04, static_cast<uint8_t>(pick(4))); break;
        case 9: set_both(0x3CE, 0x02, static_cast<uint8_t>(pick(16))); break;
        case 10: set_both(0x3CE, 0x07, static_cast<uint8_t>(pick(16))); break;
        default: set_both(0x3C4, 0x02, 0x0F); break;
      }
    }
    for (int op = 0; op < 200; ++op) {
      const uint16_t segment = pick(6) == 0 ? (pick(2) ? 0xB800 : 0x1000) : 0xA000;
      const pc::FarAddr at{segment, static_cast<uint16_t>(pick(0x10000))};
      switch (pick(6)) {
        case 0: ASSERT_EQ(fast.memory->read8(at), full.full_read(at)) << "load " << op; break;
        case 1: {
          const auto v = static_cast<uint8_t>(pick(256));
          fast.memory->write8(at, v);
          full.full_write(at, v);
          break;
        }
        case 2: {
          const pc::FarAddr src{static_cast<uint16_t>(pick(2) ? 0xA000 : 0x1000), static_cast<uint16_t>(pick(0x10000))};
          const auto dst_step = static_cast<uint16_t>(pick(200)), src_step = static_cast<uint16_t>(pick(200));
          const uint32_t count = pick(60);
          const bool skip_zero = pick(2) != 0;
          fast.memory->copy_column(at, dst_step, src, src_step, count, skip_zero);
          walk_bytewise(full, Column{at, dst_step, src, src_step, count}, skip_zero);
          break;
        }
        case 3: {
          const pc::FarAddr src{segment, static_cast<uint16_t>(pick(0x10000))};
          const auto dst_stride = static_cast<uint16_t>(pick(400)), src_stride = static_cast<uint16_t>(pick(400));
          const uint32_t width = pick(12), rows = pick(30);
          fast.memory->copy_rect(at, dst_stride, src, src_stride, width, rows);
          pc::FarAddr d = at, r = src;
          for (uint32_t row = 0; row < rows; ++row, d = d.advanced(dst_stride), r = r.advanced(src_stride))
            for (uint32_t i = 0; i < width; ++i)
              full.full_write(d.advanced(static_cast<int32_t>(i)), full.full_read(r.advanced(static_cast<int32_t>(i))));
          break;
        }
        case 4: {
          const pc::FarAddr src{segment, static_cast<uint16_t>(pick(0x10000))};
          const uint32_t count = pick(300);
          fast.memory->copy_forward(at, src, count);
          for (uint32_t i = 0; i < count; ++i)
            full.full_write(at.advanced(static_cast<int32_t>(i)), full.full_read(src.advanced(static_cast<int32_t>(i))));
          break;
        }
        default: {
          const uint32_t count = pick(300);
          const auto first = static_cast<uint8_t>(pick(256)), second = static_cast<uint8_t>(pick(256));
          fast.memory->fill(at, count, first, second);
          for (uint32_t i = 0; i < count; ++i) full.full_write(at.advanced(static_cast<int32_t>(i)), (i & 1) ? second : first);
          break;
        }
      }
    }
    expect_same(fast, full);
    if (::testing::Test::HasFailure()) return;
  }
}

// The running machine's loads and stores (pc::peek_byte, pc::poke_byte) reach
// video memory through a copy of the fast path: it must follow every register
// write, and a reboot.
TEST(RunningMachineFastPath, FollowsRegisterWritesAndReboots) {
  for (int boot = 0; boot < 2; ++boot) {
    pc::testing::boot_headless();
    pc::Regs regs;
    regs.ax = 0x0013;
    pc::int86(0x10, regs);
    pc::Vga& vga = pc::machine().vga();
    for (const RegisterState& s : kStates) {
      SCOPED_TRACE(s.name);
      Rig full;
      full.apply(s);
      program(s, [](uint16_t port, uint8_t index, uint8_t value) {
        pc::out_word(port, static_cast<uint16_t>(value << 8 | index));
      });
      for (int plane = 0; plane < 4; ++plane)
        for (uint16_t offset = 0; offset < 66; ++offset) {
          vga.set_plane_byte(plane, offset, full.vga.plane_byte(plane, offset));
          const auto high = static_cast<uint16_t>(0x8000 + offset);
          vga.set_plane_byte(plane, high, full.vga.plane_byte(plane, high));
        }
      for (uint16_t segment : {0xA000, 0xB000, 0xB800}) {  // the same latches in both, wherever the window is
        pc::peek_byte(segment, 0);
        full.full_read(pc::FarAddr{segment, 0});
      }
      for (uint16_t i = 0; i < 64; ++i) {
        const uint16_t segment = (i & 1) ? 0xA000 : 0xB800;
        ASSERT_EQ(pc::peek_byte(segment, i), full.full_read(pc::FarAddr{segment, i})) << "load " << i;
        pc::poke_byte(segment, static_cast<uint16_t>(i + 1), static_cast<uint8_t>(i * 29));
        full.full_write(pc::FarAddr{segment, static_cast<uint16_t>(i + 1)}, static_cast<uint8_t>(i * 29));
      }
      for (int plane = 0; plane < 4; ++plane)
        for (uint16_t offset = 0; offset < 66; ++offset) {
          ASSERT_EQ(vga.plane_byte(plane, offset), full.vga.plane_byte(plane, offset)) << plane << ":" << offset;
          ASSERT_EQ(vga.plane_byte(plane, static_cast<uint16_t>(0x8000 + offset)),
                    full.vga.plane_byte(plane, static_cast<uint16_t>(0x8000 + offset)))
              << plane << ":8000+" << offset;
        }
    }
  }
}

// The program's own column walks (pc::copy_column and copy_column_nonzero,
// which take a one-plane walk from RAM at once) against the full datapath a
// byte at a time, in every register state: steps down and back, wrapping
// offsets, sources running into video memory, other windows.
TEST(RunningMachineFastPath, ColumnWalksOfTheProgramMatchTheFullDatapath) {
  pc::testing::boot_headless();
  pc::Regs regs;
  regs.ax = 0x0013;
  pc::int86(0x10, regs);
  pc::Vga& vga = pc::machine().vga();
  uint8_t* ram = pc::machine().memory().raw();
  for (const RegisterState& s : kStates) {
    SCOPED_TRACE(s.name);
    program(s, [](uint16_t port, uint8_t index, uint8_t value) {
      pc::out_word(port, static_cast<uint16_t>(value << 8 | index));
    });
    Rig full;
    full.apply(s);
    for (uint32_t i = 0x10000; i < 0x20000; i += 3) full.memory->raw()[i] = 0;  // transparent bytes
    for (int plane = 0; plane < 4; ++plane)
      for (uint32_t offset = 0; offset < 0x10000; ++offset)
        vga.set_plane_byte(plane, static_cast<uint16_t>(offset), full.vga.plane_byte(plane, static_cast<uint16_t>(offset)));
    std::memcpy(ram + 0x10000, full.memory->raw() + 0x10000, 0x90000);  // conventional memory from 1000:0
    pc::peek_byte(0xA000, 0x3456);  // the same latches in both
    full.full_read(pc::FarAddr{0xA000, 0x3456});
    for (const Column& c : kColumns)
      for (bool skip_zero : {false, true}) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.src.segment << ":" << c.src.offset << " to "
                                          << c.dst.segment << ":" << c.dst.offset << (skip_zero ? ", skipping 0" : ""));
        const auto count = static_cast<uint16_t>(c.count);
        if (skip_zero) pc::copy_column_nonzero(c.dst, c.dst_step, c.src, c.src_step, count);
        else pc::copy_column(c.dst, c.dst_step, c.src, c.src_step, count);
        walk_bytewise(full, c, skip_zero);
        for (int plane = 0; plane < 4; ++plane)
          for (uint32_t offset = 0; offset < 0x10000; ++offset)
            ASSERT_EQ(vga.plane_byte(plane, static_cast<uint16_t>(offset)),
                      full.vga.plane_byte(plane, static_cast<uint16_t>(offset)))
                << plane << ":" << std::hex << offset;
        ASSERT_EQ(std::memcmp(ram + 0x10000, full.memory->raw() + 0x10000, 0x90000), 0) << "RAM";
      }
  }
}

// While its machine runs, the VGA's memory lies where the program's loads and
// stores name it directly; it goes back into the VGA's own block when the VGA
// leaves the machine, and comes along when it is attached again, latches and
// all.
TEST(RunningMachineFastPath, VideoMemoryMovesWithTheVgaOutOfTheMachineAndBack) {
  pc::Machine& machine = pc::testing::boot_headless();
  pc::Regs regs;
  regs.ax = 0x0013;
  pc::int86(0x10, regs);
  pc::out_word(0x3C4, 0x0604);  // unchained: the fast path's states
  pc::Vga& vga = machine.vga();
  const std::vector<uint8_t>& bytes = Rig::noise();
  const auto byte_at = [&](int plane, uint32_t offset) { return bytes[plane * 0x10000u + offset]; };
  for (int plane = 0; plane < 4; ++plane)
    for (uint32_t offset = 0; offset < 0x10000; ++offset)
      vga.set_plane_byte(plane, static_cast<uint16_t>(offset), byte_at(plane, offset));
  const uint8_t latched = pc::peek_byte(0xA000, 0x1234);  // the latches hold offset 1234h
  pc::out_word(0x3C4, 0x0402);                           // map mask: plane 2 only
  pc::poke_byte(0xA000, 0x0010, 0x5A);

  machine.memory().attach_device(nullptr);
  EXPECT_EQ(pc::peek_byte(0xA000, 0x0010), 0xFF) << "no device answers";
  for (int plane = 0; plane < 4; ++plane)
    for (uint32_t offset = 0; offset < 0x10000; ++offset) {
      const uint8_t want = plane == 2 && offset == 0x10 ? 0x5A : byte_at(plane, offset);
      ASSERT_EQ(vga.plane_byte(plane, static_cast<uint16_t>(offset)), want) << plane << ":" << offset;
    }
  vga.set_plane_byte(1, 0x0020, 0xC3);  // changed while away

  machine.memory().attach_device(&vga);
  EXPECT_EQ(vga.plane_byte(1, 0x0020), 0xC3);
  EXPECT_EQ(vga.plane_byte(2, 0x0010), 0x5A);
  pc::out_word(0x3CE, 0x4105);  // write mode 1: the latches as they were before the move
  pc::out_word(0x3C4, 0x0F02);
  pc::poke_byte(0xA000, 0x0030, 0x00);
  for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(vga.plane_byte(plane, 0x0030), byte_at(plane, 0x1234)) << plane;
  EXPECT_EQ(latched, byte_at(0, 0x1234));
}

}  // namespace
}  // namespace vgatest
