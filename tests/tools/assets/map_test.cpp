// Map files and Tiled: the demo's map exported, opened and drawn by Tiled's
// own tools, and imported back byte for byte; maps made by hand in Tiled's
// formats imported, drawn by Tiled as by map render, and played by the demo;
// and what a map file cannot hold refused with where it is.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "tests/tools/assets/assets_fixture.h"
#include "tools/assets/colours.h"
#include "tools/assets/engine_files.h"
#include "tools/assets/tiled.h"

namespace assets {
namespace {

namespace fs = std::filesystem;
using testing::bytes_of;
using testing::demo_asset;
using testing::Finished;
using testing::read_png;
using testing::run_tool;
using testing::TempDir;
using testing::write_bytes;
using pc::host::testing::read_text;
using pc::host::testing::write_text;

// These are non-fatal checks, so a failed run is reported together with what the tool wrote to its
// error stream, and the test goes on to its later checks.
void expect_done(const Finished& f) {
  EXPECT_TRUE(f.exited);
  EXPECT_EQ(f.status, 0) << f.err;
}

// Tiled's command-line tools, on Qt's offscreen platform.
int tiled_tool(const std::string& command) {
  // The two assignments stand before the command, so the shell sets them for this one run only.
  // Both output streams are thrown away, which leaves the exit status as the sole sign of failure.
  const std::string line = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp " + command + " >/dev/null 2>&1";
  const int raw = std::system(line.c_str());
  // std::system returns a wait status, not an exit code, so it has to be unpacked. A shell that
  // cannot find the tool exits with 127 and a shell killed by a signal gives -1; callers compare
  // with 0, so both count as failures.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The paths go to the shell in single quotes and must not contain one themselves. ASSERT_EQ
// returns from this helper only: the calling test carries on and then fails again when it wants
// the picture.
void rasterize(const std::string& map, const std::string& png) {
  ASSERT_EQ(tiled_tool("tmxrasterizer '" + map + "' '" + png + "'"), 0) << "tmxrasterizer " << map;
}

// The format is Tiled's own name for it: the tests pass "tmx" and "json", the latter for files
// ending in .tmj. As in rasterize, a failure ends this helper but not the test.
void tiled_export(const std::string& format, const std::string& from, const std::string& to) {
  ASSERT_EQ(tiled_tool("tiled --export-map " + format + " '" + from + "' '" + to + "'"), 0) << from << " -> " << to;
}

// Pixel for pixel, as RGBA: Tiled draws opaque tiles opaque.
void expect_same_picture(const std::string& a, const std::string& b) {
  // The sizes are asserted before the loop because it indexes both pictures by the length of the
  // first. Differences are counted, not checked one by one, so a wrong picture gives one message
  // with a total.
  const PngPicture pa = read_png(a), pb = read_png(b);
  ASSERT_EQ(pa.width, pb.width);
  ASSERT_EQ(pa.height, pb.height);
  size_t differ = 0;
  for (size_t i = 0; i < pa.pixels.size(); ++i) differ += !(pa.pixels[i] == pb.pixels[i]);
  EXPECT_EQ(differ, 0u) << a << " and " << b;
}

// Swaps everything from the first "<data" through the first "</data>", whose 7 characters are
// added to the end position. The text must hold such an element, since neither find is checked; a
// map with one layer has exactly one.
std::string replace_data(const std::string& tmx, const std::string& data_element) {
  const size_t from = tmx.find("<data"), to = tmx.find("</data>") + 7;
  return tmx.substr(0, from) + data_element + tmx.substr(to);
}

// The commands are given relative names and run in the temporary directory, so "out" in a command
// and dir / "out/..." in a check are the same place. Each format is held to two things: Tiled's
// drawing equals our rendering, and the import equals the original file in every byte.
TEST(MapCommand, TheDemosMapOpensInTiledDrawsTheSameAndComesBackByteForByte) {
  TempDir dir;
  const std::string map = demo_asset("acad.map");
  expect_done(run_tool({"map", "export", map, "out"}, dir.path()));
  expect_done(run_tool({"map", "render", map, "render.png"}, dir.path()));
  expect_same_picture(dir / "render.png", demo_asset("acad-map.png"));  // what mkassets' preview shows
  for (const char* ext : {"tmx", "tmj"}) {
    SCOPED_TRACE(ext);
    const std::string exported = dir / ("out/acad." + std::string(ext));
    rasterize(exported, dir / ("tiled-" + std::string(ext) + ".png"));
    expect_same_picture(dir / ("tiled-" + std::string(ext) + ".png"), dir / "render.png");
    expect_done(run_tool({"map", "import", exported, "back.map"}, dir.path()));
    EXPECT_EQ(bytes_of(dir / "back.map"), bytes_of(map));
  }
  EXPECT_EQ(read_png(dir / "out/acad-tiles.png").width, 320);

  // Tiled rewrites the map in each of its layer encodings, and in the other
  // format: every one of its files imports as the same map file.
  const std::string tmx = read_text(dir / "out/acad.tmx");
  const MapFile file = read_map_file(map);
  // The layer data as Tiled's binary encodings want it: four bytes per cell, lowest first, holding
  // the tile's number plus one because 0 means an empty cell. A cell with low byte 4 becomes 5, 0,
  // 0, 0. The sum is kept in one byte, so this works for low bytes up to 254.
  std::vector<uint8_t> ids;
  for (uint16_t cell : file.cells)
    for (int k = 0; k < 4; ++k) ids.push_back(k == 0 ? static_cast<uint8_t>((cell & 0xFF) + 1) : 0);
  const std::pair<std::string, std::string> encodings[] = {
      {"base64", "<data encoding=\"base64\">" + tiled::base64_encode(ids) + "</data>"},
      {"zlib", "<data encoding=\"base64\" compression=\"zlib\">" + tiled::base64_encode(tiled::zlib_compress(ids)) +
                   "</data>"},
  };
  for (const auto& [name, data] : encodings) {
    SCOPED_TRACE(name);
    // Written into out beside the exported files, so that a relative reference to the tile picture
    // still resolves. Only the data element is replaced; the properties of the exported map stay
    // and are what the import reads the rest from.
    write_text(dir / ("out/" + name + ".tmx"), replace_data(tmx, data));
    tiled_export("tmx", dir / ("out/" + name + ".tmx"), dir / ("out/tiled-" + name + ".tmx"));
    // Makes sure Tiled did save binary data again; had it fallen back to another encoding, the
    // imports below would not exercise its base64 output.
    EXPECT_NE(read_text(dir / ("out/tiled-" + name + ".tmx")).find("encoding=\"base64\""), std::string::npos);
    tiled_export("json", dir / ("out/" + name + ".tmx"), dir / ("out/tiled-" + name + ".tmj"));
    for (const std::string& again : {"out/tiled-" + name + ".tmx", "out/tiled-" + name + ".tmj"}) {
      expect_done(run_tool({"map", "import", again, "again.map"}, dir.path()));
      EXPECT_EQ(bytes_of(dir / "again.map"), bytes_of(map)) << again;
    }
  }
}

// What nothing reads and Tiled has no place for travels in properties: the
// attribute data, high bytes of cells, names that are not text, the palette's
// top bits. Bytes after the palette are not the map's and are left out.
TEST(MapCommand, EveryByteOfAMapFileSurvivesTheWayThroughTiled) {
  TempDir dir;
  MapFile file = read_map_file(demo_asset("acad.map"));
  const size_t n = file.cells.size();
  for (size_t i = 0; i < n; ++i) {
    // Spreads the cell's index over the first and last of its four attribute bytes, so that a lost
    // or shifted entry shows up. Cell 258 gets 2 in the first and 1 in the last.
    file.attributes[4 * i] = static_cast<uint8_t>(i);
    file.attributes[4 * i + 3] = static_cast<uint8_t>(i >> 8);
    // Every third cell gets a high byte from 1 to 7 while its low byte, the tile, stays as it was.
    // The shift binds before the OR: for cell 9 the value added is (9 % 7 + 1) << 8, or 0x0300.
    if (i % 3 == 0) file.cells[i] = static_cast<uint16_t>(file.cells[i] | (i % 7 + 1) << 8);
  }
  // The literal is 12 characters and its closing zero, which fills the 13-byte field exactly. The
  // bytes behind the inner zero are no part of the name as text, yet must come back too.
  std::memcpy(file.header.Name, "AB\0garbage!!", 13);
  std::memcpy(file.header.PcxName, "SKY.PCX", 8);
  // A count that does not follow from the tiles, so the import can only get it right by carrying
  // it along, not by counting.
  file.header.TileNumber = 123456;
  file.palette[10] |= 0xC0;
  std::string bytes = map_file_bytes(file);
  // The same map twice, once with eight more bytes behind it. The first is for the byte
  // comparisons, the second for the warning about "8 bytes after the palette" at the end.
  write_text(dir / "odd.map", bytes);
  write_text(dir / "long.map", bytes + "trailing");
  expect_done(run_tool({"map", "export", "odd.map", "out"}, dir.path()));
  for (const char* ext : {"tmx", "tmj"}) {
    expect_done(run_tool({"map", "import", "out/odd." + std::string(ext), "back.map"}, dir.path()));
    EXPECT_EQ(read_text(dir / "back.map"), bytes) << ext;
  }
  // --name comes before the name the properties keep.
  expect_done(run_tool({"map", "import", "out/odd.tmx", "named.map", "--name", "LEVEL2"}, dir.path()));
  // Compares the whole 13-byte field and not just the text: six letters and seven zeros, so
  // nothing of the old "garbage" may remain behind the new name.
  EXPECT_EQ(std::string(read_map_file(dir / "named.map").header.Name, 13), std::string("LEVEL2\0\0\0\0\0\0\0", 13));
  // Tiled keeps the properties when it saves the map again.
  tiled_export("json", dir / "out/odd.tmx", dir / "out/tiled.tmj");
  expect_done(run_tool({"map", "import", "out/tiled.tmj", "back.map"}, dir.path()));
  EXPECT_EQ(read_text(dir / "back.map"), bytes);
  // A cell's high byte is not drawn: Tiled shows what the scroller shows.
  expect_done(run_tool({"map", "render", "odd.map", "render.png"}, dir.path()));
  rasterize(dir / "out/odd.tmx", dir / "tiled.png");
  expect_same_picture(dir / "tiled.png", dir / "render.png");
  const Finished trailing = run_tool({"map", "export", "long.map", "out2"}, dir.path());
  expect_done(trailing);
  EXPECT_NE(trailing.err.find("8 bytes after the palette"), std::string::npos) << trailing.err;
}

// ---- Maps made by hand ----

// A tile set picture of `count` 8 x 8 tiles in `columns` columns, RGB, each
// tile of its own colour with a red mark in its corner and its number in
// white bits along its bottom row; tiles from `same_from` on repeat tile 0.
std::vector<uint8_t> tile_set_png(int count, int columns, int spacing = 0, int margin = 0, int same_from = 1 << 20) {
  // Rounds up, so a last row that is only partly filled still gets its place.
  const int rows = (count + columns - 1) / columns;
  // The margin lies on both sides, the spacing only between tiles. With 30 tiles in 6 columns,
  // spacing 1 and margin 2, the picture is 4 + 48 + 5 = 57 wide and 4 + 40 + 4 = 48 high.
  const int w = 2 * margin + columns * 8 + (columns - 1) * spacing, h = 2 * margin + rows * 8 + (rows - 1) * spacing;
  // Margins and gaps keep this grey, so an import that cuts tiles at the wrong offset picks it up
  // and no longer matches Tiled's drawing.
  std::vector<uint8_t> rgb(size_t(w) * h * 3, 200);
  for (int t = 0; t < count; ++t) {
    // k decides how the tile looks, t where it goes. The default for same_from is far above any
    // count used here, so normally the two are equal.
    const int k = t >= same_from ? 0 : t;
    // With 6 columns, spacing 1 and margin 2, tile 7 is in column 1 of row 1 and starts at 2 + 9 =
    // 11 both ways.
    const int x0 = margin + (t % columns) * (8 + spacing), y0 = margin + (t / columns) * (8 + spacing);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        uint8_t* p = &rgb[(size_t(y0 + y) * w + x0 + x) * 3];
        const bool mark = x < 2 && y < 2;
        // Bits 0 to 7 of the number run from left to right along row 7, bits 8 and 9 sit at the
        // left of row 6. Tile 257 thus has a white pixel at the left end of both rows. This keeps
        // tiles different even where their colours come close.
        const bool bit = (y == 7 && (k >> x & 1)) || (y == 6 && x < 2 && (k >> (8 + x) & 1));
        // Each channel starts as a value from 0 to 63 and goes through from_dac, so the picture
        // uses only colours a palette of such values can hold, and an exact comparison after the
        // import is possible.
        p[0] = from_dac(uint8_t(bit ? 63 : mark ? 63 : (k * 5) % 64));
        p[1] = from_dac(uint8_t(bit ? 63 : mark ? 0 : (k * 3 + 20) % 64));
        p[2] = from_dac(uint8_t(bit ? 63 : mark ? 0 : (k / 13 * 7) % 64));
      }
  }
  return encode_rgb_png(w, h, rgb);
}

struct HandMap {
  int width = 40, height = 25, tile = 8;
  int tiles = 20, columns = 5, spacing = 0, margin = 0;
  std::string extra_layers, extra_tilesets;
  // Tile ids start at 1, the set's firstgid, so the default runs from 1 to 20 and then starts
  // over: column 19 of row 0 is 20, column 20 is 1 again. It does not follow the tiles field; a
  // test that changes one usually has to change both.
  std::function<uint32_t(int c, int r)> gid = [](int c, int r) { return uint32_t((c + r) % 20 + 1); };
  // When set, the map only refers to this file, and the tile count, columns, spacing and margin
  // above are not written; the .tsx has to state them itself.
  std::string tileset_source;  // an external .tsx
  std::string tmx() const {
    std::string cells;
    for (int r = 0; r < height; ++r) {
      // A comma follows each cell, also at the end of a row, except the very last cell of the map.
      for (int c = 0; c < width; ++c) cells += std::to_string(gid(c, r)) + (r + 1 < height || c + 1 < width ? "," : "");
      cells += "\n";
    }
    const std::string tileset =
        tileset_source.empty()
            ? "<tileset firstgid=\"1\" name=\"hand\" tilewidth=\"" + std::to_string(tile) + "\" tileheight=\"" +
                  std::to_string(tile) + "\" spacing=\"" + std::to_string(spacing) + "\" margin=\"" +
                  std::to_string(margin) + "\" tilecount=\"" + std::to_string(tiles) + "\" columns=\"" +
                  std::to_string(columns) + "\"><image source=\"tiles.png\"/></tileset>"
            : "<tileset firstgid=\"1\" source=\"" + tileset_source + "\"/>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" tilewidth=\"" + std::to_string(tile) + "\" tileheight=\"" + std::to_string(tile) +
           "\" infinite=\"0\">\n" + tileset + extra_tilesets + "\n<layer id=\"1\" name=\"ground\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\">\n<data encoding=\"csv\">\n" + cells +
           "</data>\n</layer>\n" + extra_layers + "</map>\n";
  }
};

TEST(MapCommand, AHandMadeMapImportsAsTiledDrawsIt) {
  TempDir dir;
  HandMap hand;
  hand.spacing = 1;
  hand.margin = 2;
  hand.tiles = 30;
  hand.columns = 6;
  // 7 and 30 have no common factor, so 30 neighbouring cells of a row show all 30 tiles.
  hand.gid = [](int c, int r) { return uint32_t((c * 7 + r * 3) % 30 + 1); };
  write_bytes(dir / "tiles.png", tile_set_png(30, 6, 1, 2, 25));  // tiles 25..29 look like tile 0
  write_text(dir / "hand.tmx", hand.tmx());
  expect_done(run_tool({"map", "import", "hand.tmx", "hand.map"}, dir.path()));
  const MapFile file = read_map_file(dir / "hand.map");
  EXPECT_EQ(file.header.MapX, 40u);
  EXPECT_EQ(file.header.MapY, 25u);
  EXPECT_STREQ(file.header.Name, "hand");
  // 25 different tiles, numbered as they first appear row by row.
  std::set<uint16_t> cells(file.cells.begin(), file.cells.end());
  EXPECT_EQ(cells.size(), 25u);
  // 25 different values of which the largest is 24 can only be 0 to 24, so the numbering has no
  // gaps.
  EXPECT_EQ(*cells.rbegin(), 24);
  EXPECT_EQ(file.cells[0], 0);
  // Cell 1 has id 7 + 1 = 8, the set's tile 7. It still becomes 1, because numbers follow first
  // appearance and not the place in the set.
  EXPECT_EQ(file.cells[1], 1);
  expect_done(run_tool({"map", "render", "hand.map", "render.png"}, dir.path()));
  rasterize(dir / "hand.tmx", dir / "tiled.png");
  expect_same_picture(dir / "tiled.png", dir / "render.png");

  // The same map as JSON with its tile set in a file of its own (Tiled's own conversion).
  tiled_export("json", dir / "hand.tmx", dir / "hand.tmj");
  // Set only after hand.tmx has been written and converted, so that one keeps its tile set inside.
  // The cells come from the same gid function, and the result can be compared with the file read
  // before.
  hand.tileset_source = "set.tsx";
  write_text(dir / "set.tsx",
             "<?xml version=\"1.0\"?>\n<tileset name=\"hand\" tilewidth=\"8\" tileheight=\"8\" spacing=\"1\" "
             "margin=\"2\" tilecount=\"30\" columns=\"6\"><image source=\"tiles.png\"/></tileset>\n");
  write_text(dir / "external.tmx", hand.tmx());
  for (const char* other : {"hand.tmj", "external.tmx"}) {
    expect_done(run_tool({"map", "import", other, "hand.map"}, dir.path()));
    EXPECT_EQ(read_map_file(dir / "hand.map").cells, file.cells) << other;
  }
}

TEST(MapCommand, TheDemoPlaysAMapMadeInTiled) {
  TempDir dir;
  HandMap hand;
  hand.width = 60;
  write_bytes(dir / "tiles.png", tile_set_png(20, 5));
  write_text(dir / "level.tmx", hand.tmx());
  // The import writes into this directory, so it has to exist first. It then serves as the demo's
  // working directory.
  fs::create_directory(dir / "game");
  expect_done(run_tool({"map", "import", "level.tmx", "game/acad.map", "--palette", demo_asset("vorlan.spr"),
                        "--name", "LEVEL1"},
                       dir.path()));
  fs::copy_file(demo_asset("vorlan.spr"), dir / "game/vorlan.spr");
  write_text(dir / "keys.txt", "300 down f4\n2500 down esc\n");
  const Finished run = pc::host::testing::run_program(
      {std::string(UNCHAINED_BINARY_DIR) + "/bin/demo"},
      {{"UNCHAINED_FRONTEND", "headless"}, {"UNCHAINED_KEYS", dir / "keys.txt"}, {"UNCHAINED_SHOTS", "2000"},
       {"UNCHAINED_OUT", dir / "game"}, {"UNCHAINED_TIME_LIMIT_MS", "20000"}},
      dir / "game");
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Map.Name:LEVEL1\nMap.MapX:60, Map.MapY:25"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Thank You!:"), std::string::npos) << run.out;
  // The shot shows the tiles' corner mark, drawn in the nearest colour of the sprites' palette.
  std::string shot;
  // The shot is found by its extension. This works because tiles.png lies one directory up and
  // cannot be taken for it.
  for (const auto& e : fs::directory_iterator(dir / "game"))
    if (e.path().extension() == ".png") shot = e.path();
  ASSERT_FALSE(shot.empty());
  const Palette palette = read_any_palette(demo_asset("vorlan.spr"));
  const MapFile file = read_map_file(dir / "game/acad.map");
  EXPECT_EQ(file.palette, palette);
  // Cell 0 shows the set's tile 0, which therefore becomes the map's tile 0, and its first pixel
  // lies in the red mark. Its palette index gives the colour that the mark really has after
  // matching.
  const Rgba mark = colour_of(palette, file.tiles[0]);
  const PngPicture picture = read_png(shot);
  size_t marks = 0;
  for (const Rgba& p : picture.pixels) marks += p == mark;
  // A mark is 2 x 2 pixels of a tile, so 100 pixels are the marks of 25 tiles.
  EXPECT_GT(marks, 100u);
}

