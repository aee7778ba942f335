// The example program's screen of score boards and printer samples, run
// headless as a user would run it and compared exactly with the reference
// image in golden/. A missing or changed reference fails and leaves the frame
// the program showed beside it, for a person to look at; nothing is accepted
// without one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/png_image.h"
#include "tests/host/run_program.h"

namespace {

namespace testing_host = pc::host::testing;

// The boards screen is shown from 3 s to 6 s of PC time.
constexpr unsigned kShotMs = 4500;
const std::string kReference = std::string(UNCHAINED_SOURCE_DIR) + "/tests/engine/text/golden/text_demo_boards.png";
const std::string kActual = std::string(UNCHAINED_SOURCE_DIR) + "/tests/engine/text/golden/text_demo_boards.actual.png";

TEST(TextDemoFrame, BoardsScreenIsTheReferenceImage) {
  testing_host::TempDir dir;
  const testing_host::Finished run = testing_host::run_program(
      {UNCHAINED_TEXT_DEMO},
      {{"UNCHAINED_FRONTEND", "headless"}, {"UNCHAINED_SHOTS", std::to_string(kShotMs)}, {"UNCHAINED_OUT", dir.path()},
       {"UNCHAINED_TIME_LIMIT_MS", "60000"}},
      dir.path());
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "text_demo: done\n");

  pc::Frame shown;
  std::string error;
  char shot[32];
  std::snprintf(shot, sizeof shot, "shot-%08u.png", kShotMs);
  ASSERT_TRUE(pc::read_png(dir / shot, shown, &error)) << error;
  pc::Frame reference;
  const bool have_reference = pc::read_png(kReference, reference, &error);
  if (have_reference && reference.rgb == shown.rgb) return;
  ASSERT_TRUE(pc::write_png(kActual, shown, &error)) << error;
  if (!have_reference)
    FAIL() << "no reference image " << kReference << " (" << error << "); the frame shown is in " << kActual;
  int differing = 0;
  for (size_t i = 0; i < shown.rgb.size(); i += 3)
    if (shown.rgb[i] != reference.rgb[i] || shown.rgb[i + 1] != reference.rgb[i + 1] ||
        shown.rgb[i + 2] != reference.rgb[i + 2])
      ++differing;
  FAIL() << differing << " pixels differ from " << kReference << "; the frame shown is in " << kActual;
}

}  // namespace
