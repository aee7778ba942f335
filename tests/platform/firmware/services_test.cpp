// DOS and BIOS services: delete file, text output, the far heap's guard,
// video mode and refresh control, and frames shown by the machine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/memory/far_heap.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/machine/machine.h"
#include "platform/memory/memory_map.h"
#include "tests/support/test_machine.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using namespace memory_map;
using testing::boot_headless;
using testing::capture;
using host::CaptureFrontEnd;
using testing::run_for;

// A zero-terminated string in a far-heap block, as a program passes a name.
FarPtr<uint8_t> far_string(const std::string& text) {
  // The extra byte is for the terminator, so an empty string still asks for a block of one byte.
  FarPtr<uint8_t> p = far_malloc(static_cast<uint32_t>(text.size() + 1));
  for (size_t i = 0; i < text.size(); ++i) p[static_cast<int32_t>(i)] = static_cast<uint8_t>(text[i]);
  p[static_cast<int32_t>(text.size())] = 0;
  return p;
}

// DOS function 41h takes the name at DS:DX. The registers are returned whole, so the caller can
// test carry first and then read the error code in AX.
Regs delete_file(FarPtr<uint8_t> name) {
  Regs r;
  r.set_ah(0x41);
  r.ds = name.segment();
  r.dx = name.offset();
  int86(0x21, r);
  return r;
}

// Gives each test a freshly booted machine and a host directory for its files. The process id in
// the directory's name keeps test processes running at the same time apart.
class Services : public ::testing::Test {
 protected:
  void SetUp() override {
    boot_headless();
    dir_ = fs::temp_directory_path() / ("unchained-machine-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code passed in, a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(Services, DeleteFileRemovesItAndReportsWhatDosReports) {
  fs::path file = dir_ / "debug.dat";
  std::ofstream(file) << "x";
  Regs r = delete_file(far_string(file.string()));
  EXPECT_FALSE(r.carry);
  EXPECT_FALSE(fs::exists(file));

  r = delete_file(far_string(file.string()));
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, 2);  // file not found

  fs::create_directory(dir_ / "sub");
  r = delete_file(far_string((dir_ / "sub").string()));
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, 5);  // access denied
  EXPECT_TRUE(fs::exists(dir_ / "sub"));

  r = delete_file(far_string(""));
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, 2);
}

TEST_F(Services, DeleteFileIsRelativeToTheCurrentDirectoryAndNeverAShell) {
  // The current directory belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  fs::path old = fs::current_path();
  fs::current_path(dir_);
  std::ofstream("victim.txt") << "x";
  std::ofstream("keep.txt") << "x";
  EXPECT_TRUE(delete_file(far_string("*.txt")).carry);             // no wildcards
  EXPECT_TRUE(delete_file(far_string("keep.txt; rm victim.txt")).carry);  // no shell
  EXPECT_TRUE(fs::exists("victim.txt"));
  EXPECT_TRUE(fs::exists("keep.txt"));
  // The plain name succeeds in the same directory, so the two refusals above came from the names
  // themselves.
  EXPECT_FALSE(delete_file(far_string("victim.txt")).carry);
  EXPECT_FALSE(fs::exists("victim.txt"));
  fs::current_path(old);
}

TEST_F(Services, DeleteFileTakesDosNamesAndDeletesOnlyFiles) {
  fs::path old = fs::current_path();
  fs::current_path(dir_);
  fs::create_directory("DATA");
  std::ofstream("DATA/ACAD.MAP") << "x";
  EXPECT_FALSE(delete_file(far_string("DATA\\ACAD.MAP")).carry);
  EXPECT_FALSE(fs::exists("DATA/ACAD.MAP"));
  ASSERT_EQ(mkfifo("DATA/PIPE", 0600), 0);
  Regs r = delete_file(far_string("DATA\\PIPE"));
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, 5);  // access denied, as for a directory
  EXPECT_TRUE(fs::exists("DATA/PIPE"));
  fs::current_path(old);
}

