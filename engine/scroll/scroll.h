#pragma once
/// \defgroup scroll scroll/: the tile-map scroller and the map file
/// The tile-map scroller (SCROLL): the class Scroll, the map file it loads
/// into the far heap, and the debug log every scroller opens.
///
/// A map file, little-endian throughout (N = MapX x MapY cells):
///   0             the 39-byte header `map`
///   39            2N bytes of cells, row by row, 16 bits each
///   39 + 2N       1000 tile images of 64 bytes (8 rows of 8 colour bytes)
///   64039 + 2N    4N bytes of attribute data, skipped
///   64039 + 6N    768 bytes of palette, 6-bit red, green, blue
/// In memory the cells are turned column by column: the cell of column c and
/// row r is the word at byte (c x MapY + r) x 2 of MapDataBuf, so one map
/// column is MapY consecutive words. Only a cell's low byte is used, as the
/// tile number 0..255. Tile t is bytes t x 64 .. t x 64 + 63 of TileDataBuf.
/// @{

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/dos.h"

/// The header as stored at the start of a map file (39 bytes, no padding).
struct map {
  char Name[13];        ///< the map's name, text ending with a zero byte
  char PcxName[13];     ///< a picture's name; not used
  uint32_t MapX;        ///< width in cells (columns)
  uint32_t MapY;        ///< height in cells (rows)
  uint8_t TileSize;     ///< tile edge in pixels: 8
  uint32_t TileNumber;  ///< number of tiles the file claims; the loader keeps the blocks the file holds
};

/// The debug log, opened on "debug.dat" by every Scroll and never written.
extern std::ofstream my_file;

/// The tile-map scroller: a map and its tiles in the far heap, drawn column by
/// column into a ring beside the 656 x 390 virtual screen and scrolled from
/// right to left with the start address and pel panning.
class Scroll {
 public:
  /// Counters at their start; "debug.dat" created empty (or truncated) on my_file.
  Scroll();
  /// Closes my_file. The buffers are released by MemoryFree, not here.
  ~Scroll();
  /// Not copied: a scroller owns its buffers.
  Scroll(const Scroll&) = delete;
  /// Not assigned: a scroller owns its buffers.
  Scroll& operator=(const Scroll&) = delete;

  /// Loads the map file fn: its header report on standard output, the cells
  /// into MapDataBuf, the tiles into TileDataBuf, the palette into Img_Pal,
  /// shown with Set_Palette. A file that cannot be used prints why and ends the
  /// program with exit status 0. Buffers of an earlier load are released first.
  void MemoryInit(const char* fn);
  /// Releases TileDataBuf, then MapDataBuf; both become null.
  void MemoryFree();

  /// The 656 x 390 virtual screen for scrolling.
  void ScreenInit();
  /// One frame of scrolling from right to left at speed tenths of a pixel: the
  /// hidden half rebuilt and shown; X gets the display's pixel column, Y keeps
  /// the display's top row.
  void LeftFromRight(int8_t speed, int16_t& X, int16_t& Y);
  /// The mirror-image entry point: X and Y become 0, nothing else happens.
  void RightFromLeft(int8_t speed, int16_t& X, int16_t& Y);

  uint32_t ScrollCount = 0;                  ///< the next map column to draw, 0..MapX - 1
  int16_t VirX = 0;                          ///< scroll distance inside the column, in tenths of a pixel
  int16_t VirY = 0;                          ///< not used by the scroller; kept for callers
  int16_t CopyColumn = 2;                    ///< strip byte column of the next tile column: even, 2..82
  int8_t WorkPage = 0;                       ///< the half of the virtual screen rebuilt next: 0 or 1
  pc::FarPtr<uint8_t> MapDataBuf{};          ///< the cells, column by column
  pc::FarPtr<uint8_t> TileDataBuf{};         ///< the tiles, 64 bytes each
  pc::FarPtr<uint32_t> AttribDataBuf{};      ///< attribute data: never allocated
  int16_t DataOrder = 0;                     ///< tile blocks read: 1000
  uint32_t MapX = 0;                         ///< map width in cells
  uint32_t MapY = 0;                         ///< map height in cells
};

/// The map file format over host bytes: what the loader checks before any of
/// a file's bytes reach far memory, and what writers of map files share.
namespace mapfile {

/// The bytes of the stored header.
constexpr size_t kHeaderBytes = 39;
/// The tile edge in pixels that the format and the scroller take.
constexpr uint8_t kTileSize = 8;
/// The bytes of one tile: 8 rows of 8 colour bytes.
constexpr uint32_t kTileBytes = 64;
/// The tiles of a 320 x 200 sheet of 8 x 8 tiles, numbered row by row.
constexpr uint32_t kSheetColumns = 40;
/// The rows of tiles of the sheet.
constexpr uint32_t kSheetRows = 25;
/// The tile blocks of a file.
constexpr uint32_t kTileBlocks = kSheetColumns * kSheetRows;
/// The attribute bytes of a cell, which the loader skips.
constexpr uint32_t kAttributeBytesPerCell = 4;
/// The cells must fit one 64 KB segment: every offset into them is 16 bits.
constexpr uint32_t kMaxCellBytes = 0x10000;

/// The header from its 39 stored bytes; false when fewer are given.
bool parse_header(const uint8_t* bytes, size_t length, map& header);
/// The 39 bytes of a header (names cut to 12 characters and a zero).
std::string header_bytes(const map& header);

/// Why a header cannot be loaded.
enum class Refusal {
  None,
  TileSize,       ///< not 8: the format and the scroller are built for 8 x 8 tiles
  NoCells,        ///< MapX or MapY is 0
  CellsTooLarge,  ///< more than 64 KB of cells
};
/// Why the header cannot be loaded, or Refusal::None.
Refusal check_header(const map& header);

/// Where the sections of a loadable header's file start, and its size.
struct Layout {
  uint32_t cells;  ///< The offset of the cells.
  uint32_t tiles;  ///< The offset of the tiles.
  uint32_t attributes;  ///< The offset of the attribute data.
  uint32_t palette;  ///< The offset of the palette.
  uint32_t end;  ///< The size of the file.
};
/// Where the sections of the file of a loadable header start.
Layout layout(const map& header);

/// The cells of the file (row by row, MapX x MapY words) turned column by
/// column as they are held in memory; both buffers are 2 x MapX x MapY bytes.
void cells_to_columns(const uint8_t* rows, uint32_t MapX, uint32_t MapY, uint8_t* columns);

/// The bytes of a whole map file, in the order the loader reads them: the
/// header, `cells` (MapX x MapY words, row by row, each written low byte
/// first), the kTileBlocks x kTileBytes bytes at `tiles`, the
/// kAttributeBytesPerCell x MapX x MapY bytes at `attributes` (all zero when
/// null) and the vga::kPaletteBytes at `palette`. The caller gives as many
/// cells as the header counts.
std::string file_bytes(const map& header, const uint16_t* cells, const uint8_t* tiles, const uint8_t* attributes,
                       const uint8_t* palette);

/// What MemoryInit does, the lines it prints included, but the line of a
/// failure is handed back (empty: loaded) instead of ending the program, and
/// the file is closed. A failure after the earlier buffers were released
/// leaves none: MapDataBuf and TileDataBuf are null.
std::string load(Scroll& scroll, const char* fn);

/// A stored name as it can be printed: up to its zero byte, at most 13
/// characters, control bytes escaped.
std::string printable_name(const char (&name)[13]);

}  // namespace mapfile

/// @}
