// Star Catcher: a little dragon flies through the night sky catching stars
// and gems while bats and fireballs come at it faster and faster. Three hits
// and the round is over. The best score is kept in starcatch.hi.
//
// The game runs in the directory that holds its sprite file, starcatch.spr
// (its build writes it there). It takes no arguments. Keys: the cursor keys
// fly, Space starts, Esc gives up a round or, on the title, quits, and F2
// saves the screen as the picture starcatch.pcx.
// [guide:includes]
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/display.h"      // the planar screen, pages, fills
#include "imagefile/imagefile.h"  // PCX pictures
#include "input/input.h"          // the keyboard handler, File_Exist
#include "palette/palette.h"      // fades and the DAC
#include "platform/dos.h"         // the far heap
#include "sprite/sprite.h"        // sprite records, files and drawing
#include "star_catcher.h"         // the sprite entries and colours
#include "text/text.h"            // the font printer Print
// [/guide:includes]

namespace {

using namespace star_catcher;

// [guide:keys]
// Scan codes (set 1): _key[code] is 1 while that key is held.
constexpr uint8_t kEsc = 0x01, kSpace = 0x39, kF2 = 0x3C;
constexpr uint8_t kUp = 0x48, kLeft = 0x4B, kRight = 0x4D, kDown = 0x50;

// A key that went down since the last look: the handler only tells which
// keys are held, so a press is a change the program sees between frames.
class Presses {
 public:
  Presses() { std::memcpy(was_, _key, sizeof was_); }
  bool pressed(uint8_t code) {
    const bool now = _key[code] != 0, before = was_[code] != 0;
    was_[code] = _key[code];
    return now && !before;
  }

 private:
  int8_t was_[128];
};
// [/guide:keys]

// The screen: 320 x 200, the score line above the sky, the ground below.
constexpr int16_t kWidth = 320, kHeight = 200;
constexpr int16_t kSkyTop = 16, kGroundTop = 188;
constexpr int kFramesPerSecond = 70;  // one frame a vertical retrace

sprites art[kSpriteCount];  // the sprites, decoded to raw pixels
sprites title_text;         // "STAR CATCHER" and "GAME OVER" as pictures,
sprites game_over_text;     // to be drawn zoomed

// [guide:best]
// The best score lives in a small text file. It is saved the safe way: the
// new figure goes into a file beside the old one, which is renamed over the
// old one only once it is completely written, so a full disk or a crash
// never loses the score that was there.
constexpr char kBestFile[] = "starcatch.hi";
constexpr char kBestFileNew[] = "starcatch.hi.new";

unsigned long load_best() {
  if (!File_Exist(kBestFile)) return 0;  // only a regular file opens
  std::FILE* file = std::fopen(kBestFile, "rb");
  if (file == nullptr) return 0;
  char text[16] = {};
  const size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  char* end = nullptr;
  const unsigned long best = std::strtoul(text, &end, 10);
  if (length == 0 || end == text || best > 99999) {
    std::fprintf(stderr, "star catcher: %s holds no score; the best starts from 0\n", kBestFile);
    return 0;
  }
  return best;
}

bool save_best(unsigned long best) {
  std::FILE* file = std::fopen(kBestFileNew, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "star catcher: cannot write %s: %s\n", kBestFileNew, std::strerror(errno));
    return false;
  }
  const bool written = std::fprintf(file, "%lu\n", best) > 0 && std::fflush(file) == 0;
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "star catcher: cannot write %s: %s\n", kBestFileNew, std::strerror(errno));
    std::remove(kBestFileNew);
    return false;
  }
  if (std::rename(kBestFileNew, kBestFile) != 0) {
    std::fprintf(stderr, "star catcher: cannot rename %s to %s: %s\n", kBestFileNew, kBestFile,
                 std::strerror(errno));
    std::remove(kBestFileNew);
    return false;
  }
  return true;
}
// [/guide:best]

// [guide:pages]
// Two of the four pages take turns: the program draws into the hidden one
// while the other is shown, then shows the one it drew. setStAdd returns at
// the start of the next vertical retrace, with the new page on the screen:
// that wait is what paces the game at 70 frames a second.
int shown_page = 0;

