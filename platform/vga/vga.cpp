#include "platform/vga/vga.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/memory/forward_copy.h"
#include "platform/planar/datapath.h"
#include "platform/vga/attribute.h"
#include "platform/vga/crtc.h"
#include "platform/vga/dac.h"
#include "platform/vga/graphics.h"
#include "platform/vga/ports.h"
#include "platform/vga/video_memory.h"
#include "platform/vga/scanout.h"
#include "platform/vga/sequencer.h"
#include "platform/vga/timing.h"

namespace pc {

namespace {
constexpr uint64_t kClock25MHz = 25'175'000;
constexpr uint64_t kClock28MHz = 28'322'000;

// Chain-4: the two low address bits pick the plane and address bits 14-15
// take their place, the same rotation the CRT controller's doubleword
// addressing applies, so CPU address A is the pixel the display shows at A.
inline uint16_t chain4_offset(uint32_t offset) {
  return static_cast<uint16_t>((offset & 0xFFFC) | ((offset >> 14) & 3));
}
}  // namespace

struct Vga::State {
  State(Vga& v, VgaHost& h) : device(v), host(h) {}

  Vga& device;
  VgaHost& host;
  Sequencer sequencer;
  GraphicsController graphics;
  CrtController crtc;
  AttributeController attribute;
  Dac dac;
  VideoMemory memory;
  DisplayTiming timing;

  // Misc output (write 3C2, read 3CC): bit 0 colour addressing (CRTC and
  // status at 3Dx, else 3Bx), bit 1 RAM enable, bits 2-3 clock select,
  // bit 5 odd/even page, bits 6-7 sync polarities.
  uint8_t misc_output = 0x63;
  uint8_t feature_control = 0;  // write 3xA, read 3CA

  uint16_t latched_start = 0;
  uint16_t last_status_read = 0x100;  // none yet
  uint64_t retraces_seen = 0;  // retraces begun since the timing's epoch, as of last_sync
  PcTime last_sync = 0;
  // Input Status 0 bit 7: a vertical retrace has begun while CRTC 11h let
  // the vertical interrupt come (bit 4 set, bit 5 clear); a write of bit 4 =
  // 0 clears it and holds it clear. The interrupt line itself is not wired
  // to the interrupt controller, as on many VGA cards.
  bool vertical_interrupt_pending = false;

  // CPU addresses that reach every plane at the same offset (neither chain-4
  // nor odd/even), for writes and for reads.
  bool planar_writes() const { return !sequencer.chain4() && !sequencer.odd_even(); }
  bool planar_reads() const { return !sequencer.chain4() && !graphics.odd_even_read(); }

  // Whether count bytes from linear are all inside the window at consecutive
  // plane offsets; `first` is the plane offset of the first.
  bool run_in_window(uint32_t linear, uint32_t count, uint16_t& first) const {
    const uint32_t at = linear - graphics.window_base();
    if (at >= graphics.window_size() || graphics.window_size() - at < count) return false;
    if ((at & 0xFFFF) + count > 0x10000) return false;
    first = static_cast<uint16_t>(at);
    return true;
  }

  bool colour_addressing() const { return (misc_output & vga::kColourAddressing) != 0; }

  // rep movsb of count bytes between plane offsets, neither run wrapping, in
  // the planar states: each byte loads the latches, then stores.
  void copy_run(uint16_t to, uint16_t from, uint32_t count) {
    uint32_t* const cells = memory.cells();
    const uint32_t planes = sequencer.plane_write_mask();
    if (graphics.write_mode() == 1) {
      // Each byte stores the four latches its load has just taken.
      uint32_t* const out = cells + to;
      const uint32_t* const in = cells + from;
      if (planes == 0xFFFFFFFFu) {
        if (count <= 16) {
          for (uint32_t i = 0; i < count; ++i) out[i] = in[i];  // one at a time, as an overlap needs
        } else {
          forward_copy(out, in, count);
        }
      } else {
        for (uint32_t i = 0; i < count; ++i) out[i] = store_planes(out[i], in[i], planes);
      }
      // The last load's cell: the one store after it leaves that cell as it was.
      memory.latches() = in[count - 1];
      return;
    }
    const int plane = graphics.read_map();
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t value = graphics.read(memory, static_cast<uint16_t>(from + i), plane);
      graphics.write(memory, static_cast<uint16_t>(to + i), value, planes);
    }
  }

