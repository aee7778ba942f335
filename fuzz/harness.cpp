/*
 * Gives a fuzz run its scratch directory and booted machine, and tells whether emulated state
 * changed where it was not allowed to. start() does the setup once and write_input() goes through
 * it, so the first input written also boots the machine. capture() takes a full picture of memory
 * and selected globals before the operation under test. changes_since() compares that picture with
 * the live machine and returns text, empty when nothing unexpected changed. Failures of the
 * harness itself go to finding(), which ends the process.
 */
#include "fuzz/harness.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "display/display.h"
#include "host/capture_front_end.h"
#include "imagefile/imagefile.h"
#include "palette/palette.h"
#include "platform/machine/machine.h"
#include "platform/memory/memory_map.h"
#include "sprite/sprite.h"

namespace fuzz {

namespace {

// A segment counts 16-byte paragraphs, so shifting by four gives the linear address. The ranges
// made from these are half-open: the end is the first byte outside.
constexpr uint32_t kHeapFirst = uint32_t{pc::memory_map::kHeapFirstSegment} << 4;
constexpr uint32_t kHeapEnd = uint32_t{pc::memory_map::kHeapEndSegment} << 4;
constexpr uint32_t kBiosDataFirst = uint32_t{pc::memory_map::kBiosDataSegment} << 4;
constexpr uint32_t kBiosDataEnd = kBiosDataFirst + 0x100;

}  // namespace

const std::string& start() {
  // The static's initializer runs on the first call only, so later calls neither reboot the
  // machine nor make another directory.
  static const std::string directory = [] {
    pc::reboot(std::make_unique<pc::host::CaptureFrontEnd>(0));
    // UNCHAINED_FUZZ_SCRATCH (tools/fuzz sets it), else in memory where the
    // host has a tmpfs: every input is written and read.
    const char* base = std::getenv("UNCHAINED_FUZZ_SCRATCH");
    // An empty variable counts as unset. Making an entry in a directory needs both write and
    // search permission, hence both flags.
    if (!base || !*base) base = ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
    // mkdtemp replaces the six X's in place, so this string becomes the real directory name.
    std::string pattern = std::string(base) + "/unchained-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) finding("cannot make a scratch directory in " + std::string(base));
    // Removed at exit (from a copy: the string is gone by then).
    static char removed_at_exit[512];
    std::snprintf(removed_at_exit, sizeof removed_at_exit, "%s", pattern.c_str());
    std::atexit([] {
      // With an error_code, a failed removal is ignored instead of throwing inside an exit
      // handler, which would terminate the process.
      std::error_code ignored;
      std::filesystem::remove_all(removed_at_exit, ignored);
    });
    // Only stdout is silenced; finding() reports on stderr.
    if (!std::freopen("/dev/null", "w", stdout)) finding("cannot send standard output to /dev/null");
    return pattern;
  }();
  return directory;
}

std::string write_input(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = start() + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // Empty input skips fwrite and still leaves an empty file. The result of fclose counts too,
  // since buffered bytes may fail to reach the file only then.
  if (!file || (size && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
    finding("cannot write the input to " + path);
  return path;
}

// Does not return. abort() skips the atexit handlers, so the scratch directory and the input in it
// remain after a finding.
void finding(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

static void capture_without_memory(State& s) {
  s.dac = dac_colours();
  s.heap_free = pc::far_core_left();
  std::copy(std::begin(pcx_header), std::end(pcx_header), s.pcx_header.begin());
  // The address is recorded, not the buffer's contents; a null pointer becomes 0.
  s.decode = DECODE ? DECODE.addr().linear() : 0;
  s.incode_size = INCODE_SIZE;
  s.palette_set = PALETTE_SET;
  s.copy_mode = COPY_MODE;
  s.logic_flag = LogicFlag;
}

void capture(State& s) {
  const uint8_t* raw = pc::machine().memory().raw();
  s.memory.resize(pc::AddressSpace::kSize);
  std::memcpy(s.memory.data(), raw, s.memory.size());
  capture_without_memory(s);
}

std::pair<uint32_t, uint32_t> range_of(pc::FarPtr<uint8_t> buffer, uint32_t bytes) {
  const uint32_t first = buffer.addr().linear();
  return {first, first + bytes};
}

std::array<uint8_t, 768> colours_of(pc::FarPtr<uint8_t> buffer) {
  std::array<uint8_t, 768> out{};
  pc::far_copy_out(out.data(), buffer, out.size());
  return out;
}

std::array<uint8_t, 768> dac_colours() {
  std::array<uint8_t, 768> out{};
  // Three bytes an entry: entry 255 fills bytes 765 to 767.
  for (int i = 0; i < 256; ++i) pc::machine().vga().dac_entry(static_cast<uint8_t>(i), &out[3 * i]);
  return out;
}

std::string changes_since(const State& before, const Allowed& allowed) {
  // The memory is compared where it lies, the rest from a capture without it.
  static State after;
  after.memory.clear();
  capture_without_memory(after);
  const uint8_t* now = pc::machine().memory().raw();
  std::string out;
  auto note = [&out](const std::string& what) { out += (out.empty() ? "" : "; ") + what; };
  if (!allowed.heap_count && after.heap_free != before.heap_free)
    note("far heap free " + std::to_string(before.heap_free) + " -> " + std::to_string(after.heap_free));
  std::vector<std::pair<uint32_t, uint32_t>> may = allowed.ranges;
  if (allowed.img_pal) may.push_back(range_of(Img_Pal.ptr(), 768));
  if (allowed.main_pal) may.push_back(range_of(Main_Pal.ptr(), 768));
  if (allowed.heap_blocks) may.emplace_back(kHeapFirst, kHeapEnd);
  if (allowed.bios_data) may.emplace_back(kBiosDataFirst, kBiosDataEnd);
  // The gaps between the ranges that may change, compared a gap at a time.
  std::sort(may.begin(), may.end());
  // Everything below this address is already compared or allowed to change.
  uint32_t from = 0;
  auto compare_up_to = [&](uint32_t to) {
    if (to <= from) return;
    if (std::memcmp(before.memory.data() + from, now + from, to - from) != 0)
      for (uint32_t at = from; at < to; ++at)
        if (before.memory[at] != now[at]) {
          // Only the first differing byte of a gap is reported, which keeps the text short when a
          // whole block was overwritten.
          char where[64];
          std::snprintf(where, sizeof where, "memory at %05X: %02X -> %02X", at, before.memory[at], now[at]);
          note(where);
          break;
        }
  };
  for (const auto& range : may) {
    compare_up_to(range.first);
    // The maximum matters for nested ranges: after 10..50, a range 20..30 must leave this at 50,
    // or the allowed bytes 30..49 would be compared.
    from = std::max(from, range.second);
  }
  // The last gap runs from the final allowed range to the end of memory, or over all of it when no
  // range was allowed.
  compare_up_to(static_cast<uint32_t>(before.memory.size()));
  if (!allowed.dac && after.dac != before.dac) note("the DAC");
  if (!allowed.pcx_header && after.pcx_header != before.pcx_header) note("pcx_header");
  if (after.decode != before.decode || after.incode_size != before.incode_size) note("DECODE or INCODE_SIZE");
  if (after.palette_set != before.palette_set) note("PALETTE_SET");
  if (after.copy_mode != before.copy_mode) note("COPY_MODE");
  if (after.logic_flag != before.logic_flag) note("LogicFlag");
  return out;
}

}  // namespace fuzz
