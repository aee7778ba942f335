// The vgarun program: a script runs on the emulated PC and leaves reads.bin,
// dac.bin and planes.bin; a script that does not parse runs nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/png_image.h"
#include "tests/support/file_size_limit.h"
#include "tools/lib/scenario_runner.h"

namespace {

namespace fs = std::filesystem;

class VgarunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vgarun_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write_script(const std::string& text) {
    const fs::path path = dir_ / "scenario.vga";
    std::ofstream(path) << text;
    return path.string();
  }
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "vgarun");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return scenario::vgarun_main(static_cast<int>(argv.size()), argv.data());
  }
  static std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

TEST_F(VgarunTest, ALineThatDoesNotParseIsNamedAndNothingIsWritten) {
  const std::string script = write_script("mode 13\noutb 3C8 00\noutb 3C4\nwb A000:0000 01\n");
  const fs::path out = dir_ / "out";
  ::testing::internal::CaptureStderr();
  const int status = run({script, out.string(), "--png", (dir_ / "shot.png").string()});
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
  EXPECT_NE(message.find("line 3"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(dir_ / "shot.png"));
}

TEST_F(VgarunTest, AnInterruptThroughAVectorTheScriptStoredOverStopsAtItsLine) {
  const fs::path out = dir_ / "out";
  ::testing::internal::CaptureStderr();
  const int status = run({write_script("mode 13\nfill 0000:0040 0004 05\nmode 03\n"), out.string()});
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 3);
  EXPECT_NE(message.find("scenario.vga: line 3: the machine stopped: interrupt 10h through a vector that holds "
                         "0505:0505"),
            std::string::npos)
      << message;
  EXPECT_FALSE(fs::exists(out));
  // Storing over a vector that is never called is no fault.
  EXPECT_EQ(run({write_script("fill 0000:0040 0004 05\nwb A000:0000 01\n"), out.string()}), 0);
  EXPECT_TRUE(fs::exists(out / "planes.bin"));
}

TEST_F(VgarunTest, BadUsageIsReported) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run({"only-one-argument"}), 2);
  EXPECT_EQ(run({"a", "b", "--png"}), 2);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("usage"), std::string::npos);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run({(dir_ / "missing.vga").string(), (dir_ / "out").string()}), 2);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("missing.vga"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

TEST_F(VgarunTest, ASmallScriptLeavesExactlyTheExpectedFiles) {
  const std::string script = write_script(R"(# unchained stores, a wrapping fill, a word store, DAC traffic
mode 13
outb 3C8 00
outrep 3C9 0300 00
outb 3C8 01
outb 3C9 3F
outb 3C9 20
outb 3C9 10
outb 3C8 AB
outrep 3C9 0003 2A
outw 3C4 0604
outw 3D4 0014
outw 3D4 E317
outw 3C4 0302
fill A000:FFFE 0004 AB
outw 3C4 0F02
ww A000:0100 1234
outw 3CE 0204
rb A000:0101
rb A000:0000
outb 3C7 01
inb 3C9
inb 3C9
in 3C9
inb 3C8
inb 3C4
)");
  const fs::path out = dir_ / "out";
  const fs::path png = dir_ / "shot.png";
  ASSERT_EQ(run({script, out.string(), "--png", png.string()}), 0);

  EXPECT_EQ(read_file(out / "reads.bin"), (std::vector<uint8_t>{0x12, 0x00, 0x3F, 0x20, 0x02, 0x02}));

  std::vector<uint8_t> dac(768, 0);
  dac[3] = 0x3F;
  dac[4] = 0x20;
  dac[5] = 0x10;
  dac[0xAB * 3] = dac[0xAB * 3 + 1] = dac[0xAB * 3 + 2] = 0x2A;
  EXPECT_EQ(read_file(out / "dac.bin"), dac);

  std::vector<uint8_t> planes(4 * 65536, 0);
  for (int p : {0, 1})
    for (uint32_t offset : {0xFFFEu, 0xFFFFu, 0x0000u, 0x0001u}) planes[p * 65536 + offset] = 0xAB;
  for (int p = 0; p < 4; ++p) {
    planes[p * 65536 + 0x100] = 0x34;
    planes[p * 65536 + 0x101] = 0x12;
  }
  EXPECT_EQ(read_file(out / "planes.bin"), planes);

  // The screen: pixels 0, 1, 4 and 5 of the top row are colour ABh, the rest black.
  pc::Frame frame;
  std::string error;
  ASSERT_TRUE(pc::read_png(png.string(), frame, &error)) << error;
  const uint8_t grey = (0x2A << 2) | (0x2A >> 4);
  for (int x : {0, 1, 4, 5}) EXPECT_EQ(frame.pixel(x, 0)[0], grey) << x;
  for (int x : {2, 3, 6, 7}) EXPECT_EQ(frame.pixel(x, 0)[0], 0) << x;
  EXPECT_EQ(frame.pixel(0, 1)[1], 0);
}

TEST_F(VgarunTest, ScriptsWithoutEndAreRefusedAndNothingRuns) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const fs::path huge = dir_ / "huge.vga";
  std::ofstream(huge) << "mode 13\n";
  fs::resize_file(huge, vgascript::kMaxScriptBytes + 1);  // sparse: no disk is used
  struct Case {
    std::string script, message;
  };
  const Case cases[] = {
      {(dir_ / "fifo").string(), "it is not a regular file"},  // no writer: must not block either
      {"/dev/zero", "it is not a regular file"},                // would fill memory
      {huge.string(), "it is larger than 16 MiB"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({c.script, (dir_ / "out").string()}), 2) << c.script;
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(c.script), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(dir_ / "out"));
  }
}