TEST_F(Services, DeleteFileWithAnUnterminatedNameFails) {
  FarPtr<uint8_t> block = far_malloc(0x10000);
  // All 65536 bytes are filled, so the block holds no terminator for the name scan to stop at.
  for (int32_t i = 0; i < 0x10000; ++i) block[i] = 'a';
  Regs r = delete_file(block);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, 3);  // path not found
}

TEST_F(Services, FreeOfSomethingThatIsNoLiveBlockIsAnError) {
  FarPtr<uint8_t> block = far_malloc(100);
  ASSERT_FALSE(block.is_null());
  // Measured while the block is still held, so the figure must rise once the one valid free has
  // gone through, whatever the rejected frees around it did.
  uint32_t left = far_core_left();
  EXPECT_THROW(far_free(block + 1), FarHeapError);
  EXPECT_THROW(far_free(FarAddr{0x9000, 0}), FarHeapError);
  far_free(block);
  EXPECT_THROW(far_free(block), FarHeapError);  // twice
  EXPECT_GT(far_core_left(), left);
  // Freeing the null pointer is allowed and does nothing, as with the C library's free.
  EXPECT_NO_THROW(far_free(FarAddr{}));
}

TEST_F(Services, HostBytesOfFarMemoryAreTheRamItselfAndOnlyWithinConventionalMemory) {
  const FarPtr<uint8_t> block = far_malloc(100);
  uint8_t* bytes = far_host_bytes(block, 100);
  ASSERT_NE(bytes, nullptr);
  // The two views are tested in both directions: a host write read back by a peek, then a poke
  // read back through the host pointer.
  bytes[5] = 0x77;
  EXPECT_EQ(peek_byte(block.segment(), static_cast<uint16_t>(block.offset() + 5)), 0x77);
  poke_byte(block.segment(), static_cast<uint16_t>(block.offset() + 99), 0x12);
  EXPECT_EQ(bytes[99], 0x12);
  far_free(block);
  // The spans are chosen to miss by one byte. 2000:FFF0 has 10h bytes left in its segment, so 11h
  // runs past FFFF. 9FFF:0000 is linear 9FFF0h, so 10h bytes end at 9FFFFh and the 11th touches
  // A0000h. FFFF:0010 is linear 100000h, the first byte above the mebibyte.
  const struct {
    FarAddr at;
    size_t count;
    const char* what;
  } refused[] = {
      {FarAddr{}, 1, "the null pointer"},
      {FarAddr{0x2000, 0xFFF0}, 0x11, "a span round the end of its segment"},
      {FarAddr{0x9FFF, 0}, 0x11, "a span into video memory"},
      {FarAddr{0xA000, 0}, 1, "video memory"},
      {FarAddr{0xFFFF, 0x0010}, 1, "above the first mebibyte"},
  };
  for (const auto& r : refused) EXPECT_EQ(far_host_bytes(FarPtr<uint8_t>(r.at), r.count), nullptr) << r.what;
  EXPECT_NE(far_host_bytes(FarPtr<uint8_t>(FarAddr{0x9FFF, 0}), 0x10), nullptr) << "up to the last byte below A0000";
}

TEST_F(Services, TextGoesToStandardOutput) {
  ::testing::internal::CaptureStdout();
  Regs r;
  for (char c : std::string("Hi")) {
    r.set_ah(0x0E);
    r.set_al(static_cast<uint8_t>(c));
    int86(0x10, r);
  }
  r = Regs{};
  r.set_ah(0x02);
  r.dx = '!';
  int86(0x21, r);
  // Function 09h prints up to the dollar sign and leaves the sign out, so neither it nor the word
  // after it may appear in the output.
  FarPtr<uint8_t> text = far_string(" dollar$ignored");
  r = Regs{};
  r.set_ah(0x09);
  r.ds = text.segment();
  r.dx = text.offset();
  int86(0x21, r);
  FarPtr<uint8_t> more = far_string(" handle");
  r = Regs{};
  // Function 40h writes CX bytes to the handle in BX, and handle 1 is standard output. The length
  // comes from the count and not from a terminator: " handle" is 7 bytes, and AX returns the
  // number written.
  r.set_ah(0x40);
  r.bx = 1;
  r.cx = 7;
  r.ds = more.segment();
  r.dx = more.offset();
  int86(0x21, r);
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Hi! dollar handle");
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.ax, 7);
}