void draw_on_hidden_page() {
  _POFF = _PPOFF[shown_page ^ 1];  // all drawing goes to the page _POFF names
}

void show_hidden_page() {
  shown_page ^= 1;
  setStAdd(*_PPOFF[shown_page]);  // the page's first byte at the top-left
}

// A band of rows in one colour: with all four planes enabled, each byte
// written is four pixels.
void fill_rows(int16_t first, int16_t last, uint8_t colour) {
  setMapMask(0x0F);
  for (int16_t row = first; row <= last; ++row) imgHFill(_VRAMSEG, _POFF[row], _VBPL, colour);
}
// [/guide:pages]

// Small, fast and the same on every run from the same seed: a headless run
// with the same key script plays the same game.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed | 1) {}
  int below(int n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<int>(state_ % static_cast<uint32_t>(n));
  }

 private:
  uint32_t state_;
};

// The night sky: three layers of stars drifting left at their own speeds
// (positions in sixteenths of a pixel), and striped ground scrolling under it.
struct Sky {
  static constexpr int kStars = 48;
  int32_t x[kStars];
  int16_t y[kStars];
  uint32_t ground = 0;

  explicit Sky(Random& random) {
    for (int i = 0; i < kStars; ++i) {
      x[i] = random.below(kWidth) * 16;
      y[i] = static_cast<int16_t>(kSkyTop + random.below(kGroundTop - kSkyTop));
    }
  }
  void move(int speed) {
    for (int i = 0; i < kStars; ++i) {
      x[i] -= (i % 3 + 1) * speed;
      if (x[i] < 0) x[i] += kWidth * 16;
    }
    ground += static_cast<uint32_t>(speed * 4);
  }
  void draw() const {
    fill_rows(0, kGroundTop - 1, kSky);
    for (int i = 0; i < kStars; ++i)
      CPut_Pixel(static_cast<int16_t>(x[i] / 16), y[i], static_cast<uint8_t>(kStarDim + i % 3));
    fill_rows(kGroundTop, kHeight - 1, kGroundDark);
    const int shift = static_cast<int>((ground / 16) % 32);
    for (int16_t left = static_cast<int16_t>(-shift); left < kWidth; left = static_cast<int16_t>(left + 32))
      CBar(left, kGroundTop + 3, static_cast<int16_t>(left + 13), kGroundTop + 6, kGroundLight);
  }
};

// [guide:text]
// The font printer draws the BIOS's 8 x 8 font; StringCPrint adds a shadow
// one pixel right and down. Numbers are formatted by the program.
void print_line(int16_t x, int16_t y, const char* label, unsigned long value) {
  char line[24];
  std::snprintf(line, sizeof line, "%s %05lu", label, value);
  Print.StringCPrint(x, y, line, kTextWhite, kTextShadow);
}

// Text centred on the screen, 8 pixels a character.
void print_centred(int16_t y, const char* text) {
  const auto x = static_cast<int16_t>((kWidth - 8 * static_cast<int16_t>(std::strlen(text))) / 2);
  Print.StringCPrint(x, y, text, kTextWhite, kTextShadow);
}

// A text as a sprite, for drawing it zoomed: printed on page 3, which is
// never shown, then copied off the screen into the record with Get_Spr.
void text_sprite(const char* text, uint8_t colour, sprites* record) {
  const pc::FarPtr<uint16_t> page = _POFF;
  _POFF = _PPOFF[3];
  const auto width = static_cast<int16_t>(8 * std::strlen(text));
  fill_rows(0, 7, kBlack);
  Print.StringPrint(0, 0, text, colour);  // clear bits in colour 0: transparent
  Get_Spr(0, 0, record, width, 8);
  _POFF = page;
}
// [/guide:text]

