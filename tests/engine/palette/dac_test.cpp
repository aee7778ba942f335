// DAC access and the palette buffers.
#include <tuple>

#include "palette/palette.h"
#include "tests/engine/palette/palette_fixture.h"

namespace palette_test {
namespace {

using DacAccess = PaletteTest;

// DacLoads records only port writes, so filling Temp_Pal leaves no trace and the single entry in
// the record comes from Set_NPal itself.
TEST_F(DacAccess, SetNPalOfTheWholeTableIsOneFullLoad) {
  const Colours colours = pattern(1);
  write_buffer(Temp_Pal, colours);
  DacLoads loads;
  Set_NPal(0, 255, Temp_Pal);
  ASSERT_EQ(loads.loads().size(), 1u);
  EXPECT_EQ(loads.loads()[0].first, 0);
  EXPECT_EQ(loads.loads()[0].data, std::vector<uint8_t>(colours.begin(), colours.end()));
  EXPECT_EQ(dac_contents(), colours);
}

TEST_F(DacAccess, SetNPalLoadsOnlyItsRangeFromTheSameEntries) {
  struct Case {
    uint8_t start, end;
  };
  // The ranges include one stopping just short of the table's end, a single entry, one ending at
  // the last entry and one leaving out only entry 0.
  for (Case c : {Case{0, 254}, Case{10, 10}, Case{200, 255}, Case{1, 255}}) {
    SCOPED_TRACE(testing::Message() << "range " << int{c.start} << ".." << int{c.end});
    const Colours before = pattern(2);
    const Colours source = pattern(3);
    load_dac(before);
    write_buffer(Temp_Pal, source);
    // The record starts after load_dac, whose own write to port 0x3C8 would otherwise count as a
    // second load.
    DacLoads loads;
    Set_NPal(c.start, c.end, Temp_Pal);
    ASSERT_EQ(loads.loads().size(), 1u);
    EXPECT_EQ(loads.loads()[0].first, c.start);
    EXPECT_EQ(loads.loads()[0].data.size(), 3u * (c.end - c.start + 1));
    Colours expected = before;
    // Entry n takes bytes 3n to 3n + 2, so the range 10..10 replaces bytes 30 to 32. The bound is
    // worked out in int, so an end of 255 gives 768 instead of wrapping to 0.
    for (int i = 3 * c.start; i < 3 * (c.end + 1); ++i) expected[i] = source[i];
    EXPECT_EQ(dac_contents(), expected);
  }
}

TEST_F(DacAccess, GetNPalPacksTheRangeFromTheFirstByte) {
  const Colours shown = pattern(4);
  load_dac(shown);
  // 0x77 is 119, above the largest 6-bit value of 63, so a byte that still holds it cannot have
  // come from the DAC.
  write_buffer(Temp_Pal, filled(0x77));
  Get_NPal(10, 12, Temp_Pal);
  const Colours got = read_buffer(Temp_Pal);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], shown[30 + i]) << "byte " << i;
  for (int i = 9; i < 768; ++i) ASSERT_EQ(got[i], 0x77) << "byte " << i << " is past the range";
}

TEST_F(DacAccess, GetNPalAgreesWithSetNPalIndexing) {
  // What Set_NPal loads from entries 40..59 of a whole palette, Get_NPal hands
  // back packed from byte 0.
  const Colours source = pattern(5);
  write_buffer(Main_Pal, source);
  // Set_NPal takes entry 40 from byte 120 of its source, while Get_NPal puts the same entry at
  // byte 0 of its target.
  Set_NPal(40, 59, Main_Pal);
  Get_NPal(40, 59, Temp_Pal);
  const Colours got = read_buffer(Temp_Pal);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(got[i], source[120 + i]) << "byte " << i;
}

TEST_F(DacAccess, WholeTableTransfersRoundTrip) {
  const Colours colours = pattern(6);
  write_buffer(Main_Pal, colours);
  Set_BPal(Main_Pal);
  EXPECT_EQ(dac_contents(), colours);
  Get_BPal(Temp_Pal);
  EXPECT_EQ(read_buffer(Temp_Pal), colours);
  // Clearing the buffer keeps the result of Get_BPal from passing as that of Get_NPal.
  write_buffer(Temp_Pal, filled(0));
  Get_NPal(0, 255, Temp_Pal);
  EXPECT_EQ(read_buffer(Temp_Pal), colours);
}

