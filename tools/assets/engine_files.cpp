// The engine's files through the engine. Loaders and savers run on the
// emulated PC (records and palettes in its far memory); what a saver wrote is
// read back and compared, since the engine's savers report nothing.
#include "tools/assets/engine_files.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "imagefile/imagefile.h"
#include "palette/palette.h"
#include "platform/dos.h"
#include "platform/host_files/host_files.h"
#include "sprite/sprite.h"
#include "tools/assets/files.h"

namespace assets {
namespace {

// 64 MiB, or 67,108,864 bytes. The limit applies to a sprite file read whole and also to each
// scratch file that write_sprite_file reads back.
constexpr size_t kLargestSpriteFile = size_t{64} << 20;
// Entries loaded by one call of the loader, at most.
constexpr size_t kEntriesPerLoad = 1024;
// Far memory left free while records are filled: the encoder's work buffer
// (64 units of 1000 bytes at most) and a little for the heap's own use.
constexpr size_t kCodecReserve = 64000 + 4096;

// The result is a host copy, so it stays valid after the far block is freed or the engine puts
// another palette in the same place.
Palette far_palette(pc::FarPtr<uint8_t> at) {
  Palette out{};
  pc::far_copy_out(out.data(), at, out.size());
  return out;
}

// A block of the PC's far heap, released with the object.
class FarBlock {
 public:
  // The allocation may fail without an error here, so callers test the object before they use
  // get().
  explicit FarBlock(uint32_t bytes) : block_(pc::far_malloc(bytes)) {}
  ~FarBlock() { pc::far_free(block_); }
  // Not copyable, because two owners would free the same far block twice.
  FarBlock(const FarBlock&) = delete;
  FarBlock& operator=(const FarBlock&) = delete;
  pc::FarPtr<uint8_t> get() const { return block_; }
  explicit operator bool() const { return static_cast<bool>(block_); }

 private:
  pc::FarPtr<uint8_t> block_;
};

// Records that own far blocks, freed with the object.
class Records {
 public:
  // The records start value-initialised, so the destructor can hand over the whole range even when
  // only some of them were filled.
  explicit Records(size_t count) : records_(count) {}
  ~Records() {
    // Free_Spr takes an inclusive last index. Without the test, a count of 0 would wrap to 65535
    // and name records that do not exist.
    if (!records_.empty()) Free_Spr(0, static_cast<uint16_t>(records_.size() - 1), records_.data());
  }
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;
  sprites* data() { return records_.data(); }
  sprites& operator[](size_t i) { return records_[i]; }
  size_t size() const { return records_.size(); }