// [guide:start]
// Everything the game needs, in the order the engine expects it. The sprite
// file is looked for before the screen changes, so that a message about it
// can be read.
bool start_up() {
  if (!File_Exist(kSpriteFile)) {
    std::fprintf(stderr, "star catcher: cannot open %s (run the game where its build put it)\n", kSpriteFile);
    return false;
  }
  Vga_Plane();   // 320 x 200 planar mode, four pages, cleared
  Multi_Key();   // our keyboard handler on interrupt 9: _key[] tells what is held
  constexpr uint16_t last = kSpriteCount - 1;
  // The file's palette becomes Main_Pal and goes to the DAC (PALETTE_SET).
  if (Load_Spr(0, last, kSpriteFile, art) != kLoaded) {
    Restore_Key();
    Text_Mode();
    std::fprintf(stderr, "star catcher: %s is not a sprite file\n", kSpriteFile);
    return false;
  }
  Decode_Spr(0, last, art, 2);  // the drawing calls take raw pixels
  COPY_MODE = 0;                // colour 0 of a sprite is transparent
  text_sprite("STAR CATCHER", kTitleYellow, &title_text);
  text_sprite("GAME OVER", kTitleRed, &game_over_text);
  return true;
}
// [/guide:start]

// [guide:shutdown]
// Undone in the opposite order: the keyboard first, so that the BIOS sees
// keys again, then every block of the far heap, then text mode.
void shut_down() {
  Restore_Key();
  Free_Spr(0, kSpriteCount - 1, art);
  Free(&title_text);
  Free(&game_over_text);
  Text_Mode();
}
// [/guide:shutdown]

// [guide:title]
// The title: the name zoomed three times over (zoom factors count 1/32), the
// dragon spinning under it, the best score. The first frame is drawn while
// the palette is black, then the palette fades in from black. Space plays,
// Esc quits.
bool title_screen(unsigned long best, Random& random) {
  Sky sky(random);
  int frame = 0;
  auto draw = [&] {
    draw_on_hidden_page();
    sky.draw();
    ZCPut_Spr(16, 40, &title_text, 96, 96, 0);  // 96 x 8 pixels drawn 288 x 24
    // Rot_Spr's scale grows with the angle, (angle / 16 + 8) / 32: from 720
    // to 1080 the dragon turns once while it grows from 1.7 to 2.4 times its
    // size, and turns back as it shrinks.
    const int swing = frame % 144 < 72 ? frame % 144 : 143 - frame % 144;
    Rot_Spr(160, 106, &art[kDragonWingsUp], static_cast<int16_t>(720 + 5 * swing));
    print_centred(150, "PRESS SPACE");
    print_line(120, 166, "BEST", best);
    print_centred(182, "ARROWS FLY  ESC QUITS");
    show_hidden_page();
  };
  Fade(0, 255, 0);  // every colour black
  draw();
  Fade_In(0, 255, 4);  // to Main_Pal, a step each retrace
  Presses keys;
  for (;; ++frame) {
    if (keys.pressed(kEsc)) return false;
    if (keys.pressed(kSpace)) return true;
    sky.move(4);
    draw();
  }
}
// [/guide:title]

// What flies about: stars and gems to catch, bats and fireballs to avoid.
enum class Kind : uint8_t { Star, Gem, Bat, Fireball };

struct Thing {
  Kind kind;
  int32_t x, y;    // sixteenths of a pixel
  int32_t vx, vy;  // per frame
  int phase = 0;
  bool alive = true;
};

// [guide:orientation]
// The fireball is drawn once, pointing right; the blitter's modes turn it
// to where it flies: 1 mirrors it left, 4 and 7 are the quarter turns that
// point it up and down (and exchange its width and height).
uint8_t fireball_mode(const Thing& fireball) {
  if (fireball.vy > 0) return 7;
  if (fireball.vy < 0) return 4;
  return fireball.vx < 0 ? 1 : 0;
}
// [/guide:orientation]

const sprites& sprite_of(const Thing& thing) {
  switch (thing.kind) {
    case Kind::Star: return art[kStar];
    case Kind::Gem: return art[kGem];
    case Kind::Bat: return art[(thing.phase / 6) % 2 ? kBatWingsDown : kBatWingsUp];
    case Kind::Fireball: return art[kFireball];
  }
  return art[kStar];
}

uint8_t mode_of(const Thing& thing) {
  if (thing.kind == Kind::Fireball) return fireball_mode(thing);
  if (thing.kind == Kind::Bat) return thing.vx > 0 ? 1 : 0;  // bats face the way they fly
  return 0;
}

