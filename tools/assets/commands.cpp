// The sub-commands of unchained-assets: their usage, their arguments, and the
// conversions they put in order.
#include "tools/assets/commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "imagefile/imagefile.h"
#include "platform/host_files/host_files.h"
#include "tools/assets/colours.h"
#include "tools/assets/engine_files.h"
#include "tools/assets/files.h"
#include "tools/assets/map_convert.h"
#include "tools/assets/png_codec.h"
#include "tools/assets/tiled.h"
#include "tools/lib/sprite_art.h"

namespace assets {
namespace {

constexpr char kProgram[] = "unchained-assets";

constexpr char kOverview[] =
    "usage: unchained-assets GROUP COMMAND ARGUMENTS...\n"
    "Converts between the engine's files (sprite data files, PCX, CEL and SED pictures,\n"
    "palette files, map files) and PNG pictures, text palettes and Tiled maps.\n"
    "\n"
    "  sprites build OUT.spr IN.png... [--palette FILE] [--encode] [--transparent INDEX] [--dither]\n"
    "  sprites list FILE.spr\n"
    "  sprites extract FILE.spr OUTDIR [--transparent INDEX]\n"
    "  sprites sheet FILE.spr OUT.png\n"
    "  image convert IN OUT [--palette FILE] [--dither] [--transparent INDEX]\n"
    "  palette convert IN OUT [--jasc]\n"
    "  map import IN.tmx|IN.tmj OUT.map [--palette FILE] [--name NAME]\n"
    "  map export IN.map OUTDIR\n"
    "  map render IN.map OUT.png\n"
    "\n"
    "Every command takes --help. Outputs are written beside their target and renamed over it\n"
    "once complete. Status: 0 done, 1 a file could not be read or written, 2 bad usage.\n";

// print_help adds this to the help of commands that have a --palette option.
constexpr char kPaletteSources[] =
    "A palette FILE is any file that carries one: a palette file (.pal, the engine's 768 bytes\n"
    "or a JASC text palette), a GIMP palette (.gpl), a PNG (an indexed one's colour map, or a\n"
    "swatch of 16 x 16 squares), a sprite data file (.spr), a map file (.map), or a PCX, CEL or\n"
    "SED picture.\n";

// name includes the leading dashes, as it is compared with what was typed.
struct Option {
  std::string name;
  bool takes_value;
};

// One row of the command table. run_command_line checks the arguments against it before it calls
// run, which can therefore count on min_positional to max_positional non-empty file names and on
// options from this list only. A flag without a value is stored as an empty string, so commands
// test for its presence.
struct Command {
  std::string group, name;
  std::string usage;
  std::string help;
  size_t min_positional, max_positional;  // max SIZE_MAX: any number
  std::vector<Option> options;
  std::function<void(const std::vector<std::string>&, const std::map<std::string, std::string>&)> run;
};

// Goes to stderr and leaves the exit status alone: the command carries on.
void warn(const std::string& message) { std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str()); }

// Gives the fallback only when the option is absent; a value that is present but wrong is a usage
// error. The whole text must be a number, so "12x" and "256" are both refused.
std::optional<uint8_t> index_option(const std::map<std::string, std::string>& options, const char* name,
                                    std::optional<uint8_t> fallback) {
  const auto it = options.find(name);
  if (it == options.end()) return fallback;
  char* end = nullptr;
  const long value = std::strtol(it->second.c_str(), &end, 10);
  if (it->second.empty() || *end != '\0' || value < 0 || value > 255)
    usage_error(std::string(name) + " takes a colour index from 0 to 255, not \"" + util::excerpt(it->second, 20) + "\"");
  return static_cast<uint8_t>(value);
}

// Decoder messages do not know the file, so the path is put before them.
PngPicture read_png_file(const std::string& path) {
  const std::vector<uint8_t> bytes = read_file(path);
  PngPicture picture;
  std::string error;
  if (!decode_png(bytes.data(), bytes.size(), picture, error)) fail(path + ": " + error);
  return picture;
}

void make_directory(const std::string& dir) {
  std::error_code why;
  std::filesystem::create_directories(dir, why);
  // Success is judged by the directory being there, not by the error code, so one that existed
  // before is fine. The code only adds the reason to the message.
  if (!std::filesystem::is_directory(dir))
    fail(dir + ": is not a directory that can be made" + (why ? ": " + why.message() : std::string()));
}

std::string in_directory(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

// Indices for a PNG: its own when its colour map shows `palette`, otherwise
// the nearest entries; alpha 0 becomes `transparent` when there is one.
std::vector<uint8_t> indices_for(const PngPicture& picture, const Palette& palette, std::optional<uint8_t> transparent,
                                 bool dither, bool keep) {
  // The caller decides keep, since it knows where the palette came from. Kept indices skip the
  // colour search and dithering altogether.
  if (!keep) return remap(Pixels{picture.width, picture.height, &picture.pixels}, palette, transparent, dither);
  std::vector<uint8_t> out = picture.indices;
  // Goes by each pixel's alpha, because several entries of the colour map may be transparent; all
  // of them are gathered on the one index.
  if (transparent)
    for (size_t i = 0; i < out.size(); ++i)
      if (picture.pixels[i].a == 0) out[i] = *transparent;
  return out;
}

// Turns a failed choice into an error that names the file, so that callers do not carry on with an
// all-black palette.
Palette chosen_palette(const std::vector<Pixels>& pictures, std::optional<uint8_t> transparent, const std::string& what) {
  const Reduction reduction = choose_palette(pictures, transparent);
  if (!reduction.chosen) fail(what + ": libimagequant could not choose a palette for the pictures");
  return reduction.palette;
}

// Counts opaque pixels that would vanish because their index is the transparent one.
size_t opaque_uses(const PngPicture& picture, const std::vector<uint8_t>& indices, uint8_t index) {
  size_t count = 0;
  for (size_t i = 0; i < indices.size(); ++i) count += indices[i] == index && picture.pixels[i].a != 0;
  return count;
}

// ---- sprites ----

void sprites_build(const std::vector<std::string>& args, const std::map<std::string, std::string>& options) {
  const std::string& out = args[0];
  const std::vector<std::string> inputs(args.begin() + 1, args.end());
  // Checked for each input before anything is read, since the finished file would replace the
  // picture it was made from.
  for (const std::string& input : inputs) refuse_output_onto_input(out, input);
  // The fallback of 0 means there is a value here in either case, so the dereference holds.
  const uint8_t transparent = *index_option(options, "--transparent", uint8_t{0});
  const bool dither = options.count("--dither") != 0;
  std::optional<Palette> given;
  if (options.count("--palette")) given = read_any_palette(options.at("--palette"));

  std::vector<PngPicture> pictures;
  Progress reading("reading pictures", inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    reading.step(i);
    pictures.push_back(read_png_file(inputs[i]));
    const PngPicture& p = pictures.back();
    const size_t pixels = size_t(p.width) * p.height;
    // The product is taken in size_t, as 60000 x 60000 would overflow an int. Each side must also
    // fit a signed 16-bit number.
    if (p.width > INT16_MAX || p.height > INT16_MAX || pixels > kLargestPicture)
      fail(inputs[i] + ": " + std::to_string(p.width) + " x " + std::to_string(p.height) +
           " pixels is more than a sprite holds (at most " + std::to_string(kLargestPicture) + " pixels)");
  }
  reading.finish();

  Palette palette{};
  // keep[i] says that picture i's own indices already show the right colours in the common
  // palette.
  std::vector<bool> keep(pictures.size(), false);
  if (given) {
    palette = *given;
    // With a given palette the pictures are judged one by one: some may keep their indices while
    // others are mapped.
    for (size_t i = 0; i < pictures.size(); ++i) keep[i] = colour_map_fits(pictures[i], palette);
  } else {
    bool shared = std::all_of(pictures.begin(), pictures.end(), [](const PngPicture& p) { return p.indexed; });
    // Palettes are compared as 6-bit values, so maps that differ only in the low bits, such as 252
    // against 255, count as shared. The loop stops at the first difference.
    for (size_t i = 1; shared && i < pictures.size(); ++i) shared = palette_of(pictures[i]) == palette_of(pictures[0]);
    if (shared) {
      palette = palette_of(pictures[0]);
      keep.assign(pictures.size(), true);
    } else {
      std::vector<Pixels> all;
      // These hold pointers into pictures, which must not grow or move until the palette has been
      // chosen.
      for (const PngPicture& p : pictures) all.push_back(Pixels{p.width, p.height, &p.pixels});
      palette = chosen_palette(all, transparent, out);
    }
  }
  std::vector<IndexedPicture> records;
  Progress mapping("mapping colours", pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    mapping.step(i);
    const PngPicture& p = pictures[i];
    IndexedPicture record{p.width, p.height, indices_for(p, palette, transparent, dither, keep[i])};
    // Only kept indices can put an opaque pixel on the transparent index; remap leaves that entry
    // out of its search.
    if (keep[i])
      if (const size_t n = opaque_uses(p, record.pixels, transparent))
        warn(inputs[i] + ": " + std::to_string(n) + " opaque pixels use colour " + std::to_string(transparent) +
             ", which sprites leave transparent");
    records.push_back(std::move(record));
  }
  mapping.finish();
  // Written last, after all pictures have been read and mapped, so a bad input leaves no sprite
  // file behind.
  write_sprite_file(out, palette, records, options.count("--encode") != 0);
}

void sprites_list(const std::vector<std::string>& args, const std::map<std::string, std::string>&) {
  const SpriteFile file = read_sprite_file(args[0]);
  std::printf("%5s %6s %6s  %-7s %6s\n", "entry", "width", "height", "form", "bytes");
  for (size_t i = 0; i < file.entries.size(); ++i) {
    const SpriteEntry& e = file.entries[i];
    // The empty size is tested first, so that an entry without data is not listed as raw or
    // encoded.
    const char* form = e.size == spritefile::kEmptySize ? "empty" : e.raw() ? "raw" : "encoded";
    std::printf("%5zu %6d %6d  %-7s %6u\n", i, e.x, e.y, form, unsigned{spritefile::data_bytes(e.size)});
  }
  if (file.trailing_bytes)
    warn(args[0] + ": " + std::to_string(file.trailing_bytes) + " bytes after the last whole entry are no entry");
}

// Unpacks the entries in file order and copies them row by row into the image type that the sheet
// drawing takes. Each entry gives one image, so positions in the result are entry numbers.
std::vector<art::IndexedImage> sprite_images(const SpriteFile& file, const std::string& path) {
  std::vector<art::IndexedImage> images;
  for (size_t i = 0; i < file.entries.size(); ++i) {
    const IndexedPicture p = entry_pixels(file.entries[i], path, i);
    art::IndexedImage image(p.width, p.height);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) image.set(x, y, p.pixels[size_t(y) * p.width + x]);
    images.push_back(std::move(image));
  }
  return images;
}

void sprites_extract(const std::vector<std::string>& args, const std::map<std::string, std::string>& options) {
  const std::string& path = args[0];
  const uint8_t transparent = *index_option(options, "--transparent", uint8_t{0});
  // Read before the directory is made, so an unreadable file does not leave an empty directory.
  const SpriteFile file = read_sprite_file(path);
  make_directory(args[1]);
  const std::string stem = stem_of(path);
  const std::vector<Rgba> colours = colour_map(file.palette, transparent);
  // At least three digits, more when the count needs them: entry 7 is 007 in a file of 12 entries
  // and 0007 in one of 1500. With equal lengths the pictures sort in entry order.
  const int digits = std::max<int>(3, static_cast<int>(std::to_string(file.entries.size()).size()));
  Progress progress("extracting sprites", file.entries.size());
  for (size_t i = 0; i < file.entries.size(); ++i) {
    progress.step(i);
    const IndexedPicture p = entry_pixels(file.entries[i], path, i);
    // An entry without pixels is skipped but its number is not reused, so the number in a file
    // name remains the entry's index.
    if (p.pixels.empty()) {
      warn(path + ": entry " + std::to_string(i) + " holds no pixels: no picture written for it");
      continue;
    }
    std::string number = std::to_string(i);
    number.insert(0, static_cast<size_t>(std::max(0, digits - static_cast<int>(number.size()))), '0');
    write_file(in_directory(args[1], stem + "-" + number + ".png"), encode_indexed_png(p.width, p.height, p.pixels, colours));
  }
  progress.finish();
  // The swatch takes no transparent index, so it shows the colour of that entry as well.
  write_file(in_directory(args[1], stem + "-palette.png"), swatch_png(file.palette));
  if (file.trailing_bytes)
    warn(path + ": " + std::to_string(file.trailing_bytes) + " bytes after the last whole entry are no entry");
}

void sprites_sheet(const std::vector<std::string>& args, const std::map<std::string, std::string>&) {
  refuse_output_onto_input(args[1], args[0]);
  const SpriteFile file = read_sprite_file(args[0]);
  // Refused here, before the sheet is laid out from a list with nothing in it.
  if (file.entries.empty()) fail(args[0] + ": the file holds no sprites to show");
  const art::RgbPicture sheet = art::sprite_sheet_rgb(sprite_images(file, args[0]), file.palette);
  write_file(args[1], encode_rgb_png(sheet.width, sheet.height, sheet.rgb));
}

// ---- image ----

PictureKind kind_of(const std::string& path) {
  // Goes by the file name alone, so a wrong extension is reported as bad usage before any file is
  // opened.
  PictureKind kind;
  if (!picture_kind(path, kind))
    usage_error(path + ": the picture's kind is told by its extension: .png, .pcx, .cel or .sed");
  return kind;
}

void image_convert(const std::vector<std::string>& args, const std::map<std::string, std::string>& options) {
  const PictureKind from = kind_of(args[0]), to = kind_of(args[1]);
  const bool dither = options.count("--dither") != 0;
  // Unlike for sprites there is no fallback of 0: without the option no index is set apart and
  // alpha 0 pixels are mapped as opaque colours.
  const std::optional<uint8_t> transparent = index_option(options, "--transparent", std::nullopt);
  std::optional<Palette> given;
  if (options.count("--palette")) given = read_any_palette(options.at("--palette"));

  IndexedPicture picture;
  Palette palette{};
  if (from == PictureKind::Png) {
    const PngPicture png = read_png_file(args[0]);
    picture.width = png.width;
    picture.height = png.height;
    bool keep = false;
    // Three ways to a palette: the given one, where the picture's indices are kept if they already
    // fit; the picture's own colour map, which fits by definition; or one chosen for its pixels.
    if (given) {
      palette = *given;
      keep = colour_map_fits(png, palette);
    } else if (png.indexed) {
      palette = palette_of(png);
      keep = true;
    } else {
      palette = chosen_palette({Pixels{png.width, png.height, &png.pixels}}, transparent, args[0]);
    }
    picture.pixels = indices_for(png, palette, transparent, dither, keep);
  } else {
    // Also fills palette with the picture's own colours, which the lookup below needs.
    picture = read_engine_picture(args[0], from, palette);
    // Without --palette the indices and colours go through unchanged, and --dither has no effect
    // on this path.
    if (given) {
      std::vector<Rgba> rgba(picture.pixels.size());
      for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = colour_of(palette, picture.pixels[i]);
      // Marks the transparent index by alpha 0, so that remap puts it back on the same index of
      // the new palette and keeps the other pixels off it. With --transparent 5 a pixel of 5 stays
      // 5, whatever colours the two palettes hold there.
      if (transparent)
        for (size_t i = 0; i < rgba.size(); ++i)
          if (picture.pixels[i] == *transparent) rgba[i].a = 0;
      picture.pixels = remap(Pixels{picture.width, picture.height, &rgba}, *given, transparent, dither);
      // Replaced only now, because the colours above had to be looked up in the old palette.
      palette = *given;
    }
  }
  if (to == PictureKind::Png)
    write_file(args[1], encode_indexed_png(picture.width, picture.height, picture.pixels, colour_map(palette, transparent)));
  else
    write_engine_picture(args[1], to, picture, palette);
}

// ---- palette ----

void palette_convert(const std::vector<std::string>& args, const std::map<std::string, std::string>& options) {
  const std::string ext = extension_of(args[1]);
  // The output's form is settled before the input is read, so a mistyped extension costs no work.
  if (ext != ".pal" && ext != ".gpl" && ext != ".png")
    usage_error(args[1] + ": a palette is written as .pal (the engine's, or with --jasc a JASC palette), .gpl or .png");
  if (options.count("--jasc") && ext != ".pal") usage_error("--jasc writes a .pal file");
  // A .png read is a picture's colour map or a swatch; the swatch written over it would lose the picture.
  if (ext == ".png") refuse_output_onto_input(args[1], args[0]);
  const Palette palette = read_any_palette(args[0]);
  if (ext == ".gpl")
    write_file(args[1], format_gpl(palette, stem_of(args[1])));
  else if (ext == ".png")
    write_file(args[1], swatch_png(palette));
  else if (options.count("--jasc"))
    write_file(args[1], format_jasc(palette));
  else
    write_palette_file(args[1], palette);
}

// ---- map ----

class DiskFiles : public TiledFiles {
 public:
  // Lets import_map read the files a map refers to. A relative name is taken from the folder of
  // the file that names it, not from the working directory: "../tiles/a.tsx" in maps/world.tmx is
  // read as maps/../tiles/a.tsx.
  std::vector<uint8_t> read(const std::string& relative_to, const std::string& name) override {
    // An empty name would resolve to the folder itself, so it gets a message of its own.
    if (name.empty()) fail(relative_to + ": names a file without a name");
    const std::filesystem::path p = std::filesystem::path(name).is_absolute()
                                        ? std::filesystem::path(name)
                                        : std::filesystem::path(relative_to).parent_path() / name;
    return read_file(p.string());
  }
};

void map_import(const std::vector<std::string>& args, const std::map<std::string, std::string>& options) {
  const std::string& path = args[0];
  refuse_output_onto_input(args[1], path);
  const std::string ext = extension_of(path);
  if (ext != ".tmx" && ext != ".tmj" && ext != ".json" && ext != ".xml")
    usage_error(path + ": a Tiled map is a .tmx (XML) or .tmj (JSON) file");
  ImportOptions import_options;
  if (options.count("--palette")) import_options.palette = read_any_palette(options.at("--palette"));
  if (options.count("--name")) {
    import_options.name = options.at("--name");
    // A name that was typed is refused when it is too long, whereas the default taken from the
    // output's name is cut: a-very-long-name becomes a-very-long- with its 12 characters.
    if (import_options.name->size() > 12) usage_error("--name: a map file keeps names of at most 12 characters");
  }
  import_options.default_name = stem_of(args[1]).substr(0, 12);
  const std::vector<uint8_t> bytes = read_file(path);
  tiled::Map map;
  std::string error;
  // The extension alone picks the parser: .xml is read as .tmx, and .json as .tmj.
  const bool parsed = ext == ".tmx" || ext == ".xml" ? tiled::parse_tmx(bytes.data(), bytes.size(), map, error)
                                                    : tiled::parse_tmj(bytes.data(), bytes.size(), map, error);
  if (!parsed) fail(path + ": " + error);
  DiskFiles files;
  std::vector<std::string> warnings;
  const MapFile file = import_map(path, map, files, import_options, warnings);
  // Warnings do not stop the import; the map is still written.
  for (const std::string& w : warnings) warn(w);
  write_file(args[1], map_file_bytes(file));
}

void map_export(const std::vector<std::string>& args, const std::map<std::string, std::string>&) {
  const MapFile file = read_map_file(args[0]);
  if (file.trailing_bytes)
    warn(args[0] + ": the " + std::to_string(file.trailing_bytes) +
         " bytes after the palette are not part of the map and are left out");
  make_directory(args[1]);
  const std::string stem = stem_of(args[0]);
  // A bare file name without a directory: the maps name the sheet this way, and all three files
  // are written to the same directory, which can then be moved as a whole.
  const std::string sheet_name = stem + "-tiles.png";
  const tiled::Map map = export_map(file, stem, sheet_name);
  const IndexedPicture sheet = tile_sheet(file);
  // A copy for the picture only, cut to the 6 bits that make a colour: 0x41 is shown as 1. The
  // file's own palette stays as read, and export_map above was given it unmasked.
  Palette shown = file.palette;
  for (uint8_t& c : shown) c &= 0x3F;
  // The sheet goes first, so a map written after it has its tile picture in place even if a later
  // write fails.
  write_file(in_directory(args[1], sheet_name), encode_indexed_png(sheet.width, sheet.height, sheet.pixels, colour_map(shown)));
  write_file(in_directory(args[1], stem + ".tmx"), tiled::format_tmx(map));
  write_file(in_directory(args[1], stem + ".tmj"), tiled::format_tmj(map));
}

void map_render(const std::vector<std::string>& args, const std::map<std::string, std::string>&) {
  refuse_output_onto_input(args[1], args[0]);
  const MapFile file = read_map_file(args[0]);
  const IndexedPicture picture = map_picture(file);
  Palette shown = file.palette;
  // Bits above the sixth are no part of a colour and are dropped before the entries are widened
  // for the PNG.
  for (uint8_t& c : shown) c &= 0x3F;
  write_file(args[1], encode_indexed_png(picture.width, picture.height, picture.pixels, colour_map(shown)));
}

// The table behind the dispatch, the usage lines and the help. A command's position sets where its
// usage is listed, and its option list decides what the parser accepts, so an option that a run
// function looks up must be named here too. For sprites build the minimum of 2 is the output and
// one picture.
std::vector<Command> commands() {
  return {
      {"sprites", "build", "sprites build OUT.spr IN.png... [--palette FILE] [--encode] [--transparent INDEX] [--dither]",
       "Writes a sprite data file with one entry per picture, in the order given, and one palette.\n"
       "Indexed PNGs that share one colour map keep it and their indices. Other pictures (RGB, RGBA,\n"
       "or indexed ones with different colour maps) are given one palette together: exactly when\n"
       "they have at most 255 different colours, otherwise chosen by libimagequant. Pixels of alpha 0\n"
       "become the transparent index (0 unless --transparent says another), which is kept out of the\n"
       "colours: sprites leave colour 0 transparent.\n"
       "  --palette FILE     map the pictures onto this palette (nearest colour)\n"
       "  --dither           with Floyd-Steinberg error diffusion where colours are mapped\n"
       "  --encode           store each sprite run-length encoded where that is shorter\n"
       "  --transparent N    the index that alpha 0 becomes\n",
       2, SIZE_MAX, {{"--palette", true}, {"--encode", false}, {"--transparent", true}, {"--dither", false}},
       sprites_build},
      {"sprites", "list", "sprites list FILE.spr",
       "Lists the entries of a sprite data file: index, width, height, raw or encoded, data bytes.\n", 1, 1, {},
       sprites_list},
      {"sprites", "extract", "sprites extract FILE.spr OUTDIR [--transparent INDEX]",
       "Writes each entry as an indexed PNG with the file's palette (OUTDIR/NAME-000.png, ...), the\n"
       "transparent index (0 unless --transparent says another) as alpha 0, and the palette as a\n"
       "swatch (OUTDIR/NAME-palette.png).\n",
       2, 2, {{"--transparent", true}}, sprites_extract},
      {"sprites", "sheet", "sprites sheet FILE.spr OUT.png",
       "Draws all sprites of the file on one sheet, numbered, three times their size.\n", 2, 2, {}, sprites_sheet},
      {"image", "convert", "image convert IN OUT [--palette FILE] [--dither] [--transparent INDEX]",
       "Converts a picture between PNG, PCX, CEL and SED (told by the extensions), keeping its palette.\n"
       "An indexed PNG keeps its colour map and indices; an RGB PNG is given a palette of its own\n"
       "(exact for at most 256 colours).\n"
       "  --palette FILE     map the picture onto this palette (nearest colour)\n"
       "  --dither           with Floyd-Steinberg error diffusion where colours are mapped\n"
       "  --transparent N    alpha 0 becomes index N (kept out of the colours), and N alpha 0 in a PNG\n",
       2, 2, {{"--palette", true}, {"--dither", false}, {"--transparent", true}}, image_convert},
      {"palette", "convert", "palette convert IN OUT [--jasc]",
       "Converts a palette. OUT is a palette file (.pal: the engine's 768 bytes of 6-bit values, or with\n"
       "--jasc a JASC text palette), a GIMP palette (.gpl) or a swatch PNG (.png).\n",
       2, 2, {{"--jasc", false}}, palette_convert},
      {"map", "import", "map import IN.tmx|IN.tmj OUT.map [--palette FILE] [--name NAME]",
       "Writes the map file of a Tiled map: one tile layer, 25 rows high, at most 1310 columns, and one\n"
       "tile set of 8 x 8 tiles in one picture (embedded or a .tsx/.tsj file). The tiles take the\n"
       "picture's colour map (an indexed PNG), a palette chosen for them (an RGB PNG) or the one of\n"
       "--palette. Identical tiles are stored once, at most 256 of them; a tile set that is a whole\n"
       "320 x 200 sheet of 1000 tiles (as map export writes it) keeps its numbering. The map's name\n"
       "is --name, its \"name\" property, or OUT's name.\n"
       "  --palette FILE     map the tiles onto this palette (nearest colour)\n"
       "  --name NAME        the map's name (at most 12 characters)\n",
       2, 2, {{"--palette", true}, {"--name", true}}, map_import},
      {"map", "export", "map export IN.map OUTDIR",
       "Writes OUTDIR/NAME.tmx, OUTDIR/NAME.tmj and their tile set, OUTDIR/NAME-tiles.png: the file's\n"
       "whole 320 x 200 sheet of 1000 tiles. The header's fields and the attribute data go into the\n"
       "map's properties, so that map import gives back the same file.\n",
       2, 2, {}, map_export},
      {"map", "render", "map render IN.map OUT.png",
       "Draws the whole map, every row, as one picture of 8 x 8 pixels a cell.\n", 2, 2, {}, map_render},
  };
}

void print_help(const Command& command) {
  std::printf("usage: %s %s\n\n%s", kProgram, command.usage.c_str(), command.help.c_str());
  // The palette sources concern only commands that take --palette, and are printed once.
  for (const Option& o : command.options)
    if (o.name == "--palette") {
      std::printf("\n%s", kPaletteSources);
      break;
    }
  std::printf("\nStatus: 0 done, 1 a file could not be read or written, 2 bad usage.\n");
}

}  // namespace

