// Fades, mixes, grey and HSV. The expected values are worked by hand from the
// integer rules: blend = from + trunc((to - from) x level / 255), fade =
// floor(c x level / 255), grey = floor((30 r + 59 g + 11 b) / 100).
#include <string>
#include <vector>

#include "palette/palette.h"
#include "tests/engine/palette/palette_fixture.h"

namespace palette_test {
namespace {

using Effects = PaletteTest;

// The first data byte of every DAC load, in order.
std::vector<int> first_bytes(const DacLoads& loads) {
  std::vector<int> out;
  // -1 marks a load that wrote an index but no data; no real byte can be mistaken for it.
  for (const DacLoad& load : loads.loads()) out.push_back(load.data.empty() ? -1 : load.data[0]);
  return out;
}

TEST_F(Effects, MixBlendsEveryComponentRoundingTowardTheSource) {
  struct Case {
    uint8_t from, to, level, shown;
  };
  const Case cases[] = {
      {10, 0, 128, 5},   // -10 x 128 / 255 = -5.02: truncated to -5
      {0, 10, 128, 5},   // 5.02: 5
      {63, 0, 1, 63},    // -0.25: 0
      {0, 63, 254, 62},  // 62.75: 62
      {63, 0, 254, 1},   // -62.75: -62
      {20, 40, 128, 30}, // 10.04: 10
      {17, 42, 0, 17},
      {17, 42, 255, 42},
      {0, 200, 200, 156},  // beyond 6 bits: 40000 / 255 = 156.9, no 16-bit overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.from} << " -> " << int{c.to} << " at " << int{c.level});
    // Both palettes are uniform, so one number per case describes all 768 blended bytes.
    write_buffer(Img_Pal, filled(c.from));
    write_buffer(Main_Pal, filled(c.to));
    Mix(Img_Pal, Main_Pal, c.level);
    EXPECT_EQ(read_buffer(Temp_Pal), filled(c.shown));
    // Temp_Pal keeps the full blended byte, while the DAC holds only six bits of it: 156 stays 156
    // in the buffer and reads back as 28 from the DAC.
    EXPECT_EQ(dac_contents(), filled(c.shown & 0x3F));
  }
}

TEST_F(Effects, MixAtTheEndsShowsEitherPalette) {
  const Colours a = pattern(1), b = pattern(2);
  write_buffer(Img_Pal, a);
  write_buffer(Main_Pal, b);
  Mix(Img_Pal, Main_Pal, 0);
  EXPECT_EQ(dac_contents(), a);
  Mix(Img_Pal, Main_Pal, 255);
  EXPECT_EQ(dac_contents(), b);
  // Mix writes its result to Temp_Pal, so the palettes passed to it can be mixed again at another
  // level.
  EXPECT_EQ(read_buffer(Main_Pal), b);
}

// Main_Pal all 0 and the target all 63: a load at level L starts with
// floor(63 x L / 255), so the first byte of each load tells its level.
TEST_F(Effects, SteppedMixesLoadTheDacOncePerLevel) {
  struct Case {
    std::string effect;
    uint8_t step;
    std::vector<int> shown;
  };
  // The closing load at the end level comes even when the stepping has already landed there, hence
  // the doubled last value for a step of 255. For step 100 downward, level 155 gives 63 x 155 /
  // 255 = 38.3, shown as 38, and level 55 gives 13.6, shown as 13.
  const std::vector<Case> cases = {
      {"Mix_In", 64, {0, 15, 31, 47, 63}},  // levels 0, 64, 128, 192, then 255
      {"Mix_In", 255, {0, 63, 63}},         // 0, 255, and 255 again
      {"Mix_In", 0, {0, 63}},               // a step of 0 would never end: first and last level
      {"Mix_Out", 100, {63, 38, 13, 0}},    // 255, 155, 55, then 0
      {"Mix_Out", 255, {63, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect + " step " + std::to_string(c.step));
    write_buffer(Main_Pal, filled(0));
    write_buffer(Img_Pal, filled(63));
    DacLoads loads;
    // Both effects blend between Main_Pal and the palette passed in: Mix_In ends on the passed
    // palette, Mix_Out starts from it and ends on Main_Pal.
    if (c.effect == "Mix_In") Mix_In(Img_Pal, c.step);
    else Mix_Out(Img_Pal, c.step);
    EXPECT_EQ(first_bytes(loads), c.shown);
    for (const DacLoad& load : loads.loads()) {
      EXPECT_EQ(load.first, 0);
      EXPECT_EQ(load.data.size(), 768u);
    }
    EXPECT_EQ(read_buffer(Main_Pal), filled(0));
    EXPECT_EQ(dac_contents(), filled(c.effect == "Mix_In" ? 63 : 0));
  }
}

TEST_F(Effects, MixInByOneMakesTwoHundredFiftySevenLoads) {
  write_buffer(Img_Pal, pattern(3));
  DacLoads loads;
  Mix_In(Img_Pal, 1);
  // Levels 0 to 255 make 256 loads and the closing one at 255 adds another. Step 1 is also the
  // case where a level kept in eight bits would wrap to 0 after 255 and never finish.
  EXPECT_EQ(loads.loads().size(), 257u);
  EXPECT_EQ(dac_contents(), pattern(3));
}

TEST_F(Effects, FadeScalesOnlyItsRangeOfMainPal) {
  const Colours shown = pattern(4);
  load_dac(shown);
  write_buffer(Main_Pal, filled(63));
  // Recording begins after load_dac, so the one load expected below is the fade's own.
  DacLoads loads;
  Fade(10, 12, 128);
  ASSERT_EQ(loads.loads().size(), 1u);
  EXPECT_EQ(loads.loads()[0].first, 10);
  Colours expected = shown;
  for (int i = 30; i < 39; ++i) expected[i] = 31;  // 63 x 128 / 255 = 31.6
  EXPECT_EQ(dac_contents(), expected);
  // Fade scales from Main_Pal without changing it, so repeated fades do not build up rounding
  // losses.
  EXPECT_EQ(read_buffer(Main_Pal), filled(63));
}

TEST_F(Effects, FadeRoundsDown) {
  // A component of 1 shows the rounding most sharply: 254 / 255 already drops it to 0, and only
  // level 255 keeps it at 1.
  const uint8_t components[] = {63, 1, 40, 0, 62};
  for (uint8_t level : {uint8_t{0}, uint8_t{100}, uint8_t{254}, uint8_t{255}}) {
    for (uint8_t c : components) {
      write_buffer(Main_Pal, filled(c));
      Fade(0, 255, level);
      EXPECT_EQ(dac_contents()[0], c * level / 255) << int{c} << " at " << int{level};
    }
  }
  // The loop above looks at the first byte only; this case checks that the whole table is scaled
  // alike.
  write_buffer(Main_Pal, filled(40));
  Fade(0, 255, 100);
  EXPECT_EQ(dac_contents(), filled(15));  // 40 x 100 / 255 = 15.7
}

TEST_F(Effects, SteppedFadesLoadTheRangeOncePerLevel) {
  struct Case {
    bool fade_in;
    uint8_t step;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {true, 64, {0, 15, 31, 47, 63}},
      {false, 255, {63, 0, 0}},  // 255, then 0, then 0 again
      {false, 100, {63, 38, 13, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.fade_in ? "Fade_In" : "Fade_Out") << " step " << int{c.step});
    write_buffer(Main_Pal, filled(63));
    // The value 7 is neither the final 63 nor the final 0, so entries outside the range show
    // whether the effect reached them.
    load_dac(filled(7));
    DacLoads loads;
    if (c.fade_in) Fade_In(20, 29, c.step);
    else Fade_Out(20, 29, c.step);
    EXPECT_EQ(first_bytes(loads), c.shown);
    for (const DacLoad& load : loads.loads()) {
      EXPECT_EQ(load.first, 20);
      EXPECT_EQ(load.data.size(), 30u);
    }
    Colours expected = filled(7);
    // Entries 20 to 29 are ten entries, or 30 bytes, starting at byte 60.
    for (int i = 60; i < 90; ++i) expected[i] = c.fade_in ? 63 : 0;
    EXPECT_EQ(dac_contents(), expected);
    EXPECT_EQ(read_buffer(Main_Pal), filled(63));
  }
}

TEST_F(Effects, FadeOutOfTheWholeTableLeavesTheScreenBlackAndMainPalKept) {
  write_buffer(Main_Pal, pattern(5));
  DacLoads loads;
  Fade_Out(0, 255, 255);
  EXPECT_EQ(loads.loads().size(), 3u);
  EXPECT_EQ(dac_contents(), filled(0));
  EXPECT_EQ(read_buffer(Main_Pal), pattern(5));
  // A full-level fade brings the colours back from Main_Pal alone, which works only because
  // Fade_Out kept them there.
  Fade(0, 255, 255);
  EXPECT_EQ(dac_contents(), pattern(5));
}

// Each step waits for a retrace of its own, so k steps take about k frames.
TEST_F(Effects, SteppedEffectsTakeAboutAFramePerStep) {
  struct Case {
    const char* effect;
    int loads;
  };
  // The counts follow from the steps: going down from 255 by 16 visits 16 levels, the last being
  // 15, and the closing 0 makes 17. By 32 it visits 8 levels down to 31, and the closing 0 makes
  // 9.
  for (Case c : {Case{"Mix_In 64", 5}, Case{"Mix_Out 16", 17}, Case{"Fade_Out 32", 9}, Case{"Fade_In 1", 257}}) {
    SCOPED_TRACE(c.effect);
    write_buffer(Main_Pal, pattern(6));
    write_buffer(Img_Pal, filled(0));
    DacLoads loads;
    const pc::PcTime start = pc::machine().now();
    // A std::string compares by content, whereas == on two const char pointers would compare
    // addresses.
    const std::string effect = c.effect;
    if (effect == "Mix_In 64") Mix_In(Img_Pal, 64);
    if (effect == "Mix_Out 16") Mix_Out(Img_Pal, 16);
    if (effect == "Fade_Out 32") Fade_Out(0, 255, 32);
    if (effect == "Fade_In 1") Fade_In(0, 99, 1);
    const pc::PcTime elapsed = pc::machine().now() - start;
    EXPECT_EQ(static_cast<int>(loads.loads().size()), c.loads);
    // The first load may find a retrace at once, so only the gaps between loads are sure to last a
    // frame each. At worst the first load also waits a whole frame, which gives the upper limit,
    // with a quarter of a frame to spare.
    EXPECT_GE(elapsed, (c.loads - 1) * kFrame);
    EXPECT_LE(elapsed, c.loads * kFrame + kFrame / 4);
  }
}

TEST_F(Effects, GreyUsesThirtyFiftyNineElevenWeights) {
  struct Case {
    uint8_t r, g, b, grey;
  };
  const Case cases[] = {
      {63, 0, 0, 18},    // 1890 / 100
      {0, 63, 0, 37},    // 3717 / 100
      {0, 0, 63, 6},     // 693 / 100
      {63, 63, 63, 63},
      {10, 20, 30, 18},  // (300 + 1180 + 330) / 100 = 18.1
      {0, 0, 0, 0},
  };
  // The pattern fills the entries past the cases with colours, so a grey conversion running beyond
  // its range would show.
  Colours main = pattern(7);
  for (size_t i = 0; i < std::size(cases); ++i) {
    main[3 * i] = cases[i].r;
    main[3 * i + 1] = cases[i].g;
    main[3 * i + 2] = cases[i].b;
  }
  write_buffer(Main_Pal, main);
  // This marker shows that Set_Gray does not use Temp_Pal as its work buffer.
  write_buffer(Temp_Pal, filled(0x11));
  load_dac(main);
  DacLoads loads;
  Set_Gray(0, static_cast<uint8_t>(std::size(cases) - 1), 1);
  EXPECT_EQ(loads.loads().size(), 1u);
  const Colours shown = dac_contents();
  for (size_t i = 0; i < std::size(cases); ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(shown[3 * i + c], cases[i].grey) << "entry " << i;
  for (size_t i = 3 * std::size(cases); i < 768; ++i) ASSERT_EQ(shown[i], main[i]) << "byte " << i;
  EXPECT_EQ(read_buffer(Main_Pal), main);
  EXPECT_EQ(read_buffer(Temp_Pal), filled(0x11));

  // A last argument of 0 loads the range in colour again from Main_Pal, which the grey load left
  // untouched.
  Set_Gray(0, static_cast<uint8_t>(std::size(cases) - 1), 0);
  EXPECT_EQ(dac_contents(), main);
}

TEST_F(Effects, GreyOfTheLastEntryAndOfASingleEntry) {
  Colours main = filled(0);
  main[765] = 63;  // entry 255: (63, 0, 0)
  // Entry 128 is the first whose number does not fit a signed byte, and it has green only: 63 x 59
  // / 100 = 37.
  main[3 * 128 + 1] = 63;
  write_buffer(Main_Pal, main);
  load_dac(filled(9));
  Set_Gray(255, 255, 1);
  Set_Gray(128, 128, 1);
  const Colours shown = dac_contents();
  EXPECT_EQ(shown[765], 18);
  EXPECT_EQ(shown[767], 18);
  EXPECT_EQ(shown[3 * 128 + 2], 37);
  // Entry 127 lies just below the single converted entry and must keep the 9 loaded before.
  EXPECT_EQ(shown[3 * 127], 9);
}

TEST(Rgb2Hsv, ConvertsOnTheNinetySixStepHueScale) {
  struct Case {
    uint8_t r, g, b, h, s, v;
  };
  const Case cases[] = {
      {63, 0, 0, 16, 100, 63},
      {0, 63, 0, 48, 100, 63},
      {0, 0, 63, 80, 100, 63},
      {63, 63, 0, 33, 100, 63},   // red and green share the maximum: green's test wins
      {0, 63, 63, 65, 100, 63},   // blue wins over green
      {63, 0, 63, 96, 100, 63},   // blue wins over red
      {63, 32, 32, 16, 49, 63},   // s = (3100 + 31) / 63
      {20, 20, 20, 0, 0, 20},
      {0, 0, 0, 0, 0, 0},
      {63, 63, 63, 0, 0, 63},
      {10, 20, 30, 73, 67, 30},   // 80 + trunc((-160 + 10) / 20) = 80 - 7
      {30, 20, 10, 24, 67, 30},   // 16 + (160 + 10) / 20
      {63, 0, 31, 9, 100, 63},    // 16 + trunc((-496 + 31) / 63) = 16 - 7
      {50, 60, 40, 41, 33, 60},   // 48 + trunc((-160 + 10) / 20) = 48 - 7; s = (2000 + 30) / 60
  };
  for (const Case& c : cases) {
    // 0xEE is 238, beyond every expected result, so an output that is never written cannot match
    // by chance.
    uint8_t h = 0xEE, s = 0xEE, v = 0xEE;
    RGB2HSV(c.r, c.g, c.b, &h, &s, &v);
    EXPECT_EQ(int{h}, int{c.h}) << "hue of " << int{c.r} << "," << int{c.g} << "," << int{c.b};
    EXPECT_EQ(int{s}, int{c.s}) << "saturation of " << int{c.r} << "," << int{c.g} << "," << int{c.b};
    EXPECT_EQ(int{v}, int{c.v}) << "value of " << int{c.r} << "," << int{c.g} << "," << int{c.b};
  }
}

}  // namespace
}  // namespace palette_test