// The box a thing covers on the screen, in pixels, with its orientation.
struct Box {
  int left, top, width, height;
};

Box box_of(const Thing& thing) {
  const sprites& sprite = sprite_of(thing);
  const bool turned = mode_of(thing) >= 4;
  return {thing.x / 16, thing.y / 16, turned ? sprite.y : sprite.x, turned ? sprite.x : sprite.y};
}

// [guide:collision]
// Two boxes touch when they overlap; a few pixels are forgiven at each edge,
// for sprites are not quite rectangles.
bool touch(const Box& a, const Box& b) {
  constexpr int kForgiven = 3;
  return a.left + kForgiven < b.left + b.width && b.left + kForgiven < a.left + a.width &&
         a.top + kForgiven < b.top + b.height && b.top + kForgiven < a.top + a.height;
}
// [/guide:collision]

struct Pop {  // a caught star or gem, growing as it goes
  const sprites* sprite;
  int16_t x, y;
  int age;
};

struct Round {
  static constexpr int kMaxThings = 40, kMaxPops = 8;
  Thing things[kMaxThings];
  int thing_count = 0;
  Pop pops[kMaxPops];
  int pop_count = 0;
  int32_t x = 40 * 16, y = 96 * 16;  // the dragon, in sixteenths of a pixel
  uint8_t facing = 0;                // 0 right, 1 mirrored: left
  int lives = 3;
  int safe_frames = 0;  // after a hit the dragon blinks and cannot be hit
  int flash_frames = 0;
  unsigned long score = 0;
  long frame = 0;

  void add(const Thing& thing) {
    if (thing_count < kMaxThings) things[thing_count++] = thing;
  }
};

Box dragon_box(const Round& round) {
  return {round.x / 16, round.y / 16, art[kDragonWingsUp].x, art[kDragonWingsUp].y};
}

// New things come in from the edges, more and faster as the round goes on.
void spawn(Round& round, Random& random) {
  const long f = round.frame;
  const auto from_right = [&](Kind kind, int32_t speed) {
    return Thing{kind, kWidth * 16, (kSkyTop + 4 + random.below(kGroundTop - kSkyTop - 28)) * 16, -speed, 0};
  };
  if (f % 30 == 0) round.add(from_right(Kind::Star, 20 + random.below(16)));
  if (f % 330 == 165) round.add(from_right(Kind::Gem, 40));
  const int32_t pace = static_cast<int32_t>(f / 40 < 48 ? f / 40 : 48);  // the enemies speed up
  const int bat_every = f / 20 < 70 ? 100 - static_cast<int>(f / 20) : 30;
  if (f % bat_every == bat_every - 1) {
    Thing bat = from_right(Kind::Bat, 16 + pace + random.below(12));
    if (random.below(4) == 0) bat.x = -16 * 16, bat.vx = -bat.vx;  // now and then from the left
    bat.phase = random.below(100);
    round.add(bat);
  }
  if (f > 15 * kFramesPerSecond && f % 90 == 0) {
    if (random.below(2) == 0) {
      round.add(from_right(Kind::Fireball, 40 + pace));
    } else {
      Thing falling{Kind::Fireball, (60 + random.below(240)) * 16, -16 * 16, 0, 28 + pace};
      round.add(falling);
    }
  }
}

// [guide:move]
// The keys held this frame move the dragon, two pixels a frame, inside the
// sky; it faces the way it last flew.
void fly(Round& round) {
  constexpr int32_t kStep = 2 * 16;
  if (_key[kLeft]) round.x -= kStep, round.facing = 1;
  if (_key[kRight]) round.x += kStep, round.facing = 0;
  if (_key[kUp]) round.y -= kStep;
  if (_key[kDown]) round.y += kStep;
  const Box box = dragon_box(round);
  if (round.x < 0) round.x = 0;
  if (round.x > (kWidth - box.width) * 16) round.x = (kWidth - box.width) * 16;
  if (round.y < kSkyTop * 16) round.y = kSkyTop * 16;
  if (round.y > (kGroundTop - box.height) * 16) round.y = (kGroundTop - box.height) * 16;
}
// [/guide:move]

