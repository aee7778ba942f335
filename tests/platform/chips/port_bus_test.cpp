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
  bus.out8(0x20, 0x20);
  bus.in8(0x60);
  using K = PortAccess::Kind;
  EXPECT_EQ(trace.accesses(), (std::vector<PortAccess>{{K::Out, 0x20, 0x20}, {K::In, 0x60, 0x1E}}));
  EXPECT_EQ(trace.writes().size(), 1u);
}

}  // namespace
}  // namespace pc
