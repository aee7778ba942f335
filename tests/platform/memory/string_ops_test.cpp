// rep movsb / rep stosb / rep stosw on the address space: the bulk paths must
// leave memory, and every device they touch, exactly as the same loads and
// stores one byte at a time do.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/memory/address_space.h"

namespace pc {
namespace {

// Answers A0000-AFFFF with memory of its own and logs every access in order.
// It has no bulk paths, so the bus must go byte by byte through it.
class LoggingDevice : public MemoryMappedDevice {
 public:
  // 37 is odd, so 256 neighbouring bytes all differ, and a byte fetched from a nearby wrong
  // address shows up in the comparison.
  LoggingDevice() {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  }
  bool maps(uint32_t linear) const override { return linear >= 0xA0000 && linear < 0xB0000; }
  uint8_t read(uint32_t linear) override {
    // Reads and writes share one log, so a copy that read a whole run before writing it would
    // differ from the byte loop even if the final bytes agreed.
    log += "R" + std::to_string(linear) + " ";
    return bytes[linear - 0xA0000];
  }
  void write(uint32_t linear, uint8_t value) override {
    log += "W" + std::to_string(linear) + "=" + std::to_string(value) + " ";
    bytes[linear - 0xA0000] = value;
  }
  std::vector<uint8_t> bytes = std::vector<uint8_t>(0x10000);
  std::string log;
};

// One side of a comparison: RAM with an attached device. The fixed seed gives each Bus the same
// starting contents, so a difference afterwards comes from the operation under test. The device is
// declared before the memory and so is destroyed after it, which keeps the attached pointer valid
// for the whole life of the AddressSpace.
struct Bus {
  Bus() {
    std::mt19937 random(1234);
    // Filling through raw() also reaches the ROM and the device window, and leaves the device's
    // log empty.
    for (uint32_t i = 0; i < AddressSpace::kSize; ++i) memory->raw()[i] = static_cast<uint8_t>(random());
    memory->attach_device(&device);
  }
  LoggingDevice device;
  std::unique_ptr<AddressSpace> memory = std::make_unique<AddressSpace>();
};

// Compares the final bytes and the way they came about. The memcmp spans the whole raw array, so a
// store that slipped into ROM or into the RAM behind the device window is caught too. The log
// catches extra, missing or reordered device accesses.
void expect_same(Bus& bulk, Bus& bytewise) {
  EXPECT_EQ(std::memcmp(bulk.memory->raw(), bytewise.memory->raw(), AddressSpace::kSize), 0) << "RAM differs";
  EXPECT_EQ(bulk.device.bytes, bytewise.device.bytes);
  EXPECT_EQ(bulk.device.log, bytewise.device.log);
}

struct CopyCase {
  const char* name;
  FarAddr dst;
  FarAddr src;
  uint32_t count;
};

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// the struct's raw bytes.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyForwardTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyForwardTest, GivesWhatTheByteLoopGives) {
  const CopyCase& c = GetParam();
  Bus bulk, bytewise;
  bulk.memory->copy_forward(c.dst, c.src, c.count);
  // The reference goes upward and stores each byte before loading the next, so an overlapping copy
  // sees its own output. With the destination three above the source, byte 3 is read after byte 0
  // has been stored there, and the first three bytes repeat through the run.
  for (uint32_t i = 0; i < c.count; ++i) {
    const auto step = static_cast<int32_t>(i);
    bytewise.memory->write8(c.dst.advanced(step), bytewise.memory->read8(c.src.advanced(step)));
  }
  expect_same(bulk, bytewise);
}

// Overlap has to be judged on linear addresses, not on offsets: 1001:0000 is linear 0x10010 and
// 1000:0008 is 0x10008, so that destination lies 8 bytes above its source although its offset is
// lower. The wrap cases split a run: from 3000:FFF0 only 16 bytes remain before the offset returns
// to 0. Zero bytes from the device must leave its log empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyForwardTest,
    ::testing::Values(
        CopyCase{"Disjoint", {0x1000, 0x0000}, {0x2000, 0x0010}, 300},
        CopyCase{"DestinationThreeAboveRepeatsTheFirstThree", {0x1000, 0x0103}, {0x1000, 0x0100}, 100},
        CopyCase{"DestinationOneAboveSmearsOneByte", {0x1000, 0x0101}, {0x1000, 0x0100}, 5000},
        CopyCase{"DestinationBelowReadsTheOldSource", {0x1000, 0x00FB}, {0x1000, 0x0100}, 200},
        CopyCase{"DestinationIsSource", {0x1000, 0x0100}, {0x1000, 0x0100}, 64},
        CopyCase{"OverlapThroughAnotherSegment", {0x1001, 0x0000}, {0x1000, 0x0008}, 64},
        CopyCase{"SourceOffsetWraps", {0x2000, 0x0000}, {0x3000, 0xFFF0}, 64},
        CopyCase{"DestinationOffsetWrapsOntoTheSource", {0x3000, 0xFFF8}, {0x3000, 0x0000}, 64},
        CopyCase{"WholeSegmentOntoItselfShifted", {0x4000, 0x0001}, {0x4000, 0x0000}, 65535},
        CopyCase{"LinearWrapAtOneMebibyte", {0x2000, 0x0000}, {0xFFFF, 0x0000}, 0x40},
        CopyCase{"IntoRomIsLost", {0xF000, 0x0100}, {0x1000, 0x0000}, 64},
        CopyCase{"OutOfRom", {0x1000, 0x0000}, {0xF000, 0xFF00}, 0x200},
        CopyCase{"RamIntoTheDeviceAcrossItsEdge", {0x9000, 0xFFF0}, {0x1000, 0x0000}, 0x40},
        CopyCase{"DeviceIntoRam", {0x1000, 0x0000}, {0xA000, 0x1000}, 0x40},
        CopyCase{"DeviceOntoItselfOverlapping", {0xA000, 0x0102}, {0xA000, 0x0100}, 0x40},
        CopyCase{"DeviceIntoRom", {0xF000, 0x0000}, {0xA000, 0x0000}, 0x10},
        CopyCase{"FromWhereNothingAnswers", {0x1000, 0x0000}, {0xB000, 0x7FF0}, 0x20},
        CopyCase{"ZeroBytes", {0x1000, 0x0000}, {0xA000, 0x0000}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The pattern alternates from the start of the run: even positions take first, odd ones second. A
// word store of 0x1234 is therefore first 0x34, second 0x12, and a byte store has both equal.
struct FillCase {
  const char* name;
  FarAddr dst;
  uint32_t count;
  uint8_t first;
  uint8_t second;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTest, GivesWhatTheByteLoopGives) {
  const FillCase& c = GetParam();
  Bus bulk, bytewise;
  bulk.memory->fill(c.dst, c.count, c.first, c.second);
  for (uint32_t i = 0; i < c.count; ++i)
    bytewise.memory->write8(c.dst.advanced(static_cast<int32_t>(i)), (i & 1) ? c.second : c.first);
  expect_same(bulk, bytewise);
}

// A wrap may fall in the middle of a word. From offset 0xFFF1 there are 15 bytes to the end of the
// segment, so offset 0 receives position 15, which is odd, and must get 0x12. An implementation
// that restarted the pattern after the wrap would put 0x34 there.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillTest,
    ::testing::Values(FillCase{"Bytes", {0x1000, 0x0010}, 1000, 0x5A, 0x5A},
                      FillCase{"Words", {0x1000, 0x0011}, 1000, 0x34, 0x12},
                      FillCase{"OffsetWraps", {0x1000, 0xFFF1}, 0x40, 0x34, 0x12},
                      FillCase{"MoreThanTheSegmentWrapsOverItself", {0x1000, 0x0003}, 2 * 65535, 0xCD, 0xAB},
                      FillCase{"OddRunBeforeTheDeviceEdgeKeepsThePattern", {0x9000, 0xFFEF}, 0x41, 0x01, 0x02},
                      FillCase{"Device", {0xA000, 0x0100}, 0x21, 0x77, 0x88},
                      FillCase{"RomIsLost", {0xF000, 0x1000}, 0x100, 0x00, 0x00},
                      FillCase{"LinearWrapAtOneMebibyte", {0xFFFF, 0x0005}, 0x40, 0x9, 0x8},
                      FillCase{"WhereNothingAnswers", {0xB800, 0x0000}, 0x10, 0x1, 0x2}),
    [](const auto& info) { return std::string(info.param.name); });

// A stride is the distance from one row's start to the next, not the gap after a row, so it may be
// smaller than the width. Being 16 bits wide, it also serves as a negative step: 0xFFB0 added to
// an offset moves it back by 80.
struct RectCase {
  const char* name;
  FarAddr dst;
  uint16_t dst_stride;
  FarAddr src;
  uint16_t src_stride;
  uint32_t width, rows;
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class CopyRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(CopyRectTest, GivesWhatTheRowLoopGives) {
  const RectCase& c = GetParam();
  Bus bulk, bytewise;
  bulk.memory->copy_rect(c.dst, c.dst_stride, c.src, c.src_stride, c.width, c.rows);
  FarAddr dst = c.dst, src = c.src;
  // Rows run in order and each is copied upward, so a later row reads what earlier rows stored.
  // Both the row starts and the bytes within a row wrap in their segments.
  for (uint32_t row = 0; row < c.rows; ++row, dst = dst.advanced(c.dst_stride), src = src.advanced(c.src_stride))
    for (uint32_t i = 0; i < c.width; ++i) {
      const auto step = static_cast<int32_t>(i);
      bytewise.memory->write8(dst.advanced(step), bytewise.memory->read8(src.advanced(step)));
    }
  expect_same(bulk, bytewise);
}

// In the neighbour case rows are 12 wide but 8 apart: row 0 stores offsets 4 to 15, and row 1 then
// reads from offset 8, which already holds copied bytes. Copying rows in another order, or through
// a buffer, would give a different result.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyRectTest,
    ::testing::Values(RectCase{"RamRows", {0x1000, 0x0010}, 320, {0x2000, 0x0000}, 64, 40, 30},
                      RectCase{"RowsOverlapTheirNeighbours", {0x1000, 0x0004}, 8, {0x1000, 0x0000}, 8, 12, 20},
                      RectCase{"RowsUpwardOntoTheSource", {0x1000, 0x0000}, 8, {0x1000, 0x0010}, 8, 16, 20},
                      RectCase{"StridesWrapTheOffsets", {0x3000, 0xFF00}, 0x4000, {0x2000, 0xFFF0}, 0x1234, 0x30, 9},
                      RectCase{"NegativeStrides", {0x3000, 0x8000}, 0xFFB0, {0x2000, 0x9000}, 0xFF00, 20, 30},
                      RectCase{"DeviceToDevice", {0xA000, 0x0100}, 80, {0xA000, 0x0000}, 80, 4, 50},
                      RectCase{"RamToDevice", {0xA000, 0x0000}, 80, {0x2000, 0x0000}, 16, 16, 16},
                      RectCase{"DeviceToRam", {0x2000, 0x0000}, 16, {0xA000, 0x0200}, 80, 16, 16},
                      RectCase{"IntoRom", {0xF000, 0x0000}, 40, {0x2000, 0x0000}, 40, 40, 4},
                      RectCase{"NoRows", {0x1000, 0x0000}, 8, {0x2000, 0x0000}, 8, 8, 0},
                      RectCase{"EmptyRows", {0x1000, 0x0000}, 8, {0x2000, 0x0000}, 8, 0, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// Each side moves by its own step after every byte, as when a column stored in one layout is drawn
// down a screen with another row length.
struct ColumnCase {
  const char* name;
  FarAddr dst;
  uint16_t dst_step;
  FarAddr src;
  uint16_t src_step;
  uint32_t count;
};

void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.name; }

class CopyColumnTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(CopyColumnTest, GivesWhatTheByteLoopGives) {
  const ColumnCase& c = GetParam();
  // The buses are rebuilt for each mode, so the second pass doesn't start from the first one's
  // output.
  for (bool skip_zero : {false, true}) {
    SCOPED_TRACE(skip_zero ? "skipping zero bytes" : "every byte");
    Bus bulk, bytewise;
    for (uint32_t i = 0; i < AddressSpace::kSize; i += 3) {  // plenty of bytes to skip
      bulk.memory->raw()[i] = 0;
      bytewise.memory->raw()[i] = 0;
    }
    bulk.memory->copy_column(c.dst, c.dst_step, c.src, c.src_step, c.count, skip_zero);
    FarAddr dst = c.dst, src = c.src;
    for (uint32_t i = 0; i < c.count; ++i, dst = dst.advanced(c.dst_step), src = src.advanced(c.src_step)) {
      // The source is loaded even when its byte turns out to be zero, so a skipped byte from the
      // device still leaves a read in the log, with no write after it.
      const uint8_t v = bytewise.memory->read8(src);
      if (!skip_zero || v != 0) bytewise.memory->write8(dst, v);
    }
    expect_same(bulk, bytewise);
  }
}

// Going down onto itself, the destination starts one step below the source (0x140 is 320), so in
// the every-byte mode the first byte is carried through the whole column. In the wrapping case the
// source goes from 0xFFFE by 0x7001 to 0x6FFF. The edge case starts at linear 0x9FF00 and enters
// the device after 0x100 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyColumnTest,
    ::testing::Values(ColumnCase{"RamToRam", {0x1000, 0x0005}, 320, {0x2000, 0x0000}, 42, 200},
                      ColumnCase{"DownOntoItself", {0x1000, 0x0140}, 320, {0x1000, 0x0000}, 320, 100},
                      ColumnCase{"StepsWrap", {0x3000, 0xFF00}, 0x0123, {0x2000, 0xFFFE}, 0x7001, 300},
                      ColumnCase{"RamToDevice", {0xA000, 0x0010}, 80, {0x2000, 0x0000}, 42, 42},
                      ColumnCase{"DeviceToRam", {0x2000, 0x0000}, 42, {0xA000, 0x0010}, 80, 42},
                      ColumnCase{"DeviceToDevice", {0xA000, 0x0050}, 80, {0xA000, 0x0000}, 80, 100},
                      ColumnCase{"RamAcrossTheDeviceEdge", {0x9FF0, 0x0000}, 1, {0x2000, 0x0000}, 1, 0x200},
                      ColumnCase{"IntoRom", {0xF000, 0x0000}, 3, {0x2000, 0x0000}, 1, 64},
                      ColumnCase{"None", {0xA000, 0x0000}, 80, {0x2000, 0x0000}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pc
