// Reading the front ends' settings: the key script, the shot list, numbers,
// and the messages that name a bad setting.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "host/host_settings.h"
#include "tests/host/run_program.h"

namespace pc::host {
namespace {

using ::testing::HasSubstr;

// Eight lines give six events, since the comment line and the blank line yield none. The script
// also mixes tabs, repeated spaces, a trailing comment and a CRLF ending, and has two pairs of
// events at equal times (120 and 900 ms), which the order rule must allow.
TEST(KeyScript, ReadsEventsWithCommentsBlankLinesAndAnyCase) {
  const std::string script =
      "# start the game\n"
      "\n"
      "0 down enter\n"
      "  120\tup   ENTER   # released\r\n"
      "120 down lshift\n"
      "500 down f12\n"
      "900 up kp_enter\n"
      "900 down 7";  // no newline at the end
  std::vector<KeyScriptEvent> events;
  std::string error;
  ASSERT_TRUE(parse_key_script(script, "keys.txt", events, error)) << error;
  // An ASSERT, because the checks below index up to events[5].
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].ms, 0u);
  EXPECT_EQ(events[0].key, Key::Enter);
  EXPECT_TRUE(events[0].pressed);
  EXPECT_EQ(events[1].ms, 120u);
  EXPECT_EQ(events[1].key, Key::Enter);
  EXPECT_FALSE(events[1].pressed);
  EXPECT_EQ(events[2].key, Key::LeftShift);
  EXPECT_EQ(events[3].key, Key::F12);
  EXPECT_EQ(events[4].key, Key::KeypadEnter);
  EXPECT_EQ(events[5].key, Key::Digit7);
  EXPECT_EQ(events[5].ms, 900u);
}

// Takes each key through its name and back. Two keys sharing a name would fail the comparison, as
// one of them would come back as the other.
TEST(KeyScript, EveryKeyOfTheKeyboardHasAName) {
  std::string script;
  for (size_t i = 0; i < static_cast<size_t>(Key::Count); ++i)
    script += "10 down " + std::string(key_info(static_cast<Key>(i)).name) + "\n";
  std::vector<KeyScriptEvent> events;
  std::string error;
  ASSERT_TRUE(parse_key_script(script, "all", events, error)) << error;
  ASSERT_EQ(events.size(), static_cast<size_t>(Key::Count));
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].key, static_cast<Key>(i));
}

TEST(KeyScript, BadLinesAreReportedWithFileAndLine) {
  struct Case {
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {"10 down esc\nfoo\n", "k.txt:2: expected '<ms> down|up <key>'"},
      {"10 down\n", "k.txt:1: expected '<ms> down|up <key>'"},
      {"10 down esc now\n", "k.txt:1: expected '<ms> down|up <key>'"},
      {"ten down esc\n", "k.txt:1: bad time 'ten'"},
      {"-5 down esc\n", "k.txt:1: bad time '-5'"},
      {"1.5 down esc\n", "k.txt:1: bad time '1.5'"},
      {"99999999999999999999 down esc\n", "k.txt:1: bad time"},
      {"10 press esc\n", "k.txt:1: expected down or up, not 'press'"},
      {"10 down escape\n", "k.txt:1: unknown key 'escape'"},
      {"# fine\n\n10 down a\n20 up a\n15 down b\n", "k.txt:5: time 15 ms is before the previous event's 20 ms"},
      // A line is quoted by its first 80 bytes at most, control bytes escaped.
      {"10 down \x1b[2J" + std::string(300, 'k') + "\n",
       "k.txt:1: unknown key '\\x1B[2J" + std::string(76, 'k') + "...'"},
      {"10\x01" "down a b\n", "k.txt:1: bad time '10\\x01down'"},
  };
  for (const Case& c : cases) {
    // One event is put in beforehand so that a failed parse can be seen neither to clear the list
    // nor to add to it, even when good lines came before the bad one.
    std::vector<KeyScriptEvent> events{{1, Key::A, true}};
    std::string error;
    EXPECT_FALSE(parse_key_script(c.script, "k.txt", events, error)) << c.script;
    // A raw escape byte in the message could drive the terminal it is printed on.
    EXPECT_EQ(error.find('\x1b'), std::string::npos);
    EXPECT_THAT(error, HasSubstr(c.message)) << c.script;
    EXPECT_EQ(events.size(), 1u) << "a bad script leaves the events as they were";
  }
}

