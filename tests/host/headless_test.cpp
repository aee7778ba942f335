// The headless front end, seen from outside: the test program run as a child
// process with a key script, shots and a frame log.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/png_image.h"
#include "tests/host/run_program.h"
#include "tests/support/file_size_limit.h"

namespace pc::host::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using pc::testing::FileSizeLimit;

// Each test starts a probe program as a child process, steers it through UNCHAINED_ environment
// variables and judges it by its exit status, its output and the files it leaves in the fixture's
// directory. Keys go in as a script file; shots, frame logs and recordings come out as files, and
// parse_log turns a log into records that can be matched with a shot's hash. The expected statuses
// are 0 for a normal end, 2 for a bad setting, 3 for a limit reached, 4 for a recording not
// written and 5 for a machine fault. A test checks the status before it relies on the files.
struct LoggedFrame {
  uint64_t number = 0, ms = 0, hash = 0;
};

// A malformed line is reported with ADD_FAILURE because the ASSERT macros return without a value
// and so cannot be used in a function that returns a vector.
std::vector<LoggedFrame> parse_log(const std::string& text) {
  std::vector<LoggedFrame> frames;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    LoggedFrame f;
    // Zeroed so that a line without a third field leaves an empty string, which fails the length
    // check. The %16s below writes at most 16 characters and a terminator, well within the 32
    // bytes.
    char hash[32] = {};
    if (std::sscanf(line.c_str(), "%" SCNu64 " %" SCNu64 " %16s", &f.number, &f.ms, hash) != 3 ||
        std::string(hash).size() != 16)
      ADD_FAILURE() << "bad log line: '" << line << "'";
    // Sixteen hex digits fill the 64 bits exactly, so the value can be compared with Frame::hash()
    // directly.
    f.hash = std::stoull(hash, nullptr, 16);
    frames.push_back(f);
  }
  return frames;
}

// One event a line: PC milliseconds, down or up, key name. Right is held for 60 ms and the down
// arrow for 800 ms.
const char* const kScript =
    "# the arrows move the block, letters leave marks\n"
    "200 down right\n"
    "260 up right\n"
    "700 down a\n"
    "750 up a\n"
    "1000 down down\n"
    "1800 up down\n";  // held long enough to repeat

class Headless : public ::testing::Test {
 protected:
  Finished run(const std::string& mode, Environment env) {
    // emplace adds the entry only where the test has not set one, and env is a copy, so the
    // caller's settings stay as they were.
    env.emplace("UNCHAINED_FRONTEND", "headless");
    return run_program({probe_path(), mode}, env, dir_.path());
  }
  TempDir dir_;
};

TEST_F(Headless, SameScriptGivesIdenticalFrameLogs) {
  write_text(dir_ / "keys", kScript);
  const Finished first = run("animate", {{"UNCHAINED_KEYS", dir_ / "keys"}, {"UNCHAINED_HASHES", dir_ / "one"}});
  const Finished second = run("animate", {{"UNCHAINED_KEYS", dir_ / "keys"}, {"UNCHAINED_HASHES", dir_ / "two"}});
  // Both statuses come first: two runs that failed in the same way could also leave equal logs.
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  const std::string one = read_text(dir_ / "one"), two = read_text(dir_ / "two");
  EXPECT_EQ(one, two);
  EXPECT_EQ(first.out, second.out);
  // The high byte is the scan code and the low byte the ASCII code: an arrow has no character,
  // hence 00, while 1e61 is scan code 1e with 61, 'a'.
  EXPECT_THAT(first.out, HasSubstr("key 4d00"));  // right arrow
  EXPECT_THAT(first.out, HasSubstr("key 1e61"));  // a

  // The log does follow the input: without the script the frames differ.
  const Finished unscripted = run("animate", {{"UNCHAINED_HASHES", dir_ / "three"}});
  ASSERT_EQ(unscripted.status, 0) << unscripted.err;
  EXPECT_NE(read_text(dir_ / "three"), one);
}