  // copy_run of width bytes, rows times, the offsets stepping by the strides
  // and never wrapping.
  void copy_block(uint16_t to, uint16_t to_stride, uint16_t from, uint16_t from_stride, uint32_t width, uint32_t rows) {
    if (graphics.write_mode() != 1 || width > 16) {
      for (uint32_t row = 0; row < rows; ++row, to = static_cast<uint16_t>(to + to_stride),
                    from = static_cast<uint16_t>(from + from_stride))
        copy_run(to, from, width);
      return;
    }
    // Latch copies of narrow columns, a cell at a time in order, as the
    // loads and stores go when rows or cells overlap.
    uint32_t* out = memory.cells() + to;
    const uint32_t* in = memory.cells() + from;
    const uint32_t planes = sequencer.plane_write_mask();
    const uint32_t* last = in + uint64_t{rows - 1} * from_stride + width - 1;
    if (planes == 0xFFFFFFFFu && width == 2) {
      for (uint32_t row = 0; row < rows; ++row, out += to_stride, in += from_stride) {
        out[0] = in[0];
        out[1] = in[1];
      }
    } else if (planes == 0xFFFFFFFFu) {
      for (uint32_t row = 0; row < rows; ++row, out += to_stride, in += from_stride)
        for (uint32_t i = 0; i < width; ++i) out[i] = in[i];
    } else {
      for (uint32_t row = 0; row < rows; ++row, out += to_stride, in += from_stride)
        for (uint32_t i = 0; i < width; ++i) out[i] = store_planes(out[i], in[i], planes);
    }
    memory.latches() = *last;
  }

  // ---- The bus's fast path ----
  // Each register write changes the fields it affects and nothing else. The
  // fast path covers A0000-AFFFF, plane offsets 0-FFFF in both windows that
  // start at A0000; the other windows take the full path.

  // The bus's fast path, wherever the device keeps it now.
  PlanarFastPath& fast() { return device.fast_path_to_update(); }

  bool fast_window() const { return graphics.window_base() == PlanarFastPath::kBase; }

  // What the fast path does with a write with every plane enabled, and with
  // only some: found whenever the datapath changes, so that a map-mask write
  // (a blitter's, every column) only picks one of the two.
  PlanarFastPath::Write write_kind_all_planes = PlanarFastPath::Write::Device;
  PlanarFastPath::Write write_kind_some_planes = PlanarFastPath::Write::Device;
  // Whether they follow from the bit mask alone (write mode 0 with nothing
  // but the bit mask in the way, in the fast window), so that a bit-mask
  // write, which a blitter makes in its loops, only sets them.
  bool selects_by_bit_mask = false;

  void update_write_kind() {
    using Write = PlanarFastPath::Write;
    Write some = Write::Device;
    Write all = Write::Device;
    if (fast_window() && planar_writes()) {
      switch (graphics.write_mode()) {
        case 0:
          if (graphics.only_bit_mask()) {
            some = Write::Select;
            fast().select = graphics.datapath().bit_mask;
          } else {
            some = Write::Combine;
          }
          all = some == Write::Select ? Write::AllPlanes : some;
          break;
        case 1:
          some = Write::Select;
          all = Write::AllPlanes;
          fast().select = 0;
          break;
        default: break;  // write modes 2 and 3: the full datapath
      }
    }
    write_kind_all_planes = all;
    write_kind_some_planes = some;
    selects_by_bit_mask = some == Write::Select && graphics.write_mode() == 0;
    pick_write_kind();
  }

  void bit_mask_written() {
    PlanarFastPath& f = fast();
    f.datapath.bit_mask = graphics.datapath().bit_mask;
    if (!selects_by_bit_mask) return update_write_kind();
    f.select = f.datapath.bit_mask;
    pick_write_kind();
  }