TEST_F(Services, UnknownDosFunctionSetsCarry) {
  Regs r;
  r.set_ah(0x99);
  int86(0x21, r);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, 1);
}

void set_mode(uint8_t mode) {
  Regs r;
  r.set_ah(0x00);
  r.set_al(mode);
  int86(0x10, r);
}

// A frame without any bytes counts as black too, so a test should first see a lit frame before it
// relies on a black one.
bool all_black(const Frame& f) {
  for (uint8_t v : f.rgb)
    if (v) return false;
  return true;
}

TEST_F(Services, GraphicsModeFramesArePresentedSeventyASecond) {
  // The second spent in text mode must add no frames, so the count read after the mode set belongs
  // to the graphics second alone.
  run_for(kSecond);
  EXPECT_EQ(capture().frame_count(), 0u);  // text mode shows no 256-colour frames
  set_mode(0x13);
  EXPECT_EQ(peek_byte(kBiosDataSegment, kBdaVideoMode), 0x13);
  EXPECT_EQ(peek_word(kBiosDataSegment, kBdaScreenColumns), 40);
  EXPECT_EQ(get_vect(0x43).addr(), (FarAddr{kRomSegment, kFontOffset}));
  run_for(kSecond);
  // One frame either way is allowed for where the second begins and ends within a refresh.
  EXPECT_NEAR(static_cast<double>(capture().frame_count()), 70.0, 1.0);
  EXPECT_EQ(machine().frames_shown(), capture().frame_count());
  const auto& shown = capture().shown();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.front().number, 1u);
  EXPECT_EQ(shown[1].number, 2u);
  EXPECT_LT(shown[0].time, shown[1].time);
}

// A front end that only counts frames is spared the scan-out, but is shown
// the same frames at the same moments as one that looks at every pixel.
TEST_F(Services, AFrontEndThatLooksAtNoPixelsIsShownTheSameFrames) {
  // Built with 0, it must report that it does not look at frames, which the run below checks. It
  // keeps its own list of numbers and times, so the comparison does not depend on what the base
  // class stores.
  class Counter : public CaptureFrontEnd {
   public:
    Counter() : CaptureFrontEnd(0) {}
    void present(const Frame& frame, uint64_t number, PcTime time) override {
      CaptureFrontEnd::present(frame, number, time);
      seen.push_back({number, time});
    }
    std::vector<Shown> seen;
  };
  const auto frames_of_a_run = [](std::unique_ptr<CaptureFrontEnd> front_end) {
    // The reference is taken before the move, because the pointer is empty afterwards. The frames
    // are copied out before the next run reboots with another front end.
    CaptureFrontEnd& shown = *front_end;
    reboot(std::move(front_end));
    run_for(100 * kMillisecond);
    set_mode(0x13);
    run_for(kSecond / 2);
    set_mode(0x03);
    run_for(100 * kMillisecond);
    std::vector<std::pair<uint64_t, PcTime>> frames;
    if (auto* counter = dynamic_cast<Counter*>(&shown)) {
      EXPECT_FALSE(counter->looks_at_frames());
      for (const auto& f : counter->seen) frames.emplace_back(f.number, f.time);
    } else {
      EXPECT_TRUE(shown.looks_at_frames());
      for (const auto& f : shown.shown()) frames.emplace_back(f.number, f.time);
    }
    EXPECT_EQ(machine().frames_shown(), frames.size());
    return frames;
  };
  const auto counted = frames_of_a_run(std::make_unique<Counter>());
  const auto looked_at = frames_of_a_run(std::make_unique<CaptureFrontEnd>());
  // Only the half second in mode 13h shows frames: 70 / 2 = 35. The text mode stretches before and
  // after it add none.
  EXPECT_NEAR(static_cast<double>(counted.size()), 35.0, 1.0);
  EXPECT_EQ(counted, looked_at);
}

