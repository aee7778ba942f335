// The demo run headless with its own key script, held against reviewed
// references: at fixed PC times, the number and hash of the frame on show and
// its picture. A missing or changed reference fails and leaves what the run
// showed beside it (frames.actual.txt, shot-*.actual.png), for a person to
// look at; nothing is accepted without one.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/png_image.h"
#include "tests/host/run_program.h"

namespace {

namespace fs = std::filesystem;
namespace testing_host = pc::host::testing;

// The one list of times sets which pictures the demo is asked for, which lines the frame text
// holds and which references are read, so a changed time needs a new line in frames.txt and a new
// picture.
const std::vector<unsigned> kShotsMs = {1000, 2400, 3400, 4600, 6000};
const fs::path kGolden = fs::path(UNCHAINED_SOURCE_DIR) / "tests" / "demo" / "golden";

// Pads to eight digits: 1000 gives shot-00001000.png, and with ".actual" shot-00001000.actual.png.
// The run's pictures are looked up by this name too, so it has to match what the demo writes.
std::string shot_name(unsigned ms, const char* suffix = "") {
  char name[48];
  std::snprintf(name, sizeof name, "shot-%08u%s.png", ms, suffix);
  return name;
}

struct Logged {
  uint64_t frame = 0, ms = 0;
  std::string hash;
};

// Reading stops at the first entry that is not two numbers and a word, and what follows is
// dropped. Empty text gives an empty log.
std::vector<Logged> read_log(const std::string& text) {
  std::vector<Logged> lines;
  std::istringstream in(text);
  Logged line;
  while (in >> line.frame >> line.ms >> line.hash) lines.push_back(line);
  return lines;
}

// "ms frame hash" for each shot: the last frame whose display began by then.
std::string frames_at_shots(const std::vector<Logged>& log) {
  std::string out;
  for (const unsigned ms : kShotsMs) {
    // Every match replaces the one before, so with frames begun at 990 and 1004 ms the shot at
    // 1000 takes the one from 990. If none had begun yet, the line reads "1000 0 none".
    const Logged* shown = nullptr;
    for (const Logged& line : log)
      if (line.ms <= ms) shown = &line;
    char text[96];
    std::snprintf(text, sizeof text, "%u %" PRIu64 " %s\n", ms, shown ? shown->frame : 0,
                  shown ? shown->hash.c_str() : "none");
    out += text;
  }
  return out;
}

// Steps by three bytes, one pixel, so a pixel that differs in several channels still counts once.
size_t differing_pixels(const pc::Frame& a, const pc::Frame& b) {
  size_t count = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3)
    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++count;
  return count;
}

TEST(DemoGolden, FramesAtFixedTimesAreTheReviewedOnes) {
  testing_host::TempDir dir;
  for (const char* file : {"acad.map", "vorlan.spr"})
    fs::copy_file(fs::path(UNCHAINED_BINARY_DIR) / "assets" / file, dir / file);
  std::string shots;
  for (const unsigned ms : kShotsMs) shots += (shots.empty() ? "" : ",") + std::to_string(ms);
  const testing_host::Finished run = testing_host::run_program(
      {(fs::path(UNCHAINED_BINARY_DIR) / "bin" / "demo").string()},
      {{"UNCHAINED_FRONTEND", "headless"},
       {"UNCHAINED_KEYS", (fs::path(UNCHAINED_SOURCE_DIR) / "demo" / "keys.txt").string()},
       {"UNCHAINED_SHOTS", shots},
       {"UNCHAINED_OUT", dir.path()},
       {"UNCHAINED_HASHES", dir / "hashes.txt"},
       {"UNCHAINED_TIME_LIMIT_MS", "60000"}},
      dir.path());
  // A run that failed or was cut off may leave its log and pictures incomplete, so nothing is
  // compared after one.
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.status, 0) << run.err;

  const std::string frames = frames_at_shots(read_log(testing_host::read_text(dir / "hashes.txt")));
  const fs::path reference = kGolden / "frames.txt";
  // A missing reference becomes empty text, which can't equal the run's, as that has a line for
  // each shot. It therefore fails below as "no reference".
  const std::string expected = fs::exists(reference) ? testing_host::read_text(reference.string()) : "";
  if (frames != expected) {
    testing_host::write_text((kGolden / "frames.actual.txt").string(), frames);
    // Does not end the test, so the pictures are still compared and written out in the same run.
    ADD_FAILURE() << (expected.empty() ? "no reference " : "frames differ from ") << reference
                  << "; the run's are in frames.actual.txt:\n"
                  << frames;
  }
  for (const unsigned ms : kShotsMs) {
    pc::Frame shown, golden;
    std::string error;
    ASSERT_TRUE(pc::read_png(dir / shot_name(ms), shown, &error)) << error;
    // Kept rather than asserted: a missing reference must still reach the write below, which
    // leaves a picture to look at.
    const bool have = pc::read_png((kGolden / shot_name(ms)).string(), golden, &error);
    if (have && golden.rgb == shown.rgb) continue;
    ASSERT_TRUE(pc::write_png((kGolden / shot_name(ms, ".actual")).string(), shown, &error)) << error;
    ADD_FAILURE() << (have ? std::to_string(differing_pixels(shown, golden)) + " pixels differ from "
                           : "no reference ")
                  << kGolden / shot_name(ms) << "; the frame shown is in " << shot_name(ms, ".actual");
  }
}

}  // namespace
