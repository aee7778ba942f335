// The utilities: BIOS keyboard reads with and without the multi-key handler,
// the BIOS wait, refresh control, byte packing, text helpers and DOS files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "input/input.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/machine/machine.h"
#include "platform/memory/memory_map.h"
#include "tests/support/test_machine.h"

namespace {

using pc::Key;
namespace map = pc::memory_map;

constexpr pc::PcTime kSettle = 20 * pc::kMillisecond;

// Shared setup for the utilities: a fresh headless machine with the multi-key handler marked as
// not installed, so the BIOS receives the keys. The helpers type on the emulated keyboard and move
// text between host strings and far memory.
class Utilities : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless();
    MULTI_KEY_FLAG = 0;
    Multi_Clear();
  }
  void TearDown() override { Restore_Key(); }

  // Sends both the press and the release, so no key stays down to repeat into the BIOS buffer
  // during later waits.
  void tap(Key key) {
    pc::machine().keyboard().key_event(key, true);
    pc::testing::run_for(kSettle);
    pc::machine().keyboard().key_event(key, false);
    pc::testing::run_for(kSettle);
  }

  // A zero-terminated copy of text on the far heap, followed by a guard byte.
  pc::FarPtr<char> far_text(const std::string& text) {
    // Two bytes more than the text: one for the terminator and one for the guard that reveals a
    // write past the end. The caller frees the block.
    pc::FarPtr<char> p = pc::far_malloc(static_cast<uint32_t>(text.size() + 2)).as<char>();
    for (size_t i = 0; i < text.size(); ++i) p[static_cast<int32_t>(i)] = text[i];
    p[static_cast<int32_t>(text.size())] = '\0';
    p[static_cast<int32_t>(text.size() + 1)] = '#';
    return p;
  }
  static std::string host_text(pc::FarPtr<char> p) {
    std::string out;
    for (int32_t i = 0; p[i] != '\0'; ++i) out.push_back(p[i]);
    return out;
  }
};

// The first byte is the high half of the word in both directions: 12h and 34h pack to 1234h, and
// ABCDh splits into ABh and CDh.
TEST_F(Utilities, PackingTwoBytes) {
  pc::FarPtr<uint8_t> bytes = pc::far_malloc(4);
  Char_To_Int(0x12, 0x34, bytes.as<uint16_t>());
  EXPECT_EQ(*bytes.as<uint16_t>(), 0x1234);
  Int_To_Char(0xABCD, bytes + 2, bytes + 3);
  EXPECT_EQ(bytes[2], 0xAB);
  EXPECT_EQ(bytes[3], 0xCD);
  pc::far_free(bytes);
}

struct PathCase {
  const char* path;
  const char* directory;
};

class Paths : public Utilities, public ::testing::WithParamInterface<PathCase> {};

// Runs each path through the far-pointer and the host-buffer forms of Get_Path(), which cut the
// string in place. For the 15 characters of C:\GAME\MAP.DAT the terminator is at index 15 and the
// guard at 16, which must survive.
TEST_P(Paths, KeepTheDirectoryAndStayInsideTheString) {
  std::string path = GetParam().path;
  pc::FarPtr<char> p = far_text(path);
  Get_Path(p);
  EXPECT_EQ(host_text(p), GetParam().directory);
  EXPECT_EQ(p[static_cast<int32_t>(path.size() + 1)], '#');
  pc::far_free(p);

  char host[32];
  std::memset(host, '#', sizeof host);
  std::memcpy(host, path.c_str(), path.size() + 1);
  Get_Path(host);
  EXPECT_EQ(std::string(host), GetParam().directory);
  EXPECT_EQ(host[path.size() + 1], '#');
}