  void pick_write_kind() {
    using Write = PlanarFastPath::Write;
    PlanarFastPath& f = fast();
    const uint32_t planes = f.write_planes;
    if (planes == 0xFFFFFFFFu) {
      f.write_kind = write_kind_all_planes;
      return;
    }
    f.write_kind = write_kind_some_planes;
    // The byte itself into a single plane: one byte of its cell.
    if (write_kind_some_planes == Write::Select && f.select == 0xFFFFFFFFu && planes != 0) {
      const int plane = std::countr_zero(planes) / 8;
      if (planes == 0xFFu << (8 * plane)) {
        f.write_kind = Write::OnePlane;
        f.one_plane_byte = byte_of_plane(plane);
      }
    }
  }

  void update_read_kind() {
    using Read = PlanarFastPath::Read;
    if (!fast_window() || !planar_reads()) fast().read_kind = Read::Device;
    else fast().read_kind = graphics.compare_read() ? Read::Compare : Read::Plane;
  }

  void sequencer_written(uint8_t index) {
    switch (index) {
      case vga::kSeqClockingMode: retime(); break;
      case vga::kSeqMapMask:
        fast().write_planes = sequencer.plane_write_mask();
        pick_write_kind();
        break;
      case vga::kSeqMemoryMode:
        update_write_kind();
        update_read_kind();
        break;
      default: break;
    }
  }

  void graphics_written(uint8_t index) {
    switch (index) {
      case vga::kGcSetReset:
      case vga::kGcEnableSetReset:
      case vga::kGcDataRotate:
        fast().datapath = graphics.datapath();
        update_write_kind();
        break;
      case vga::kGcColorCompare:
      case vga::kGcColorDontCare: fast().datapath = graphics.datapath(); break;
      case vga::kGcReadMapSelect: fast().read_shift = static_cast<uint8_t>(8 * graphics.read_map()); break;
      case vga::kGcMode:
        fast().datapath = graphics.datapath();
        update_write_kind();
        update_read_kind();
        break;
      case vga::kGcMisc:
        device.declare_window(graphics.window_base(), graphics.window_size());
        update_write_kind();
        update_read_kind();
        break;
      case vga::kGcBitMask: bit_mask_written(); break;
      default: break;
    }
  }

  // Every field from the registers as they stand.
  void rebuild_fast_path() {
    fast().write_planes = sequencer.plane_write_mask();
    for (uint8_t index = 0; index < GraphicsController::kRegisterCount; ++index) graphics_written(index);
    update_write_kind();
    update_read_kind();
  }

  RasterTiming raster() const {
    const CrtcLayout& l = crtc.layout();
    RasterTiming r;
    r.dot_clock_hz = ((misc_output >> 2) & 3) == 1 ? kClock28MHz : kClock25MHz;
    if (sequencer.half_dot_clock()) r.dot_clock_hz /= 2;
    r.dots_per_character = sequencer.eight_dot_characters() ? 8 : 9;
    r.characters_per_line = l.horizontal_total;
    r.characters_displayed = l.horizontal_display;
    r.lines_per_frame = l.vertical_total;
    r.lines_displayed = l.vertical_display;
    r.retrace_start = l.retrace_start;
    r.retrace_end = l.retrace_end;
    return r;
  }

  // Brings the start-address latch up to t: if a vertical retrace has begun
  // since the last look, the display took the register as it stands, since
  // every write to it syncs first.
  void sync(PcTime t) {
    if (t < last_sync) return;
    const uint64_t begun = timing.retraces_begun(t);
    if (begun > retraces_seen) {
      latched_start = crtc.layout().start_address;
      const uint8_t retrace_end = crtc.registers().r[vga::kCrtcVerticalRetraceEnd];
      if ((retrace_end & vga::kVerticalInterruptArmed) && !(retrace_end & vga::kVerticalInterruptDisabled))
        vertical_interrupt_pending = true;
      retraces_seen = begun;
    }
    last_sync = t;
  }

  // The timing registers changed: the raster starts again from a new frame now.
  void retime() {
    const RasterTiming next = raster();
    if (next == timing.timing()) return;
    const PcTime now = host.now();
    sync(now);
    timing.configure(next, now);
    retraces_seen = timing.retraces_begun(now);
    last_sync = now;
  }

  void write_crtc(uint8_t value) {
    sync(host.now());
    crtc.write_data(value);
    crtc_written();
  }