TEST(KeyScript, EveryEventWrittenAsALineReadsBackTheSame) {
  std::vector<KeyScriptEvent> written;
  std::string script;
  for (size_t i = 0; i < static_cast<size_t>(Key::Count); ++i) {
    // Times rise by 7 ms to satisfy the script's order rule, and even indexes are presses: index 3
    // is a release at 21 ms. No newline is added between events, so key_script_line has to end its
    // own line.
    written.push_back(KeyScriptEvent{i * 7, static_cast<Key>(i), i % 2 == 0});
    script += key_script_line(written.back());
  }
  std::vector<KeyScriptEvent> read;
  std::string error;
  ASSERT_TRUE(parse_key_script(script, "written", read, error)) << error;
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].ms, written[i].ms);
    EXPECT_EQ(read[i].key, written[i].key);
    EXPECT_EQ(read[i].pressed, written[i].pressed);
  }
}

TEST(Milliseconds, AcceptsWholeNumbersThatFitThePcClock) {
  uint64_t ms = 0;
  EXPECT_TRUE(parse_milliseconds("0", ms));
  EXPECT_EQ(ms, 0u);
  EXPECT_TRUE(parse_milliseconds("600000", ms));
  EXPECT_EQ(ms, 600000u);
  EXPECT_TRUE(parse_milliseconds(std::to_string(kMaxMilliseconds), ms));
  EXPECT_EQ(ms, kMaxMilliseconds);
  // The whole text must be digits, with no blank, sign, prefix or exponent. 18446744073709552 fits
  // a uint64_t, so it has to be refused by the limit on milliseconds, while the run of nines is
  // too large for the type itself.
  for (const char* bad : {"", " 1", "1 ", "+1", "0x10", "1e3", "18446744073709552", "99999999999999999999999"})
    EXPECT_FALSE(parse_milliseconds(bad, ms)) << bad;
}

TEST(ShotList, SortsAndDropsRepeatsAndRejectsBadItems) {
  std::vector<uint64_t> shots;
  std::string error;
  // The blank after the first comma is accepted, although parse_milliseconds itself refuses " 1".
  ASSERT_TRUE(parse_shot_list("2000, 1000,2000,0", shots, error)) << error;
  EXPECT_EQ(shots, (std::vector<uint64_t>{0, 1000, 2000}));
  // An empty item is a bad time too, so a comma at either end or a doubled one fails the list.
  for (const char* bad : {"", "1000,", ",1000", "1000,,2000", "1000;2000", "1s"}) {
    EXPECT_FALSE(parse_shot_list(bad, shots, error)) << bad;
    EXPECT_THAT(error, HasSubstr("bad time")) << bad;
  }
}

// Feeds read_settings from a map through a lookup function, so the tests never alter the
// environment of their own process. The map is kept in env_ because the lookup hands out pointers
// into its strings; they hold until the next read() replaces it. Within pc::host, plain testing
// means pc::host::testing, hence the leading :: for the GoogleTest names.
class SettingsFromEnvironment : public ::testing::Test {
 protected:
  bool read(std::map<std::string, std::string> env) {
    env_ = std::move(env);
    return read_settings(
        [this](const char* name) -> const char* {
          auto it = env_.find(name);
          // Null stands for a variable that is not set, as with getenv, which keeps it distinct
          // from one set to an empty string.
          return it == env_.end() ? nullptr : it->second.c_str();
        },
        settings_, error_);
  }
  std::map<std::string, std::string> env_;
  host::Settings settings_;
  std::string error_;
  testing::TempDir dir_;
};

TEST_F(SettingsFromEnvironment, DefaultsWhenNothingIsSet) {
  ASSERT_TRUE(read({})) << error_;
  EXPECT_EQ(settings_.front_end, FrontEndChoice::Automatic);
  EXPECT_TRUE(settings_.keys.empty());
  EXPECT_TRUE(settings_.shots_ms.empty());
  EXPECT_EQ(settings_.out_dir, ".");
  EXPECT_TRUE(settings_.hashes_path.empty());
  EXPECT_EQ(settings_.time_limit_ms, 600000u);
  EXPECT_TRUE(settings_.record_path.empty());
  EXPECT_EQ(settings_.scale, ScaleMode::Sharp);
  EXPECT_EQ(settings_.aspect, Aspect::FourByThree);
  EXPECT_EQ(settings_.renderer, "");
}

