#include "platform/firmware/video_modes.h"

#include "platform/chips/port_bus.h"
#include "platform/vga/ports.h"
#include "platform/vga/vga.h"

namespace pc {

namespace {

constexpr VideoModeRegisters kMode13{
    0x13,
    0x63,  // colour addressing, RAM enabled, 25.175 MHz, negative vertical / positive horizontal sync (400 lines)
    {0x03, 0x01, 0x0F, 0x00, 0x0E},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
     0x41, 0x00, 0x0F, 0x00, 0x00},
    false,
};

constexpr VideoModeRegisters kMode03{
    0x03,
    0x67,  // colour addressing, RAM enabled, 28.322 MHz, odd/even high page
    {0x03, 0x00, 0x03, 0x00, 0x02},
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
     0x0C, 0x00, 0x0F, 0x08, 0x00},
    true,
};

using Entry = std::array<uint8_t, 3>;

constexpr uint8_t level(int step, int steps) { return static_cast<uint8_t>((step * 63 + steps / 2) / steps); }

}  // namespace

std::optional<VideoModeRegisters> video_mode_registers(uint8_t mode) {
  switch (mode & 0x7F) {
    case 0x03: return kMode03;
    case 0x13: return kMode13;
    default: return std::nullopt;
  }
}

DacPalette default_palette_256() {
  DacPalette p{};
  // The basic colours: black, the six primaries and secondaries at 3/4,
  // a brown, two greys, and the bright set.
  constexpr std::array<Entry, 16> kBasic{{
      {0, 0, 0},    {0, 0, 47},   {0, 47, 0},   {0, 47, 47},  {47, 0, 0},   {47, 0, 47},
      {47, 28, 8},  {47, 47, 47}, {24, 24, 24}, {20, 20, 63}, {20, 63, 20}, {20, 63, 63},
      {63, 20, 20}, {63, 20, 63}, {63, 63, 20}, {63, 63, 63},
  }};
  for (int i = 0; i < 16; ++i) p[i] = kBasic[i];
  for (int i = 0; i < 16; ++i) {
    const uint8_t g = level(i, 15);
    p[16 + i] = {g, g, g};
  }
  int n = 32;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p[n++] = {level(r, 5), level(g, 5), level(b, 5)};
  for (int i = 0; i < 8; ++i)
    p[248 + i] = {static_cast<uint8_t>(24 + level(i, 7) * 39 / 63), level(i, 7), level(i < 4 ? 0 : i - 4, 3)};
  return p;
}

DacPalette default_palette_text() {
  DacPalette p{};
  for (int i = 0; i < 64; ++i) {
    auto component = [i](int high_bit, int low_bit) {
      return static_cast<uint8_t>(((i >> high_bit) & 1) * 42 + ((i >> low_bit) & 1) * 21);
    };
    p[i] = {component(2, 5), component(1, 4), component(0, 3)};
  }
  return p;
}

void load_video_mode(Vga& vga, PortBus& ports, uint8_t mode) {
  const auto registers = video_mode_registers(mode);
  if (!registers) return;  // a mode this BIOS does not offer: nothing changes

  vga.load_misc_output(registers->misc_output);
  for (uint8_t i = 0; i < registers->sequencer.size(); ++i) vga.load_sequencer(i, registers->sequencer[i]);
  // Unprotected first, as the BIOS does, although its own load is not stopped.
  vga.load_crtc(0x11, 0);
  for (uint8_t i = 0; i < registers->crtc.size(); ++i) vga.load_crtc(i, registers->crtc[i]);
  for (uint8_t i = 0; i < registers->graphics.size(); ++i) vga.load_graphics(i, registers->graphics[i]);
  for (uint8_t i = 0; i < registers->attribute.size(); ++i) vga.load_attribute(i, registers->attribute[i]);
  vga.load_attribute_index(vga::kAttributePaletteToDisplay);
  ports.out8(vga::kSequencerIndex, 0);
  ports.out8(vga::kCrtcIndex, 0);
  ports.out8(vga::kGraphicsIndex, 0);

  const DacPalette palette = registers->text ? default_palette_text() : default_palette_256();
  ports.out8(vga::kDacWriteIndex, 0);
  for (const auto& entry : palette)
    for (uint8_t component : entry) ports.out8(vga::kDacData, component);
  ports.out8(vga::kDacPelMask, 0xFF);
  ports.out8(vga::kDacReadIndex, 0);
  ports.out8(vga::kDacWriteIndex, 0);

  if (!(mode & 0x80)) {
    vga.clear_planes();
    // Text: B800:0000-7FFF holds the word 0720h, a blank in light grey, which
    // odd/even addressing puts at the even offsets of planes 0 and 1.
    if (registers->text)
      for (uint16_t offset = 0; offset < 0x8000; offset += 2) {
        vga.set_plane_byte(0, offset, ' ');
        vga.set_plane_byte(1, offset, 0x07);
      }
  }
  // The new timing starts with a frame now, showing the new start address.
  vga.restart_display();
}

}  // namespace pc

