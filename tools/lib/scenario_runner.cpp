/*
 * Plays a parsed VGA script on a freshly booted emulated PC and saves what it leaves behind. run
 * reboots the machine, passes the script's operations in order to execute, which appends recorded
 * bytes to the results, and then has finish copy the DAC, the planes and a frame. The pc:: port
 * and memory calls take no machine argument, so the reboot has to come before the first operation.
 * vgarun_main chains parsing, running, writing and the optional PNG, and each stage starts only if
 * the one before it succeeded.
 */
#include "tools/lib/scenario_runner.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "host/capture_front_end.h"
#include "host/png_image.h"
#include "platform/cpu/interrupts.h"
#include "platform/host_files/host_files.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"

namespace scenario {

namespace {

// Appends to reads only for InB and ReadByte, so the recorded bytes follow script order. A fault
// in the machine leaves here as an exception, which run catches.
void execute(const vgascript::Op& op, std::vector<uint8_t>& reads) {
  using vgascript::OpKind;
  const uint16_t seg = op.address.segment;
  const uint16_t off = op.address.offset;
  switch (op.kind) {
    case OpKind::Mode: {
      pc::Regs regs;
      // Masking to the low byte keeps AH at 0; a larger value would otherwise select another BIOS
      // video function.
      regs.ax = static_cast<uint16_t>(op.value & 0xFF);  // AH = 0: set video mode
      pc::int86(0x10, regs);
      break;
    }
    case OpKind::OutB: pc::out_byte(op.port, static_cast<uint8_t>(op.value)); break;
    case OpKind::OutW: pc::out_word(op.port, op.value); break;
    case OpKind::OutRep:
      for (uint32_t i = 0; i < op.count; ++i) pc::out_byte(op.port, static_cast<uint8_t>(op.value));
      break;
    case OpKind::InB: reads.push_back(pc::in_byte(op.port)); break;
    // The read is made for its side effect alone and its value is dropped. On a VGA, for example,
    // reading port 0x3DA resets the attribute controller's flip-flop.
    case OpKind::In: pc::in_byte(op.port); break;
    case OpKind::WriteByte: pc::poke_byte(seg, off, static_cast<uint8_t>(op.value)); break;
    case OpKind::WriteWord: pc::poke_word(seg, off, op.value); break;
    case OpKind::ReadByte: reads.push_back(pc::peek_byte(seg, off)); break;
    // The offset wraps at 16 bits as in real mode: a fill of two bytes from offset 0xFFFF writes
    // 0xFFFF and then 0x0000 of the same segment.
    case OpKind::Fill:
      for (uint32_t i = 0; i < op.count; ++i)
        pc::poke_byte(seg, static_cast<uint16_t>(off + i), static_cast<uint8_t>(op.value));
      break;
    case OpKind::Copy:
      for (uint32_t i = 0; i < op.count; ++i) {
        // Bytes go one at a time in ascending order, each read just before its write. The order
        // matters on a VGA, where a read loads the latches that the next write may use. It also
        // shows when the ranges overlap: copying A B C to one byte higher leaves A A A A.
        const uint8_t v = pc::peek_byte(seg, static_cast<uint16_t>(off + i));
        pc::poke_byte(op.destination.segment, static_cast<uint16_t>(op.destination.offset + i), v);
      }
      break;
  }
}

bool write_file(const std::filesystem::path& path, const uint8_t* data, size_t size, std::string* error) {
  std::string why;
  // An empty buffer skips fwrite, since an empty vector may have a null data pointer, and still
  // counts as a complete write. A script without reads therefore yields an empty reads.bin.
  const bool saved = util::save_file(
      path.string(), [data, size](std::FILE* out) { return size == 0 || std::fwrite(data, 1, size, out) == size; },
      &why);
  if (!saved && error) *error = "cannot write " + path.string() + ": " + why;
  return saved;
}

// The DAC, the planes and the frame the monitor shows next.
void finish(pc::Machine& machine, Results& results) {
  pc::Vga& vga = machine.vga();
  for (int i = 0; i < 256; ++i) vga.dac_entry(static_cast<uint8_t>(i), &results.dac[static_cast<size_t>(i) * 3]);
  // Plane p, offset o lands at p * 65536 + o, so plane 2, offset 0x10 is byte 0x20010. The copy is
  // taken before the clock moves on below.
  results.planes.resize(4 * 0x10000);
  for (int p = 0; p < 4; ++p)
    for (uint32_t o = 0; o < 0x10000; ++o)
      results.planes[p * 0x10000 + o] = vga.plane_byte(p, static_cast<uint16_t>(o));
  // The monitor shows the script's start address only from the first frame
  // after the next vertical retrace, which latches it: that is the frame kept.
  const pc::CrtcRegisters& crtc = vga.crtc_registers();
  // The CRTC holds the start address in two halves, high byte first: 0x12 and 0x34 give 0x1234.
  const uint16_t programmed_start = static_cast<uint16_t>(crtc.r[0x0C] << 8 | crtc.r[0x0D]);
  pc::PcTime shown = vga.next_frame_start(machine.now());
  machine.run_until(shown);
  // If the start address shown already matches, one frame is enough; otherwise the clock runs on
  // by one more frame, and no further.
  if (vga.displayed_start_address() != programmed_start) {
    shown = vga.next_frame_start(shown);
    machine.run_until(shown);
  }
  pc::Frame frame;
  if (vga.compose_frame(shown, frame)) results.frame = frame;
}

}  // namespace

bool run(const vgascript::Script& script, Results& results, Stopped& stopped) {
  pc::Machine& machine = pc::reboot(std::make_unique<pc::host::CaptureFrontEnd>(0));
  pc::disable();
  results = Results{};
  int line = 0;
  try {
    for (const vgascript::Op& op : script.ops) {
      // Noted before the operation runs, so that the handlers below name the line that threw.
      line = op.line;
      execute(op, results.reads);
    }
    // Back to 0, because finish also runs the machine, and a fault there belongs to no line of the
    // script.
    line = 0;
    finish(machine, results);
  } catch (const pc::InterruptError& e) {
    stopped = Stopped{line, e.what()};
    return false;
  } catch (const pc::MachineError& e) {
    stopped = Stopped{line, e.what()};
    return false;
  }
  return true;
}

bool write_results(const std::string& dir, const Results& results, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    if (error) *error = "cannot create " + dir + ": " + ec.message();
    return false;
  }
  const std::filesystem::path base(dir);
  // Stops at the first failure; files written before it stay in place.
  return write_file(base / "reads.bin", results.reads.data(), results.reads.size(), error) &&
         write_file(base / "dac.bin", results.dac.data(), results.dac.size(), error) &&
         write_file(base / "planes.bin", results.planes.data(), results.planes.size(), error);
}