void move_things(Round& round) {
  for (int i = 0; i < round.thing_count; ++i) {
    Thing& thing = round.things[i];
    thing.x += thing.vx;
    thing.y += thing.vy;
    ++thing.phase;
    if (thing.kind == Kind::Bat) thing.y += ((thing.phase / 20) % 2 ? 12 : -12);  // a zig-zag
    const Box box = box_of(thing);
    if (box.left < -40 || box.left > kWidth + 40 || box.top > kHeight + 20) thing.alive = false;
  }
}

// [guide:hits]
// Catching: the thing goes, the score rises, a pop grows where it was.
// Being hit: a life goes, the sky flashes red through one DAC entry (the
// palette buffers keep the sky's own colour), the dragon blinks a while.
void collide(Round& round) {
  const Box dragon = dragon_box(round);
  for (int i = 0; i < round.thing_count; ++i) {
    Thing& thing = round.things[i];
    if (!thing.alive || !touch(dragon, box_of(thing))) continue;
    if (thing.kind == Kind::Star || thing.kind == Kind::Gem) {
      thing.alive = false;
      round.score += thing.kind == Kind::Star ? 10 : 50;
      if (round.pop_count < Round::kMaxPops)
        round.pops[round.pop_count++] = {&sprite_of(thing), static_cast<int16_t>(thing.x / 16),
                                         static_cast<int16_t>(thing.y / 16), 0};
    } else if (round.safe_frames == 0) {
      thing.alive = false;
      --round.lives;
      round.safe_frames = 2 * kFramesPerSecond;
      round.flash_frames = 6;
      Set_RGB(kSky, 40, 4, 4);
    }
  }
  if (round.flash_frames > 0 && --round.flash_frames == 0)
    Set_RGB(kSky, Main_Pal[3 * kSky], Main_Pal[3 * kSky + 1], Main_Pal[3 * kSky + 2]);
  if (round.safe_frames > 0) --round.safe_frames;
}
// [/guide:hits]

void sweep(Round& round) {
  int kept = 0;
  for (int i = 0; i < round.thing_count; ++i)
    if (round.things[i].alive) round.things[kept++] = round.things[i];
  round.thing_count = kept;
  kept = 0;
  for (int i = 0; i < round.pop_count; ++i)
    if (++round.pops[i].age < 12) round.pops[kept++] = round.pops[i];
  round.pop_count = kept;
}

// [guide:draw]
// One frame of the round. The clipped draws (CPut_Spr, CZPut_Spr) trim
// what lies beyond the clip window, so things can fly in and out at the
// edges; a pop is drawn with its centre kept while its zoom grows from its
// own size (32/32) to three times that.
void draw_round(const Round& round, const Sky& sky, unsigned long best) {
  draw_on_hidden_page();
  sky.draw();
  for (int i = 0; i < round.thing_count; ++i) {
    const Thing& thing = round.things[i];
    CPut_Spr(static_cast<int16_t>(thing.x / 16), static_cast<int16_t>(thing.y / 16), &sprite_of(thing),
             mode_of(thing));
  }
  for (int i = 0; i < round.pop_count; ++i) {
    const Pop& pop = round.pops[i];
    const auto zoom = static_cast<int16_t>(32 + 6 * pop.age);
    CZPut_Spr(pop.x, pop.y, pop.sprite, zoom, zoom, 0);
  }
  const bool blink_off = round.safe_frames > 0 && (round.safe_frames / 4) % 2;
  if (!blink_off) {
    const sprites& dragon = art[(round.frame / 8) % 2 ? kDragonWingsDown : kDragonWingsUp];
    CPut_Spr(static_cast<int16_t>(round.x / 16), static_cast<int16_t>(round.y / 16), &dragon, round.facing);
  }
  fill_rows(0, kSkyTop - 1, kBlack);
  print_line(4, 4, "SCORE", round.score);
  for (int life = 0; life < round.lives; ++life)
    Put_Spr(static_cast<int16_t>(140 + 10 * life), 5, &art[kHeart], 0);
  print_line(236, 4, "BEST", round.score > best ? round.score : best);
  show_hidden_page();
}
// [/guide:draw]

