// The split-screen scroller run headless as a user runs it: its pictures at
// fixed PC times held against reviewed references (a missing or changed one
// fails and leaves the frame shown beside it, shot-*.actual.png, for a person
// to look at), and what every frame of the run shows: a new page each frame
// above a status bar that never moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/png_image.h"
#include "tests/host/run_program.h"

namespace {

namespace fs = std::filesystem;
namespace testing_host = pc::host::testing;

const std::vector<unsigned> kShotsMs = {1000, 3000, 5000, 7000, 7500};
const fs::path kGolden = fs::path(UNCHAINED_SOURCE_DIR) / "tests" / "examples" / "golden";
constexpr int kBarTop = 176;  // the split region: display rows 176..199

std::string shot_name(unsigned ms, const char* suffix = "") {
  char name[48];
  std::snprintf(name, sizeof name, "shot-%08u%s.png", ms, suffix);
  return name;
}

size_t differing_pixels(const pc::Frame& a, const pc::Frame& b, int first_row, int last_row) {
  size_t count = 0;
  for (int y = first_row; y <= last_row; ++y)
    for (int x = 0; x < pc::Frame::kWidth; ++x)
      if (!std::equal(a.pixel(x, y), a.pixel(x, y) + 3, b.pixel(x, y))) ++count;
  return count;
}

class SplitDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"acad.map", "vorlan.spr"})
      fs::copy_file(fs::path(UNCHAINED_BINARY_DIR) / "assets" / file, dir / file);
  }
  testing_host::Finished run(const std::string& keys = "", const std::vector<unsigned>& shots_ms = kShotsMs) {
    std::string shots;
    for (const unsigned ms : shots_ms) shots += (shots.empty() ? "" : ",") + std::to_string(ms);
    testing_host::Environment env = {{"UNCHAINED_FRONTEND", "headless"},
                                                            {"UNCHAINED_SHOTS", shots},
                                                            {"UNCHAINED_OUT", dir.path()},
                                                            {"UNCHAINED_HASHES", dir / "hashes.txt"},
                                                            {"UNCHAINED_TIME_LIMIT_MS", "60000"}};
    if (!keys.empty()) {
      testing_host::write_text(dir / "keys.txt", keys);
      env["UNCHAINED_KEYS"] = dir / "keys.txt";
    }
    return testing_host::run_program({(fs::path(UNCHAINED_BINARY_DIR) / "bin" / "split_demo").string()}, env,
                                     dir.path());
  }
  pc::Frame shot(unsigned ms) {
    pc::Frame frame;
    std::string error;
    EXPECT_TRUE(pc::read_png(dir / shot_name(ms), frame, &error)) << error;
    return frame;
  }
  // The hash of every frame logged from `from_ms` on.
  std::vector<std::string> hashes_from(unsigned from_ms) {
    std::vector<std::string> hashes;
    std::istringstream in(testing_host::read_text(dir / "hashes.txt"));
    uint64_t frame, ms;
    std::string hash;
    while (in >> frame >> ms >> hash)
      if (ms >= from_ms) hashes.push_back(hash);
    return hashes;
  }
  testing_host::TempDir dir;
};

TEST_F(SplitDemo, FramesAtFixedTimesAreTheReviewedOnes) {
  const testing_host::Finished finished = run();
  ASSERT_TRUE(finished.exited) << finished.err;
  ASSERT_EQ(finished.status, 0) << finished.err;
  EXPECT_NE(finished.out.find("split_demo: 560 frames\n"), std::string::npos) << finished.out;
  for (const unsigned ms : kShotsMs) {
    const pc::Frame shown = shot(ms);
    pc::Frame golden;
    std::string error;
    const bool have = pc::read_png((kGolden / shot_name(ms)).string(), golden, &error);
    if (have && golden.rgb == shown.rgb) continue;
    ASSERT_TRUE(pc::write_png((kGolden / shot_name(ms, ".actual")).string(), shown, &error)) << error;
    ADD_FAILURE() << (have ? std::to_string(differing_pixels(shown, golden, 0, pc::Frame::kHeight - 1)) +
                                 " pixels differ from "
                           : "no reference ")
                  << kGolden / shot_name(ms) << "; the frame shown is in " << shot_name(ms, ".actual");
  }
}

TEST_F(SplitDemo, EveryFrameShowsANewPageAboveAStatusBarThatStaysPut) {
  const testing_host::Finished finished = run();
  ASSERT_TRUE(finished.exited) << finished.err;
  ASSERT_EQ(finished.status, 0) << finished.err;
  // The map moves two pixels a frame: a frame like the one before would be a
  // page shown twice, and the program draws faster than the display.
  const std::vector<std::string> hashes = hashes_from(500);
  ASSERT_GT(hashes.size(), 450u);
  for (size_t i = 1; i + 1 < hashes.size(); ++i) ASSERT_NE(hashes[i], hashes[i - 1]) << "frame " << i;
  const pc::Frame first = shot(kShotsMs.front());
  for (const unsigned ms : kShotsMs) {
    const pc::Frame later = shot(ms);
    EXPECT_EQ(differing_pixels(first, later, kBarTop, pc::Frame::kHeight - 1), 0u) << "the bar at " << ms << " ms";
    if (ms != kShotsMs.front()) {
      EXPECT_GT(differing_pixels(first, later, 0, kBarTop - 1), 10000u) << "the playfield at " << ms << " ms";
    }
  }
}

TEST_F(SplitDemo, StandsStillAtSpeedZeroAndEndsWithEsc) {
  // F1: speed 0 from 1.5 s; Esc at 4 s.
  const testing_host::Finished finished = run("1500 down f1\n1600 up f1\n4000 down esc\n", {2000, 3000});
  ASSERT_TRUE(finished.exited) << finished.err;
  ASSERT_EQ(finished.status, 0) << finished.err;
  EXPECT_NE(finished.out.find("split_demo: 2"), std::string::npos) << "about 280 frames: " << finished.out;
  // Only Vorlan moves now: the rows it flies over differ, the rest of the
  // playfield is the same.
  const pc::Frame a = shot(2000), b = shot(3000);
  EXPECT_LT(differing_pixels(a, b, 0, kBarTop - 1), 2000u);
  EXPECT_EQ(differing_pixels(a, b, kBarTop, pc::Frame::kHeight - 1), 0u);
}

}  // namespace
