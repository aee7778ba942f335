// Tiled's formats read in every layer encoding, and damaged maps refused.
#include "tools/assets/tiled.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace assets::tiled {
namespace {

// Map text in Tiled's XML and JSON forms goes through the readers and writers, with one 4 x 2 list
// of ids as the common yardstick. Small builders wrap a layer's data in a complete map, so a case
// varies just the part it is about, and parsed() picks the reader by a flag. A round trip, base64
// vectors and a table of damaged texts complete the checks. Among the ids, 0 is an empty cell,
// 70000 needs more than 16 bits and 0x80000005 has the top bit set, so a reader that narrows an id
// fails.
const std::vector<uint32_t> kGids = {1, 2, 3, 0, 70000, 0x80000005u, 7, 8};  // 4 x 2

// Lowest byte first, the layout of ids inside base64 layer data: 70000 is 0x11170 and becomes 70
// 11 01 00. The eight ids make 32 bytes.
std::vector<uint8_t> little_endian(const std::vector<uint32_t>& gids) {
  std::vector<uint8_t> out;
  for (uint32_t g : gids)
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(g >> (8 * k)));
  return out;
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& bytes) {
  z_stream s{};
  // 15 is the largest window; the 16 added to it makes zlib write a gzip header and trailer in
  // place of its own.
  deflateInit2(&s, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // The bound depends on the stream's settings, so it is asked for after deflateInit2. With this
  // much room one deflate call with Z_FINISH can take the whole input.
  std::vector<uint8_t> out(deflateBound(&s, bytes.size()) + 32);
  s.next_in = const_cast<Bytef*>(bytes.data());
  s.avail_in = static_cast<uInt>(bytes.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  // avail_out has counted down to the bytes left unused; what remains is the compressed length.
  out.resize(out.size() - s.avail_out);
  deflateEnd(&s);
  return out;
}

// The data goes in as it stands, so a caller passes the whole <data> element, or an empty string
// for a layer without one. The property "long" carries its value as element text, not as an
// attribute, because it holds a line break.
std::string tmx(const std::string& data) {
  return "<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" width=\"4\" height=\"2\" tilewidth=\"8\" "
         "tileheight=\"8\" infinite=\"0\">\n<properties><property name=\"a\" value=\"b\"/>"
         "<property name=\"long\">line 1\nline 2</property></properties>\n"
         "<tileset firstgid=\"1\" source=\"t.tsx\"/>\n<layer name=\"L\" width=\"4\" height=\"2\">" + data +
         "</layer>\n</map>\n";
}

// The data is one or more JSON members without a trailing comma, since the layer object closes
// right after it. Property "n" is a JSON number, to be read back as text.
std::string tmj(const std::string& data) {
  return R"({"type":"map","orientation":"orthogonal","width":4,"height":2,"tilewidth":8,"tileheight":8,)"
         R"("infinite":false,"properties":[{"name":"a","type":"string","value":"b"},{"name":"n","type":"int","value":3}],)"
         R"("tilesets":[{"firstgid":1,"source":"t.tsj"}],"layers":[{"type":"tilelayer","name":"L","width":4,"height":2,)" +
         data + "}]}";
}

// Changes the first match only. The text must contain it: otherwise find gives npos and replace
// throws std::out_of_range, so a case cannot silently run unaltered.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

// A failed parse is recorded, but the test goes on with whatever the map then holds; callers
// therefore assert the number of layers before they index them.
Map parsed(bool xml, const std::string& text) {
  Map map;
  std::string error;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  EXPECT_TRUE(xml ? parse_tmx(bytes, text.size(), map, error) : parse_tmj(bytes, text.size(), map, error)) << error;
  return map;
}

TEST(Tiled, EveryLayerEncodingGivesTheSameIds) {
  const std::vector<uint8_t> raw = little_endian(kGids);
  const std::string plain = base64_encode(raw), zlib = base64_encode(zlib_compress(raw)), gz = base64_encode(gzip(raw));
  std::string tiles;
  // An empty cell is written without a gid and has to come back as 0.
  for (uint32_t g : kGids) tiles += g ? "<tile gid=\"" + std::to_string(g) + "\"/>" : "<tile/>";
  // The order counts: the checks after the loop take maps[0] as XML and maps[5] as JSON.
  // 2147483653 is 0x80000005 in decimal, and the line breaks and blanks around some of the data
  // must not disturb the reader.
  const std::pair<bool, std::string> maps[] = {
      {true, tmx("<data encoding=\"csv\">\n1,2,3,0,\n70000,2147483653,7,8\n</data>")},
      {true, tmx("<data encoding=\"base64\">\n   " + plain + "\n</data>")},
      {true, tmx("<data encoding=\"base64\" compression=\"zlib\">" + zlib + "</data>")},
      {true, tmx("<data encoding=\"base64\" compression=\"gzip\">" + gz + "</data>")},
      {true, tmx("<data>" + tiles + "</data>")},
      {false, tmj(R"("data":[1,2,3,0,70000,2147483653,7,8])")},
      {false, tmj(R"("encoding":"base64","data":")" + plain + "\"")},
      {false, tmj(R"("encoding":"base64","compression":"zlib","data":")" + zlib + "\"")},
      {false, tmj(R"("encoding":"base64","compression":"gzip","data":")" + gz + "\"")},
  };
  for (const auto& [xml, text] : maps) {
    SCOPED_TRACE(text);
    const Map map = parsed(xml, text);
    ASSERT_EQ(map.layers.size(), 1u);
    EXPECT_EQ(map.layers[0].gids, kGids);
    EXPECT_EQ(map.width, 4);
    EXPECT_EQ(map.tilesets.at(0).source, xml ? "t.tsx" : "t.tsj");
    EXPECT_EQ(map.properties.at("a"), "b");
  }
  EXPECT_EQ(parsed(true, maps[0].second).properties.at("long"), "line 1\nline 2");
  EXPECT_EQ(parsed(false, maps[5].second).properties.at("n"), "3");
}