int vgarun_main(int argc, const char* const* argv) {
  const char* usage = "usage: vgarun SCRIPT OUTDIR [--png FILE]\n";
  std::vector<std::string> positional;
  std::optional<std::string> png;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::printf("%s%s", usage,
                  "Runs the VGA scenario script SCRIPT (port writes, loads and stores, mode sets;\n"
                  "one operation a line) on the emulated PC and writes reads.bin, dac.bin and\n"
                  "planes.bin into OUTDIR.\n"
                  "  --png FILE  also the picture the monitor shows once the writes have taken effect\n"
                  "  --help      this text\n"
                  "Status 0 done; 1 a file could not be written, or no 256-colour frame for --png;\n"
                  "2 bad usage or a script that cannot be read or parsed (nothing is run).\n");
      return 0;
    }
    if (arg == "--png") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vgarun: --png needs a file name\n%s", usage);
        return 2;
      }
      // Takes the next argument whatever it looks like, even one that starts with a dash. If the
      // option is repeated, the last name wins.
      png = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "vgarun: unknown option %s\n%s", arg.c_str(), usage);
      return 2;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) {
    std::fputs(usage, stderr);
    return 2;
  }

  const vgascript::ParseResult parsed = vgascript::parse_file(positional[0]);
  if (!parsed.script) {
    // A missing error record means that the file could not be read at all, so the message is made
    // here.
    const std::string message = parsed.error ? parsed.error->message : "cannot read " + positional[0];
    std::fprintf(stderr, "vgarun: %s: %s\n", positional[0].c_str(), message.c_str());
    return 2;
  }

  Results results;
  Stopped stopped;
  if (!run(*parsed.script, results, stopped)) {
    if (stopped.line > 0)
      std::fprintf(stderr, "vgarun: %s: line %d: the machine stopped: %s\n", positional[0].c_str(), stopped.line,
                   stopped.message.c_str());
    else
      std::fprintf(stderr, "vgarun: %s: the machine stopped after the last line: %s\n", positional[0].c_str(),
                   stopped.message.c_str());
    return 3;
  }
  std::string error;
  if (!write_results(positional[1], results, &error)) {
    std::fprintf(stderr, "vgarun: %s\n", error.c_str());
    return 1;
  }
  // Comes after the three result files, which therefore remain even when the picture fails and the
  // status is 1.
  if (png) {
    if (!results.frame) {
      std::fprintf(stderr, "vgarun: the script leaves the VGA outside a 256-colour graphics mode; no PNG written\n");
      return 1;
    }
    if (!pc::write_png(*png, *results.frame, &error)) {
      std::fprintf(stderr, "vgarun: cannot write %s\n", error.c_str());  // the error names the file
      return 1;
    }
  }
  return 0;
}

}  // namespace scenario