  void crtc_written() {
    if (!(crtc.registers().r[vga::kCrtcVerticalRetraceEnd] & vga::kVerticalInterruptArmed))
      vertical_interrupt_pending = false;
    if (crtc.timing_changed()) retime();
  }

  // A program that reads the same status again is waiting for it to change,
  // and time moves to the change. A read that sees a new status (or comes
  // once, to reset the attribute flip-flop just after a wait) takes only the
  // time of its own access, so what the program does next happens where the
  // real machine would do it: in the retrace, not after the display began.
  uint8_t read_input_status_1() {
    attribute.reset_flip_flop();
    PcTime next_change;
    const uint8_t status = timing.input_status(host.now(), next_change);
    if (status == last_status_read) host.status_polled(next_change);
    last_status_read = status;
    return status;
  }

  // ---- The port handlers ----
  uint8_t in_3c0() { return attribute.read_index(); }
  void out_3c0(uint8_t value) { attribute.write(value); }
  uint8_t in_3c1() { return attribute.read_data(); }
  uint8_t in_3c2() {  // Input Status 0
    sync(host.now());
    return static_cast<uint8_t>(vga::kInputStatus0Inputs | (vertical_interrupt_pending ? vga::kVerticalInterruptPending : 0));
  }
  void out_3c2(uint8_t value) {
    misc_output = value;
    retime();
  }
  uint8_t in_3c4() { return sequencer.read_index(); }
  void out_3c4(uint8_t value) { sequencer.write_index(value); }
  uint8_t in_3c5() { return sequencer.read_data(); }
  void out_3c5(uint8_t value) {
    sequencer.write_data(value);
    sequencer_written(sequencer.read_index());
  }
  uint8_t in_3c6() { return dac.read_pel_mask(); }
  void out_3c6(uint8_t value) { dac.write_pel_mask(value); }
  uint8_t in_3c7() { return dac.read_state(); }
  void out_3c7(uint8_t value) { dac.write_read_index(value); }
  uint8_t in_3c8() { return dac.read_write_index(); }
  void out_3c8(uint8_t value) { dac.write_write_index(value); }
  uint8_t in_3c9() { return dac.read_data(); }
  void out_3c9(uint8_t value) { dac.write_data(value); }
  uint8_t in_3ca() { return feature_control; }
  uint8_t in_3cc() { return misc_output; }
  uint8_t in_3ce() { return graphics.read_index(); }
  void out_3ce(uint8_t value) { graphics.write_index(value); }
  uint8_t in_3cf() { return graphics.read_data(); }
  void out_3cf(uint8_t value) {
    graphics.write_data(value);
    graphics_written(graphics.read_index());
  }
  // The CRT controller, Input Status 1 and Feature Control answer at 3Dx or
  // at 3Bx, as the misc output selects; the other three float.
  uint8_t in_3d4() { return colour_addressing() ? crtc.read_index() : 0xFF; }
  void out_3d4(uint8_t value) {
    if (colour_addressing()) crtc.write_index(value);
  }
  uint8_t in_3d5() { return colour_addressing() ? crtc.read_data() : 0xFF; }
  void out_3d5(uint8_t value) {
    if (colour_addressing()) write_crtc(value);
  }
  uint8_t in_3da() { return colour_addressing() ? read_input_status_1() : 0xFF; }
  void out_3da(uint8_t value) {
    if (colour_addressing()) feature_control = value;
  }
  uint8_t in_3b4() { return colour_addressing() ? 0xFF : crtc.read_index(); }
  void out_3b4(uint8_t value) {
    if (!colour_addressing()) crtc.write_index(value);
  }
  uint8_t in_3b5() { return colour_addressing() ? 0xFF : crtc.read_data(); }
  void out_3b5(uint8_t value) {
    if (!colour_addressing()) write_crtc(value);
  }
  uint8_t in_3ba() { return colour_addressing() ? 0xFF : read_input_status_1(); }
  void out_3ba(uint8_t value) {
    if (!colour_addressing()) feature_control = value;
  }
};