 private:
  std::vector<sprites> records_;
};

void check_picture_size(const std::string& path, int width, int height) {
  // Multiplied in size_t, since two large int sides such as 70000 x 70000 would overflow int. A
  // negative side makes the product meaningless, but the side tests refuse it whatever the product
  // is.
  const size_t pixels = size_t(width) * height;
  if (width < 1 || height < 1 || width > INT16_MAX || height > INT16_MAX || pixels > kLargestPicture)
    fail(path + ": " + std::to_string(width) + " x " + std::to_string(height) + " pixels (" + std::to_string(pixels) +
         ") is more than the engine's pictures and sprites hold (at most " + std::to_string(kLargestPicture) +
         " pixels, sides up to 32767)");
}

// A raw record of the picture in far memory; false when the far heap has no room.
bool fill_record(sprites& record, const IndexedPicture& picture) {
  // The sides are narrowed to 16 bits without a check, so they must be in range before the call;
  // write_engine_picture runs check_picture_size first for this reason.
  record.x = static_cast<int16_t>(picture.width);
  record.y = static_cast<int16_t>(picture.height);
  record.size = spritefile::size_for(static_cast<uint32_t>(picture.pixels.size()));
  record.image = pc::far_malloc(static_cast<uint32_t>(picture.pixels.size()));
  if (!record.image) {
    // Back to an empty record, so that no size or sides remain without an image behind them when
    // the owning Records is freed.
    record = sprites{};
    return false;
  }
  pc::far_copy_in(record.image, picture.pixels.data(), picture.pixels.size());
  return true;
}

// A fresh directory under the system's temporary one, removed with the object.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "unchained-assets-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own buffer, and pattern
    // holds the real name only after the call succeeds.
    if (!::mkdtemp(pattern.data())) fail(pattern + ": a temporary directory cannot be made: " + std::strerror(errno));
    path_ = pattern;
  }
  ~TemporaryDirectory() {
    // The error_code form reports a failed removal instead of throwing, which a destructor must
    // not do. A directory that cannot be removed is simply left behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Used once a read-back has failed or differed. The savers give no cause, so why_not_writable is
// asked for one afterwards.
[[noreturn]] void not_written(const std::string& path) {
  fail(path + ": cannot be written: " + why_not_writable(path));
}

// The text completes the "not ..." message of read_engine_picture, which is why each description
// starts with an article.
const char* kind_description(PictureKind kind) {
  switch (kind) {
    case PictureKind::Pcx:
      return "a 256-colour PCX picture as the engine reads it (version 5, one run-length plane of 8 bits, the "
             "palette at the end, at most 65531 pixels, all of them there)";
    case PictureKind::Cel:
      return "a CEL picture as the engine reads it (the 32-byte header, 768 palette bytes, then every pixel; at "
             "most 65531 pixels)";
    case PictureKind::Sed:
      return "a SED picture as the engine reads it (one sprite entry whose data give all its pixels, then 768 "
             "palette bytes)";
    case PictureKind::Png:
      break;
  }
  return "a picture";
}

}  // namespace

// Reads the file twice over: once into host memory for its length, then through the engine's
// loader for the palette and entries. Entry data are returned as stored, raw or run-length;
// entry_pixels turns them into pixels.
SpriteFile read_sprite_file(const std::string& path) {
  const std::vector<uint8_t> whole = read_file(path, kLargestSpriteFile);  // readable, and its length
  const std::string name = engine_name(path);
  SpriteFile file;
  sprites none[1]{};
  const int8_t status = Load_Spr(1, 0, name.c_str(), none);  // first above last: the palette alone
  if (status == kWrongSignature)
    fail(path + ": not a sprite data file (it does not begin with the 28 bytes of \"Sprites Data File Ver 3.05\", "
                "1A, 00 and a palette)");
  if (status != kLoaded) fail(path + ": cannot be read");
  // The palette-only load above left the file's colours in Img_Pal. They are copied out before the
  // entry loads below use the loader again.
  file.palette = far_palette(Img_Pal.ptr());
  const uint16_t count = Spr_Number(name.c_str());
  // In runs of entries, as many as the far heap takes at once: each load
  // walks the file from its start.
  Records records(count);
  size_t consumed = spritefile::kEntriesOffset;
  for (size_t next = 0; next < count;) {
    // Inclusive, as the loader expects. With 2500 entries that all fit, the runs are 0 to 1023,
    // 1024 to 2047 and 2048 to 2499.
    const size_t last = std::min<size_t>(count, next + kEntriesPerLoad) - 1;
    // Each entry lands at its own index, entry 1500 in records[1500], so the array spans the whole
    // file although only one run is held at a time.
    Load_Spr(static_cast<uint16_t>(next), static_cast<uint16_t>(last), name.c_str(), records.data());
    // The scan below stops at the first entry that is not empty yet has no image. If that is entry
    // 700 of the first run, 0 to 699 are kept and the next load asks for 700 to 1723, or to the
    // last entry.
    const size_t from = next;
    while (next <= last && (records[next].size == spritefile::kEmptySize || records[next].image)) ++next;
    // No progress means the entry did not fit even with all earlier records freed. Without this
    // stop the loop would ask for it forever.
    if (next == from) fail(path + ": entry " + std::to_string(next) + " does not fit the emulated PC's far heap");
    for (size_t i = from; i < next; ++i) {
      sprites& record = records[i];
      SpriteEntry entry;
      entry.size = record.size;
      entry.x = record.x;
      entry.y = record.y;
      // The bytes must be taken before Free_Spr below releases the far block.
      entry.data = rle::image_bytes(record);
      consumed += sizeof entry.size + entry.size;  // the size word and the bytes it counts
      file.entries.push_back(std::move(entry));
    }
    // The whole range is freed, not just the entries taken: later ones may have loaded after the
    // one that failed, and the next run loads them again.
    Free_Spr(0, static_cast<uint16_t>(count - 1), records.data());
  }
  // The sizes are unsigned, so a file shorter than the bytes its entries claim would wrap to a
  // huge number; it counts as no trailing bytes.
  file.trailing_bytes = whole.size() > consumed ? whole.size() - consumed : 0;
  return file;
}

IndexedPicture entry_pixels(const SpriteEntry& entry, const std::string& path, size_t index) {
  const std::string where = path + ": entry " + std::to_string(index) + " (" + std::to_string(entry.x) + " x " +
                            std::to_string(entry.y) + ")";
  if (entry.x < 0 || entry.y < 0) fail(where + " has a negative side");
  IndexedPicture picture;
  picture.width = entry.x;
  picture.height = entry.y;
  const size_t pixels = size_t(entry.x) * size_t(entry.y);
  if (pixels > kLargestPicture) fail(where + " has more pixels than a sprite holds");
  // The length alone tells the two forms apart. A 10 x 10 entry with exactly 100 bytes is copied
  // as raw pixels, while one with 37 bytes is decoded into 100 pixels.
  if (entry.data.size() == pixels) {
    picture.pixels = entry.data;
  } else {
    picture.pixels.resize(pixels);
    if (!rle::decode(entry.data.data(), entry.data.size(), picture.pixels.data(), pixels))
      fail(where + ": its run-length data end before its " + std::to_string(pixels) + " pixels");
  }
  return picture;
}

void write_sprite_file(const std::string& path, const Palette& palette, const std::vector<IndexedPicture>& pictures,
                       bool encode) {
  if (pictures.empty()) usage_error(path + ": no pictures to write");
  // Entry numbers are passed to the engine as 16-bit values, and the count is read back as one.
  if (pictures.size() > 0xFFFF) usage_error(path + ": more than 65535 pictures");
  engine_name(path);
  // Save_Spr has no palette argument; the colours must be in Main_Pal before the first save.
  pc::far_copy_in(Main_Pal.ptr(), palette.data(), palette.size());
  // The engine's saver writes the records it is given, and they must all be
  // in far memory: more pictures than the far heap holds are saved in runs,
  // each to a file of its own, whose entries (after the signature and
  // palette) are put one after the other.
  TemporaryDirectory scratch;
  // Every run is saved under this same name, so its bytes must be appended to the result before
  // the next run is saved.
  const std::string run_name = scratch.path() + "/run.spr";
  std::string bytes;
  for (size_t next = 0; next < pictures.size();) {
    // Sized for all the pictures left, since how many will fit is not known yet. Its destructor
    // runs at the end of each pass and gives the far heap back to the next run.
    Records records(pictures.size() - next);
    size_t filled = 0, largest = 0;
    while (next + filled < pictures.size()) {
      const IndexedPicture& picture = pictures[next + filled];
      // The first picture of a run is tried regardless, so each pass either advances or fails. A
      // later one of 64,000 bytes needs 64,000 + 68,096 = 132,096 bytes free, which leaves the
      // encoder its work buffer.
      if (filled > 0 && pc::far_core_left() < picture.pixels.size() + kCodecReserve) break;
      if (!fill_record(records[filled], picture)) {
        // The run is closed here and the same picture starts the next one, with the heap emptied.
        // Only a picture that fails as the first of its run is an error.
        if (filled > 0) break;
        fail(path + ": the emulated PC's far heap (" + std::to_string(pc::far_core_left()) +
             " bytes free) has no room for a picture of " + std::to_string(picture.pixels.size()) + " bytes");
      }
      largest = std::max(largest, picture.pixels.size());
      ++filled;
    }
    const auto last = static_cast<uint16_t>(filled - 1);
    // The work buffer is sized from the run's largest picture, rounded up in units of 1000 bytes:
    // 12,345 bytes give 13 units. The result is capped at kMaxCodecUnits.
    if (encode)
      Incode_Spr(0, last, records.data(), static_cast<int8_t>(std::min<size_t>(largest / 1000 + 1, kMaxCodecUnits)));
    Save_Spr(0, last, run_name.c_str(), records.data());
    std::string run;
    // A run shorter than the signature and palette cannot have been saved properly, and the substr
    // below needs at least that many bytes.
    if (!util::read_regular(run_name, kLargestSpriteFile, run) || run.size() < spritefile::kEntriesOffset)
      fail(run_name + ": cannot be written: " + why_not_writable(run_name));
    // The first run is kept whole and supplies the signature and palette; later runs add only
    // their entries.
    bytes += next == 0 ? run : run.substr(spritefile::kEntriesOffset);
    next += filled;
  }
  write_file(path, bytes);
  const SpriteFile written = read_sprite_file(path);
  // The entry counts are compared first, so the loop never indexes past what was read. Decoded
  // pixels are compared, so the check works with or without encoding.
  bool same = written.palette == palette && written.entries.size() == pictures.size();
  for (size_t i = 0; same && i < pictures.size(); ++i)
    same = entry_pixels(written.entries[i], path, i).pixels == pictures[i].pixels;
  if (!same) fail(path + ": what was written does not read back as the pictures");
}

// kind is left unset when the result is false, so callers must test the result first.
bool picture_kind(const std::string& path, PictureKind& kind) {
  const std::string ext = extension_of(path);
  if (ext == ".png") kind = PictureKind::Png;
  else if (ext == ".pcx") kind = PictureKind::Pcx;
  else if (ext == ".cel") kind = PictureKind::Cel;
  else if (ext == ".sed") kind = PictureKind::Sed;
  else return false;
  return true;
}

const char* kind_name(PictureKind kind) {
  switch (kind) {
    case PictureKind::Png: return "PNG";
    case PictureKind::Pcx: return "PCX";
    case PictureKind::Cel: return "CEL";
    case PictureKind::Sed: return "SED";
  }
  return "";
}

// Parses the bytes in host memory, without the far heap. The caller's palette is written only
// after the pixels are complete, so a failure leaves it unchanged.
IndexedPicture read_engine_picture(const std::string& path, PictureKind kind, Palette& palette) {
  const std::vector<uint8_t> bytes = read_file(path, kLargestImageFile);
  imagefile::Picture picture;
  imagefile::Palette colours;
  bool parsed = false;
  // parse_pcx fills this in; nothing here reads it afterwards.
  uint8_t header[kPcxHeaderBytes];
  switch (kind) {
    case PictureKind::Pcx:
      parsed = imagefile::parse_pcx(bytes.data(), bytes.size(), header, picture, colours);
      break;
    case PictureKind::Cel:
      parsed = imagefile::parse_cel(bytes.data(), bytes.size(), picture, colours);
      break;
    case PictureKind::Sed:
      parsed = imagefile::parse_sed(bytes.data(), bytes.size(), picture, colours);
      break;
    // PNG has no parser here, so parsed stays false and the call fails below.
    case PictureKind::Png:
      break;
  }
  if (!parsed) fail(path + ": not " + std::string(kind_description(kind)));
  if (picture.x < 1 || picture.y < 1) fail(path + ": the picture holds no pixels");
  IndexedPicture out;
  out.width = picture.x;
  out.height = picture.y;
  const size_t pixels = size_t(picture.x) * picture.y;
  // As in entry_pixels, one byte per pixel means raw data and any other length is run-length data.
  if (picture.data.size() == pixels) {
    out.pixels = std::move(picture.data);
  } else {
    out.pixels.resize(pixels);
    if (!rle::decode(picture.data.data(), picture.data.size(), out.pixels.data(), pixels))
      fail(path + ": its run-length data end before its last pixel");
  }
  std::memcpy(palette.data(), colours, palette.size());
  return out;
}

void write_engine_picture(const std::string& path, PictureKind kind, const IndexedPicture& picture,
                          const Palette& palette) {
  // Must come before fill_record, which narrows the sides to 16 bits.
  check_picture_size(path, picture.width, picture.height);
  const std::string name = engine_name(path);
  Records record(1);
  if (!fill_record(record[0], picture))
    fail(path + ": the emulated PC's far heap has no room for a picture of " + std::to_string(picture.pixels.size()) +
         " bytes");
  // The savers receive only a name and a record; the colours reach them through Main_Pal.
  pc::far_copy_in(Main_Pal.ptr(), palette.data(), palette.size());
  switch (kind) {
    case PictureKind::Pcx: Save_Pcx(name.c_str(), record.data()); break;
    case PictureKind::Cel: Save_Cel(name.c_str(), record.data()); break;
    case PictureKind::Sed: Save_Sed(name.c_str(), record.data()); break;
    // Nothing is saved for PNG, and the read-back below cannot succeed for that kind, so the call
    // ends in not_written.
    case PictureKind::Png: break;
  }
  Palette written{};
  IndexedPicture back;
  // A failure to read back means the saver left no usable file, so it is reported as a failed
  // write.
  try {
    back = read_engine_picture(path, kind, written);
  } catch (const Failure&) {
    not_written(path);
  }
  // The engine's palette files and pictures keep 6 bits of a component.
  Palette expected = palette;
  // The mask drops the top two bits: 0x7F is expected back as 0x3F, and 0x40 as 0.
  for (uint8_t& c : expected) c &= 0x3F;
  // The height needs no test of its own: with equal width and equally many pixels it must match.
  if (back.pixels != picture.pixels || back.width != picture.width || written != expected) not_written(path);
}

// The file is checked in host memory, then loaded by the engine into far memory. Load_APal's
// success is judged only by comparing its result with the file's first bytes.
Palette read_palette_file(const std::string& path) {
  const std::vector<uint8_t> bytes = read_file(path, 1 << 16);
  std::string error;
  if (!check_palette_file(bytes.data(), bytes.size(), error)) fail(path + ": not a palette file: " + error);
  FarBlock buffer(vga::kPaletteBytes);
  if (!buffer) fail(path + ": no far memory for a palette");
  Load_APal(engine_name(path).c_str(), buffer.get());
  const Palette palette = far_palette(buffer.get());
  if (!std::equal(palette.begin(), palette.end(), bytes.begin())) fail(path + ": cannot be read");
  return palette;
}

// Saves from a temporary far block, then requires the file to hold exactly the palette's bytes and
// no more.
void write_palette_file(const std::string& path, const Palette& palette) {
  FarBlock buffer(vga::kPaletteBytes);
  if (!buffer) fail(path + ": no far memory for a palette");
  pc::far_copy_in(buffer.get(), palette.data(), palette.size());
  Save_APal(engine_name(path).c_str(), buffer.get());
  std::string content;
  if (!util::read_regular(path, 1 << 16, content) || content.size() != palette.size() ||
      !std::equal(palette.begin(), palette.end(), reinterpret_cast<const uint8_t*>(content.data())))
    not_written(path);
}

// Everything is built in a local MapFile and moved to out at the end, so a refused file leaves out
// untouched and only sets error.
bool parse_map_file(const uint8_t* data, size_t size, MapFile& out, std::string& error) {
  MapFile file;
  if (!mapfile::parse_header(data, size, file.header)) {
    error = "shorter than the 39-byte header of a map file (" + std::to_string(size) + " bytes)";
    return false;
  }
  const map& h = file.header;
  switch (mapfile::check_header(h)) {
    case mapfile::Refusal::None:
      break;
    case mapfile::Refusal::TileSize:
      error = "its tile size is " + std::to_string(h.TileSize) + ": map files hold 8 x 8 tiles";
      return false;
    case mapfile::Refusal::NoCells:
      error = "it has no cells (MapX " + std::to_string(h.MapX) + ", MapY " + std::to_string(h.MapY) + ")";
      return false;
    case mapfile::Refusal::CellsTooLarge:
      error = "its " + std::to_string(h.MapX) + " x " + std::to_string(h.MapY) +
              " cells do not fit one 64 KB segment (at most 32768 cells)";
      return false;
  }
  const mapfile::Layout at = mapfile::layout(h);
  struct Section {
    const char* name;
    uint32_t end;
  };
  // Each section ends where the next begins, and they are tested in file order, so the message
  // names the first one cut short. A file ending between at.tiles and at.attributes is reported as
  // ending inside its tiles.
  for (const Section& s : {Section{"cells", at.tiles}, Section{"tiles", at.attributes},
                           Section{"attribute data", at.palette}, Section{"palette", at.end}})
    if (size < s.end) {
      error = "it ends at byte " + std::to_string(size) + ", inside its " + s.name + " (the header asks for " +
              std::to_string(at.end) + " bytes)";
      return false;
    }
  const size_t count = size_t{h.MapX} * h.MapY;
  file.cells.resize(count);
  // A cell is a 16-bit word, so cell 5 is read from 10 bytes after at.cells.
  for (size_t i = 0; i < count; ++i) file.cells[i] = util::word_at(data + at.cells + 2 * i);
  // The copies from here on rely on the section tests above: every offset up to at.end lies within
  // the data.
  file.tiles.assign(data + at.tiles, data + at.attributes);
  file.attributes.assign(data + at.attributes, data + at.palette);
  std::memcpy(file.palette.data(), data + at.palette, file.palette.size());
  // Cannot wrap, since a size below at.end was refused above.
  file.trailing_bytes = size - at.end;
  out = std::move(file);
  return true;
}

MapFile read_map_file(const std::string& path) {
  const std::vector<uint8_t> bytes = read_file(path);
  MapFile file;
  std::string error;
  if (!parse_map_file(bytes.data(), bytes.size(), file, error)) fail(path + ": not a map file the engine loads: " + error);
  return file;
}

// Only pointers are passed on, so the vectors must be as long as the header implies. Trailing
// bytes found when reading are not written back.
std::string map_file_bytes(const MapFile& file) {
  return mapfile::file_bytes(file.header, file.cells.data(), file.tiles.data(), file.attributes.data(),
                             file.palette.data());
}

Palette read_any_palette(const std::string& path) {
  const std::string ext = extension_of(path);
  PictureKind kind;
  if (ext == ".pal") {
    const std::vector<uint8_t> bytes = read_file(path, 1 << 20);
    // The .pal extension covers two formats, told apart by content. Anything that is not JASC is
    // read again by read_palette_file, under its smaller limit of 65,536 bytes.
    if (!is_jasc(bytes.data(), bytes.size())) return read_palette_file(path);
    Palette palette;
    std::string error;
    if (!parse_jasc(bytes.data(), bytes.size(), palette, error)) fail(path + ": " + error);
    return palette;
  }
  if (ext == ".gpl") {
    const std::vector<uint8_t> bytes = read_file(path, 1 << 20);
    Palette palette;
    std::string error;
    if (!parse_gpl(bytes.data(), bytes.size(), palette, error)) fail(path + ": " + error);
    return palette;
  }
  if (ext == ".png") {
    const std::vector<uint8_t> bytes = read_file(path);
    PngPicture picture;
    Palette palette;
    std::string error;
    if (!decode_png(bytes.data(), bytes.size(), picture, error) || !palette_from_png(picture, palette, error))
      fail(path + ": " + error);
    return palette;
  }
  // The whole file is read for its palette, so an entry that does not fit the far heap makes this
  // fail too.
  if (ext == ".spr") return read_sprite_file(path).palette;
  if (ext == ".map") return read_map_file(path).palette;
  // PNG was handled above, so only PCX, CEL and SED arrive here.
  if (picture_kind(path, kind)) {
    Palette palette;
    // The picture is discarded, but its pixels must still decode for the palette to be returned.
    read_engine_picture(path, kind, palette);
    return palette;
  }
  usage_error(path + ": a palette is read from a .pal, .gpl, .png, .spr, .map, .pcx, .cel or .sed file");
}

}  // namespace assets
