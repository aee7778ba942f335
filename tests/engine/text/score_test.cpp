// The score board against the positions of its elements: at the origin,
// shifted, with empty or unusable entries, with either copy mode, and placed
// so that some of it falls off the page; and the score setters.
#include <stdexcept>
#include <utility>

#include "tests/engine/text/text_fixture.h"

namespace text_test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kTextColour = 115;

struct Shape {
  uint16_t entry;
  int16_t width, height;
};
// Sizes chosen so that neighbours overlap: the later element must win.
constexpr Shape kShapes[] = {{4, 16, 8}, {5, 50, 8}, {6, 10, 8}, {7, 52, 8}, {8, 48, 8}, {9, 12, 8}, {11, 8, 8}};

// Entry e's pixel (i, j): its own colours, with some 0s to show transparency.
uint8_t entry_pixel(uint16_t entry, int i, int j) {
  if ((i * 3 + j) % 7 == 0) return 0;
  return static_cast<uint8_t>(16 * entry + (i + 2 * j) % 13 + 1);
}

void load_entries() {
  for (const Shape& s : kShapes) {
    Bytes bytes(s.width * s.height);
    for (int j = 0; j < s.height; ++j)
      for (int i = 0; i < s.width; ++i) bytes[j * s.width + i] = entry_pixel(s.entry, i, j);
    sprites& record = VorlanSprite[s.entry];
    Free(&record);
    record.x = s.width;
    record.y = s.height;
    record.size = static_cast<uint16_t>(bytes.size() + 4);
    record.image = far_bytes(bytes);
  }
}

const Shape& shape(uint16_t entry) {
  for (const Shape& s : kShapes)
    if (s.entry == entry) return s;
  throw std::logic_error("no such entry");
}

// The board's elements in drawing order, as the table of the board lists
// them, relative to its reference point.
struct Placed {
  uint16_t entry;
  int dx, dy;
};
std::vector<Placed> board_elements() {
  std::vector<Placed> out = {{4, 0, 4}, {5, 18, 4}, {5, 130, 4}, {6, 248, 4}, {7, 0, 13}, {8, 256, 13}};
  for (int dx : {48, 60, 72, 84, 96, 108, 120, 132, 144, 156, 168, 180, 192, 204, 216, 228, 240})
    out.push_back({9, dx, 13});
  for (int dx : {64, 72, 80, 88, 96, 104, 112, 180, 188, 196, 204, 212, 220, 228}) out.push_back({11, dx, 4});
  return out;
}

// The board as the model draws it: elements wholly on the page only.
void board(Page& page, int x, int y, bool opaque, bool with_sprites = true) {
  if (with_sprites)
    for (const Placed& p : board_elements()) {
      const Shape& s = shape(p.entry);
      const int left = x + p.dx, top = y + p.dy;
      if (left < 0 || top < 0 || left + s.width > page.width || top + s.height > page.height) continue;
      for (int j = 0; j < s.height; ++j)
        for (int i = 0; i < s.width; ++i) {
          const uint8_t colour = entry_pixel(p.entry, i, j);
          if (opaque || colour != 0) page.at(left + i, top + j) = colour;
        }
    }
  for (const auto& [text, dy] : {std::pair<const char*, int>{"01", 4}, {"04", 13}}) {
    const int left = x + 304, top = y + dy;
    for (int i = 0; i < 2; ++i)
      if (left + 8 * i >= 0 && left + 8 * i + 8 <= page.width && top >= 0 && top + 8 <= page.height)
        page.opaque_glyph(static_cast<uint8_t>(text[i]), left + 8 * i, top, kTextColour);
  }
}

class ScoreBoard : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    load_entries();
  }
  void TearDown() override { Free_Spr(0, kVorlanSprites - 1, VorlanSprite); }
  const Score score_{};
};

TEST_F(ScoreBoard, AtTheOriginEveryElementLiesWhereTheTableSaysInEitherCopyMode) {
  for (uint8_t copy_mode : {0, 1}) {
    SCOPED_TRACE(::testing::Message() << "COPY_MODE " << int{copy_mode});
    paint_page(0);
    COPY_MODE = copy_mode;
    score_.ViewScoreBoard(0, 0);
    Page expected;
    board(expected, 0, 0, copy_mode == 1);
    EXPECT_TRUE(shows(expected));
  }
}