// [guide:picture]
// F2: the page just drawn, all 320 x 200 pixels, copied into a record and
// saved as a PCX picture (with Main_Pal), which any image viewer opens.
void save_picture() {
  sprites picture;
  Get_Spr(0, 0, &picture, kWidth, kHeight);
  if (!picture.image.is_null()) Save_Pcx("starcatch.pcx", &picture);
  Free(&picture);
}
// [/guide:picture]

// [guide:loop]
// The frame loop: read the keys, move, collide, draw, show. Each turn lasts
// one frame, for showing the page waits for the retrace. Esc gives up.
unsigned long play_round(unsigned long best, Random& random) {
  Sky sky(random);
  Round round;
  Presses keys;
  while (round.lives > 0 && !_key[kEsc]) {
    fly(round);
    spawn(round, random);
    move_things(round);
    collide(round);
    sweep(round);
    sky.move(6);
    draw_round(round, sky, best);
    if (keys.pressed(kF2)) save_picture();
    ++round.frame;
  }
  Set_RGB(kSky, Main_Pal[3 * kSky], Main_Pal[3 * kSky + 1], Main_Pal[3 * kSky + 2]);
  // The end: the dragon spins away, shrinking as the angle (and with it
  // Rot_Spr's scale) falls, then every colour fades to black.
  const int16_t cx = static_cast<int16_t>(round.x / 16 + 12), cy = static_cast<int16_t>(round.y / 16 + 8);
  for (int16_t angle = 384; angle > 0; angle = static_cast<int16_t>(angle - 6)) {
    draw_on_hidden_page();
    sky.draw();
    Rot_Spr(cx, cy, &art[kDragonWingsUp], angle);
    fill_rows(0, kSkyTop - 1, kBlack);
    print_line(4, 4, "SCORE", round.score);
    show_hidden_page();
  }
  Fade_Out(0, 255, 4);
  return round.score;
}
// [/guide:loop]

// [guide:game-over]
// The score and the best, the words "GAME OVER" growing to three times
// their size, then Space for the title or Esc to quit. The screen is drawn
// while the palette is still black from the fade out, and fades in.
bool game_over_screen(unsigned long score, unsigned long best, bool new_best, Random& random) {
  Sky sky(random);
  int frame = 0;
  auto draw = [&] {
    draw_on_hidden_page();
    sky.draw();
    const auto zoom = static_cast<int16_t>(frame < 64 ? 32 + frame : 96);
    CZPut_Spr(124, 56, &game_over_text, zoom, zoom, 0);  // the centre stays at (160, 60)
    print_line(116, 100, "SCORE", score);
    print_line(120, 116, "BEST", best);
    if (new_best) print_centred(132, "A NEW BEST!");
    print_centred(166, "SPACE TITLE  ESC QUITS");
    show_hidden_page();
  };
  draw();
  Fade_In(0, 255, 4);
  Presses keys;
  for (;; ++frame) {
    if (keys.pressed(kEsc)) return false;
    if (keys.pressed(kSpace)) return true;
    sky.move(2);
    draw();
  }
}
// [/guide:game-over]

}  // namespace

// [guide:main]
int main() {
  const unsigned long heap_at_start = pc::far_core_left();
  unsigned long best = load_best();
  if (!start_up()) return 1;
  Random random(0x5EED);
  while (title_screen(best, random)) {
    const unsigned long score = play_round(best, random);
    const bool new_best = score > best;
    if (new_best) {
      best = score;
      save_best(best);
    }
    if (!game_over_screen(score, best, new_best, random)) break;
  }
  Fade_Out(0, 255, 4);
  shut_down();
  // Every block taken from the far heap has been given back: the figure
  // matches the one at the start. A smaller one is a leak.
  std::printf("Star Catcher: best score %lu. Far heap: %lu bytes free, %lu at the start.\n", best,
              static_cast<unsigned long>(pc::far_core_left()), heap_at_start);
  return 0;
}
// [/guide:main]
