// unchained-assets run as a user runs it: sprites, pictures and palettes
// through the engine's files and back, its statuses and messages, outputs
// that replace their targets only when complete, and the progress line.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/tools/assets/assets_fixture.h"
#include "tools/assets/colours.h"
#include "tools/assets/png_codec.h"

namespace assets {
namespace {

using testing::bytes_of;
using testing::demo_asset;
using testing::Finished;
using testing::read_png;
using testing::run_tool;
using testing::TempDir;
using testing::write_bytes;

// Checks that the tool ended by itself before looking at its status, and prints its standard error
// when the status is wrong, which is usually the quickest way to the cause.
void expect_done(const Finished& f) {
  EXPECT_TRUE(f.exited);
  EXPECT_EQ(f.status, 0) << f.err;
}

// The text in said needs to be only a part of the message. In these tests status 2 goes with a
// command line that is wrong and status 1 with files that cannot be read, used or written.
void expect_refused(const Finished& f, int status, const std::string& said) {
  EXPECT_TRUE(f.exited);
  EXPECT_EQ(f.status, status) << f.err;
  EXPECT_NE(f.err.find(said), std::string::npos) << "stderr: " << f.err;
}

// Pictures of a few colours in RGBA, some pixels transparent.
std::vector<Rgba> few_colours(int width, int height, int seed) {
  // Steps of 7 modulo 40 pass through all 40 values of k before one repeats, so runs next to each
  // other differ. With seed 0 the first five pixels are transparent and the next five have k = 7,
  // giving 42, 220, 28. No channel overflows at the small seeds used here: k = 39 gives 234, 60
  // and 156 + seed.
  std::vector<Rgba> out;
  for (int i = 0; i < width * height; ++i) {
    const int k = (i / 5 * 7 + seed * 3) % 40;  // runs of five
    out.push_back(k == 0 ? Rgba{9, 9, 9, 0} : Rgba{uint8_t(k * 6), uint8_t(255 - k * 5), uint8_t(k * 4 + seed), 255});
  }
  return out;
}

// The colour the VGA shows for an 8-bit colour the converter took in.
Rgba shown(const Rgba& c) { return Rgba{from_dac(to_dac(c.r)), from_dac(to_dac(c.g)), from_dac(to_dac(c.b)), c.a}; }

TEST(SpritesCommand, PicturesComeBackFromTheSpriteFileWithTheirPixels) {
  TempDir dir;
  const std::vector<std::pair<int, int>> sizes = {{13, 7}, {40, 30}, {1, 1}};
  // The sprite file takes the pictures in the order of the arguments, and the list and the
  // extracted names number them from 0 in that order.
  std::vector<std::string> args = {"sprites", "build", "out.spr", "--encode"};
  for (size_t i = 0; i < sizes.size(); ++i) {
    write_bytes(dir / ("in" + std::to_string(i) + ".png"),
                testing::rgba_png(sizes[i].first, sizes[i].second, few_colours(sizes[i].first, sizes[i].second, int(i))));
    args.push_back("in" + std::to_string(i) + ".png");
  }
  expect_done(run_tool(args, dir.path()));
  const Finished listed = run_tool({"sprites", "list", "out.spr"}, dir.path());
  expect_done(listed);
  EXPECT_NE(listed.out.find("    1     40     30  encoded"), std::string::npos) << listed.out;
  // --encode does not force the encoded form: the single pixel is listed as raw, while the 40 x 30
  // picture above is encoded.
  EXPECT_NE(listed.out.find("    2      1      1  raw"), std::string::npos) << listed.out;
  expect_done(run_tool({"sprites", "extract", "out.spr", "x"}, dir.path()));
  for (size_t i = 0; i < sizes.size(); ++i) {
    const PngPicture back = read_png(dir / ("x/out-00" + std::to_string(i) + ".png"));
    const std::vector<Rgba> wanted = few_colours(sizes[i].first, sizes[i].second, int(i));
    ASSERT_TRUE(back.indexed);
    ASSERT_EQ(back.pixels.size(), wanted.size());
    for (size_t p = 0; p < wanted.size(); ++p) {
      // The hidden colour 9, 9, 9 of a transparent pixel need not survive, so only its index and
      // alpha are compared. Opaque pixels are compared with shown(), because the sprite file's
      // palette keeps six bits a channel.
      if (wanted[p].a == 0) {
        EXPECT_EQ(back.indices[p], 0);  // the transparent index, alpha 0
        EXPECT_EQ(back.pixels[p].a, 0);
      } else {
        EXPECT_EQ(back.pixels[p], shown(wanted[p])) << "picture " << i << " pixel " << p;
      }
    }
  }
  EXPECT_EQ(read_png(dir / "x/out-palette.png").width, kSwatchSide);
}

// Byte equality asks for more than equal pixels: the order of the sprites, the palette's order and
// the encoding must all come out the same. No --palette is given, so the palette has to travel
// inside the extracted pictures.
TEST(SpritesCommand, TheDemosSpritesExtractAndBuildBackByteForByte) {
  TempDir dir;
  expect_done(run_tool({"sprites", "extract", demo_asset("vorlan.spr"), "x"}, dir.path()));
  std::vector<std::string> args = {"sprites", "build", "again.spr", "--encode"};
  for (int i = 0; i < 15; ++i) {
    char name[32];
    // Three digits with leading zeros, as extract names its files.
    std::snprintf(name, sizeof name, "x/vorlan-%03d.png", i);
    args.push_back(name);
  }
  expect_done(run_tool(args, dir.path()));
  EXPECT_EQ(bytes_of(dir / "again.spr"), bytes_of(demo_asset("vorlan.spr")));
  // The sheet is what mkassets' preview shows.
  expect_done(run_tool({"sprites", "sheet", demo_asset("vorlan.spr"), "sheet.png"}, dir.path()));
  EXPECT_EQ(read_png(dir / "sheet.png").pixels, read_png(demo_asset("vorlan-sprites.png")).pixels);
}

TEST(SpritesCommand, PaletteAndTransparentIndexOptions) {
  TempDir dir;
  // Onto the demo's palette: pixels of colours it holds keep exactly those entries.
  const PngPicture sheet = read_png(demo_asset("acad-tiles.png"));
  // The first 12,800 pixels of the sheet, rebuilt as a picture of 320 x 40. One of them is made
  // transparent, so that index 254 has a pixel to stand for.
  std::vector<Rgba> part(sheet.pixels.begin(), sheet.pixels.begin() + 320 * 40);
  part[5].a = 0;
  write_bytes(dir / "part.png", testing::rgba_png(320, 40, part));
  expect_done(run_tool({"sprites", "build", "p.spr", "part.png", "--palette", demo_asset("acad.map"), "--transparent",
                        "254"},
                       dir.path()));
  // The value follows an equals sign here and is a separate argument in the build above, so both
  // spellings are run. Extract is told the index again, and the pixel must come back with alpha 0
  // under it.
  expect_done(run_tool({"sprites", "extract", "p.spr", "x", "--transparent=254"}, dir.path()));
  const PngPicture back = read_png(dir / "x/p-000.png");
  EXPECT_EQ(back.indices[5], 254);
  EXPECT_EQ(back.pixels[5].a, 0);
  for (size_t i = 0; i < part.size(); ++i)
    if (i != 5) {
      EXPECT_EQ(back.pixels[i], part[i]) << i;
    }
  expect_done(run_tool({"palette", "convert", demo_asset("acad.map"), "acad.png"}, dir.path()));
  // Reserving index 254 must not change the palette given: the colour map written beside the
  // sprite equals the one converted directly from the map.
  EXPECT_EQ(read_png(dir / "x/p-palette.png").colour_map, read_png(dir / "acad.png").colour_map);
}

TEST(ImageCommand, EachFormatToPngAndBackKeepsPixelsAndPalette) {
  TempDir dir;
  // An RGB picture of at most 256 colours comes out exact, through every format.
  std::vector<uint8_t> rgb;
  // At most 200 colours, made from DAC values so that no format has to round them. Pixel 20 has
  // colour 60 and the DAC values 52, 48, 44. Adding colour / 64 keeps colours 64 apart from
  // falling together, since their multiples are equal modulo 64.
  for (int i = 0; i < 64 * 50; ++i) {
    const int colour = (i * 13 + i / 64) % 200;
    for (int k = 0; k < 3; ++k) rgb.push_back(from_dac(uint8_t((colour * (k + 3) + colour / 64) % 64)));
  }
  write_bytes(dir / "in.png", encode_rgb_png(64, 50, rgb));
  const PngPicture in = read_png(dir / "in.png");
  // b.pcx is written anew in each round. Going through it and back must give the same bytes, which
  // also catches a reordered palette that a comparison of pixels would miss.
  for (const char* format : {"pcx", "cel", "sed"}) {
    SCOPED_TRACE(format);
    const std::string file = std::string("a.") + format, back = std::string("back-") + format + ".png";
    expect_done(run_tool({"image", "convert", "in.png", file}, dir.path()));
    expect_done(run_tool({"image", "convert", file, back}, dir.path()));
    EXPECT_EQ(read_png(dir / back).pixels, in.pixels);
    // And between the engine's formats: the same file again.
    expect_done(run_tool({"image", "convert", file, "b.pcx"}, dir.path()));
    expect_done(run_tool({"image", "convert", "b.pcx", std::string("c.") + format}, dir.path()));
    EXPECT_EQ(bytes_of(dir / ("c." + std::string(format))), bytes_of(dir / file));
  }
  // Onto a palette of black and white: plain mapping picks one, dithering mixes.
  write_bytes(dir / "bw.gpl", std::vector<uint8_t>{'G', 'I', 'M', 'P', ' ', 'P', 'a', 'l', 'e', 't', 't', 'e', '\n',
                                                    '0', ' ', '0', ' ', '0', '\n', '2', '5', '5', ' ', '2', '5', '5',
                                                    ' ', '2', '5', '5', '\n'});
  write_bytes(dir / "grey.png", encode_rgb_png(16, 16, std::vector<uint8_t>(16 * 16 * 3, 140)));
  expect_done(run_tool({"image", "convert", "grey.png", "plain.png", "--palette", "bw.gpl"}, dir.path()));
  expect_done(run_tool({"image", "convert", "grey.png", "dith.png", "--palette", "bw.gpl", "--dither"}, dir.path()));
  const PngPicture plain = read_png(dir / "plain.png"), dith = read_png(dir / "dith.png");
  // Grey 140 is nearer to 255 than to 0, so plain mapping gives white to all 256 pixels. Dithering
  // should give it to about 140/255 of them, some 141; the wide bounds below leave the exact
  // pattern open.
  EXPECT_EQ(std::count(plain.indices.begin(), plain.indices.end(), 1), 256);
  const auto white = std::count(dith.indices.begin(), dith.indices.end(), 1);
  EXPECT_GT(white, 100);
  EXPECT_LT(white, 200);
}

TEST(PaletteCommand, EveryFormatCarriesTheSamePalette) {
  TempDir dir;
  // Each step reads what the step before wrote, and the chain ends in the kind it began with.
  // Comparing q.pal with p.pal therefore covers the GPL, PNG and JASC files between them.
  const std::vector<std::string> chain = {"p.pal", "p.gpl", "p.png", "p-jasc.pal", "q.pal"};
  expect_done(run_tool({"palette", "convert", demo_asset("vorlan.spr"), chain[0]}, dir.path()));
  for (size_t i = 1; i < chain.size(); ++i) {
    std::vector<std::string> args = {"palette", "convert", chain[i - 1], chain[i]};
    // The ending .pal serves two kinds, raw bytes and JASC text. Writing needs the option to
    // choose the text; reading p-jasc.pal in the next step gets none, so the reader has to tell
    // the kinds apart by content.
    if (chain[i] == "p-jasc.pal") args.push_back("--jasc");
    expect_done(run_tool(args, dir.path()));
  }
  // 256 entries of three bytes, with no header.
  EXPECT_EQ(bytes_of(dir / "p.pal").size(), 768u);
  EXPECT_EQ(bytes_of(dir / "q.pal"), bytes_of(dir / "p.pal"));
  // Found at position 0, so the file begins with these lines, CRLF endings included.
  EXPECT_EQ(pc::host::testing::read_text(dir / "p-jasc.pal").rfind("JASC-PAL\r\n0100\r\n256\r\n", 0), 0u);
}

TEST(Commands, BadUsageAndBadFilesGetTheirStatusAndSayWhy) {
  TempDir dir;
  write_bytes(dir / "text.png", {'h', 'e', 'l', 'l', 'o'});
  // One byte short of a palette's 768.
  write_bytes(dir / "short.pal", std::vector<uint8_t>(767, 1));
  std::vector<uint8_t> bright(768, 1);
  // Above 63, the highest DAC value; the message is expected to give this offset and value.
  bright[100] = 200;
  write_bytes(dir / "bright.pal", bright);
  write_bytes(dir / "big.png", encode_rgb_png(300, 300, std::vector<uint8_t>(300 * 300 * 3, 1)));
  write_bytes(dir / "small.png", encode_rgb_png(3, 3, std::vector<uint8_t>(3 * 3 * 3, 1)));
  std::filesystem::create_directory(dir / "adir");
  // Several cases name files that do not exist, such as a.png and x.png, and still expect status
  // 2: the options and the kinds of file are judged before an input is opened. short.pal appears
  // under both statuses, refused by its ending as a picture and by its length as a palette.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string said;
  } cases[] = {
      {{}, 2, "usage"},
      {{"pictures"}, 2, "unknown group"},
      {{"sprites"}, 2, "needs one of its commands"},
      {{"sprites", "build", "o.spr"}, 2, "too few arguments"},
      {{"sprites", "list", "a", "b"}, 2, "too many arguments"},
      {{"sprites", "build", "o.spr", "x.png", "--frobnicate"}, 2, "unknown option --frobnicate"},
      {{"sprites", "build", "o.spr", "x.png", "--transparent", "256"}, 2, "0 to 255"},
      {{"sprites", "build", "o.spr", "x.png", "--palette"}, 2, "needs a value"},
      {{"image", "convert", "a.png", "b.gif"}, 2, "b.gif: the picture's kind"},
      {{"palette", "convert", "a.pal", "b.act"}, 2, "b.act"},
      {{"map", "import", "a.txt", "b.map"}, 2, ".tmx"},
      {{"sprites", "build", "o.spr", "missing.png"}, 1, "missing.png: cannot be read: No such file"},
      {{"sprites", "build", "o.spr", "adir"}, 1, "adir: cannot be read"},
      {{"sprites", "build", "o.spr", "text.png"}, 1, "text.png: not a PNG file"},
      {{"sprites", "build", "o.spr", "big.png"}, 1, "big.png: 300 x 300 pixels is more than a sprite holds"},
      {{"sprites", "list", "text.png"}, 1, "text.png: not a sprite data file"},
      {{"image", "convert", "text.png", "o.pcx"}, 1, "text.png: not a PNG file"},
      {{"image", "convert", "big.png", "o.cel"}, 1, "o.cel: 300 x 300 pixels (90000) is more than"},
      {{"image", "convert", "short.pal", "o.pcx"}, 2, "short.pal: the picture's kind"},
      {{"palette", "convert", "short.pal", "o.gpl"}, 1, "short.pal: not a palette file: 767 bytes"},
      {{"palette", "convert", "bright.pal", "o.gpl"}, 1, "byte 100 is 200"},
      {{"palette", "convert", demo_asset("acad.map"), "no/such/dir/o.gpl"}, 1, "o.gpl: cannot be written"},
      {{"palette", "convert", demo_asset("acad.map"), "adir"}, 2, "adir"},
      {{"image", "convert", "small.png", "a\\b.pcx"}, 2, "backslash"},
  };
  for (const Case& c : cases) {
    std::string line;
    // The arguments joined together name the failing case in the test's output.
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    expect_refused(run_tool(c.args, dir.path()), c.status, c.said);
  }
  // Many of the refused commands had o.spr as their output, and none may leave it behind, not even
  // half written.
  EXPECT_FALSE(std::filesystem::exists(dir / "o.spr"));
  // Every command's --help, on standard output, status 0.
  for (const auto& group_command : std::vector<std::pair<std::string, std::string>>{
           {"sprites", "build"}, {"sprites", "list"}, {"sprites", "extract"}, {"sprites", "sheet"},
           {"image", "convert"}, {"palette", "convert"}, {"map", "import"}, {"map", "export"}, {"map", "render"}}) {
    const Finished f = run_tool({group_command.first, group_command.second, "--help"}, dir.path());
    expect_done(f);
    // The help has to begin with the usage line of the very command asked for, not with a general
    // one.
    EXPECT_EQ(f.out.rfind("usage: unchained-assets " + group_command.first + " " + group_command.second, 0), 0u) << f.out;
  }
}

TEST(Commands, AFailedWriteLeavesTheOldFileAndNoTemporaryOne) {
  TempDir dir;
  write_bytes(dir / "old.spr", {'o', 'l', 'd'});
  write_bytes(dir / "bad.png", {1, 2, 3});
  write_bytes(dir / "ok.png", encode_rgb_png(2, 2, std::vector<uint8_t>(12, 50)));
  // The good picture comes first, so the failure arrives when part of the work is done.
  expect_refused(run_tool({"sprites", "build", "old.spr", "ok.png", "bad.png"}, dir.path()), 1, "bad.png");
  EXPECT_EQ(pc::host::testing::read_text(dir / "old.spr"), "old");
  // A read-only directory: nothing can be written beside the target.
  std::filesystem::create_directory(dir / "locked");
  write_bytes(dir / "locked/old.pal", {'o', 'l', 'd'});
  // Read and search rights let the tool find the old file, while the missing write right keeps it
  // from creating or renaming anything in the directory.
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::access((dir / "locked").c_str(), W_OK) != 0) {  // root writes anywhere
    // One target exists and the other does not; both must fail alike. The ending decides which
    // command is run and which input suits it.
    for (const char* out : {"locked/old.pal", "locked/new.pcx"}) {
      const std::string ext = std::filesystem::path(out).extension();
      expect_refused(run_tool({ext == ".pal" ? "palette" : "image", "convert",
                               ext == ".pal" ? demo_asset("acad.map") : "ok.png", out},
                              dir.path()),
                     1, std::string(out) + ": cannot be written");
    }
    EXPECT_EQ(pc::host::testing::read_text(dir / "locked/old.pal"), "old");
  }
  // Given back so that the temporary directory can be removed with what is in it.
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
  size_t files = 0;
  // Counting the files shows that no temporary one was left under any name. The count is the same
  // when root skipped the part above, since that part must not add a file.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    files += e.is_regular_file() && e.path().filename().string().rfind("child-", 0) != 0;  // the runs' output
  EXPECT_EQ(files, 4u);  // old.spr, bad.png, ok.png, locked/old.pal
}