TEST_F(ScoreBoard, TheTextsClearNothingOfTheNextLinesLeftEdge) {
  // "01" and "04" end on the line's last column; the four pixels the glyph
  // copy clears after them would be the left edge of the next rows, where
  // entries 4 and 7 lie.
  COPY_MODE = 1;
  score_.ViewScoreBoard(0, 0);
  for (int y = 5; y < 12; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(x, y), entry_pixel(4, x, y - 4)) << x << ", " << y;
  for (int y = 14; y < 21; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(x, y), entry_pixel(7, x, y - 13)) << x << ", " << y;
}

TEST_F(ScoreBoard, ShiftedTheWholeBoardMovesWithIt) {
  // The scroller's 656 x 390 virtual screen, where the board fits at (100, 50).
  Set_Xy(656, 390);
  _POFF = _PPOFF[0];
  paint_page(0, 656, 390);
  score_.ViewScoreBoard(100, 50);
  Page expected(656, 390);
  board(expected, 100, 50, false);
  EXPECT_TRUE(shows(expected));
}

TEST_F(ScoreBoard, EntriesWithoutPixelsToDrawLeaveOnlyTheTexts) {
  Free_Spr(4, 11, VorlanSprite);
  score_.ViewScoreBoard(0, 0);
  Page expected;
  board(expected, 0, 0, false, false);
  EXPECT_TRUE(shows(expected));

  // Still encoded, a negative width, a zero height: nothing of them either.
  load_entries();
  VorlanSprite[4].size = 10;
  VorlanSprite[9].x = -12;
  VorlanSprite[11].y = 0;
  for (uint16_t entry : {5, 6, 7, 8}) Free(&VorlanSprite[entry]);
  paint_page(0);
  score_.ViewScoreBoard(0, 0);
  EXPECT_TRUE(shows(expected));
}

TEST_F(ScoreBoard, ElementsNotWhollyOnThePageAreLeftOut) {
  struct Case {
    int16_t x, y;
  };
  for (const Case c : {Case{40, 0}, Case{0, 185}, Case{-20, 30}, Case{0, -10}}) {
    SCOPED_TRACE(::testing::Message() << "board at (" << c.x << ", " << c.y << ")");
    paint_page(0);
    paint_page(1);
    score_.ViewScoreBoard(c.x, c.y);
    Page expected;
    board(expected, c.x, c.y, false);
    EXPECT_TRUE(shows(expected));
    EXPECT_TRUE(shows(Page(), 1));
  }
}

TEST_F(ScoreBoard, DrawsIntoTheSplitRegionAsOntoAPage) {
  // The split region's rows lie where page 0's first rows lie without a
  // split: the board drawn into either leaves the same bytes there.
  constexpr uint16_t kBarBytes = 24 * 80;
  auto bar_bytes = [] {
    std::vector<uint8_t> bytes;
    for (int plane = 0; plane < 4; ++plane)
      for (uint16_t offset = 0; offset < kBarBytes; ++offset)
        bytes.push_back(pc::machine().vga().plane_byte(plane, offset));
    return bytes;
  };
  paint_page(0);
  score_.ViewScoreBoard(0, 0);
  const std::vector<uint8_t> on_page = bar_bytes();

  paint_page(0);
  Split_Screen(176);
  Use_Region(Split_Region());
  score_.ViewScoreBoard(0, 0);
  EXPECT_EQ(bar_bytes(), on_page);
  EXPECT_EQ(pc::machine().vga().plane_byte(0, kBarBytes), background(0, 24)) << "nothing below the bar's rows";
}

TEST(ScoreValues, SettersStoreTheirValueAndTheScoreStopsAtItsLargest) {
  Score values;
  values.SetHiScore(123456);
  values.SetScore(4000000000u);
  values.AddScore(294967295u);
  EXPECT_EQ(values.Score, UINT32_MAX);
  values.AddScore(1);
  EXPECT_EQ(values.Score, UINT32_MAX);
  values.SetScore(10);
  values.AddScore(32);
  values.SetStage(-3);
  values.SetRound(7);
  values.SetPlayer(2);
  values.SetPlayerPower(-300);
  values.SetWeapon(1000);
  values.SetDefence(-1);
  EXPECT_EQ(values.HiScore, 123456u);
  EXPECT_EQ(values.Score, 42u);
  EXPECT_EQ(values.Stage, -3);
  EXPECT_EQ(values.Round, 7);
  EXPECT_EQ(values.Player, 2);
  EXPECT_EQ(values.PlayerPower, -300);
  EXPECT_EQ(values.Weapon, 1000);
  EXPECT_EQ(values.Defence, -1);
  EXPECT_EQ(values.Magic, 0);
}

}  // namespace
}  // namespace text_test