TEST_F(DacAccess, ReversedRangeMovesNothing) {
  const Colours shown = pattern(7);
  load_dac(shown);
  write_buffer(Temp_Pal, filled(0x55));
  DacLoads loads;
  Set_NPal(12, 10, Main_Pal);
  Get_NPal(12, 10, Temp_Pal);
  // Even a lone index write would show here, because DacLoads opens a record at the write to
  // 0x3C8, before any data follows.
  EXPECT_TRUE(loads.loads().empty());
  EXPECT_EQ(dac_contents(), shown);
  EXPECT_EQ(read_buffer(Temp_Pal), filled(0x55));
}

TEST_F(DacAccess, SetPaletteMakesImgPalTheShownReference) {
  const Colours image = pattern(8);
  write_buffer(Img_Pal, image);
  write_buffer(Main_Pal, filled(0));
  Set_Palette();
  EXPECT_EQ(read_buffer(Main_Pal), image);
  EXPECT_EQ(dac_contents(), image);
}

TEST_F(DacAccess, SingleEntriesRoundTripAsSixBitValues) {
  const std::tuple<uint8_t, uint8_t, uint8_t, uint8_t> cases[] = {
      {0, 63, 0, 1}, {5, 17, 42, 63}, {255, 1, 2, 3}};
  for (auto [index, r, g, b] : cases) {
    Set_RGB(index, r, g, b);
    uint8_t got_r = 0xEE, got_g = 0xEE, got_b = 0xEE;
    Get_RGB(index, &got_r, &got_g, &got_b);
    EXPECT_EQ(std::make_tuple(got_r, got_g, got_b), std::make_tuple(r, g, b)) << "entry " << int{index};
  }
  // The DAC keeps the low six bits and does not clamp: 0xFF and 0x7F both become 63, but 0x40
  // becomes 0.
  Set_RGB(9, 0xFF, 0x40, 0x7F);
  uint8_t r = 0, g = 0, b = 0;
  Get_RGB(9, &r, &g, &b);
  EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(uint8_t{63}, uint8_t{0}, uint8_t{63}));
}

TEST_F(DacAccess, SingleEntriesTouchOnlyTheirEntry) {
  const Colours shown = pattern(9);
  load_dac(shown);
  Set_RGB(100, 1, 2, 3);
  Colours expected = shown;
  expected[300] = 1;
  expected[301] = 2;
  expected[302] = 3;
  EXPECT_EQ(dac_contents(), expected);
}

// A read of Input Status 1 sees the status of its moment; time then moves on to
// the status's next change. These helpers look at the timing without reading.
bool in_retrace_at(pc::PcTime t) { return (pc::machine().vga().input_status(t) & 0x08) != 0; }

// Lets time pass, without touching any port, to the next moment of the given
// retrace state.
void run_until_retrace_is(bool wanted) {
  pc::Vga& vga = pc::machine().vga();
  // The loop jumps from one status change to the next on a local time, and the machine itself
  // moves only once, at the end. If the wanted state already holds, t stays at the present moment.
  pc::PcTime t = pc::machine().now();
  while (in_retrace_at(t) != wanted) t = vga.next_input_status_change(t);
  pc::machine().run_until(t);
}

std::vector<uint8_t> status_reads(const pc::PortTrace& trace) {
  std::vector<uint8_t> out;
  for (const pc::PortAccess& a : trace.accesses())
    if (a.kind == pc::PortAccess::Kind::In && a.port == 0x3DA) out.push_back(a.value);
  return out;
}

TEST_F(DacAccess, WaitSnowReturnsAfterOneReadDuringRetrace) {
  run_until_retrace_is(true);
  pc::PortTrace trace(pc::ports());
  Wait_Snow();
  const std::vector<uint8_t> reads = status_reads(trace);
  // One read means that a retrace already under way is accepted, without waiting for the next one
  // to begin.
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_NE(reads[0] & 0x08, 0);
}