// Without a terminator inside the capacity the buffer is left unchanged. In the second case the
// capacity of 4 just covers the terminator at index 3, so B at index 2 becomes zero while x and y
// beyond the capacity stay.
TEST_F(Utilities, PathInAHostBufferIsReadOnlyUpToItsCapacity) {
  char unterminated[6] = {'A', '\\', 'B', 'C', 'D', 'E'};
  Get_Path(unterminated);
  EXPECT_EQ(std::string(unterminated, sizeof unterminated), std::string("A\\BCDE")) << "no terminator: left alone";
  char cut[6] = {'A', '\\', 'B', '\0', 'x', 'y'};
  Get_Path(cut, 4);
  EXPECT_EQ(std::string(cut, sizeof cut), std::string("A\\\0\0xy", 6));
}

INSTANTIATE_TEST_SUITE_P(Cases, Paths,
                         ::testing::Values(PathCase{"C:\\GAME\\MAP.DAT", "C:\\GAME\\"},
                                           PathCase{"C:\\GAME\\", "C:\\GAME\\"},
                                           PathCase{"\\MAP.DAT", "\\"},
                                           PathCase{"GAME.EXE", ""},
                                           PathCase{"", ""}));

TEST_F(Utilities, NumberTextInTheSharedBuffer) {
  for (auto [value, text] : {std::pair<int16_t, const char*>{-32768, "-32768"}, {0, "0"}, {32767, "32767"},
                             {-1, "-1"}, {42, "42"}}) {
    EXPECT_EQ(host_text(str(value)), text);
  }
  // Compares the returned pointers, not the text. A caller that needs a number's text after the
  // next call must copy it first.
  EXPECT_EQ(str(1), str(2)) << "one buffer for every call";
  EXPECT_EQ(host_text(str(2)), "2");
}

// Get_Key() discards the earlier 'a' and returns 'b', leaving the buffer empty. Action_Key()
// returns 0 for no key, while F1 gives its scan code 3Bh shifted into the high byte.
TEST_F(Utilities, BiosKeysArriveWithoutTheHandler) {
  tap(Key::A);
  tap(Key::B);
  EXPECT_EQ(Get_Key(), 'b') << "the buffer is drained and the last key returned";
  EXPECT_EQ(Action_Key(), 0);
  tap(Key::F1);
  EXPECT_EQ(Action_Key(), 0x3B00) << "no character code: the scan code in the high byte";
}

TEST_F(Utilities, ActionKeyDoesNotWaitOnAnEmptyBuffer) {
  pc::PcTime before = pc::machine().now();
  EXPECT_EQ(Action_Key(), 0);
  EXPECT_LT(pc::machine().now() - before, pc::kMillisecond);
}

// The key events are scheduled before the call, because Get_Key() does not return until a key
// arrives. The machine's clock must keep running inside that wait for the press to happen at all.
TEST_F(Utilities, GetKeyWaitsForAKey) {
  pc::Machine& m = pc::machine();
  pc::PcTime press_at = m.now() + 300 * pc::kMillisecond;
  m.schedule(press_at, [&m] { m.keyboard().key_event(Key::Z, true); });
  m.schedule(press_at + 10 * pc::kMillisecond, [&m] { m.keyboard().key_event(Key::Z, false); });
  EXPECT_EQ(Get_Key(), 'z');
  EXPECT_GE(m.now(), press_at);
}

TEST_F(Utilities, ClearKeyEmptiesTheTypeAheadBuffer) {
  tap(Key::A);
  tap(Key::S);
  // Checks first that the two taps left something in the buffer, since otherwise the emptiness
  // after Clear_Key() would prove nothing.
  EXPECT_NE(pc::peek_word(map::kBiosDataSegment, map::kBdaKeyboardHead),
            pc::peek_word(map::kBiosDataSegment, map::kBdaKeyboardTail));
  Clear_Key();
  EXPECT_EQ(pc::peek_word(map::kBiosDataSegment, map::kBdaKeyboardHead),
            pc::peek_word(map::kBiosDataSegment, map::kBdaKeyboardTail));
  EXPECT_EQ(Action_Key(), 0);
}

