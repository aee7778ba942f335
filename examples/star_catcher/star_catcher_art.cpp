// Draws the sprites of Star Catcher and writes them, with the game's palette,
// as the sprite data file starcatch.spr in the current directory, through the
// engine's own records, encoder and file writer. It takes no arguments: the
// game's build runs it beside the game.
#include <cstdio>
#include <cstring>
#include <vector>

#include "palette/palette.h"
#include "platform/dos.h"
#include "sprite/sprite.h"
#include "star_catcher.h"

namespace {

using namespace star_catcher;

// One character a pixel; '.' is colour 0, which the game draws transparent.
struct Art {
  Sprite entry;
  std::vector<const char*> rows;
};

uint8_t colour_of(char c) {
  switch (c) {
    case 'g': return kDragonGreen;
    case 'G': return kDragonLight;
    case 'd': return kDragonDark;
    case 'e': return kDragonEye;
    case 'w': return kDragonWing;
    case 'f': return kDragonFlame;
    case 'y': return kStarGold;
    case 'p': return kStarPale;
    case 'b': return kGemBlue;
    case 'B': return kGemPale;
    case 'v': return kBatPurple;
    case 'k': return kBatDark;
    case 'r': return kBatEye;
    case 'o': return kFireOrange;
    case 'Y': return kFireYellow;
    case 'R': return kFireRed;
    case 'h': return kHeartRed;
    default: return kBlack;
  }
}

const std::vector<Art>& all_art() {
  static const std::vector<Art> art = {
      {kDragonWingsUp,
       {"......ww................", ".....wwww...............", "....wwwwww..............",
        "....wwwwwdd.............", "...wwwwdddgg......GGG...", "...wwddggggg.....GGGGG..",
        "........ggggg...GGGGeG..", ".........ggggggGGGGGGGf.", "..d.....ggggggggggGGd...",
        ".dd....gggGGGGGGggg.....", "dd....gggGGGGGGggg......", "ddd.gggGGGGGGggg........",
        ".dddgggggggggg..........", "......g..g..g...........", ".....gg.gg.gg...........",
        "........................"}},
      {kDragonWingsDown,
       {"........................", "........................", "........................",
        "..................GGG...", "..........gg.....GGGGG..", "........ggggg...GGGGeG..",
        ".........ggggggGGGGGGGf.", "..d.....ggggggggggGGd...", ".dd....gggGGGGGGggg.....",
        "dd..wwwwwGGGGGGggg......", "ddd.wwwwwwwGGggg........", ".dddgwwwwwwwgg..........",
        "......wwwwww............", ".......wwww.g...........", ".....gg.gg.gg...........",
        "........................"}},
      {kStar,
       {".....y.....", "....yyy....", "....ypy....", "yyyyypyyyyy", ".yyypppyyy.", "..yyypyyy..",
        "...yyyyy...", "..yyy.yyy..", ".yyy...yyy.", ".yy.....yy.", "..........."}},
      {kGem, {"..bbbbbb..", ".bBBbbBBb.", "bBBbbbbBBb", "bbbbbbbbbb", ".bbbbbbbb.", "..bbbbbb..", "...bbbb...",
              "....bb...."}},
      {kBatWingsUp,
       {"v..............v", "vv............vv", "vvv..........vvv", "vvvv..kkkk..vvvv", ".vvvvkrkkrkvvvv.",
        "..vvvkkkkkkvvv..", "...vvvkkkkvvv...", "......kkkk......", ".......kk.......", "................"}},
      {kBatWingsDown,
       {"................", "................", "......kkkk......", "....vkrkkrkv....", "..vvvkkkkkkvvv..",
        ".vvvvvkkkkvvvvv.", "vvvv..kkkk..vvvv", "vvv....kk....vvv", "vv............vv", "v..............v"}},
      {kFireball,
       {"........RRooo...", "...RR.RRooYYYo..", "RR..RRRooYYYYYo.", ".RRRRoooYYYYYYYo", ".RRRRoooYYYYYYYo",
        "RR..RRRooYYYYYo.", "...RR.RRooYYYo..", "........RRooo..."}},
      {kHeart, {".hh.hh.", "hhhhhhh", "hhhhhhh", ".hhhhh.", "..hhh..", "...h..."}},
  };
  return art;
}

// [guide:record]
// A raw record of the picture, in a block of the far heap it owns.
bool make_record(const Art& art, sprites& record) {
  const size_t width = std::strlen(art.rows.front());
  std::vector<uint8_t> pixels;
  for (const char* row : art.rows) {
    if (std::strlen(row) != width) return false;
    for (size_t x = 0; x < width; ++x) pixels.push_back(colour_of(row[x]));
  }
  record.x = static_cast<int16_t>(width);
  record.y = static_cast<int16_t>(art.rows.size());
  record.size = static_cast<uint16_t>(pixels.size() + 4);
  record.image = pc::far_malloc(static_cast<uint32_t>(pixels.size()));
  if (record.image.is_null()) return false;
  pc::far_copy_in(record.image, pixels.data(), pixels.size());
  return true;
}
// [/guide:record]

}  // namespace

int main() {
  std::vector<uint8_t> palette(vga::kPaletteBytes, 0);
  for (int i = 0; i < kColourCount; ++i) {
    palette[3 * i] = kPalette[i].r;
    palette[3 * i + 1] = kPalette[i].g;
    palette[3 * i + 2] = kPalette[i].b;
  }
  pc::far_copy_in(Main_Pal.ptr(), palette.data(), palette.size());  // Save_Spr writes Main_Pal

  sprites records[kSpriteCount];
  for (const Art& art : all_art()) {
    if (!make_record(art, records[art.entry])) {
      std::fprintf(stderr, "star_catcher_art: sprite %d is not drawn right or has no memory\n", art.entry);
      return 1;
    }
  }
  // [guide:save-sprites]
  constexpr uint16_t last = kSpriteCount - 1;
  Incode_Spr(0, last, records, 2);  // run-length encoded where that is shorter
  // The file is made anew on every build: an old one must not pass for it.
  std::remove(kSpriteFile);
  Save_Spr(0, last, kSpriteFile, records);
  Free_Spr(0, last, records);

  if (Spr_Number(kSpriteFile) != kSpriteCount) {
    std::fprintf(stderr, "star_catcher_art: cannot write %s in the current directory\n", kSpriteFile);
    return 1;
  }
  // [/guide:save-sprites]
  return 0;
}
