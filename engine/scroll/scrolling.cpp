// Horizontal scrolling on the 656 x 390 virtual screen: each frame the hidden
// half is rebuilt from the ring of tile columns by latch copies, the score
// board drawn on it and the half shown through the start address and pel
// panning; every few frames the next map column enters the ring.
//
//   rows 0..199    two display halves, bytes 0..81 and 82..163 of each line
//   rows 200..375  the tile strip: a ring of 41 map columns, drawn twice
//   rows 386..389  the band pattern copied under the score board
#include "display/display.h"
#include "scroll/scroll.h"
#include "sprite/sprite.h"
#include "text/text.h"

namespace {

constexpr int16_t kVirtualWidth = 656;
constexpr int16_t kVirtualHeight = 390;
constexpr uint16_t kHalfBytes = 82;          // one display half: 328 pixels
constexpr int16_t kHalfPixels = 4 * kHalfBytes;
constexpr uint16_t kStripRow = 200;
constexpr uint16_t kPlayfieldRow = 24;
constexpr uint16_t kPlayfieldRows = 176;
constexpr uint16_t kBandRow = 386;
constexpr uint16_t kBandRows = 4;
constexpr uint16_t kBoardBandFirst = 4;      // band copies at rows 4, 8, 12, 16
constexpr uint16_t kBoardBandEnd = 20;
constexpr int16_t kColumnDone = 70;          // tenths of a pixel: a column's 8 pixels, less one step
constexpr int16_t kFirstCopyColumn = 2;
constexpr int16_t kLastCopyColumn = 82;
constexpr uint16_t kMapColumnBytes = 50;     // 25 cells of 2 bytes: the scroller's maps are 25 tall
constexpr uint16_t kTilesShown = 22;
constexpr uint16_t kTile = 8;
constexpr uint16_t kTileBytes = kTile * kTile;
constexpr uint8_t kOpaqueCopy = 1;

}  // namespace

void Scroll::ScreenInit() { Set_Xy(kVirtualWidth, kVirtualHeight); }

void Scroll::LeftFromRight(int8_t speed, int16_t& X, int16_t& Y) {
  const uint16_t page = *_PPOFF[0];
  const auto half = static_cast<uint16_t>(WorkPage * kHalfBytes);
  const auto column = static_cast<uint16_t>(CopyColumn);

  setMapMask(15);
  writeMode(1);
  mem2DCp(_VRAMSEG, static_cast<uint16_t>(page + _POFF[kStripRow] + column), _VBPL, kHalfBytes, kPlayfieldRows,
          _VRAMSEG, static_cast<uint16_t>(page + _POFF[kPlayfieldRow] + half), _VBPL);
  writeMode(0);
  for (uint16_t row = kBoardBandFirst; row < kBoardBandEnd; row = static_cast<uint16_t>(row + kBandRows)) {
    setMapMask(15);
    writeMode(1);
    mem2DCp(_VRAMSEG, static_cast<uint16_t>(page + _POFF[kBandRow] + column), _VBPL, kHalfBytes, kBandRows,
            _VRAMSEG, static_cast<uint16_t>(page + _POFF[row] + half), _VBPL);
    writeMode(0);
  }

  X = static_cast<int16_t>(WorkPage * kHalfPixels + VirX / 10);
  const Score board;
  board.ViewScoreBoard(X, 0);
  Hard_Scroll(static_cast<uint16_t>(X), static_cast<uint16_t>(Y));

  VirX = static_cast<int16_t>(VirX + speed);
  if (VirX > kColumnDone) {
    COPY_MODE = kOpaqueCopy;
    const auto right = static_cast<uint16_t>((CopyColumn + kHalfBytes) * 4);
    const auto left = static_cast<uint16_t>(CopyColumn * 4);
    const auto base = static_cast<uint16_t>(ScrollCount * kMapColumnBytes);
    for (uint16_t i = 0; i < kTilesShown; ++i) {
      const uint8_t tile = MapDataBuf[static_cast<int32_t>(static_cast<uint16_t>(base + 2 * i))];
      const auto source = static_cast<uint16_t>(TileDataBuf.offset() + tile * kTileBytes);
      const uint16_t row = _POFF[kStripRow + kTile * i];
      pSprCp0_7(TileDataBuf.segment(), source, kTile, kTile, kTile, row, right, _VBPL, 0, COPY_MODE);
      pSprCp0_7(TileDataBuf.segment(), source, kTile, kTile, kTile, row, left, _VBPL, 0, COPY_MODE);
    }
    ++ScrollCount;
    if (ScrollCount > MapX - 1) ScrollCount = 0;
    CopyColumn = static_cast<int16_t>(CopyColumn + 2);
    if (CopyColumn > kLastCopyColumn) CopyColumn = kFirstCopyColumn;
    VirX = 0;
  }
  WorkPage = WorkPage == 0 ? 1 : 0;
}

void Scroll::RightFromLeft(int8_t, int16_t& X, int16_t& Y) {
  X = 0;
  Y = 0;
}