TEST_F(Utilities, DelayWaitsItsMilliseconds) {
  pc::Machine& m = pc::machine();
  pc::PcTime before = m.now();
  Delay(0);
  EXPECT_LT(m.now() - before, pc::kMillisecond);
  before = m.now();
  Delay(1000);
  EXPECT_GE(m.now() - before, pc::kSecond);
  EXPECT_LT(m.now() - before, pc::kSecond + 2 * pc::kMillisecond);
}

// The BIOS counts about 18.2 ticks a second. The tolerance of one covers where in a tick period
// the delay happens to begin.
TEST_F(Utilities, DelayLetsTheTimerTick) {
  uint32_t before = pc::far_load<uint32_t>(pc::FarAddr{map::kBiosDataSegment, map::kBdaTimerTicks});
  Delay(1000);
  uint32_t after = pc::far_load<uint32_t>(pc::FarAddr{map::kBiosDataSegment, map::kBdaTimerTicks});
  EXPECT_NEAR(double(after - before), 18.2, 1.0);
}

TEST_F(Utilities, MonitorSwitchesTheScreenOffAndOn) {
  auto screen_off = [] {
    // Selects the VGA sequencer's clocking mode register, whose bit 5 (20h) turns the screen off.
    pc::out_byte(0x3C4, 0x01);
    return (pc::in_byte(0x3C5) & 0x20) != 0;
  };
  Monitor(0xFE);
  EXPECT_TRUE(screen_off());
  Monitor(0xFF);
  EXPECT_FALSE(screen_off());
}

TEST_F(Utilities, DeleteAndExistOnHostFiles) {
  const std::string name = "util_test_delete.tmp";
  std::FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  std::fclose(f);
  pc::FarPtr<char> far_name = far_text(name);
  EXPECT_EQ(File_Exist(far_name), 1);
  EXPECT_NE(Delete_File(far_name), -1);
  EXPECT_EQ(File_Exist(far_name), 0);
  EXPECT_EQ(Delete_File(far_name), -1);
  pc::far_free(far_name);
}

TEST_F(Utilities, ConstantNamesExistAndDelete) {
  const char* name = "util_test_const.tmp";
  std::FILE* f = std::fopen(name, "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // Taken before the calls with constant names, so that a far copy left behind by any of them
  // would show as a smaller figure at the end.
  const uint32_t heap_before = pc::far_core_left();
  EXPECT_EQ(File_Exist(name), 1);
  EXPECT_EQ(Delete_File(name), 0);
  EXPECT_EQ(File_Exist(name), 0);
  EXPECT_EQ(Delete_File(name), -1);
  EXPECT_EQ(pc::far_core_left(), heap_before) << "the copy DOS reads is freed again";
  EXPECT_EQ(File_Exist(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(File_Exist(""), 0);
}

// Existence here means a regular file. Opening a FIFO for reading normally blocks until a writer
// appears, so a check that simply opened the name could hang the test.
TEST_F(Utilities, OnlyARegularFileExists) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("util-exist-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "DATA");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before its existence is checked.
  std::ofstream(dir / "DATA" / "ACAD.MAP") << "map";
  struct Case {
    std::string name;
    uint8_t exists;
  };
  const Case cases[] = {
      {(dir / "DATA").string(), 0},           // a directory is not a file
      {(dir / "fifo").string(), 0},           // nor is a FIFO, and asking must not block
      {"/dev/zero", 0},
      {(dir / "DATA" / "ACAD.MAP").string(), 1},
      {dir.string() + "\\DATA\\ACAD.MAP", 1},  // written the DOS way
  };
  // Each name is asked for as a host string and again as far text, so both overloads must give the
  // same answer.
  for (const Case& c : cases) {
    EXPECT_EQ(File_Exist(c.name.c_str()), c.exists) << c.name;
    pc::FarPtr<char> far_name = far_text(c.name);
    EXPECT_EQ(File_Exist(far_name), c.exists) << c.name;
    pc::far_free(far_name);
  }
  fs::remove_all(dir);
}

}  // namespace
