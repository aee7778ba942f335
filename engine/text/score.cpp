// The score board: a fixed two-row strip of the application's sprites and
// two short texts, redrawn on the page being built every frame.
#include "display/display.h"
#include "text/text.h"

sprites VorlanSprite[kVorlanSprites];

namespace {

constexpr uint8_t kAsStored = 0;
constexpr uint16_t kTextColour = 115;
constexpr int16_t kTopRow = 4;     // the rows of the board's two strips
constexpr int16_t kBottomRow = 13;

// Sprites in the order drawn: later ones cover earlier ones where they meet.
struct Element {
  uint16_t entry;
  int16_t dx, dy;
};
constexpr Element kFixed[] = {{4, 0, kTopRow},      {5, 18, kTopRow},     {5, 130, kTopRow},
                              {6, 248, kTopRow},    {7, 0, kBottomRow},   {8, 256, kBottomRow}};

// Rows of one sprite repeated from `first` while below `end`.
struct Repeat {
  uint16_t entry;
  int16_t first, step, end, dy;
};
constexpr Repeat kRepeats[] = {{9, 48, 12, 252, kBottomRow}, {11, 64, 8, 120, kTopRow}, {11, 180, 8, 236, kTopRow}};

struct Text {
  const char* text;
  int16_t dx, dy;
};
constexpr Text kTexts[] = {{"01", 304, kTopRow}, {"04", 304, kBottomRow}};

int16_t at(int16_t origin, int16_t delta) { return static_cast<int16_t>(origin + delta); }

// Put_Spr does not clip: an element off the page would land on other rows
// or pages, so it is left out. Records without raw pixels Put_Spr refuses.
void put(uint16_t entry, int16_t x, int16_t y) {
  const sprites& record = VorlanSprite[entry];
  if (!text::on_page(x, y, record.x, record.y)) return;
  Put_Spr(x, y, &record, kAsStored);
}

}  // namespace

void Score::ViewScoreBoard(int16_t x, int16_t y) const {
  for (const Element& e : kFixed) put(e.entry, at(x, e.dx), at(y, e.dy));
  for (const Repeat& r : kRepeats)
    for (int16_t dx = r.first; dx < r.end; dx = static_cast<int16_t>(dx + r.step)) put(r.entry, at(x, dx), at(y, r.dy));
  for (const Text& t : kTexts) Print.StringPrint(at(x, t.dx), at(y, t.dy), t.text, kTextColour);
}
