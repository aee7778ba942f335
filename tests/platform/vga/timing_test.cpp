// Input Status 1 and the frame timing on the PC's clock, and the start
// address latched at the start of vertical retrace.
#include <gtest/gtest.h>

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

TEST_F(VgaTest, ReadingInputStatusTellsTheHostWhenItNextChanges) {
  host.time = kRetraceStart - 10;
  EXPECT_EQ(in(0x3DA) & 0x08, 0);
  ASSERT_EQ(host.polls.size(), 1u);
  EXPECT_EQ(host.polls[0], kRetraceStart);
  host.time = kRetraceStart;
  EXPECT_EQ(in(0x3DA), 0x09);
  EXPECT_EQ(host.polls.back(), kRetraceEnd);
}

TEST_F(VgaTest, AWaitForRetraceLoopEndsAtTheRetrace) {
  // while (!(inportb(0x3DA) & 8)); with a host that lets time pass to each change.
  host.advance_on_poll = true;
  host.time = 1'000'000;
  int polls = 0;
  while (!(in(0x3DA) & 0x08)) ASSERT_LT(++polls, 10'000);
  EXPECT_EQ(host.time, kRetraceEnd);  // the poll that saw the retrace moved time to its end
  EXPECT_EQ(host.polls[host.polls.size() - 2], kRetraceStart);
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

}  // namespace
}  // namespace vgatest
