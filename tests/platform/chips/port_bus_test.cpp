/*
 * Checks how a port bus routes byte and word accesses to claimed handlers, and what a trace
 * records on the way. Each test builds its own bus, claims ports with handlers that store what
 * they receive, then compares the stored values after a few accesses. A word access normally
 * splits into two byte accesses at neighbouring ports. A word handler replaces that split, but it
 * has to be claimed after the byte handlers, since a later byte claim on either port cancels it.
 */
#include "platform/chips/port_bus.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(PortBus, WordWriteIsLowByteToPortThenHighByteToNextPort) {
  PortBus bus;
  std::vector<std::pair<uint16_t, uint8_t>> seen;
  auto writer = [&](uint16_t port, uint8_t v) { seen.emplace_back(port, v); };
  bus.claim(0x3C4, nullptr, writer);
  bus.claim(0x3C5, nullptr, writer);
  bus.out16(0x3C4, 0x0F02);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<uint16_t, uint8_t>{0x3C4, 0x02}));
  EXPECT_EQ(seen[1], (std::pair<uint16_t, uint8_t>{0x3C5, 0x0F}));
}

// A device's word handler takes out dx,ax in one call; while a tracer is set,
// or once either byte port is claimed anew, the word is two byte writes again.
TEST(PortBus, WordClaimTakesWordWritesUntilTracedOrReclaimed) {
  struct Device {
    std::vector<std::pair<uint16_t, uint16_t>> words;
    std::vector<std::pair<uint16_t, uint8_t>> bytes;
  } device;
  // The handlers capture nothing and reach the device through the pointer given at the claim, so
  // the same two can be claimed again later in the test.
  const PortBus::OutHandler byte = [](void* d, uint16_t port, uint8_t v) {
    static_cast<Device*>(d)->bytes.emplace_back(port, v);
  };
  const PortBus::OutWordHandler word = [](void* d, uint16_t port, uint16_t v) {
    static_cast<Device*>(d)->words.emplace_back(port, v);
  };
  PortBus bus;
  bus.claim(0x3C4, &device, nullptr, byte);
  bus.claim(0x3C5, &device, nullptr, byte);
  bus.claim_word_out(0x3C4, &device, word);
  bus.out16(0x3C4, 0x0F02);
  bus.out16(0x3C5, 0x1234);  // no word claim at 3C5: two byte writes, the second unclaimed
  EXPECT_EQ(device.words, (std::vector<std::pair<uint16_t, uint16_t>>{{0x3C4, 0x0F02}}));
  EXPECT_EQ(device.bytes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x3C5, 0x34}}));

  device = {};
  {
    PortTrace trace(bus);
    bus.out16(0x3C4, 0x0102);
    using K = PortAccess::Kind;
    EXPECT_EQ(trace.accesses(), (std::vector<PortAccess>{{K::Out, 0x3C4, 0x02}, {K::Out, 0x3C5, 0x01}}));
  }
  EXPECT_TRUE(device.words.empty());
  // Tracing changes the path but not the effect: the device still receives both bytes, low byte
  // first.
  EXPECT_EQ(device.bytes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x3C4, 0x02}, {0x3C5, 0x01}}));

  // The word covers 3C4h and 3C5h, so a new claim on either half must end it. The word handler is
  // claimed again in each round because the round before cancelled it.
  for (const uint16_t reclaimed : {uint16_t{0x3C4}, uint16_t{0x3C5}}) {
    device = {};
    bus.claim_word_out(0x3C4, &device, word);
    bus.claim(reclaimed, &device, nullptr, byte);
    bus.out16(0x3C4, 0x0402);
    EXPECT_TRUE(device.words.empty()) << std::hex << reclaimed;
    EXPECT_EQ(device.bytes.size(), 2u) << std::hex << reclaimed;
  }
}

TEST(PortBus, UnclaimedPortsReadAllOnesAndIgnoreWrites) {
  PortBus bus;
  bus.out8(0x1234, 0x55);
  EXPECT_EQ(bus.in8(0x1234), 0xFF);
  EXPECT_EQ(bus.in16(0x1234), 0xFFFF);
}

TEST(PortBus, DeviceHandlersGetTheirDeviceAndThePort) {
  struct Latch {
    uint16_t port = 0;
    uint8_t value = 0;
  } latch;
  PortBus bus;
  bus.claim(0x3C5, &latch,
            [](void* d, uint16_t port) { return static_cast<uint8_t>(static_cast<Latch*>(d)->value + (port & 0xF)); },
            [](void* d, uint16_t port, uint8_t v) { *static_cast<Latch*>(d) = Latch{port, v}; });
  bus.claim(0x3C6, &latch, nullptr, nullptr);  // claimed, but nothing answers
  // The low byte, 02h, goes to unclaimed 3C4h and is lost; the high byte, 41h, reaches the latch
  // at 3C5h. Reading there adds the port's low digit: 41h + 5 = 46h.
  bus.out16(0x3C4, 0x4102);
  EXPECT_EQ(latch.port, 0x3C5);
  EXPECT_EQ(latch.value, 0x41);
  EXPECT_EQ(bus.in8(0x3C5), 0x46);
  bus.out8(0x3C6, 0x12);
  EXPECT_EQ(latch.value, 0x41);
  EXPECT_EQ(bus.in8(0x3C6), 0xFF);
}

TEST(PortBus, TraceRecordsEveryAccessInOrder) {
  PortBus bus;
  bus.claim(0x60, [](uint16_t) -> uint8_t { return 0x1E; }, nullptr);
  PortTrace trace(bus);
  // No device claims port 20h, yet the write is still traced.
  bus.out8(0x20, 0x20);
  bus.in8(0x60);
  using K = PortAccess::Kind;
  EXPECT_EQ(trace.accesses(), (std::vector<PortAccess>{{K::Out, 0x20, 0x20}, {K::In, 0x60, 0x1E}}));
  EXPECT_EQ(trace.writes().size(), 1u);
}

}  // namespace
}  // namespace pc