TEST_F(VgarunTest, AFailedWriteLeavesTheOldFileAsItWas) {
  const std::string script = write_script("mode 13\nwb A000:0000 07\n");
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  std::ofstream(out / "planes.bin") << "an earlier run's planes";
  int status;
  ::testing::internal::CaptureStderr();
  {
    pc::testing::FileSizeLimit disk_full(100000);  // reads.bin and dac.bin fit, planes.bin does not
    status = run({script, out.string()});
  }
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(message.find("cannot write " + (out / "planes.bin").string()), std::string::npos) << message;
  EXPECT_EQ(read_file(out / "planes.bin"), (std::vector<uint8_t>{'a', 'n', ' ', 'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ',
                                                                 'r', 'u', 'n', '\'', 's', ' ', 'p', 'l', 'a', 'n',
                                                                 'e', 's'}));
  EXPECT_EQ(read_file(out / "dac.bin").size(), 768u);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dac.bin", "planes.bin", "reads.bin"}));
}

// The picture is the one the monitor shows once the script's writes have
// taken effect: a new start address counts only from the next vertical
// retrace on, so the frame is the first one after it, even when the script
// writes it just as a retrace begins.
TEST_F(VgarunTest, PngShowsTheStartAddressAndPanningTheScriptSet) {
  // Unchained 320 x 200: plane p holds colour 1 + p everywhere; in plane 0,
  // row r of memory (80 bytes) has a marker of colour 20h at byte r % 40.
  constexpr uint16_t kStart = 81;  // one row and four pixels on
  constexpr int kPan = 2;          // pixels; the register counts half pixels in 256 colours
  const uint8_t rgb[5][3] = {{0x3F, 0, 0}, {0, 0x3F, 0}, {0, 0, 0x3F}, {0x3F, 0x3F, 0}, {0x15, 0x2A, 0x3F}};
  const uint8_t entries[5] = {1, 2, 3, 4, 0x20};
  char line[80];
  std::string picture = "mode 13\noutw 3C4 0604\noutw 3D4 0014\noutw 3D4 E317\n";
  for (int i = 0; i < 5; ++i) {
    std::snprintf(line, sizeof line, "outb 3C8 %02X\noutb 3C9 %02X\noutb 3C9 %02X\noutb 3C9 %02X\n", entries[i],
                  rgb[i][0], rgb[i][1], rgb[i][2]);
    picture += line;
  }
  for (int p = 0; p < 4; ++p) {
    std::snprintf(line, sizeof line, "outw 3C4 %X02\nfill A000:0000 8000 %02X\n", 1 << p, 1 + p);
    picture += line;
  }
  picture += "outw 3C4 0102\n";
  for (int r = 0; r < 202; ++r) {
    std::snprintf(line, sizeof line, "wb A000:%04X 20\n", r * 80 + r % 40);
    picture += line;
  }
  // Panning first: its read of Input Status 1 (to reset the attribute
  // flip-flop) lets time pass, as every poll does.
  std::string scroll;
  std::snprintf(line, sizeof line, "in 3DA\noutb 3C0 33\noutb 3C0 %02X\n", 2 * kPan);  // 13h, palette kept on
  scroll += line;
  std::snprintf(line, sizeof line, "outw 3D4 %02X0C\noutw 3D4 %02X0D\n", kStart >> 8, kStart & 0xFF);
  scroll += line;

  // Each poll of Input Status 1 moves time on to the next change it shows:
  // the polls before the first one that sees a vertical retrace end at the
  // moment the retrace begins, and the start address is written then.
  std::string probe = picture;
  for (int i = 0; i < 2000; ++i) probe += "inb 3DA\n";
  ASSERT_EQ(run({write_script(probe), (dir_ / "probe").string()}), 0);
  const std::vector<uint8_t> status = read_file(dir_ / "probe" / "reads.bin");
  const auto in_retrace = std::find_if(status.begin(), status.end(), [](uint8_t s) { return (s & 0x08) != 0; });
  ASSERT_NE(in_retrace, status.end()) << "no retrace within the polls";
  ASSERT_GT(in_retrace - status.begin(), 1);
  std::string at_retrace;
  for (auto i = status.begin() + 1; i < in_retrace; ++i) at_retrace += "in 3DA\n";  // the panning polls once more

  auto eight_bit = [](uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); };
  for (const std::string& wait : {std::string(), at_retrace}) {
    SCOPED_TRACE(wait.empty() ? "written at once" : "written as a retrace begins");
    const fs::path png = dir_ / "shot.png";
    ASSERT_EQ(run({write_script(picture + wait + scroll), (dir_ / "out").string(), "--png", png.string()}), 0);
    pc::Frame shown;
    std::string error;
    ASSERT_TRUE(pc::read_png(png.string(), shown, &error)) << error;
    int wrong = 0;
    for (int y = 0; y < pc::Frame::kHeight; ++y)
      for (int x = 0; x < pc::Frame::kWidth; ++x) {
        const int pixel = (kStart + y * 80) * 4 + kPan + x;  // linear: plane pixel % 4, byte pixel / 4
        const int plane = pixel % 4, offset = pixel / 4;
        const bool marker = plane == 0 && offset % 80 == (offset / 80) % 40;
        const uint8_t* want = rgb[marker ? 4 : plane];
        const uint8_t* got = shown.pixel(x, y);
        if (got[0] != eight_bit(want[0]) || got[1] != eight_bit(want[1]) || got[2] != eight_bit(want[2]))
          if (++wrong <= 5) ADD_FAILURE() << "pixel " << x << ", " << y;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(VgarunTest, PngNeedsA256ColourMode) {
  const std::string script = write_script("mode 03\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run({script, (dir_ / "out").string(), "--png", (dir_ / "shot.png").string()}), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("256-colour"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "out" / "planes.bin"));
  EXPECT_FALSE(fs::exists(dir_ / "shot.png"));
}

}  // namespace