namespace {

using State = Vga::State;

// The bus's plain-function handlers, one instance per port handler above.
template <uint8_t (State::*Handler)()>
uint8_t in_port(void* state, uint16_t) {
  return (static_cast<State*>(state)->*Handler)();
}
template <void (State::*Handler)(uint8_t)>
void out_port(void* state, uint16_t, uint8_t value) {
  (static_cast<State*>(state)->*Handler)(value);
}
// out dx,ax to an index port: the index, then the data at the port above, in
// one call (a blitter's map-mask write every column).
template <void (State::*Index)(uint8_t), void (State::*Data)(uint8_t)>
void out_index_data(void* state, uint16_t, uint16_t value) {
  State& s = *static_cast<State*>(state);
  (s.*Index)(static_cast<uint8_t>(value));
  (s.*Data)(static_cast<uint8_t>(value >> 8));
}

struct PortHandlers {
  uint16_t port;
  PortBus::InHandler in;
  PortBus::OutHandler out;
};

// Every port the VGA claims; a null handler is a direction nothing answers.
constexpr PortHandlers kPorts[] = {
    {0x3C0, in_port<&State::in_3c0>, out_port<&State::out_3c0>},
    {0x3C1, in_port<&State::in_3c1>, nullptr},
    {0x3C2, in_port<&State::in_3c2>, out_port<&State::out_3c2>},
    {0x3C3, nullptr, nullptr},
    {0x3C4, in_port<&State::in_3c4>, out_port<&State::out_3c4>},
    {0x3C5, in_port<&State::in_3c5>, out_port<&State::out_3c5>},
    {0x3C6, in_port<&State::in_3c6>, out_port<&State::out_3c6>},
    {0x3C7, in_port<&State::in_3c7>, out_port<&State::out_3c7>},
    {0x3C8, in_port<&State::in_3c8>, out_port<&State::out_3c8>},
    {0x3C9, in_port<&State::in_3c9>, out_port<&State::out_3c9>},
    {0x3CA, in_port<&State::in_3ca>, nullptr},
    {0x3CB, nullptr, nullptr},
    {0x3CC, in_port<&State::in_3cc>, nullptr},
    {0x3CD, nullptr, nullptr},
    {0x3CE, in_port<&State::in_3ce>, out_port<&State::out_3ce>},
    {0x3CF, in_port<&State::in_3cf>, out_port<&State::out_3cf>},
    {0x3B4, in_port<&State::in_3b4>, out_port<&State::out_3b4>},
    {0x3B5, in_port<&State::in_3b5>, out_port<&State::out_3b5>},
    {0x3BA, in_port<&State::in_3ba>, out_port<&State::out_3ba>},
    {0x3D4, in_port<&State::in_3d4>, out_port<&State::out_3d4>},
    {0x3D5, in_port<&State::in_3d5>, out_port<&State::out_3d5>},
    {0x3DA, in_port<&State::in_3da>, out_port<&State::out_3da>},
};

struct WordHandler {
  uint16_t port;
  PortBus::OutWordHandler out;
};

// The index ports whose data register sits at the port above.
constexpr WordHandler kWordPorts[] = {
    {0x3C4, out_index_data<&State::out_3c4, &State::out_3c5>},
    {0x3CE, out_index_data<&State::out_3ce, &State::out_3cf>},
    {0x3B4, out_index_data<&State::out_3b4, &State::out_3b5>},
    {0x3D4, out_index_data<&State::out_3d4, &State::out_3d5>},
};

}  // namespace

Vga::Vga(VgaHost& host) : state_(std::make_unique<State>(*this, host)) {
  State& s = *state_;
  declare_window(s.graphics.window_base(), s.graphics.window_size());
  keep_planar_memory(s.memory.own.get());
  s.rebuild_fast_path();
  s.timing.configure(s.raster(), host.now());
  s.retraces_seen = s.timing.retraces_begun(host.now());
  s.last_sync = host.now();
}

// The planes go with the state, before the bus lets the VGA go.
Vga::~Vga() { keep_planar_memory(nullptr); }

void Vga::planar_memory_moved(PlanarMemory* now) { state_->memory.place = now; }

void Vga::attach(PortBus& bus) {
  for (const PortHandlers& p : kPorts) bus.claim(p.port, state_.get(), p.in, p.out);
  for (const WordHandler& w : kWordPorts) bus.claim_word_out(w.port, state_.get(), w.out);
}

bool Vga::maps(uint32_t linear) const {
  return linear - state_->graphics.window_base() < state_->graphics.window_size();
}