TEST(Tiled, WrittenMapsReadBack) {
  Map map;
  map.width = 4;
  map.height = 2;
  map.tile_width = map.tile_height = 8;
  // The value holds the characters XML must escape, and quotes, which JSON must escape as well.
  map.properties = {{"name", "A <&> \"B\""}, {"x", "1"}};
  Tileset t;
  t.name = "set";
  t.tile_width = t.tile_height = 8;
  // The numbers agree with each other: 320 / 8 gives 40 columns, 200 / 8 gives 25 rows, and 40 x
  // 25 is 1000 tiles.
  t.tile_count = 1000;
  t.columns = 40;
  t.image = "set tiles.png";
  t.image_width = 320;
  t.image_height = 200;
  map.tilesets = {t};
  Layer layer;
  layer.name = "cells";
  layer.kind = "tilelayer";
  layer.width = 4;
  layer.height = 2;
  // 256 no longer fits in one byte.
  layer.gids = {1, 2, 3, 4, 5, 6, 7, 256};
  layer.properties = {{"p", "q"}};
  map.layers = {layer};
  for (bool xml : {true, false}) {
    const Map back = parsed(xml, xml ? format_tmx(map) : format_tmj(map));
    EXPECT_EQ(back.properties, map.properties);
    ASSERT_EQ(back.layers.size(), 1u);
    EXPECT_EQ(back.layers[0].gids, layer.gids);
    EXPECT_EQ(back.layers[0].properties, layer.properties);
    ASSERT_EQ(back.tilesets.size(), 1u);
    EXPECT_EQ(back.tilesets[0].image, "set tiles.png");
    EXPECT_EQ(back.tilesets[0].columns, 40);
  }
}

TEST(Tiled, Base64FollowsRfc4648) {
  // Lengths 0 to 5 meet each remainder of a division by 3 twice, so the code ends with no, two or
  // one padding sign.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}};
  for (const auto& [text, code] : vectors) {
    EXPECT_EQ(base64_encode(std::vector<uint8_t>(text.begin(), text.end())), code);
    std::vector<uint8_t> back;
    ASSERT_TRUE(base64_decode(code, back));
    EXPECT_EQ(std::string(back.begin(), back.end()), text);
  }
  std::vector<uint8_t> back;
  // Refused in turn: a sign outside the alphabet, data after the padding, and a lone character,
  // whose 6 bits do not fill a byte.
  EXPECT_FALSE(base64_decode("Zm9v!", back));
  EXPECT_FALSE(base64_decode("Zg==Zg", back));
  EXPECT_FALSE(base64_decode("Z", back));
}