// Each value differs from the default checked in the test above, so a setting that was ignored
// would show. The hashes and record files do not exist beforehand, and "Integer" is capitalised to
// show that case does not matter.
TEST_F(SettingsFromEnvironment, ReadsEverySetting) {
  testing::write_text(dir_ / "keys", "100 down space\n200 up space\n");
  ASSERT_TRUE(read({{"UNCHAINED_FRONTEND", "headless"},
                    {"UNCHAINED_KEYS", dir_ / "keys"},
                    {"UNCHAINED_SHOTS", "500,250"},
                    {"UNCHAINED_OUT", dir_.path()},
                    {"UNCHAINED_HASHES", dir_ / "hashes"},
                    {"UNCHAINED_TIME_LIMIT_MS", "1234"},
                    {"UNCHAINED_RECORD", dir_ / "record"},
                    {"UNCHAINED_SCALE", "Integer"},
                    {"UNCHAINED_ASPECT", "square"},
                    {"UNCHAINED_RENDERER", "software"}}))
      << error_;
  EXPECT_EQ(settings_.record_path, dir_ / "record");
  EXPECT_EQ(settings_.scale, ScaleMode::Integer);
  EXPECT_EQ(settings_.aspect, Aspect::Square);
  EXPECT_EQ(settings_.renderer, "software");
  EXPECT_EQ(settings_.front_end, FrontEndChoice::Headless);
  ASSERT_EQ(settings_.keys.size(), 2u);
  EXPECT_EQ(settings_.keys[1].ms, 200u);
  EXPECT_EQ(settings_.shots_ms, (std::vector<uint64_t>{250, 500}));
  EXPECT_EQ(settings_.out_dir, dir_.path());
  EXPECT_EQ(settings_.hashes_path, dir_ / "hashes");
  EXPECT_EQ(settings_.time_limit_ms, 1234u);
  ASSERT_TRUE(read({{"UNCHAINED_FRONTEND", "window"}}));
  EXPECT_EQ(settings_.front_end, FrontEndChoice::Window);
}

TEST_F(SettingsFromEnvironment, BadSettingsAreNamed) {
  testing::write_text(dir_ / "bad-keys", "100 down space\n200 up spacebar\n");
  testing::write_text(dir_ / "a-file", "");
  // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  // One byte over the cap; sparse, so it costs no disk.
  testing::write_text(dir_ / "huge", "");
  ASSERT_EQ(::truncate((dir_ / "huge").c_str(), static_cast<off_t>(kMaxKeyScriptBytes + 1)), 0);
  struct Case {
    std::string name, value, message;
  };
  // A fault inside a key script carries both names, the variable's and then the file's with its
  // line. A time limit of 0 is refused although parse_milliseconds accepts "0", and the output
  // directory must already exist: a missing one is an error, as is a plain file in its place.
  const Case cases[] = {
      {"UNCHAINED_FRONTEND", "vga", "UNCHAINED_FRONTEND: unknown front end 'vga'"},
      {"UNCHAINED_KEYS", dir_ / "missing", "UNCHAINED_KEYS: cannot read " + (dir_ / "missing")},
      {"UNCHAINED_KEYS", dir_.path(), "UNCHAINED_KEYS: cannot read " + dir_.path() + ": Is a directory"},
      {"UNCHAINED_KEYS", dir_ / "bad-keys", "UNCHAINED_KEYS: " + (dir_ / "bad-keys") + ":2: unknown key 'spacebar'"},
      // Inputs without end: refused rather than read until memory runs out.
      {"UNCHAINED_KEYS", "/dev/zero", "UNCHAINED_KEYS: cannot read /dev/zero: it is not a regular file"},
      {"UNCHAINED_KEYS", dir_ / "fifo", "UNCHAINED_KEYS: cannot read " + (dir_ / "fifo") + ": it is not a regular file"},
      {"UNCHAINED_KEYS", dir_ / "huge", "UNCHAINED_KEYS: cannot read " + (dir_ / "huge") + ": it is larger than 16 MiB"},
      // A name's control bytes are escaped, as a line's are.
      {"UNCHAINED_KEYS", "keys\x1b[2J\x03", "UNCHAINED_KEYS: cannot read keys\\x1B[2J\\x03: No such file"},
      {"UNCHAINED_SHOTS", "100,abc", "UNCHAINED_SHOTS: bad time 'abc'"},
      {"UNCHAINED_OUT", dir_ / "missing", "UNCHAINED_OUT: '" + (dir_ / "missing") + "' is not a writable directory"},
      {"UNCHAINED_OUT", dir_ / "a-file", "is not a writable directory"},
      {"UNCHAINED_TIME_LIMIT_MS", "10min", "UNCHAINED_TIME_LIMIT_MS: bad number '10min'"},
      {"UNCHAINED_TIME_LIMIT_MS", "0", "UNCHAINED_TIME_LIMIT_MS: bad number '0'"},
      {"UNCHAINED_SCALE", "smooth", "UNCHAINED_SCALE: unknown scaling 'smooth' (sharp, integer or stretch)"},
      {"UNCHAINED_ASPECT", "16:9", "UNCHAINED_ASPECT: unknown aspect '16:9' (4:3 or square)"},
      {"UNCHAINED_RENDERER", "open gl", "UNCHAINED_RENDERER: bad renderer name 'open gl'"},
  };
  for (const Case& c : cases) {
    // Only the one variable is set for each case, so no other setting can be the cause of the
    // failure.
    EXPECT_FALSE(read({{c.name, c.value}})) << c.name << "=" << c.value;
    EXPECT_THAT(error_, HasSubstr(c.message)) << c.name << "=" << c.value;
  }
}

}  // namespace
}  // namespace pc::host