TEST_F(DacAccess, WaitSnowPollsUntilRetraceBegins) {
  run_until_retrace_is(false);
  const pc::PcTime start = pc::machine().now();
  pc::PortTrace trace(pc::ports());
  Wait_Snow();
  const std::vector<uint8_t> reads = status_reads(trace);
  // Starting outside retrace, at least one read must see the bit clear before another sees it set.
  // The assertion also makes reads.back() valid below.
  ASSERT_GE(reads.size(), 2u);
  for (size_t i = 0; i + 1 < reads.size(); ++i) EXPECT_EQ(reads[i] & 0x08, 0) << "read " << i;
  EXPECT_NE(reads.back() & 0x08, 0);
  // Retrace comes once per frame, so its next beginning is at most one frame away from any
  // starting point.
  EXPECT_LE(pc::machine().now() - start, kFrame);
}

// Every bulk transfer follows a status read that saw the retrace, with no other
// port access in between.
TEST_F(DacAccess, BulkTransfersStartRightAfterSeeingRetrace) {
  for (int transfer = 0; transfer < 5; ++transfer) {
    SCOPED_TRACE(testing::Message() << "transfer " << transfer);
    // Starting outside retrace forces each transfer to wait for one, whatever moment the previous
    // transfer ended at.
    run_until_retrace_is(false);
    pc::PortTrace trace(pc::ports());
    if (transfer == 0) Set_BPal(Main_Pal);
    if (transfer == 1) Get_BPal(Temp_Pal);
    if (transfer == 2) Set_NPal(3, 9, Main_Pal);
    if (transfer == 3) Get_NPal(3, 9, Temp_Pal);
    if (transfer == 4) Set_Gray(3, 9, 1);
    const auto& accesses = trace.accesses();
    size_t index_write = 0;
    // Loads begin by writing the index to 0x3C8 and reads by writing it to 0x3C7, so the first
    // access to either marks the start of the transfer.
    while (index_write < accesses.size() && accesses[index_write].port != 0x3C8 && accesses[index_write].port != 0x3C7)
      ++index_write;
    ASSERT_LT(index_write, accesses.size());
    // Without an access before the index write, index_write - 1 would wrap around, as size_t is
    // unsigned.
    ASSERT_GE(index_write, 1u);
    const pc::PortAccess& before = accesses[index_write - 1];
    EXPECT_EQ(before.port, 0x3DA);
    EXPECT_NE(before.value & 0x08, 0);
  }
}

// The cycling handler loads the DAC from the timer tick: an index-and-data
// sequence of the program must run with interrupts masked so no tick splits it.
TEST_F(DacAccess, SequencesRunWithInterruptsMaskedAndRestoreTheFlag) {
  int accesses = 0;
  int unmasked = 0;
  pc::ports().set_tracer([&](const pc::PortAccess& a) {
    if (a.port >= 0x3C7 && a.port <= 0x3C9) {
      ++accesses;
      if (pc::interrupts_enabled()) ++unmasked;
    }
  });
  pc::enable();
  uint8_t r, g, b;
  Set_BPal(Main_Pal);
  Get_BPal(Temp_Pal);
  Set_NPal(5, 20, Main_Pal);
  Get_NPal(5, 20, Temp_Pal);
  Set_RGB(3, 1, 2, 3);
  Get_RGB(3, &r, &g, &b);
  Set_Gray(0, 255, 1);
  EXPECT_TRUE(pc::interrupts_enabled());
  // With interrupts already off, the routine must put back the earlier state; simply enabling them
  // at its end would fail here.
  pc::disable();
  Set_RGB(4, 1, 2, 3);
  EXPECT_FALSE(pc::interrupts_enabled());
  pc::enable();
  // The tracer holds references to this test's local counters, so it must be removed before they
  // go out of scope.
  pc::ports().set_tracer(nullptr);
  // Three of the calls move the whole table, 2304 data bytes before any index write is counted.
  // This bound keeps the zero below from passing merely because nothing was traced.
  EXPECT_GT(accesses, 3 * 768);
  EXPECT_EQ(unmasked, 0);
}

}  // namespace
}  // namespace palette_test