// An output that is one of the command's inputs, by its name or another
// (a hard link), would replace the input with a file of another kind: it is
// refused and the input kept. A conversion in place keeps the file's kind
// and still works.
TEST(Commands, AnOutputOntoItsOwnInputIsRefusedAndTheInputKept) {
  TempDir dir;
  write_bytes(dir / "pic.png", testing::rgba_png(3, 2, few_colours(3, 2, 1)));
  // Two names for one file, with different endings: comparing paths as text would not find the
  // match.
  std::filesystem::create_hard_link(dir / "pic.png", dir / "same.spr");
  std::filesystem::copy_file(demo_asset("acad.map"), dir / "acad.map");
  std::filesystem::copy_file(demo_asset("vorlan.spr"), dir / "vorlan.spr");
  pc::host::testing::write_text(dir / "level.tmx", "<map/>");
  // The third case names its output with a leading ./ and repeats it as the second input, so paths
  // must be compared as files and beyond the first input. The last case converts a picture to a
  // palette under the same name, which would turn the picture into a swatch.
  const std::vector<std::vector<std::string>> cases = {
      {"sprites", "build", "pic.png", "pic.png"},
      {"sprites", "build", "same.spr", "pic.png"},
      {"sprites", "build", "./pic.png", "vorlan.spr", "pic.png", "--encode"},
      {"sprites", "sheet", "vorlan.spr", "vorlan.spr"},
      {"map", "render", "acad.map", "./acad.map"},
      {"map", "import", "level.tmx", "level.tmx"},
      {"palette", "convert", "pic.png", "pic.png"},
  };
  // Taken before the runs, so that the comparison after them shows whether any of them touched the
  // picture.
  const std::vector<uint8_t> pic = bytes_of(dir / "pic.png");
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
    expect_refused(run_tool(args, dir.path()), 2, "is also the input");
  }
  EXPECT_EQ(bytes_of(dir / "pic.png"), pic);
  EXPECT_EQ(bytes_of(dir / "acad.map"), bytes_of(demo_asset("acad.map")));
  EXPECT_EQ(bytes_of(dir / "vorlan.spr"), bytes_of(demo_asset("vorlan.spr")));
  EXPECT_EQ(pc::host::testing::read_text(dir / "level.tmx"), "<map/>");
  // PNG to PNG keeps the kind of file, so the same name for input and output is allowed, and the
  // result must still be readable.
  expect_done(run_tool({"image", "convert", "pic.png", "pic.png"}, dir.path()));
  EXPECT_EQ(read_png(dir / "pic.png").width, 3);
}

