#pragma once
// What the game and the program that draws its sprites share: the sprite
// file's name, the entries in it and the colours of the palette it carries.
#include <cstdint>

namespace star_catcher {

constexpr char kSpriteFile[] = "starcatch.spr";

// The entries of the sprite file, in order.
enum Sprite : uint16_t {
  kDragonWingsUp,
  kDragonWingsDown,
  kStar,
  kGem,
  kBatWingsUp,
  kBatWingsDown,
  kFireball,
  kHeart,
  kSpriteCount
};

// Palette entries. The texts have colours of their own, which nothing else
// on the screen uses, so that a test can read them from a picture.
enum Colour : uint8_t {
  kBlack,  // colour 0: transparent in sprites
  kSky,
  kStarDim,
  kStarMid,
  kStarBright,
  kDragonGreen,
  kDragonLight,
  kDragonDark,
  kDragonEye,
  kDragonWing,
  kDragonFlame,
  kStarGold,
  kStarPale,
  kGemBlue,
  kGemPale,
  kBatPurple,
  kBatDark,
  kBatEye,
  kFireOrange,
  kFireYellow,
  kFireRed,
  kHeartRed,
  kGroundDark,
  kGroundLight,
  kTextWhite,   // the score line and the prompts
  kTextShadow,
  kTitleYellow, // the zoomed titles
  kTitleRed,
  kColourCount
};

// 6-bit red, green and blue of each colour above.
struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kPalette[kColourCount] = {
    {0, 0, 0},    {2, 2, 12},   {16, 16, 24}, {32, 32, 42}, {54, 54, 60}, {8, 40, 8},   {28, 58, 18},
    {4, 22, 4},   {60, 60, 36}, {58, 32, 4},  {60, 14, 8},  {62, 50, 4},  {62, 60, 30}, {4, 44, 60},
    {40, 60, 62}, {34, 10, 44}, {18, 4, 24},  {63, 24, 0},  {62, 30, 2},  {62, 54, 12}, {48, 6, 2},
    {58, 8, 16},  {14, 9, 4},   {26, 18, 8},  {63, 63, 63}, {8, 8, 20},   {63, 63, 0},  {63, 0, 0},
};

}  // namespace star_catcher