TEST(Tiled, DamagedMapsAreRefusedWithAReason) {
  const std::string big(100, 'A');
  const std::vector<uint8_t> bomb = zlib_compress(std::vector<uint8_t>(1 << 20, 0));  // 1 MiB for 8 cells
  // The expected text is a fragment that may stand anywhere in the message. Several cases sit just
  // past a limit: 3 or 9 ids for 8 cells, and 4294967296, which is one more than 32 bits hold.
  struct Case {
    bool xml;
    std::string text, expected;
  } cases[] = {
      {true, "<map", "not XML"},
      {true, "<tileset/>", "no <map>"},
      {true, tmx("<data encoding=\"csv\">1,2,3</data>"), "holds 3 tile ids"},
      {true, tmx("<data encoding=\"csv\">1,2,x,4,5,6,7,8</data>"), "no tile id"},
      {true, tmx("<data encoding=\"csv\">1,2,3,4,5,6,7,8,9</data>"), "more ids"},
      {true, tmx("<data encoding=\"csv\">1,2,3,4,5,6,7,4294967296</data>"), "no tile id"},
      {true, tmx("<data encoding=\"base64\">" + big + "!</data>"), "damaged"},
      {true, tmx("<data encoding=\"base64\" compression=\"zlib\">" + base64_encode(bomb) + "</data>"), "larger"},
      {true, tmx("<data encoding=\"base64\" compression=\"zstd\">AAAA</data>"), "zstd"},
      {true, tmx("<data encoding=\"hex\">00</data>"), "unknown encoding"},
      {true, tmx("<data encoding=\"csv\"><chunk/></data>"), "chunks"},
      {false, "{", "not JSON"},
      {false, "[1,2]", "not a Tiled map"},
      {false, tmj(R"("data":[1,2,3,4,5,6,7,-8])"), "no tile id"},
      {false, tmj(R"("data":[1,2,3,4,5,6,7,"8"])"), "no tile id"},
      {false, tmj(R"("data":{"a":1})"), "neither"},
      {false, R"({"type":"map","width":4,"height":2,"layers":{"a":1}})", "not a list"},
      {false, R"({"type":"map","width":70000,"height":2})", "no size"},
      // Numbers that are no whole numbers (or far too large) are told as such, not read as 0 or 320.
      {false, R"({"type":"map","width":"4","height":2})", R"("width": "4" is not a whole number)"},
      {false, R"({"type":"map","width":4.5,"height":2})", R"("width": 4.5 is not a whole number)"},
      {false, R"({"type":"map","width":1e300,"height":2})", "is not a whole number"},
      {true, "<map width=\"4x\" height=\"2\"/>", "<map> width=\"4x\" is not a whole number"},
      {true, "<map width=\"\" height=\"2\"/>", "<map> width=\"\" is not a whole number"},
      {true, "<map width=\"99999999999\" height=\"2\"/>", "is not a whole number"},
      // Tile ids start at 1: a first id of 0 would shift every tile.
      {true, replaced(tmx(""), "firstgid=\"1\"", "firstgid=\"0\""), "firstgid is 0"},
      {false, replaced(tmj(R"("data":[1,2,3,4,5,6,7,8])"), "\"firstgid\":1", "\"firstgid\":-3"), "firstgid is -3"},
      {false, replaced(tmj(R"("data":[1,2,3,4,5,6,7,8])"), "\"firstgid\":1", "\"firstgid\":4294967295"), "is not a whole number"},
  };
  for (const Case& c : cases) {
    // Map and message are new for each case, so an earlier error cannot satisfy a later check.
    Map map;
    std::string error;
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.text.data());
    EXPECT_FALSE(c.xml ? parse_tmx(bytes, c.text.size(), map, error) : parse_tmj(bytes, c.text.size(), map, error))
        << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << "\n  said: " << error;
  }
  // Groups nested without end are cut off, not followed down the stack.
  std::string nested = R"({"type":"map","width":1,"height":1,"layers":)";
  // Each round opens a list and a group, and the second loop closes as many, so the text is
  // well-formed JSON and its depth is what gets it refused.
  for (int i = 0; i < 5000; ++i) nested += R"([{"type":"group","layers":)";
  nested += "[]";
  for (int i = 0; i < 5000; ++i) nested += "}]";
  nested += "}";
  Map map;
  std::string error;
  EXPECT_FALSE(parse_tmj(reinterpret_cast<const uint8_t*>(nested.data()), nested.size(), map, error));
  EXPECT_NE(error.find("too deep"), std::string::npos) << error;
}

}  // namespace
}  // namespace assets::tiled