// A recording of the keys a run received replays it: the same frames again.
TEST_F(Headless, RecordedKeysReplayTheRunFrameForFrame) {
  write_text(dir_ / "keys", kScript);
  const Finished recorded = run("animate", {{"UNCHAINED_KEYS", dir_ / "keys"},
                                            {"UNCHAINED_HASHES", dir_ / "one"},
                                            {"UNCHAINED_RECORD", dir_ / "record"}});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const std::string record = read_text(dir_ / "record");
  // The recording has to use the key script's own format and keep the event times, since the next
  // run reads it as UNCHAINED_KEYS.
  EXPECT_THAT(record, HasSubstr("200 down right\n260 up right\n700 down a\n"));
  const Finished replayed =
      run("animate", {{"UNCHAINED_KEYS", dir_ / "record"}, {"UNCHAINED_HASHES", dir_ / "two"}});
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(read_text(dir_ / "one"), read_text(dir_ / "two"));
  EXPECT_EQ(recorded.out, replayed.out);
}

TEST_F(Headless, LogHasOneLinePerFrameAtSeventyFramesASecond) {
  const Finished run_result = run("animate", {{"UNCHAINED_HASHES", dir_ / "log"}});
  ASSERT_EQ(run_result.status, 0) << run_result.err;
  const auto frames = parse_log(read_text(dir_ / "log"));
  // Fatal, because the code below takes front() and back(), indexes frame 11 and divides by size()
  // - 1, which would wrap round on an empty log.
  ASSERT_GT(frames.size(), 200u);  // the program shows 210 frames, about 3 seconds
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].number, i + 1) << "line " << i + 1;
  // 25.175 MHz / (800 x 449): a frame every 14.27 ms.
  const double period = static_cast<double>(frames.back().ms - frames.front().ms) / (frames.size() - 1);
  // 359200 / 25175 is 14.268 ms. The log holds whole milliseconds, so the two ends together can be
  // off by about 1 ms; spread over at least 200 intervals that is 0.005 ms, inside the tolerance
  // of 0.01.
  EXPECT_NEAR(period, 800.0 * 449.0 / 25175.0, 0.01);
  EXPECT_NE(frames[10].hash, frames[11].hash) << "the bar moves every frame";
}

TEST_F(Headless, ShotIsTheFrameShownAtThatMoment) {
  // The times are given out of order on purpose: the later one must not keep the earlier from
  // being taken.
  const Finished result = run("animate", {{"UNCHAINED_SHOTS", "1000,500"},
                                          {"UNCHAINED_OUT", dir_.path()},
                                          {"UNCHAINED_HASHES", dir_ / "log"}});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto frames = parse_log(read_text(dir_ / "log"));
  for (uint64_t ms : {500u, 1000u}) {
    char name[32];
    // Eight digits, zero padded: 500 gives shot-00000500.png.
    std::snprintf(name, sizeof name, "shot-%08" PRIu64 ".png", ms);
    Frame shot;
    std::string error;
    ASSERT_TRUE(read_png(dir_ / name, shot, &error)) << error;
    EXPECT_THAT(result.err, HasSubstr(dir_ / name)) << "each shot says where it went";
    // The last frame whose display started at or before the shot's moment.
    const LoggedFrame* shown = nullptr;
    // The log is in time order, so the last match wins. The pointer stays null if even the first
    // frame began after the moment asked for.
    for (const auto& f : frames)
      if (f.ms <= ms) shown = &f;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shot.hash(), shown->hash) << ms << " ms";
  }
}

TEST_F(Headless, ShotsDefaultToTheWorkingDirectoryAndPendingOnesAreWrittenAtExit) {
  // The program ends at about 3 s; the frame shown at 2990 ms is still the
  // last one then, so that shot can only be written at exit.
  const Finished result = run("animate", {{"UNCHAINED_SHOTS", "2990,9000"}});
  ASSERT_EQ(result.status, 0) << result.err;
  Frame shot;
  EXPECT_TRUE(read_png(dir_ / "shot-00002990.png", shot));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "shot-00009000.png"));
  EXPECT_THAT(result.err, HasSubstr("no shot at 9000 ms: the run ended at PC time"));
}

TEST_F(Headless, TimeLimitEndsARunThatNeverEnds) {
  const Finished result = run("forever", {{"UNCHAINED_TIME_LIMIT_MS", "700"},
                                          {"UNCHAINED_HASHES", dir_ / "log"},
                                          {"UNCHAINED_SHOTS", "650"},
                                          {"UNCHAINED_OUT", dir_.path()}});
  ASSERT_TRUE(result.exited) << result.err;
  EXPECT_EQ(result.status, 3);
  EXPECT_THAT(result.err, HasSubstr("PC-time limit of 700 ms"));
  EXPECT_THAT(result.err, HasSubstr("UNCHAINED_TIME_LIMIT_MS"));
  // What the run left behind is written all the same.
  const auto frames = parse_log(read_text(dir_ / "log"));
  ASSERT_FALSE(frames.empty());
  EXPECT_LE(frames.back().ms, 700u);
  // With a frame every 14.27 ms, the last one before 700 ms starts at about 685 ms or later; 680
  // leaves a little slack.
  EXPECT_GE(frames.back().ms, 680u);
  Frame shot;
  EXPECT_TRUE(read_png(dir_ / "shot-00000650.png", shot));
}

