#pragma once
// The IBM VGA: sequencer, graphics controller, CRT controller, attribute
// controller, DAC, Input Status 1, four planes of 64 KiB and their latches.
//
// Each unit is a class of its own beside this one (sequencer.h, graphics.h,
// crtc.h, attribute.h, dac.h); the datapath between the CPU and the planes
// is the planar part's (platform/planar/). This class wires the units to the
// port bus and the memory window, publishes the bus's fast path as the
// registers change, and keeps the timing of the current mode on the
// machine's clock.

#include <cstdint>
#include <memory>

#include "platform/memory/address_space.h"
#include "platform/time/clock.h"
#include "platform/vga/frame.h"
#include "platform/chips/port_bus.h"
#include "platform/vga/attribute.h"
#include "platform/vga/crtc.h"
#include "platform/vga/graphics.h"
#include "platform/vga/scanout.h"
#include "platform/vga/sequencer.h"

namespace pc {

// What the VGA needs of the machine it sits in.
class VgaHost {
 public:
  virtual ~VgaHost() = default;
  virtual PcTime now() = 0;
  // A read of Input Status 1 has seen the same value at now() as the read
  // before it: the program is waiting for a change, and nothing it shows can
  // change before next_change, so time moves there (the machine takes the
  // events and interrupts on the way).
  virtual void status_polled(PcTime next_change) = 0;
};

class Vga : public MemoryMappedDevice {
 public:
  explicit Vga(VgaHost& host);
  ~Vga() override;

  // Claims 3C0-3CF, 3D4/3D5, 3DA (and the monochrome aliases 3B4/3B5/3BA).
  void attach(PortBus& bus);

  // The CPU's side of the memory window, as the memory map select decides it.
  bool maps(uint32_t linear) const override;
  uint8_t read(uint32_t linear) override;
  void write(uint32_t linear, uint8_t value) override;
  // rep movsb and rep stos inside the window, exactly as byte by byte.
  bool copy_within(uint32_t dst, uint32_t src, uint32_t count) override;
  bool fill(uint32_t linear, uint32_t count, uint8_t first, uint8_t second) override;
  // A rectangle of rep movsb, one call: the latch copies of the planar modes.
  bool copy_rect(FarAddr dst, uint16_t dst_stride, FarAddr src, uint16_t src_stride, uint32_t width,
                 uint32_t rows) override;

  // The BIOS's own register load (a mode set, refresh control). Each call
  // loads one register through its unit, as the BIOS's load does: the CRT
  // controller's protect bit does not stop it, the units' index registers and
  // the attribute flip-flop stay as they are, and no time passes. The window,
  // the fast path and the timing follow at once.
  void load_misc_output(uint8_t value);
  void load_sequencer(uint8_t index, uint8_t value);
  void load_crtc(uint8_t index, uint8_t value);
  void load_graphics(uint8_t index, uint8_t value);
  void load_attribute(uint8_t index, uint8_t value);
  // The attribute index register (bit 5: the palette back to the display),
  // with the flip-flop set to "index".
  void load_attribute_index(uint8_t value);
  // The raster starts a new frame now, showing the start address as it stands,
  // as it does when the sequencer comes out of reset.
  void restart_display();
  // Every byte of the four planes to 0.
  void clear_planes();

  // The units' registers as they stand, for the BIOS and for tests.
  const SequencerRegisters& sequencer_registers() const;
  const GraphicsRegisters& graphics_registers() const;
  const CrtcRegisters& crtc_registers() const;
  const AttributeRegisters& attribute_registers() const;
  uint8_t misc_output() const;
  // The CRT controller's registers decoded: what the scan-out walks by.
  const CrtcLayout& crtc_layout() const;
  uint8_t dac_pel_mask() const;
  // The pixels the attribute controller's panning moves the picture by.
  uint8_t panning_pixels() const;

  // Timing of the current mode.
  uint8_t input_status(PcTime t);
  PcTime next_input_status_change(PcTime t);
  PcTime next_frame_start(PcTime t);  // the first start of display strictly after t
  // Composes the frame whose display starts at t: false, and nothing composed,
  // when the VGA is not in a 256-colour graphics mode.
  bool compose_frame(PcTime t, Frame& out, PixelLookup lookup = best_pixel_lookup());
  // What compose_frame(t, ...) would answer, without composing.
  bool shows_frame(PcTime t);

  // Video memory and DAC as they stand, for dumps and tests.
  uint8_t plane_byte(int plane, uint16_t offset) const;
  void set_plane_byte(int plane, uint16_t offset, uint8_t value);
  void dac_entry(uint8_t index, uint8_t rgb[3]) const;
  // The start address the display uses: the register as it stood at the last
  // start of vertical retrace.
  uint16_t displayed_start_address();

  struct State;

 private:
  void planar_memory_moved(PlanarMemory* now) override;
  std::unique_ptr<State> state_;
};

}  // namespace pc
