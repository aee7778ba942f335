#pragma once
// A VGA on its own: a fake host whose time the test sets, a port bus and an
// address space wired as the machine wires them, and the BIOS's mode set.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/memory/address_space.h"
#include "platform/vga/frame.h"
#include "platform/chips/port_bus.h"
#include "platform/firmware/video_modes.h"
#include "platform/vga/vga.h"

namespace vgatest {

class FakeHost : public pc::VgaHost {
 public:
  pc::PcTime time = 0;
  bool advance_on_poll = false;
  std::vector<pc::PcTime> polls;

  pc::PcTime now() override { return time; }
  void status_polled(pc::PcTime next_change) override {
    polls.push_back(next_change);
    if (advance_on_poll) time = next_change;
  }
};

class VgaTest : public ::testing::Test {
 protected:
  VgaTest() {
    vga.attach(bus);
    memory->attach_device(&vga);
    set_mode(0x13);
  }

  // The BIOS's mode set, as int 10h AH = 00h does it.
  void set_mode(uint8_t mode) { pc::load_video_mode(vga, bus, mode); }

  void out(uint16_t port, uint8_t value) { bus.out8(port, value); }
  void outw(uint16_t port, uint16_t value) { bus.out16(port, value); }
  uint8_t in(uint16_t port) { return bus.in8(port); }
  void wb(uint16_t segment, uint16_t offset, uint8_t value) { memory->write8(pc::FarAddr{segment, offset}, value); }
  uint8_t rb(uint16_t segment, uint16_t offset) { return memory->read8(pc::FarAddr{segment, offset}); }

  void set_register(uint16_t index_port, uint8_t index, uint8_t value) {
    out(index_port, index);
    out(static_cast<uint16_t>(index_port + 1), value);
  }
  uint8_t get_register(uint16_t index_port, uint8_t index) {
    out(index_port, index);
    return in(static_cast<uint16_t>(index_port + 1));
  }
  void set_attribute(uint8_t index, uint8_t value) {
    in(0x3DA);
    out(0x3C0, static_cast<uint8_t>(index | 0x20));
    out(0x3C0, value);
  }
  void set_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    out(0x3C8, index);
    out(0x3C9, r);
    out(0x3C9, g);
    out(0x3C9, b);
  }
  // The four planes at one offset, plane 0 first.
  std::vector<uint8_t> planes_at(uint16_t offset) const {
    std::vector<uint8_t> v;
    for (int p = 0; p < 4; ++p) v.push_back(vga.plane_byte(p, offset));
    return v;
  }
  void set_planes_at(uint16_t offset, std::vector<uint8_t> bytes) {
    for (int p = 0; p < 4; ++p) vga.set_plane_byte(p, offset, bytes[static_cast<size_t>(p)]);
  }
  // Unchained 256-colour mode as a planar engine sets it up after mode 13h.
  void unchain() {
    outw(0x3C4, 0x0604);
    outw(0x3D4, 0x0014);
    outw(0x3D4, 0xE317);
  }
  // Composes the frame that starts after the next vertical retrace.
  bool compose_next(pc::Frame& frame) {
    const pc::PcTime start = vga.next_frame_start(host.time);
    host.time = start;
    return vga.compose_frame(start, frame);
  }

  FakeHost host;
  pc::Vga vga{host};
  pc::PortBus bus;
  std::unique_ptr<pc::AddressSpace> memory = std::make_unique<pc::AddressSpace>();
};

}  // namespace vgatest
