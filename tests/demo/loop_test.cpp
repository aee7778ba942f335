// The demo on the emulated machine, driven piece by piece: start-up with its
// map report, the block of sprites in the tile strip, pacing and Esc, the
// moving sprite, and a shutdown that gives the far heap back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "demo/master.h"
#include "display/display.h"
#include "input/input.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/machine/machine.h"
#include "sprite/sprite.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_machine.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;
using pc::Key;

constexpr pc::PcTime kFrame = 14268123;  // 800 dots x 449 lines at 25.175 MHz

// A fresh machine, in a folder of the test's own that holds the demo's
// "acad.map" and "vorlan.spr" as the build makes them.
class DemoLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace("demo-loop");
    for (const char* file : {"acad.map", "vorlan.spr"})
      fs::copy_file(fs::path(UNCHAINED_BINARY_DIR) / "assets" / file, file);
    pc::testing::boot_headless(2);
    scroll_ = std::make_unique<Scroll>();  // opens debug.dat here
    MULTI_KEY_FLAG = 0;
    Multi_Clear();
    heap_before_ = pc::far_core_left();
    testing::internal::CaptureStdout();
    Demo_Start(*scroll_, state_);
    report_ = testing::internal::GetCapturedStdout();
    start_ = pc::machine().now();
  }
  void TearDown() override {
    Restore_Key();
    Free_Spr(0, kVorlanSprites - 1, VorlanSprite);
    scroll_->MemoryFree();
    scroll_.reset();
    scratch_.reset();
  }

  void at(pc::PcTime when, Key key, bool pressed) {
    pc::Machine& m = pc::machine();
    m.schedule(start_ + when, [&m, key, pressed] { m.keyboard().key_event(key, pressed); });
  }
  // Pixel (x, y) of the virtual screen.
  static uint8_t pixel(int x, int y) {
    return pc::machine().vga().plane_byte(x & 3, static_cast<uint16_t>(_PYOFF[y] + (x >> 2)));
  }
  static uint8_t sprite_pixel(const sprites& s, int x, int y) { return s.image[y * s.x + x]; }

  std::optional<pc::testing::ScratchDirectory> scratch_;
  std::unique_ptr<Scroll> scroll_;
  DemoState state_;
  std::string report_;
  uint32_t heap_before_ = 0;
  pc::PcTime start_ = 0;
};

TEST_F(DemoLoop, StartReportsTheMapThenShowsPageZeroOfTheVirtualScreen) {
  EXPECT_NE(report_.find("Map.Name:"), std::string::npos) << report_;
  EXPECT_NE(report_.find("Map.MapX:"), std::string::npos);
  EXPECT_NE(report_.find("TILE BUFFER..... Ok\n"), std::string::npos);
  EXPECT_EQ(_VBPL, 164);
  EXPECT_EQ(_POFF, _PPOFF[0]);
  EXPECT_EQ(pc::machine().vga().displayed_start_address(), 0);
  EXPECT_EQ(MULTI_KEY_FLAG, 1);
  EXPECT_EQ(pc::get_vect(9), pc::handler_address(new_key_vect));
  for (uint16_t i = 0; i <= 11; ++i) {
    if (VorlanSprite[i].image) {
      EXPECT_EQ(Get_Rle(&VorlanSprite[i]), 0) << "entry " << i << " is drawable";
    }
  }
  EXPECT_TRUE(VorlanSprite[12].image.is_null());  // entries past 11 are not loaded
}

TEST_F(DemoLoop, BlockOfThirtySpritesStandsInTheTileStrip) {
  const sprites& block = VorlanSprite[0];
  ASSERT_TRUE(block.image);
  ASSERT_LE(block.x, 42);
  for (int column = 0; column < 15; ++column) {
    for (const int top : {200, 242}) {
      for (int sy = 0; sy < block.y; ++sy) {
        for (int sx = 0; sx < block.x; ++sx) {
          if (const uint8_t colour = sprite_pixel(block, sx, sy)) {
            ASSERT_EQ(pixel(column * 42 + sx, top + sy), colour) << column << "," << top;
          }
        }
      }
    }
  }
}

TEST_F(DemoLoop, EscDuringAFrameEndsTheLoopAfterThatFrame) {
  at(5 * kFrame + kFrame / 2, Key::Escape, true);
  EXPECT_EQ(Demo_Loop(*scroll_, state_), 6u);
}

TEST_F(DemoLoop, EscAlreadyHeldRunsNoFrame) {
  at(0, Key::Escape, true);
  pc::testing::run_for(pc::kMillisecond);
  EXPECT_EQ(Demo_Loop(*scroll_, state_), 0u);
}

TEST_F(DemoLoop, RunsOneLoopPerDisplayedFrame) {
  at(pc::kSecond + kFrame / 2, Key::Escape, true);
  const uint64_t shown_before = pc::machine().frames_shown();
  const uint32_t frames = Demo_Loop(*scroll_, state_);
  EXPECT_EQ(frames, 71u);  // Esc comes in the frame that ends just after 71 frame times
  // Drawing the block after start-up's flip takes over a millisecond of PC
  // time, past that frame's start; from then on, one frame a loop.
  EXPECT_EQ(pc::machine().frames_shown() - shown_before, frames - 1);
}

TEST_F(DemoLoop, MovingSpriteIsDrawnWhereTheKeysPutItInTheHalfOnShow) {
  at(0, Key::Right, true);
  at(10 * kFrame + kFrame / 2, Key::Right, false);
  int16_t shown = 0;
  for (int frame = 0; frame < 13; ++frame) {
    shown = state_.VirX;  // the half on show while this frame draws the sprite
    Demo_Frame(*scroll_, state_);
  }
  EXPECT_EQ(state_.x, 130);  // the key came in during the first frame's wait: frames 2 to 11 saw it
  EXPECT_EQ(state_.y, 60);
  EXPECT_EQ(state_.VirY, 0);
  const sprites& hero = VorlanSprite[1];
  ASSERT_TRUE(hero.image);
  for (int y = 0; y < hero.y; ++y) {
    for (int x = 0; x < hero.x; ++x) {
      if (const uint8_t colour = sprite_pixel(hero, x, y)) {
        ASSERT_EQ(pixel(state_.x + shown + x, state_.y + y), colour) << x << "," << y;
      }
    }
  }
}

TEST_F(DemoLoop, EndGivesTheFarHeapBackAndPrintsTheClosingLine) {
  at(2 * kFrame, Key::Escape, true);
  Demo_Loop(*scroll_, state_);
  testing::internal::CaptureStdout();
  Demo_End(*scroll_);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(MULTI_KEY_FLAG, 0);
  EXPECT_EQ(pc::far_core_left(), heap_before_);
  EXPECT_EQ(printed, "Thank You!:" + std::to_string(heap_before_));
  EXPECT_TRUE(fs::exists("debug.dat"));
  EXPECT_EQ(fs::file_size("debug.dat"), 0u);
}

}  // namespace
