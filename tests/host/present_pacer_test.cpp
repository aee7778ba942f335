// The window's presentation policy, on paper: which emulated frame each host
// refresh shows, and how long a present holds the emulation, for displays of
// 60, 70 and other rates against the PC's 70.086 frames a second.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/window/present_pacer.h"

namespace pc::host::testing {
namespace {

using namespace std::chrono_literals;
using Duration = PresentPacer::Duration;

TEST(PresentPacer, RefreshPeriodOfTheReportedRateOrSixtyHertzWhenTheDisplayDoesNotSay) {
  struct Case {
    int hz;
    Duration period;
  };
  const Case cases[] = {
      {60, 16666666ns}, {70, 14285714ns}, {144, 6944444ns}, {20, 50ms},
      {0, 16666666ns},  {-1, 16666666ns}, {19, 16666666ns},
  };
  for (const Case& c : cases) EXPECT_EQ(PresentPacer::refresh_period(c.hz), c.period) << c.hz << " Hz";
  EXPECT_EQ(PresentPacer(0ns).refresh(), PresentPacer::refresh_period(0)) << "no period: the assumed one";
}

TEST(PresentPacer, DueInTheWindowBeforeEachExpectedBlank) {
  PresentPacer pacer(PresentPacer::refresh_period(60));
  EXPECT_FALSE(pacer.due(0ns)) << "nothing waits";
  pacer.picture_waiting();
  EXPECT_TRUE(pacer.due(0ns)) << "the first present waits for no window";
  pacer.presented(99ms, 100ms);
  EXPECT_FALSE(pacer.due(200ms)) << "shown: nothing waits";
  pacer.picture_waiting();
  // Blanks expected at 100 ms + k x 16.666666 ms.
  struct Case {
    Duration now;
    bool due;
  };
  const Case cases[] = {
      {100ms, false},       {105ms, false},       {111666665ns, false}, {111666666ns, true},  // lead: 5 ms
      {114ms, true},        {114666665ns, true},  {114666666ns, false},                      // margin: 2 ms
      {116666666ns, false}, {120ms, false},       {128333331ns, false}, {128333332ns, true},  // next blank
      {131333331ns, true},  {131333332ns, false}, {1012ms, true},       {1015ms, false},      // 55th blank
  };
  for (const Case& c : cases) EXPECT_EQ(pacer.due(c.now), c.due) << c.now.count() << " ns";
}

TEST(PresentPacer, OnePresentARefreshEvenWhenItsBlankCameEarly) {
  PresentPacer pacer(PresentPacer::refresh_period(60));
  pacer.picture_waiting();
  pacer.presented(99ms, 100ms);
  pacer.picture_waiting();
  pacer.presented(113ms, 116ms);  // the blank came at 116 ms, not at 116.667
  pacer.picture_waiting();
  EXPECT_FALSE(pacer.due(116100us)) << "the window of 116.667 ms is still open, but that refresh has its present";
  EXPECT_FALSE(pacer.due(127666665ns));
  EXPECT_TRUE(pacer.due(127666667ns)) << "the window before 132.667 ms, counted from the blank at 116 ms";
  EXPECT_EQ(pacer.margin(), PresentPacer::kMargin) << "no cause to widen";
}

TEST(PresentPacer, AMissedBlankWidensTheMarginAndItNarrowsSlowlyAgain) {
  PresentPacer pacer(PresentPacer::refresh_period(60));
  pacer.picture_waiting();
  pacer.presented(99ms, 100ms);
  pacer.picture_waiting();
  // Begun in the window of 116.667 ms, back at the blank after: it missed.
  pacer.presented(113ms, 133333333ns);
  EXPECT_EQ(pacer.margin(), PresentPacer::kMargin + PresentPacer::kMarginCap + PresentPacer::kMarginStep);
  pacer.picture_waiting();
  // The window before 150 ms now begins 6.5 ms before it and ends 3.5 ms before.
  EXPECT_FALSE(pacer.due(143490us));
  EXPECT_TRUE(pacer.due(143510us));
  EXPECT_TRUE(pacer.due(146490us));
  EXPECT_FALSE(pacer.due(146510us));
  // Presents in time, at each blank, the margin back towards kMargin.
  const Duration widened = pacer.margin();
  Duration blank = 150ms;
  for (int i = 0; i < PresentPacer::kMarginDecay; ++i, blank += pacer.refresh()) {
    pacer.picture_waiting();
    pacer.presented(blank - 4ms, blank);
  }
  EXPECT_LT(pacer.margin(), PresentPacer::kMargin + (widened - PresentPacer::kMargin) / 2);
  EXPECT_GT(pacer.margin(), PresentPacer::kMargin);
}

TEST(PresentPacer, ARefreshShorterThanTheLeadIsAlwaysDue) {
  PresentPacer pacer(PresentPacer::refresh_period(500));
  pacer.picture_waiting();
  pacer.presented(9ms, 10ms);
  pacer.picture_waiting();
  for (Duration now : {Duration(10ms), Duration(10500us), Duration(11ms), Duration(11900us)})
    EXPECT_TRUE(pacer.due(now)) << now.count();
}

TEST(PresentPacer, LearnsThePeriodFromTheReturnsWithinAnEighthOfTheDisplays) {
  struct Case {
    const char* what;
    int reported_hz;
    Duration returns_apart;
    Duration learnt;
  };
  const Case cases[] = {
      {"SDL's 16 ms for 60 Hz", 60, 16ms, 16ms},
      {"SDL's 16 ms where the display does not say", 0, 16ms, 16ms},
      {"every other refresh of 70 Hz", 70, 28571428ns, 14285714ns},
      {"every third refresh of SDL's 16 ms", 60, 48ms, 16ms},
      {"a 50 Hz display taken for 60 Hz: too far off", 60, 20ms, PresentPacer::refresh_period(60)},
      {"a 120 Hz display taken for 60 Hz: every refresh off by half", 60, 8333333ns, PresentPacer::refresh_period(60)},
  };
  for (const Case& c : cases) {
    PresentPacer pacer(PresentPacer::refresh_period(c.reported_hz));
    for (int i = 0; i < 200; ++i) pacer.presented(1s + i * c.returns_apart - 2ms, 1s + i * c.returns_apart);
    const Duration off = pacer.refresh() > c.learnt ? pacer.refresh() - c.learnt : c.learnt - pacer.refresh();
    EXPECT_LE(off, 10us) << c.what << ": " << pacer.refresh().count() << " ns";
  }
  PresentPacer pacer(PresentPacer::refresh_period(60));
  for (int i = 0; i < 200; ++i) pacer.presented(1s + i * 16ms - 2ms, 1s + i * 16ms);
  pacer.set_refresh(PresentPacer::refresh_period(70));
  EXPECT_EQ(pacer.refresh(), PresentPacer::refresh_period(70)) << "another display: measured from its rate again";
}

// ---- The policy against a model of the host ----
//
// The display blanks at phase + j x period. A vsync'd present begun at s is
// drawn by s + draw and shown at the first blank at or after that; the call
// returns at that blank plus a latency of up to `jitter` (a fixed sequence of
// pseudo-random values). SDL's own pacing, where the display does not report
// a rate (Xvfb), waits only for the end of its interval: a present drawn
// after it goes out at once and counts for the interval it lands in.
//
// The emulation runs PC frames every 1/70.086 s, on the host's time, except
// while a present holds it; the frames that fell due meanwhile arrive as soon
// as it returns (the PC's clock steps to catch up). The front end is asked at
// each frame and at every `poll` of host time in between (the PC's clock
// sleeps about 2 ms at a time while a program polls the retrace).

constexpr Duration kPcFrame = Duration(1000000000000LL / 70086);  // 70.086 Hz

struct Host {
  const char* name;
  Duration period;
  int reported_hz;
  Duration poll, draw, jitter;
  bool sdl_pacing;
};

struct Shown {
  std::vector<uint64_t> on_screen;       // the frame shown at each blank (0: none yet)
  std::vector<Duration> blanks;
  std::vector<Duration> arrivals;        // arrivals[k]: host time frame k + 1 reached the front end
  std::vector<Duration> holds;           // how long each present held the emulation
  std::vector<bool> widened;             // whether the present widened the pacer's margin
};

Shown simulate(const Host& host, Duration length) {
  Shown run;
  PresentPacer pacer(PresentPacer::refresh_period(host.reported_hz));
  const Duration phase = 5300us;
  auto blank_at_or_after = [&](Duration t) -> int64_t {
    if (t <= phase) return 0;
    return (t - phase + host.period - 1ns) / host.period;
  };
  auto blank = [&](int64_t j) { return phase + j * host.period; };
  uint32_t random = 12345;
  auto latency = [&] {
    random = random * 1103515245u + 12345u;
    return host.jitter.count() ? Duration((random >> 8) % static_cast<uint32_t>(host.jitter.count() + 1)) : 0ns;
  };
  std::vector<std::pair<int64_t, uint64_t>> shown;  // blank index, frame
  uint64_t delivered = 0, newest = 0;
  int64_t last_blank_shown = -1;
  Duration now = 0ns;
  auto ask = [&] {
    if (!pacer.due(now)) return;
    const Duration started = now;
    int64_t j = blank_at_or_after(now + host.draw);
    if (host.sdl_pacing && last_blank_shown >= 0 && j > last_blank_shown + 1) {
      // After SDL's interval: out at once, in the interval it is drawn in.
      now = now + host.draw;
      j = (now - phase) / host.period;
    } else {
      now = blank(j) + latency();
    }
    last_blank_shown = j;
    shown.emplace_back(j, newest);
    const Duration margin = pacer.margin();
    pacer.presented(started, now);
    run.holds.push_back(now - started);
    run.widened.push_back(pacer.margin() > margin);
  };
  while (now < length) {
    const Duration next_frame = static_cast<int64_t>(delivered + 1) * kPcFrame;
    if (next_frame <= now) {
      ++delivered;
      newest = delivered;
      run.arrivals.push_back(now);
      pacer.picture_waiting();
      ask();
      continue;
    }
    now = std::min(next_frame, now + host.poll);
    if (now == next_frame) continue;
    ask();
  }
  const int64_t blanks = blank_at_or_after(length);
  size_t next = 0;
  uint64_t on_screen = 0;
  for (int64_t j = 0; j < blanks; ++j) {
    while (next < shown.size() && shown[next].first <= j) on_screen = shown[next++].second;
    run.on_screen.push_back(on_screen);
    run.blanks.push_back(blank(j));
  }
  return run;
}

TEST(Presentation, EachRefreshShowsTheNewestFrameNoneTwiceWhileANewerWaitsAndNoPresentHoldsTheEmulationLong) {
  const Host hosts[] = {
      {"60 Hz", PresentPacer::refresh_period(60), 60, 2ms, 300us, 500us, false},
      {"59.94 Hz reported as 60", Duration(1001000000000LL / 60000), 60, 2ms, 300us, 500us, false},
      {"60 Hz, polled every 0.1 ms, no jitter", PresentPacer::refresh_period(60), 60, 100us, 300us, 0ns, false},
      {"60 Hz, drawing takes 0.8 ms", PresentPacer::refresh_period(60), 60, 1ms, 800us, 100us, false},
      {"Xvfb: no rate reported, SDL paces at 16 ms", 16ms, 0, 2ms, 1500us, 800us, true},
      {"Xvfb, drawing slower than the margin", 16ms, 0, 2ms, 2500us, 800us, true},
      {"60 Hz, vsync left to SDL (16 ms)", 16ms, 60, 1ms, 1500us, 300us, true},
      {"60 Hz, drawing slower than the margin", PresentPacer::refresh_period(60), 60, 2ms, 2500us, 500us, false},
      {"60 Hz, drawing takes 5 ms", PresentPacer::refresh_period(60), 60, 2ms, 5ms, 500us, false},
      {"70 Hz", PresentPacer::refresh_period(70), 70, 2ms, 300us, 500us, false},
      {"70.086 Hz, the PC's own", Duration(1000000000000LL / 70086), 70, 2ms, 300us, 500us, false},
      {"75 Hz", PresentPacer::refresh_period(75), 75, 2ms, 300us, 500us, false},
      {"144 Hz", PresentPacer::refresh_period(144), 144, 2ms, 300us, 200us, false},
      {"240 Hz", PresentPacer::refresh_period(240), 240, 1ms, 300us, 100us, false},
  };
  const Duration length = 20s;
  for (const Host& host : hosts) {
    SCOPED_TRACE(host.name);
    const Shown run = simulate(host, length);
    const bool pc_faster = host.period > kPcFrame;
    // The first second: the window opening, the pacer measuring.
    const size_t first = static_cast<size_t>(1s / host.period);
    // Drawing slower than the margin: the first presents that miss their
    // blank widen it, each costing a refresh; a few at most.
    const size_t misses = static_cast<size_t>(std::count(run.widened.begin(), run.widened.end(), true));
    EXPECT_LE(misses, host.draw > PresentPacer::kMargin ? 3u : 0u) << "presents that missed and widened the margin";
    // The window begins this long before a blank at most (its margin grown
    // as far as drawing this slow makes it).
    const Duration lead = PresentPacer::kWindow + std::max(PresentPacer::kMargin, host.draw + PresentPacer::kMarginCap +
                                                                                      PresentPacer::kMarginStep);
    size_t repeats = 0, stale = 0;
    size_t frame = 0;  // arrivals before the blank's lead
    for (size_t j = first; j < run.on_screen.size(); ++j) {
      ASSERT_GE(run.on_screen[j], run.on_screen[j - 1]) << "blank " << j << " went back to an older frame";
      while (frame < run.arrivals.size() && run.arrivals[frame] < run.blanks[j] - lead) ++frame;
      if (run.on_screen[j] < frame) ++stale;
      if (run.on_screen[j] == run.on_screen[j - 1] && frame > run.on_screen[j]) ++repeats;
    }
    EXPECT_LE(repeats, misses) << "refreshes that showed a frame again while a newer one waited";
    EXPECT_LE(stale, misses) << "refreshes that showed a frame older than one that came before the lead";
    if (!pc_faster) {
      // Every frame of the PC on the screen, at least once.
      std::vector<bool> seen(run.arrivals.size() + 1, false);
      for (size_t j = first; j < run.on_screen.size(); ++j) seen[run.on_screen[j]] = true;
      const uint64_t from = run.on_screen[first], to = run.on_screen.back();
      size_t missing = 0;
      for (uint64_t k = from; k <= to; ++k) missing += seen[k] ? 0 : 1;
      EXPECT_EQ(missing, 0u) << "frames never shown on a display as fast as the PC";
    } else {
      size_t same = 0;
      for (size_t j = first + 1; j < run.on_screen.size(); ++j) same += run.on_screen[j] == run.on_screen[j - 1];
      EXPECT_LE(same, misses) << "refreshes without a new frame, the PC being faster";
    }
    Duration longest{};
    for (size_t i = 1; i < run.holds.size(); ++i)
      if (!run.widened[i]) longest = std::max(longest, run.holds[i]);
    EXPECT_LE(longest, lead + host.jitter) << "the longest hold of the emulation but for the misses, ns";
  }
}

}  // namespace
}  // namespace pc::host::testing