// Returns the exit status. Picks the command from the first two arguments, sorts the rest into
// file names and options, then runs it. Help that was asked for goes to stdout with status 0;
// usage shown because of a mistake goes to stderr with kBadUsage.
int run_command_line(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fputs(kOverview, stderr);
    return kBadUsage;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(kOverview, stdout);
    return 0;
  }
  const std::vector<Command> all = commands();
  std::set<std::string> groups;
  // Collected from the table, so that an unknown group can be told from a known group with a
  // missing or unknown command.
  for (const Command& c : all) groups.insert(c.group);
  if (!groups.count(args[0])) {
    std::fprintf(stderr, "%s: unknown group \"%s\"\n%s", kProgram, util::excerpt(args[0], 40).c_str(), kOverview);
    return kBadUsage;
  }
  const Command* command = nullptr;
  for (const Command& c : all)
    if (c.group == args[0] && args.size() > 1 && c.name == args[1]) command = &c;
  if (!command) {
    // "sprites --help" is a request for the group's usage, while "sprites" alone or "sprites foo"
    // is a mistake; the same lines are printed for both, but to different streams.
    const bool asked = args.size() > 1 && (args[1] == "--help" || args[1] == "-h");
    std::FILE* out = asked ? stdout : stderr;
    if (!asked)
      std::fprintf(stderr, "%s: %s needs one of its commands\n", kProgram, args[0].c_str());
    std::fprintf(out, "usage:\n");
    for (const Command& c : all)
      if (c.group == args[0]) std::fprintf(out, "  %s %s\n", kProgram, c.usage.c_str());
    return asked ? 0 : kBadUsage;
  }

  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  try {
    // Set by "--", after which a file whose name begins with a dash can be given.
    bool only_positional = false;
    // The first two arguments are the group and the command.
    for (size_t i = 2; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (!only_positional && a == "--") {
        only_positional = true;
      } else if (!only_positional && (a == "--help" || a == "-h")) {
        // Help ends the parse at once, so missing file names are not reported, but a mistake
        // further left is.
        print_help(*command);
        // A lone "-" is too short to be an option and counts as a file name.
        return 0;
      } else if (!only_positional && a.size() > 1 && a[0] == '-') {
        // Splits at the first "=" only: "--palette=a=b.gpl" is --palette with the value a=b.gpl.
        // Without "=" the name is the whole argument, which is what the comparisons of name and a
        // below rely on.
        const std::string name = a.substr(0, a.find('='));
        const auto option = std::find_if(command->options.begin(), command->options.end(),
                                         [&](const Option& o) { return o.name == name; });
        if (option == command->options.end()) usage_error("unknown option " + util::excerpt(a, 40));
        // Refused rather than letting the later value quietly replace the earlier one.
        if (options.count(name)) usage_error(name + " is given twice");
        if (!option->takes_value) {
          if (name != a) usage_error(name + " takes no value");
          options[name] = "";
        } else if (name != a) {
          options[name] = a.substr(name.size() + 1);
        } else {
          if (i + 1 == args.size()) usage_error(name + " needs a value");
          // Takes the next argument whatever it looks like, even one that begins with a dash, and
          // steps past it so that it is not parsed again.
          options[name] = args[++i];
        }
      } else {
        positional.push_back(a);
      }
    }
    // Counted after the whole line has been parsed, since options may stand between or after the
    // file names.
    if (positional.size() < command->min_positional || positional.size() > command->max_positional)
      usage_error(std::string(positional.size() < command->min_positional ? "too few" : "too many") + " arguments");
    for (const std::string& p : positional)
      if (p.empty()) usage_error("an empty file name");
  } catch (const Failure& failure) {
    // Mistakes in the command line itself are followed by the command's usage line. Failures while
    // the command runs, handled below, get the message alone, and in both cases the failure
    // carries its own status.
    std::fprintf(stderr, "%s: %s\nusage: %s %s\n", kProgram, failure.what(), kProgram, command->usage.c_str());
    return failure.status();
  }
  try {
    command->run(positional, options);
    return 0;
  } catch (const Failure& failure) {
    std::fprintf(stderr, "%s: %s\n", kProgram, failure.what());
    return failure.status();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", kProgram);
    return kFileFailed;
  }
}

}  // namespace assets