TEST_F(Services, RefreshControlBlanksTheDisplayedFrame) {
  set_mode(0x13);
  // 64000 is 320 x 200 at one byte a pixel, and colour 15 is white in the default palette.
  for (uint16_t i = 0; i < 64000; ++i) poke_byte(0xA000, i, 15);
  run_for(50 * kMillisecond);
  ASSERT_FALSE(all_black(capture().last_frame()));
  Regs r;
  // Function 12h with BL = 36h switches the refresh: AL = 1 turns it off and AL = 0 turns it on.
  // AL comes back as 12h when the function is supported.
  r.set_ah(0x12);
  r.set_bl(0x36);
  r.set_al(1);
  int86(0x10, r);
  EXPECT_EQ(r.al(), 0x12);
  // 50 ms is about three and a half refreshes at 70 Hz, so the last frame captured began after the
  // switch.
  run_for(50 * kMillisecond);
  EXPECT_TRUE(all_black(capture().last_frame()));
  // AL came back as 12h and has to be loaded again. BL is not reloaded, so this call counts on it
  // still holding 36h.
  r.set_ah(0x12);
  r.set_al(0);
  int86(0x10, r);
  EXPECT_EQ(r.al(), 0x12);
  run_for(50 * kMillisecond);
  // No pixel has been redrawn since, so this also shows that blanking left video memory alone.
  EXPECT_FALSE(all_black(capture().last_frame()));
}

// One run of a small program: a colour stepped at every tick by a 1Ch hook,
// pixels drawn while a scripted key is waiting; the frames are its result.
InterruptVector old_tick;

// Selects DAC entry 3 and writes red, green and blue in that order. The mask keeps the tick count
// within six bits: tick 65 gives red 1. The old handler is called last so that the chain stays
// whole.
void step_colour_on_tick() {
  out_byte(0x3C8, 3);
  out_byte(0x3C9, static_cast<uint8_t>(peek_byte(kBiosDataSegment, kBdaTimerTicks) & 63));
  out_byte(0x3C9, 0);
  out_byte(0x3C9, 0);
  old_tick();
}

// Reboots first so that both runs start from the same state, then returns the time and hash of
// each captured frame. Colours 0 to 6 repeat across the screen, so the stepped entry 3 is visible
// from the start.
std::vector<std::pair<PcTime, uint64_t>> run_program_once() {
  Machine& m = boot_headless();
  set_mode(0x13);
  for (uint16_t i = 0; i < 64000; ++i) poke_byte(0xA000, i, static_cast<uint8_t>(i % 7));
  old_tick = get_vect(0x1C);
  set_vect(0x1C, step_colour_on_tick);
  // The key events are set in machine time and not host time, so they fall at the same point of
  // every run.
  m.schedule(200 * kMillisecond, [&m] { m.keyboard().key_event(Key::A, true); });
  m.schedule(900 * kMillisecond, [&m] { m.keyboard().key_event(Key::A, false); });
  for (uint16_t i = 0; i < 20; ++i) {
    run_for(50 * kMillisecond);
    Regs r;
    r.set_ah(0x01);
    // Function 01h only looks at the keyboard buffer and leaves the key there, so the key pressed
    // at 200 ms goes on being reported in later rounds. A clear zero flag means that a key is
    // waiting.
    int86(0x16, r);
    // 321 is one row and one pixel, so round i draws at column i of row i: round 10 writes offset
    // 3210, which is (10, 10).
    if (!r.zero) poke_byte(0xA000, static_cast<uint16_t>(i * 321), 5);
  }
  set_vect(0x1C, old_tick);
  std::vector<std::pair<PcTime, uint64_t>> frames;
  for (size_t i = 0; i < capture().frames().size(); ++i)
    frames.emplace_back(capture().shown()[i].time, capture().frames()[i].hash());
  return frames;
}

TEST_F(Services, SameProgramAndEventsGiveTheSameFrames) {
  auto first = run_program_once();
  auto second = run_program_once();
  // 20 rounds of 50 ms are one second, or about 70 frames. The floor of 60 keeps two empty or very
  // short runs from passing as equal.
  ASSERT_GE(first.size(), 60u);
  EXPECT_EQ(first, second);
  EXPECT_NE(first.front().second, first.back().second);  // the run did change the picture
}

}  // namespace
}  // namespace pc