TEST(MapCommand, WhatAMapFileCannotHoldIsRefusedSayingWhichAndWhere) {
  TempDir dir;
  write_bytes(dir / "tiles.png", tile_set_png(300, 20));
  // A real picture for the second tile set and the image layer, so that those cases are not
  // refused for a missing file.
  write_bytes(dir / "big.png", tile_set_png(4, 2));
  // Each case spoils one thing in a fresh HandMap and names a part of the message. The positions
  // and limits can be worked out: 1311 columns x 25 rows x 2 bytes is 65550, just over 65536,
  // while 1310 would fit; the 257th tile has index 256 = 6 x 40 + 16; five empty rows of 40 are
  // 200 cells; one foreign column is 25.
  struct Case {
    std::string name;
    std::function<void(HandMap&)> change;
    std::string said;
  } cases[] = {
      {"tile size", [](HandMap& m) { m.tile = 16; }, "the map's tiles are 16 x 16 pixels; the engine's tiles are 8 x 8"},
      {"height", [](HandMap& m) { m.height = 24; }, "24 rows high; the scroller takes maps of 25 rows"},
      {"width", [](HandMap& m) { m.width = 1311; }, "1311 columns wide; its cells must fit one 64 KB segment"},
      {"tiles", [](HandMap& m) { m.tiles = 300; m.columns = 20; m.gid = [](int c, int r) { return uint32_t((r * 40 + c) % 300 + 1); }; },
       "shows 300 different tiles; a cell names one of 256 (its low byte). The 257th first appears at column 16, row 6"},
      {"flipped", [](HandMap& m) { m.gid = [](int c, int r) { return uint32_t(c == 3 && r == 2 ? 0x80000001u : 1); }; },
       "1 cells hold flipped or rotated tiles, the first at column 3, row 2"},
      {"empty", [](HandMap& m) { m.gid = [](int, int r) { return uint32_t(r >= 20 ? 0 : 1); }; },
       "200 cells are empty, the first at column 0, row 20"},
      {"foreign", [](HandMap& m) { m.gid = [](int c, int) { return uint32_t(c == 5 ? 99 : 1); }; },
       "25 cells name tiles that tile set \"hand\" does not have, the first at column 5, row 0 (tile id 99)"},
      {"layers", [](HandMap& m) {
         // 40 x 25 = 1000 ids, so the second layer is complete in itself and only its presence is
         // at fault.
         std::string ones = "1";
         for (int i = 1; i < 1000; ++i) ones += ",1";
         m.extra_layers = "<layer id=\"2\" name=\"sky\" width=\"40\" height=\"25\"><data encoding=\"csv\">" + ones +
                          "</data></layer>\n";
       },
       "2 tile layers (\"ground\", \"sky\")"},
      {"tilesets", [](HandMap& m) { m.extra_tilesets = "<tileset firstgid=\"500\" name=\"more\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"4\" columns=\"2\"><image source=\"big.png\"/></tileset>"; },
       "2 tile sets (\"hand\", \"more\")"},
      {"image layer", [](HandMap& m) { m.extra_layers = "<imagelayer id=\"3\" name=\"backdrop\"><image source=\"big.png\"/></imagelayer>\n"; },
       "image layer \"backdrop\""},
      {"missing picture", [](HandMap& m) { m.tileset_source = "gone.tsx"; }, "gone.tsx: cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandMap hand;
    c.change(hand);
    write_text(dir / "bad.tmx", hand.tmx());
    // Put there anew for every case, so that the last check can show that a refused import leaves
    // an existing output file as it was.
    write_text(dir / "old.map", "old");
    const Finished f = run_tool({"map", "import", "bad.tmx", "old.map"}, dir.path());
    EXPECT_EQ(f.status, 1) << f.err;
    // The case with the absent .tsx is the exception: its message names that file instead of the
    // map.
    if (c.name != "missing picture") {
      EXPECT_NE(f.err.find("bad.tmx: "), std::string::npos) << f.err;
    }
    EXPECT_NE(f.err.find(c.said), std::string::npos) << f.err;
    EXPECT_EQ(read_text(dir / "old.map"), "old");
  }
  // An object layer is left out with a word; the map is written.
  HandMap objects;
  objects.extra_layers = "<objectgroup id=\"4\" name=\"spawns\"><object id=\"1\" x=\"8\" y=\"8\"/></objectgroup>\n";
  write_text(dir / "objects.tmx", objects.tmx());
  const Finished f = run_tool({"map", "import", "objects.tmx", "objects.map"}, dir.path());
  expect_done(f);
  EXPECT_NE(f.err.find("object layer \"spawns\" is left out"), std::string::npos) << f.err;
  // An infinite map, and map files the loader refuses.
  write_text(dir / "inf.tmj", R"({"type":"map","infinite":true,"width":0,"height":0,"tilewidth":8,"tileheight":8,"layers":[]})");
  const Finished inf = run_tool({"map", "import", "inf.tmj", "x.map"}, dir.path());
  EXPECT_EQ(inf.status, 1);
  EXPECT_NE(inf.err.find("infinite"), std::string::npos) << inf.err;
  // An all-zero header of exactly 39 bytes, in which the low bytes of the width, the height and
  // the tile size are then set: 3 columns, 25 rows, 8 pixels.
  std::string header(39, '\0');
  header[26] = 3;
  header[30] = 25;
  header[34] = 8;
  // Each input stops in a later part of the file. In the last one, 150 is 3 x 25 cells of two
  // bytes and 300 is four attribute bytes for each of those 75 cells.
  for (const auto& [bytes, said] : std::vector<std::pair<std::string, std::string>>{
           {"short", "shorter than the 39-byte header"},
           {header, "ends at byte 39, inside its cells"},
           {header + std::string(150 + 64000 + 300, '\0'), "inside its palette"},
       }) {
    write_text(dir / "bad.map", bytes);
    const Finished e = run_tool({"map", "export", "bad.map", "out"}, dir.path());
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find(said), std::string::npos) << e.err;
  }
  // This file also ends right after its header, yet the message must be about the tile size, so
  // that check has to come before the one for missing cells.
  header[34] = 16;
  write_text(dir / "bad.map", header);
  EXPECT_NE(run_tool({"map", "render", "bad.map", "x.png"}, dir.path()).err.find("tile size is 16"), std::string::npos);
}

}  // namespace
}  // namespace assets