uint8_t Vga::read(uint32_t linear) {
  State& s = *state_;
  const uint32_t offset = linear - s.graphics.window_base();
  if (s.sequencer.chain4())
    return s.graphics.read(s.memory, chain4_offset(offset), static_cast<int>(offset & 3));
  if (s.graphics.odd_even_read()) {
    const int plane = (s.graphics.read_map() & 2) | static_cast<int>(offset & 1);
    return s.graphics.read(s.memory, static_cast<uint16_t>(offset & 0xFFFE), plane);
  }
  return s.graphics.read(s.memory, static_cast<uint16_t>(offset), s.graphics.read_map());
}

void Vga::write(uint32_t linear, uint8_t value) {
  State& s = *state_;
  const uint32_t offset = linear - s.graphics.window_base();
  uint32_t planes = s.sequencer.plane_write_mask();
  if (s.sequencer.chain4()) {
    planes &= 0xFFu << (8 * (offset & 3));
    s.graphics.write(s.memory, chain4_offset(offset), value, planes);
  } else if (s.sequencer.odd_even()) {
    // Even addresses reach planes 0 and 2, odd addresses planes 1 and 3.
    planes &= (offset & 1) ? 0xFF00FF00u : 0x00FF00FFu;
    s.graphics.write(s.memory, static_cast<uint16_t>(offset & 0xFFFE), value, planes);
  } else {
    s.graphics.write(s.memory, static_cast<uint16_t>(offset), value, planes);
  }
}

bool Vga::copy_within(uint32_t dst, uint32_t src, uint32_t count) {
  State& s = *state_;
  if (count == 0) return true;
  uint16_t to = 0, from = 0;
  if (!s.run_in_window(dst, count, to) || !s.run_in_window(src, count, from)) return false;
  if (!s.planar_writes() || !s.planar_reads()) {
    for (uint32_t i = 0; i < count; ++i) Vga::write(dst + i, Vga::read(src + i));
    return true;
  }
  s.copy_run(to, from, count);
  return true;
}

bool Vga::copy_rect(FarAddr dst, uint16_t dst_stride, FarAddr src, uint16_t src_stride, uint32_t width,
                    uint32_t rows) {
  State& s = *state_;
  if (!s.planar_writes() || !s.planar_reads()) return false;
  if (rows == 0 || width == 0) return true;
  // Both at the start of a window at A0000, and no offset wrapping: the rows
  // are plane offsets that step by the strides.
  const uint32_t base = s.graphics.window_base();
  if (uint32_t{dst.segment} << 4 == base && uint32_t{src.segment} << 4 == base && s.graphics.window_size() >= 0x10000 &&
      dst.offset + uint64_t{rows - 1} * dst_stride + width <= 0x10000 &&
      src.offset + uint64_t{rows - 1} * src_stride + width <= 0x10000) {
    s.copy_block(dst.offset, dst_stride, src.offset, src_stride, width, rows);
    return true;
  }
  // Every row inside the window at consecutive plane offsets, or the bus
  // takes the rows one by one.
  const auto row_fits = [&](FarAddr a, uint16_t& first) {
    return a.offset + width <= 0x10000u && s.run_in_window(a.linear(), width, first);
  };
  uint16_t to = 0, from = 0;
  FarAddr d = dst, r = src;
  for (uint32_t row = 0; row < rows; ++row, d = d.advanced(dst_stride), r = r.advanced(src_stride))
    if (!row_fits(d, to) || !row_fits(r, from)) return false;
  for (uint32_t row = 0; row < rows; ++row, dst = dst.advanced(dst_stride), src = src.advanced(src_stride)) {
    row_fits(dst, to);
    row_fits(src, from);
    s.copy_run(to, from, width);
  }
  return true;
}

