// Input Status 1 and the frame timing on the PC's clock, and the start
// address latched at the start of vertical retrace.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/vga/timing.h"
#include "tests/platform/vga/vga_fixture.h"

namespace vgatest {
namespace {

using pc::PcTime;

// Mode 13h at 25.175 MHz, 800 dots a line: dot d begins at ceil(d * 1e9 / 25175000) ns.
constexpr PcTime kLine1 = 31'778;            // dot 800
constexpr PcTime kFirstBorder = 25'423;      // dot 640, the end of line 0's display
constexpr PcTime kRetraceStart = 13'092'354; // line 412
constexpr PcTime kRetraceEnd = 13'155'909;   // line 414
constexpr PcTime kFrame = 14'268'124;        // 449 lines

TEST_F(VgaTest, Mode13hShowsSeventyFramesASecond) {
  PcTime t = 0;
  int frames = 0;
  while ((t = vga.next_frame_start(t)) <= pc::kSecond) ++frames;
  EXPECT_EQ(frames, 70);
  EXPECT_EQ(vga.next_frame_start(0), kFrame);
  EXPECT_EQ(vga.next_frame_start(kFrame - 1), kFrame);
  EXPECT_EQ(vga.next_frame_start(kFrame), 28'536'247u);  // ceil(2 * 359200 * 1e9 / 25175000)
}

TEST_F(VgaTest, VerticalRetraceCoversLines412And413) {
  EXPECT_EQ(vga.input_status(kRetraceStart - 1) & 0x08, 0);
  EXPECT_EQ(vga.input_status(kRetraceStart) & 0x08, 0x08);
  EXPECT_EQ(vga.input_status(kRetraceEnd - 1) & 0x08, 0x08);
  EXPECT_EQ(vga.input_status(kRetraceEnd) & 0x08, 0);
  // The display is off during the retrace, and so is bit 0.
  EXPECT_EQ(vga.input_status(kRetraceStart), 0x09);
  // One frame later the same.
  EXPECT_EQ(vga.input_status(kFrame + kRetraceStart) & 0x08, 0x08);
  EXPECT_EQ(vga.input_status(kFrame + kRetraceStart - 100) & 0x08, 0);
}

TEST_F(VgaTest, DisplayDisabledBitFollowsHorizontalAndVerticalBlanking) {
  EXPECT_EQ(vga.input_status(0), 0x00);
  EXPECT_EQ(vga.input_status(kFirstBorder - 1), 0x00);
  EXPECT_EQ(vga.input_status(kFirstBorder), 0x01);
  EXPECT_EQ(vga.input_status(kLine1 - 1), 0x01);
  EXPECT_EQ(vga.input_status(kLine1), 0x00);
  // Lines 400 to 448 are outside the display from end to end.
  const PcTime line400 = 12'711'023;  // ceil(400 * 800 * 1e9 / 25175000)
  EXPECT_EQ(vga.input_status(line400 - 1), 0x01);
  EXPECT_EQ(vga.input_status(line400 + 1), 0x01);
  EXPECT_EQ(vga.input_status(kFrame - 1), 0x01);
  EXPECT_EQ(vga.input_status(kFrame), 0x00);
}

TEST_F(VgaTest, NextStatusChangeIsTheExactMomentTheValueChanges) {
  // Walk one frame: 400 lines that each go dark at dot 640 and light again at
  // the next line, the retrace starting and ending, 802 changes in all.
  PcTime t = 0;
  int changes = 0;
  int retrace_edges = 0;
  while (true) {
    const PcTime next = vga.next_input_status_change(t);
    ASSERT_GT(next, t);
    ASSERT_NE(vga.input_status(next), vga.input_status(next - 1));
    ASSERT_EQ(vga.input_status(next - 1), vga.input_status(t));
    if ((vga.input_status(next) ^ vga.input_status(next - 1)) & 0x08) ++retrace_edges;
    ++changes;
    t = next;
    if (t >= kFrame) break;
  }
  EXPECT_EQ(t, kFrame);
  EXPECT_EQ(changes, 802);
  EXPECT_EQ(retrace_edges, 2);
  EXPECT_EQ(vga.next_input_status_change(kRetraceStart - 1), kRetraceStart);
  EXPECT_EQ(vga.next_input_status_change(kRetraceStart), kRetraceEnd);
}

TEST_F(VgaTest, ReadingTheSameStatusAgainTellsTheHostWhenItNextChanges) {
  host.time = kRetraceStart - 10;
  EXPECT_EQ(in(0x3DA) & 0x08, 0);
  EXPECT_TRUE(host.polls.empty());  // a first read is only a read
  EXPECT_EQ(in(0x3DA) & 0x08, 0);
  ASSERT_EQ(host.polls.size(), 1u);  // the same again: the program waits
  EXPECT_EQ(host.polls[0], kRetraceStart);
  host.time = kRetraceStart;
  EXPECT_EQ(in(0x3DA), 0x09);
  EXPECT_EQ(host.polls.size(), 1u);  // a new status: no wait
  EXPECT_EQ(in(0x3DA), 0x09);
  EXPECT_EQ(host.polls.back(), kRetraceEnd);
}

TEST_F(VgaTest, AWaitForRetraceLoopEndsAtTheRetrace) {
  // while (!(inportb(0x3DA) & 8)); with a host that lets time pass to each change.
  host.advance_on_poll = true;
  host.time = 1'000'000;
  int polls = 0;
  while (!(in(0x3DA) & 0x08)) ASSERT_LT(++polls, 10'000);
  // The read that saw the retrace ends the wait at its start, so what the
  // program does next happens inside the retrace.
  EXPECT_EQ(host.time, kRetraceStart);
  EXPECT_EQ(host.polls.back(), kRetraceStart);
  // A single read then, to reset the attribute flip-flop, sees the retrace
  // again: it lets time move only to the retrace's end, before the display.
  EXPECT_EQ(in(0x3DA) & 0x08, 0x08);
  EXPECT_EQ(host.time, kRetraceEnd);
}

TEST_F(VgaTest, TextModeRunsAt28MHzWith900DotLines) {
  set_mode(0x03);
  EXPECT_EQ(vga.next_frame_start(0), 14'268'061u);  // ceil(900 * 449 * 1e9 / 28322000)
  EXPECT_EQ(vga.input_status(13'092'296) & 0x08, 0x08);  // line 412
  EXPECT_EQ(vga.input_status(13'092'295) & 0x08, 0);
  EXPECT_EQ(vga.input_status(25'422) & 0x01, 0x01);  // ceil(720 * 1e9 / 28322000): 80 characters of 9 dots
  EXPECT_EQ(vga.input_status(25'421) & 0x01, 0x00);
}

TEST_F(VgaTest, TimingFollowsTheCrtcAndTheModeSetRestartsTheFrame) {
  host.time = 5'000'000;
  set_mode(0x13);
  EXPECT_EQ(vga.next_frame_start(host.time), 5'000'000 + kFrame);
  // Clearing bit 8 of the vertical total leaves 0xBF + 2 = 193 lines, and the
  // retrace at line 412 never comes.
  host.time = 6'000'000;
  set_register(0x3D4, 0x11, 0x0E);
  set_register(0x3D4, 0x07, 0x1E);
  EXPECT_EQ(vga.next_frame_start(host.time), 6'000'000u + 6'133'069u);  // ceil(193 * 800 * 1e9 / 25175000)
  EXPECT_EQ(vga.input_status(host.time + 4'000'000) & 0x08, 0);
}

TEST_F(VgaTest, StartAddressIsLatchedAtTheStartOfVerticalRetrace) {
  host.time = 1'000'000;
  EXPECT_EQ(vga.displayed_start_address(), 0);
  outw(0x3D4, 0x340D);
  outw(0x3D4, 0x120C);
  EXPECT_EQ(vga.displayed_start_address(), 0);
  host.time = kRetraceStart - 1;
  EXPECT_EQ(vga.displayed_start_address(), 0);
  host.time = kRetraceStart;
  EXPECT_EQ(vga.displayed_start_address(), 0x1234);
  // Written during the retrace: shown only from the next retrace on.
  outw(0x3D4, 0x560D);
  host.time = kRetraceEnd + 1000;
  EXPECT_EQ(vga.displayed_start_address(), 0x1234);
  host.time = kFrame + kRetraceStart;
  EXPECT_EQ(vga.displayed_start_address(), 0x1256);
}

TEST_F(VgaTest, OnlyTheValueAtTheLastRetraceCountsAfterManyFrames) {
  outw(0x3D4, 0x010D);
  host.time = 10 * kFrame + 5;  // many retraces pass without a look
  outw(0x3D4, 0x020D);          // this write first brings the latch up to date
  EXPECT_EQ(vga.displayed_start_address(), 0x0001);
  host.time = 11 * kFrame;
  EXPECT_EQ(vga.displayed_start_address(), 0x0002);
}

// Input Status 0 bit 7: set at the start of a vertical retrace while CRTC 11h
// bit 4 is 1 and bit 5 (interrupt disabled) is 0; a write of bit 4 = 0 clears
// it and holds it clear. Bits 4-6 read 1.
TEST_F(VgaTest, VerticalInterruptFlagIsSetByTheRetraceAfterItWasArmed) {
  auto flag = [&] { return (in(0x3C2) & 0x80) != 0; };
  auto retrace_end_register = [&](uint8_t value) { set_register(0x3D4, 0x11, value); };
  host.time = 1'000'000;
  EXPECT_EQ(in(0x3C2), 0x70) << "the mode set leaves it clear (11h = 8Eh, bit 4 clear)";
  host.time = kRetraceStart + 10;
  EXPECT_FALSE(flag()) << "held clear while bit 4 is 0";
  retrace_end_register(0x9E);  // armed; the protect bit and the retrace end kept
  host.time = kFrame + kRetraceStart - 1000;
  EXPECT_FALSE(flag()) << "armed during a retrace: the next one sets it";
  host.time = kFrame + kRetraceStart + 1;
  EXPECT_EQ(in(0x3C2), 0xF0);
  host.time = 5 * kFrame;
  EXPECT_TRUE(flag()) << "it stays set";
  retrace_end_register(0x8E);
  EXPECT_FALSE(flag());
  retrace_end_register(0x9E);
  host.time = 5 * kFrame + kRetraceStart + 1;
  EXPECT_TRUE(flag());
  // Retraces that pass unseen while armed are found at the next look too.
  retrace_end_register(0x8E);
  retrace_end_register(0x9E);
  host.time = 9 * kFrame;
  EXPECT_TRUE(flag());
  EXPECT_EQ(get_register(0x3D4, 0x11), 0x9E) << "the register reads back as written";
  // With the interrupt disabled (bit 5) no retrace sets it.
  retrace_end_register(0xAE);
  retrace_end_register(0xBE);
  host.time = 12 * kFrame;
  EXPECT_FALSE(flag());
}

// The answers as the raster's formula gives them, by division from the epoch:
// what DisplayTiming's precomputed frames must reproduce exactly.
struct ExactRaster {
  using u128 = unsigned __int128;
  pc::RasterTiming r;
  PcTime epoch;
  uint64_t line, frame, display;

  ExactRaster(pc::RasterTiming timing, PcTime e) : r(timing), epoch(e) {
    line = uint64_t{r.characters_per_line} * r.dots_per_character;
    frame = line * r.lines_per_frame;
    display = uint64_t{std::min(r.characters_displayed, r.characters_per_line)} * r.dots_per_character;
  }
  uint64_t dot_at(PcTime t) const {
    return t <= epoch ? 0 : static_cast<uint64_t>(u128{t - epoch} * r.dot_clock_hz / pc::kSecond);
  }
  PcTime time_of(uint64_t dot) const {
    return epoch + static_cast<PcTime>((u128{dot} * pc::kSecond + r.dot_clock_hz - 1) / r.dot_clock_hz);
  }
  uint8_t status(uint64_t dot) const {
    const uint64_t l = dot % frame / line, in_line = dot % frame % line;
    return static_cast<uint8_t>(((l >= r.lines_displayed || in_line >= display) ? 1 : 0) |
                                ((l >= r.retrace_start && l < r.retrace_end) ? 8 : 0));
  }
  uint8_t input_status(PcTime t) const { return status(dot_at(t)); }
  PcTime next_change(PcTime t) const {
    const uint64_t first = dot_at(t), limit = first + frame;
    for (uint64_t dot = first;;) {
      const uint64_t start = dot - dot % frame % line;
      dot = dot - start < display ? start + display : start + line;
      if (dot > limit) return time_of(limit);
      if (status(dot) != status(first)) return time_of(dot);
    }
  }
  PcTime next_frame_start(PcTime t) const { return t < epoch ? epoch : time_of((dot_at(t) / frame + 1) * frame); }
  uint64_t retraces_begun(PcTime t) const {
    if (r.retrace_start >= r.lines_per_frame) return 0;
    const uint64_t at = uint64_t{r.retrace_start} * line, dot = dot_at(t);
    return dot < at ? 0 : (dot - at) / frame + 1;
  }
};

pc::RasterTiming raster(uint64_t hz, uint32_t dots, uint32_t total, uint32_t shown, uint32_t lines, uint32_t displayed,
                        uint32_t retrace, uint32_t retrace_end) {
  return pc::RasterTiming{hz, dots, total, shown, lines, displayed, retrace, retrace_end};
}

TEST(DisplayTimingAnswers, EqualTheExactFormulaAtAnyMoment) {
  const struct {
    const char* name;
    pc::RasterTiming timing;
    PcTime epoch;
  } kTimings[] = {
      {"mode 13h", raster(25'175'000, 8, 100, 80, 449, 400, 412, 414), 0},
      {"mode 03h at 28 MHz", raster(28'322'000, 9, 100, 80, 449, 400, 412, 414), 5'000'001},
      {"half dot clock", raster(12'587'500, 8, 100, 80, 525, 480, 490, 492), 777},
      {"display as wide as the line", raster(25'175'000, 8, 100, 120, 262, 240, 250, 253), 1'000'000'007},
      {"nothing displayed", raster(25'175'000, 8, 100, 0, 300, 0, 10, 20), 3},
      {"no retrace", raster(25'175'000, 8, 50, 40, 193, 150, 412, 414), 0},
      {"retrace at line 0", raster(25'175'000, 8, 100, 80, 449, 400, 0, 2), 12},
      {"a dot clock of 3 Hz", raster(3, 8, 2, 1, 3, 2, 1, 2), 0},
      {"never changes", raster(25'175'000, 8, 100, 100, 100, 100, 200, 300), 40},
  };
  std::mt19937_64 random(2024);
  for (const auto& c : kTimings) {
    SCOPED_TRACE(c.name);
    pc::DisplayTiming timing;
    timing.configure(c.timing, c.epoch);
    const ExactRaster exact(c.timing, c.epoch);
    const PcTime frame = exact.time_of(exact.frame) - c.epoch;
    const auto check = [&](PcTime t) {
      ASSERT_EQ(timing.input_status(t), exact.input_status(t)) << t;
      ASSERT_EQ(timing.next_input_status_change(t), exact.next_change(t)) << t;
      ASSERT_EQ(timing.next_frame_start(t), exact.next_frame_start(t)) << t;
      ASSERT_EQ(timing.retraces_begun(t), exact.retraces_begun(t)) << t;
    };
    // A poll at every change for three frames, and one just before each.
    PcTime t = c.epoch;
    for (int i = 0; i < 3000 && t < c.epoch + 3 * frame; ++i, t = exact.next_change(t)) {
      check(t);
      if (t > 0) check(t - 1);
    }
    // Anywhere: before the epoch, within the first frames, frames apart, far on.
    for (int i = 0; i < 3000; ++i) {
      const uint64_t kind = random() % 4;
      const PcTime span = kind == 0 ? frame : kind == 1 ? 5 * frame : kind == 2 ? 1000 * frame : pc::kSecond * 86400;
      const PcTime base = kind == 0 && c.epoch > 0 ? c.epoch - random() % std::min<PcTime>(c.epoch, 1000) : c.epoch;
      check(base + random() % span);
    }
    // Backwards, one change at a time.
    for (PcTime back = c.epoch + 2 * frame; back > c.epoch + frame; back -= 1 + random() % 40'000) check(back);
  }
}

}  // namespace
}  // namespace vgatest
