// The demo program run headless with its own key script.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/dos.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

// Runs the built demo as a child process and judges it by what it leaves behind: exit status,
// printed text, frame hash lines and PNG pictures. The fixture calls run_demo before each test,
// which prepares a folder, runs a shell command in it and gathers the results into one DemoRun.
// Tests that need a second run give it a suffixed name, so that it does not wipe the folder of the
// first. A status of -1 means that there was no normal exit to report.
struct DemoRun {
  int status = -1;
  std::string stdout_text;
  std::vector<std::string> hash_lines;
  std::vector<fs::path> pictures;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  // A file that is missing or empty only sets the fail bit of the string stream here, so the
  // caller gets an empty string and no exception.
  text << in.rdbuf();
  return text.str();
}

// Runs build/bin/demo headless in a fresh folder of its own, which holds the
// demo's data files as the build makes them (unless with_assets is false).
DemoRun run_demo(const std::string& name, bool with_assets = true) {
  fs::path program = fs::path(UNCHAINED_BINARY_DIR) / "bin" / "demo";
  fs::path keys = fs::path(UNCHAINED_SOURCE_DIR) / "demo" / "keys.txt";
  fs::path dir = fs::path(UNCHAINED_BINARY_DIR) / "demo-test-runs" / name;
  // Results of an earlier run must go first: copy_file throws if its target already exists, and
  // old pictures would be counted with the new ones.
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (with_assets)
    for (const char* file : {"acad.map", "vorlan.spr"})
      fs::copy_file(fs::path(UNCHAINED_BINARY_DIR) / "assets" / file, dir / file);
  DemoRun run;
  // The failure recorded here does not stop the test, whose body still runs, with status -1 and
  // empty lists. Tests that index a list therefore assert its size first.
  if (!fs::exists(program)) {
    ADD_FAILURE() << program << " has not been built";
    return run;
  }
  std::string command = "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY" +
                        " UNCHAINED_FRONTEND=headless UNCHAINED_KEYS='" + keys.string() + "'" +
                        " UNCHAINED_SHOTS=2000 UNCHAINED_OUT=shots UNCHAINED_HASHES=hashes.txt" +
                        " UNCHAINED_TIME_LIMIT_MS=30000 '" + program.string() + "' >stdout.txt 2>stderr.txt";
  // The directory iterator below throws if this folder does not exist, so it is made here and not
  // left to the program.
  fs::create_directories(dir / "shots");
  int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.stdout_text = read_file(dir / "stdout.txt");
  std::istringstream hashes(read_file(dir / "hashes.txt"));
  for (std::string line; std::getline(hashes, line);)
    if (!line.empty()) run.hash_lines.push_back(line);
  for (const auto& entry : fs::directory_iterator(dir / "shots"))
    if (entry.path().extension() == ".png") run.pictures.push_back(entry.path());
  if (run.status != 0) ADD_FAILURE() << "stderr: " << read_file(dir / "stderr.txt");
  return run;
}

// The frame number and PC time in milliseconds at the start of a hash line.
bool frame_and_ms(const std::string& line, uint64_t& frame, double& ms) {
  // Stream extraction skips blanks but stops at a comma, so separators become spaces first:
  // "12,171.2,ab" gives frame 12 and 171.2 ms. The result is false if either number is missing.
  std::string spaced = line;
  for (char& c : spaced)
    if (c == ',' || c == '\t') c = ' ';
  std::istringstream in(spaced);
  return static_cast<bool>(in >> frame >> ms);
}

// Each test runs the program in a folder named after itself, so that tests
// run side by side do not share files.
class DemoProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    run_ = run_demo(name_);
  }
  std::string name_;
  DemoRun run_;
};

TEST_F(DemoProgram, PrintsTheMapReportThenEndsByItselfWithTheClosingLine) {
  EXPECT_EQ(run_.status, 0);
  // regex_match must cover the whole output, so extra text before, between or after these lines
  // fails, even a newline after the last number.
  EXPECT_TRUE(std::regex_match(run_.stdout_text,
                               std::regex("Map\\.Name:[^\n]*\nMap\\.MapX:[0-9]+, Map\\.MapY:25\nMap\\.TileSize:8\n"
                                          "Map\\.TileNumber:[0-9]+\nMAP BUFFER\\.\\.\\.\\.\\.\\. Ok\n"
                                          "TILE BUFFER\\.\\.\\.\\.\\. Ok\nThank You!:[0-9]+")))
      << "printed: '" << run_.stdout_text << "'";
}

TEST_F(DemoProgram, FreeHeapAtTheEndEqualsAFreshMachines) {
  pc::testing::boot_headless();
  const std::string closing = "Thank You!:" + std::to_string(pc::far_core_left());
  // Without this check a shorter output would make the subtraction below wrap around and substr
  // throw.
  ASSERT_GE(run_.stdout_text.size(), closing.size());
  EXPECT_EQ(run_.stdout_text.substr(run_.stdout_text.size() - closing.size()), closing);
}

TEST_F(DemoProgram, WithoutItsMapEndsWithTheLoadersMessage) {
  const DemoRun bare = run_demo(name_ + "-bare", /*with_assets=*/false);
  EXPECT_EQ(bare.status, 0);
  EXPECT_EQ(bare.stdout_text, "Cannot open acad.map file.\n");
  EXPECT_TRUE(bare.hash_lines.empty());
}

TEST_F(DemoProgram, LeavesAPicture) {
  ASSERT_EQ(run_.pictures.size(), 1u);
  EXPECT_GT(fs::file_size(run_.pictures[0]), 0u);
}

TEST_F(DemoProgram, ShowsSeventyFramesASecondOfPcTime) {
  ASSERT_GT(run_.hash_lines.size(), 100u);
  uint64_t first_frame = 0, last_frame = 0;
  double first_ms = 0, last_ms = 0;
  ASSERT_TRUE(frame_and_ms(run_.hash_lines.front(), first_frame, first_ms)) << run_.hash_lines.front();
  ASSERT_TRUE(frame_and_ms(run_.hash_lines.back(), last_frame, last_ms)) << run_.hash_lines.back();
  double seconds = (last_ms - first_ms) / 1000.0;
  ASSERT_GT(seconds, 3.0) << "the key script holds Esc after a few seconds";
  EXPECT_NEAR(double(last_frame - first_frame) / seconds, 70.09, 0.5);
  // Counts the lines in a half-open second from the first one. Frames are about 14.27 ms apart, so
  // the 70th after the first comes at about 998.7 ms and still counts, which makes 71; rounding or
  // jitter may leave 70.
  int in_first_second = 0;
  for (const std::string& line : run_.hash_lines) {
    uint64_t frame;
    double ms;
    if (frame_and_ms(line, frame, ms) && ms >= first_ms && ms < first_ms + 1000.0) ++in_first_second;
  }
  EXPECT_GE(in_first_second, 70);
  EXPECT_LE(in_first_second, 71);
}

TEST_F(DemoProgram, TwoRunsShowTheSameFrames) {
  DemoRun second = run_demo(name_ + "-again");
  EXPECT_EQ(second.status, 0);
  // Two runs without any hash lines would also compare equal, so an empty list has to fail by
  // itself.
  EXPECT_FALSE(run_.hash_lines.empty());
  EXPECT_EQ(second.hash_lines, run_.hash_lines);
}

}  // namespace