bool Vga::fill(uint32_t linear, uint32_t count, uint8_t first, uint8_t second) {
  State& s = *state_;
  if (count == 0) return true;
  uint16_t to = 0;
  if (!s.run_in_window(linear, count, to)) return false;
  if (!s.planar_writes()) {
    for (uint32_t i = 0; i < count; ++i) Vga::write(linear + i, (i & 1) ? second : first);
    return true;
  }
  // Stores leave the latches alone, so every byte of the run stores the same.
  const uint32_t planes = s.sequencer.plane_write_mask();
  const uint32_t even = s.graphics.write_data(s.memory.latches(), first) & planes;
  const uint32_t odd = s.graphics.write_data(s.memory.latches(), second) & planes;
  uint32_t* const out = s.memory.cells() + to;
  if (planes == 0xFFFFFFFFu && even == odd) {
    if (even == (even & 0xFF) * 0x01010101u) {
      std::memset(out, static_cast<int>(even & 0xFF), count * sizeof *out);  // the same byte in every plane
    } else {
      std::fill(out, out + count, even);
    }
  } else {
    for (uint32_t i = 0; i < count; ++i) out[i] = store_planes(out[i], (i & 1) ? odd : even, planes);
  }
  return true;
}

void Vga::load_misc_output(uint8_t value) {
  state_->misc_output = value;
  state_->retime();
}

void Vga::load_sequencer(uint8_t index, uint8_t value) {
  State& s = *state_;
  s.sequencer.write_register(index, value);
  s.sequencer_written(index);
}

void Vga::load_crtc(uint8_t index, uint8_t value) {
  State& s = *state_;
  s.sync(s.host.now());
  s.crtc.load_register(index, value);
  s.crtc_written();
}

void Vga::load_graphics(uint8_t index, uint8_t value) {
  state_->graphics.write_register(index, value);
  state_->graphics_written(index);
}

void Vga::load_attribute(uint8_t index, uint8_t value) { state_->attribute.load_register(index, value); }

void Vga::load_attribute_index(uint8_t value) { state_->attribute.load_index(value); }

void Vga::restart_display() {
  State& s = *state_;
  const PcTime now = s.host.now();
  s.sync(now);
  s.timing.configure(s.raster(), now);
  s.retraces_seen = s.timing.retraces_begun(now);
  s.last_sync = now;
  s.latched_start = s.crtc.layout().start_address;
}

void Vga::clear_planes() { std::fill_n(state_->memory.cells(), VideoMemory::kPlaneSize, 0u); }

const SequencerRegisters& Vga::sequencer_registers() const { return state_->sequencer.registers(); }
const GraphicsRegisters& Vga::graphics_registers() const { return state_->graphics.registers(); }
const CrtcRegisters& Vga::crtc_registers() const { return state_->crtc.registers(); }
const AttributeRegisters& Vga::attribute_registers() const { return state_->attribute.registers(); }
uint8_t Vga::misc_output() const { return state_->misc_output; }
const CrtcLayout& Vga::crtc_layout() const { return state_->crtc.layout(); }
uint8_t Vga::dac_pel_mask() const { return state_->dac.read_pel_mask(); }
uint8_t Vga::panning_pixels() const { return state_->attribute.panning_pixels(); }

uint8_t Vga::input_status(PcTime t) { return state_->timing.input_status(t); }

PcTime Vga::next_input_status_change(PcTime t) { return state_->timing.next_input_status_change(t); }

PcTime Vga::next_frame_start(PcTime t) { return state_->timing.next_frame_start(t); }

bool Vga::compose_frame(PcTime t, Frame& out, PixelLookup lookup) {
  State& s = *state_;
  s.sync(t);
  const ScanOutSource source{s.memory, s.crtc.layout(), s.latched_start, s.attribute, s.dac,
                             s.sequencer.screen_off()};
  return scan_out_256(source, out, lookup);
}

bool Vga::shows_frame(PcTime t) {
  State& s = *state_;
  s.sync(t);
  return shows_256_colours(s.attribute);
}

uint8_t Vga::plane_byte(int plane, uint16_t offset) const { return state_->memory.plane_byte(plane, offset); }

void Vga::set_plane_byte(int plane, uint16_t offset, uint8_t value) {
  state_->memory.set_plane_byte(plane, offset, value);
}

void Vga::dac_entry(uint8_t index, uint8_t rgb[3]) const {
  const auto& e = state_->dac.entry(index);
  rgb[0] = e[0];
  rgb[1] = e[1];
  rgb[2] = e[2];
}

uint16_t Vga::displayed_start_address() {
  state_->sync(state_->host.now());
  return state_->latched_start;
}

}  // namespace pc