TEST_F(Headless, ALoopOnTheBiosKeyboardStatusSeesItsKeyArrive) {
  write_text(dir_ / "keys", "50 down x\n60 up x\n");
  // The limit turns a key that never arrives into status 3 instead of a test that hangs. The
  // expected 2d78 is scan code 2d with 78, 'x'.
  const Finished result =
      run("poll", {{"UNCHAINED_KEYS", dir_ / "keys"}, {"UNCHAINED_TIME_LIMIT_MS", "1000"}});
  ASSERT_TRUE(result.exited) << result.err;
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "key 2d78\n");
}

TEST_F(Headless, AProgramThatSpinsWithoutCallingTheMachineIsStoppedByTheGuardOnHostTime) {
  // PC time stands still in this mode, so only the host's clock can end it. The 30 s bound is
  // loose to allow for a busy host; it shows only that the guard acted at all.
  const auto start = std::chrono::steady_clock::now();
  const Finished result = run("spin", {{"UNCHAINED_TIME_LIMIT_MS", "300"}});
  ASSERT_TRUE(result.exited) << result.err;
  EXPECT_EQ(result.status, 3);
  EXPECT_THAT(result.err, HasSubstr("let no PC time pass for 300 ms of host time"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(Headless, AFaultOfTheMachineIsReportedByNameWithStatusFive) {
  struct Case {
    const char* mode;
    const char* says;
  };
  // The time limit ends a mode that fails to raise its fault, which then shows as status 3 instead
  // of 5.
  for (const Case c : {Case{"vector", "interrupt 08h through a vector that holds 0505:0505"},
                       Case{"halt", "hlt with interrupts disabled"},
                       Case{"free", "which is not a live block"}}) {
    const Finished result = run(c.mode, {{"UNCHAINED_HASHES", dir_ / "log"}, {"UNCHAINED_TIME_LIMIT_MS", "2000"}});
    ASSERT_TRUE(result.exited) << c.mode << ": " << result.err;
    EXPECT_EQ(result.status, 5) << c.mode << ": " << result.err;
    EXPECT_THAT(result.err, HasSubstr("unchained: the program stopped the PC: ")) << c.mode;
    EXPECT_THAT(result.err, HasSubstr(c.says)) << c.mode;
    // The C++ runtime prints "terminate called" for an uncaught exception; the fault has to be
    // caught and reported in the program's own words.
    EXPECT_THAT(result.err, Not(HasSubstr("terminate"))) << c.mode;
    // The mode's name, printed before the fault, must still reach standard output.
    EXPECT_EQ(result.out, std::string(c.mode) + "\n");
  }
  // What the run showed before the fault is in the log.
  const Finished shown = run("vector", {{"UNCHAINED_HASHES", dir_ / "log"}});
  EXPECT_EQ(shown.status, 5) << shown.err;
  EXPECT_FALSE(parse_log(read_text(dir_ / "log")).empty());
}

TEST_F(Headless, ARecordingThatCannotBeWrittenLeavesTheOldFileAndEndsWithStatusFour) {
  // The "still" cases have no time limit; their script presses Esc at 2 s.
  write_text(dir_ / "keys", "2000 down esc\n2050 up esc\n");
  const std::string shot = dir_ / "shot-00000500.png", log = dir_ / "log";
  struct Case {
    std::string mode;
    Environment env;
    std::string kept;  // the file an earlier run left
    std::string message;
  };
  const Case cases[] = {
      {"still", {{"UNCHAINED_KEYS", dir_ / "keys"}, {"UNCHAINED_SHOTS", "500"}, {"UNCHAINED_OUT", dir_.path()}},
       shot, "shot at 500 ms not written: " + shot},
      {"still", {{"UNCHAINED_KEYS", dir_ / "keys"}, {"UNCHAINED_HASHES", log}}, log,
       "the frame log " + log + " was not written completely"},
      // Status 4 in place of the time limit's 3.
      {"forever", {{"UNCHAINED_TIME_LIMIT_MS", "2000"}, {"UNCHAINED_HASHES", log}}, log,
       "the frame log " + log + " was not written completely"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Known content in place beforehand shows whether the failed write touched the old file.
    write_text(c.kept, "what an earlier run left");
    Finished result;
    {
      // Room for the messages, not for a 320 x 200 picture or 2 s of frames.
      FileSizeLimit disk_full(1024);
      result = run(c.mode, c.env);
    }
    EXPECT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.status, 4) << result.err;
    EXPECT_THAT(result.err, HasSubstr(c.message));
    EXPECT_THAT(result.err, HasSubstr("the run ends with status 4"));
    EXPECT_EQ(read_text(c.kept), "what an earlier run left");
    // directory_iterator leaves out "." and "..", so a name with a leading dot is a real file left
    // behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary file left: " << entry.path();
  }
}

TEST_F(Headless, BadSettingStopsTheProgramBeforeItStarts) {
  write_text(dir_ / "keys", "10 down a\n20 up aa\n");
  struct Case {
    Environment env;
    std::string message;
  };
  // /dev/zero has no end, so it must be refused by its type before anything reads it to the end.
  // UNCHAINED_SCALE is checked even though the run is headless.
  const Case cases[] = {
      {{{"UNCHAINED_FRONTEND", "terminal"}}, "UNCHAINED_FRONTEND: unknown front end 'terminal'"},
      {{{"UNCHAINED_KEYS", dir_ / "keys"}}, "UNCHAINED_KEYS: " + (dir_ / "keys") + ":2: unknown key 'aa'"},
      {{{"UNCHAINED_KEYS", dir_ / "none"}}, "UNCHAINED_KEYS: cannot read " + (dir_ / "none")},
      {{{"UNCHAINED_KEYS", "/dev/zero"}}, "UNCHAINED_KEYS: cannot read /dev/zero: it is not a regular file"},
      {{{"UNCHAINED_HASHES", dir_.path()}}, "UNCHAINED_HASHES: cannot create " + dir_.path() + ": Is a directory"},
      {{{"UNCHAINED_SHOTS", "100,x"}}, "UNCHAINED_SHOTS: bad time 'x'"},
      {{{"UNCHAINED_TIME_LIMIT_MS", "lots"}}, "UNCHAINED_TIME_LIMIT_MS: bad number 'lots'"},
      {{{"UNCHAINED_OUT", dir_ / "none"}}, "UNCHAINED_OUT: '" + (dir_ / "none") + "' is not a writable directory"},
      {{{"UNCHAINED_HASHES", dir_ / "none/log"}}, "UNCHAINED_HASHES: cannot create " + (dir_ / "none/log")},
      {{{"UNCHAINED_RECORD", dir_.path()}}, "UNCHAINED_RECORD: cannot create " + dir_.path() + ": Is a directory"},
      {{{"UNCHAINED_SCALE", "big"}}, "UNCHAINED_SCALE: unknown scaling 'big'"},
  };
  for (const Case& c : cases) {
    Environment env = c.env;
    // Leaves the first case's "terminal" in place; the other cases get "headless", so that only
    // the setting under test is wrong.
    env.emplace("UNCHAINED_FRONTEND", "headless");
    const Finished result = run_program({probe_path(), "still"}, env, dir_.path());
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_THAT(result.err, HasSubstr(c.message));
    EXPECT_THAT(result.err, HasSubstr("not started"));
    // Empty output shows that the program's own code printed nothing before the refusal.
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(Headless, NoDisplayMeansHeadlessWithANotice) {
  // Goes round run(), which would set the front end itself. Both display variables are emptied so
  // that the result does not depend on the desktop the tests run under. Status 3 then shows that
  // the program did run, up to its limit.
  Environment env{{"UNCHAINED_TIME_LIMIT_MS", "100"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  const Finished result = run_program({probe_path(), "forever"}, env, dir_.path());
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_THAT(result.err, HasSubstr("running headless"));
}

TEST_F(Headless, WindowWithoutADisplayIsABadSetting) {
  // Here the window is asked for by name, so there is no fallback to headless: the run is refused
  // with status 2.
  Environment env{{"UNCHAINED_FRONTEND", "window"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  const Finished result = run_program({probe_path(), "still"}, env, dir_.path());
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_THAT(result.err, HasSubstr("UNCHAINED_FRONTEND: the window front end needs a display"));
}

}  // namespace
}  // namespace pc::host::testing