// The tool on a terminal (a pseudo-terminal here): standard error shows the
// progress of hundreds of pictures; redirected, it shows none.
TEST(Commands, ProgressShowsOnATerminalOnly) {
  TempDir dir;
  std::vector<std::string> args = {"sprites", "build", "many.spr"};
  for (int i = 0; i < 120; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    // A picture of 4 x 4 pixels in a single grey; 48 is 16 pixels of three bytes.
    write_bytes(dir / name, encode_rgb_png(4, 4, std::vector<uint8_t>(48, uint8_t(i))));
    args.push_back(name);
  }
  const Finished redirected = run_tool(args, dir.path());
  expect_done(redirected);
  EXPECT_EQ(redirected.err, "");

  const std::string tool = testing::tool_path();
  int terminal = -1;
  // The child gets the pseudo-terminal as its standard input, output and error, so the tool sees a
  // terminal. The parent reads all it prints from the other end.
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    // A copy, because execv wants writable strings that live until the call. The output gets
    // another name, so that many.spr stays for the comparison at the end.
    std::vector<std::string> copy = args;
    copy[2] = "again.spr";
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv failed. _exit leaves without running the test program's exit handlers
    // or destructors a second time in the child; dir's destructor would remove the directory the
    // parent still uses.
    _exit(127);
  }
  std::string seen;
  char buffer[4096];
  // The loop ends at 0 or at an error, since Linux reports EIO on this side once the child has
  // closed the terminal. Reading has to come before waitpid: a child that filled the terminal's
  // buffer would block, and the wait would never end.
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) seen.append(buffer, size_t(got));
  int status = 0;
  waitpid(child, &status, 0);
  close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
  EXPECT_NE(seen.find("reading pictures: 120 of 120"), std::string::npos) << seen;
  EXPECT_NE(seen.find("mapping colours: 120 of 120"), std::string::npos) << seen;
  // Showing progress must not change the result: the same pictures give the same bytes with and
  // without a terminal.
  EXPECT_EQ(bytes_of(dir / "again.spr"), bytes_of(dir / "many.spr"));
}

}  // namespace
}  // namespace assets
