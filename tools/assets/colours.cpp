// Palettes: DAC values and 8-bit colours, the text and picture palette
// formats, and the reduction of pictures to one palette (libimagequant).
#include "tools/assets/colours.h"

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <unordered_map>

#include "platform/vga/dac.h"

namespace assets {
namespace {

constexpr int kEntries = 256;
constexpr uint8_t kDacMax = 63;

// Packs a colour into 18 bits, 6 for each component with red on top: (255, 128, 0) becomes 63, 32,
// 0 and so the key 260096. Colours that differ only in the low two bits of a component share a
// key, since the DAC cannot tell them apart.
uint32_t dac_key(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t{to_dac(r)} << 12 | uint32_t{to_dac(g)} << 6 | to_dac(b);
}

// The same 18-bit key for a palette entry, so that it can be compared with dac_key. The mask keeps
// stray high bits of one component out of the bits of the next.
uint32_t entry_key(const Palette& palette, int i) {
  return uint32_t{static_cast<uint8_t>(palette[3 * i] & kDacMax)} << 12 |
         uint32_t{static_cast<uint8_t>(palette[3 * i + 1] & kDacMax)} << 6 | (palette[3 * i + 2] & kDacMax);
}

// Takes 8-bit components and stores their 6-bit form; i must be from 0 to 255.
void put_entry(Palette& palette, int i, uint8_t r, uint8_t g, uint8_t b) {
  palette[3 * i] = to_dac(r);
  palette[3 * i + 1] = to_dac(g);
  palette[3 * i + 2] = to_dac(b);
}

// Splits at LF and drops one CR before it. Blank lines inside the text are kept, so that index + 1
// remains the line number used in error messages.
std::vector<std::string> lines_of(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A last line without a line end still counts; text that ends in LF gives no extra empty line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Once a first character other than a blank is known to exist, the search from the end must find
// one too, so the length cannot wrap.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Three numbers 0..255 at the start of the line; false otherwise.
bool parse_triple(const std::string& line, uint8_t (&rgb)[3]) {
  // Whatever follows the third number is ignored, which is how a colour's name gets past. On
  // failure the components before the bad one are already overwritten, so callers use rgb only
  // after true.
  std::istringstream in(line);
  for (uint8_t& component : rgb) {
    long value = -1;
    if (!(in >> value) || value < 0 || value > 255) return false;
    component = static_cast<uint8_t>(value);
  }
  return true;
}

// Quotes at most 60 bytes and turns control bytes, tabs included, into question marks, so that a
// binary file cannot disturb the terminal. The cast to unsigned keeps bytes from 0x80 up out of
// that range.
std::string line_error(size_t number, const std::string& line, const std::string& what) {
  std::string quoted = line.substr(0, 60);
  for (char& c : quoted)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return "line " + std::to_string(number) + " (\"" + quoted + "\"): " + what;
}

}  // namespace

// Drops the low two bits: 255 gives 63, 4 gives 1 and 3 gives 0.
uint8_t to_dac(uint8_t component) { return static_cast<uint8_t>(component >> 2); }

uint8_t from_dac(uint8_t value) { return pc::dac_to_8bit(value); }

Rgba colour_of(const Palette& palette, int index) {
  return Rgba{from_dac(palette[3 * index]), from_dac(palette[3 * index + 1]), from_dac(palette[3 * index + 2]),
              255};
}

std::vector<Rgba> colour_map(const Palette& palette, std::optional<uint8_t> transparent) {
  std::vector<Rgba> map(kEntries);
  for (int i = 0; i < kEntries; ++i) map[i] = colour_of(palette, i);
  if (transparent) map[*transparent].a = 0;
  return map;
}

// Works on a local palette and copies it out at the end, so the caller's palette is unchanged on
// failure. Entries past the last colour given stay black.
bool parse_gpl(const uint8_t* data, size_t size, Palette& palette, std::string& error) {
  const std::vector<std::string> lines = lines_of(data, size);
  if (lines.empty() || trimmed(lines[0]) != "GIMP Palette") {
    error = "not a GIMP palette (its first line is not \"GIMP Palette\")";
    return false;
  }
  Palette out{};
  int count = 0;
  for (size_t n = 1; n < lines.size(); ++n) {
    const std::string line = trimmed(lines[n]);
    // Header lines and comments are skipped wherever they stand, also between colours.
    if (line.empty() || line[0] == '#' || line.rfind("Name:", 0) == 0 || line.rfind("Columns:", 0) == 0) continue;
    uint8_t rgb[3];
    if (!parse_triple(line, rgb)) {
      error = line_error(n + 1, lines[n], "not red, green and blue from 0 to 255");
      return false;
    }
    // Tested before the entry is stored: a 257th colour would otherwise be written past the end of
    // the table.
    if (count == kEntries) {
      error = line_error(n + 1, lines[n], "more than 256 colours");
      return false;
    }
    put_entry(out, count++, rgb[0], rgb[1], rgb[2]);
  }
  if (count == 0) {
    error = "the palette has no colours";
    return false;
  }
  palette = out;
  return true;
}

// Writes all 256 entries in their 8-bit form. parse_gpl cuts them back to the same 6-bit values,
// so a palette survives the round trip. The longest line has 22 characters and fits the buffer.
std::string format_gpl(const Palette& palette, const std::string& name) {
  std::string out = "GIMP Palette\nName: " + name + "\nColumns: 16\n#\n";
  char line[48];
  for (int i = 0; i < kEntries; ++i) {
    const Rgba c = colour_of(palette, i);
    std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %d\n", c.r, c.g, c.b, i);
    out += line;
  }
  return out;
}

bool is_jasc(const uint8_t* data, size_t size) {
  static constexpr char kMagic[] = "JASC-PAL";
  // sizeof counts the terminating zero, hence the - 1: eight bytes are compared, and the size test
  // before keeps the comparison inside shorter data.
  return size >= sizeof kMagic - 1 && std::equal(kMagic, kMagic + sizeof kMagic - 1, data);
}

bool parse_jasc(const uint8_t* data, size_t size, Palette& palette, std::string& error) {
  const std::vector<std::string> lines = lines_of(data, size);
  if (lines.size() < 3 || trimmed(lines[0]) != "JASC-PAL" || trimmed(lines[1]) != "0100") {
    error = "not a JASC palette (it does not begin with JASC-PAL and 0100)";
    return false;
  }
  char* end = nullptr;
  const std::string count_text = trimmed(lines[2]);
  const long count = std::strtol(count_text.c_str(), &end, 10);
  // strtol stops at the first character that is no digit, so "16x" leaves end on the x and is
  // refused. Empty text needs its own test because end then points at the terminator as well. A
  // number too large for long comes back as LONG_MAX and fails the upper limit.
  if (count_text.empty() || *end != '\0' || count < 1 || count > kEntries) {
    error = line_error(3, lines[2], "the number of colours is not 1 to 256");
    return false;
  }
  // 16 colours need 19 lines. At least three lines are known to exist here, so the subtraction in
  // the message cannot wrap; lines after the promised ones are ignored.
  if (lines.size() < static_cast<size_t>(3 + count)) {
    error = "the palette promises " + std::to_string(count) + " colours and holds " +
            std::to_string(lines.size() - 3);
    return false;
  }
  Palette out{};
  for (long i = 0; i < count; ++i) {
    uint8_t rgb[3];
    if (!parse_triple(lines[3 + i], rgb)) {
      error = line_error(4 + i, lines[3 + i], "not red, green and blue from 0 to 255");
      return false;
    }
    put_entry(out, static_cast<int>(i), rgb[0], rgb[1], rgb[2]);
  }
  palette = out;
  return true;
}

std::string format_jasc(const Palette& palette) {
  std::string out = "JASC-PAL\r\n0100\r\n256\r\n";
  for (int i = 0; i < kEntries; ++i) {
    const Rgba c = colour_of(palette, i);
    out += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\r\n";
  }
  return out;
}

// The pixel at x 20, y 9 lies in column 2 of row 1 and gets index 16 * 1 + 2 = 18.
Bytes swatch_png(const Palette& palette) {
  std::vector<uint8_t> indices(kSwatchSide * kSwatchSide);
  for (int y = 0; y < kSwatchSide; ++y)
    for (int x = 0; x < kSwatchSide; ++x)
      indices[static_cast<size_t>(y) * kSwatchSide + x] = static_cast<uint8_t>(16 * (y / kSwatchCell) + x / kSwatchCell);
  return encode_indexed_png(kSwatchSide, kSwatchSide, indices, colour_map(palette));
}

bool palette_from_png(const PngPicture& picture, Palette& palette, std::string& error) {
  if (picture.indexed) {
    palette = palette_of(picture);
    return true;
  }
  // Both sides must be multiples of 16 and at least 16, so each square has a whole size of one
  // pixel or more and the centres below lie inside the picture.
  if (picture.width < 16 || picture.height < 16 || picture.width % 16 != 0 || picture.height % 16 != 0) {
    error = "an RGB picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
            " pixels is no swatch of 16 x 16 squares (an indexed PNG gives its colour map)";
    return false;
  }
  const int cell_w = picture.width / 16, cell_h = picture.height / 16;
  Palette out{};
  // In a picture of 128 x 128 the squares are 8 wide, so entry 17 is read at x 12, y 12, which is
  // pixel 1548. Reading at the centre keeps clear of blurred edges between squares.
  for (int i = 0; i < kEntries; ++i) {
    const Rgba c = picture.pixels[static_cast<size_t>((i / 16) * cell_h + cell_h / 2) * picture.width +
                                  (i % 16) * cell_w + cell_w / 2];
    put_entry(out, i, c.r, c.g, c.b);
  }
  palette = out;
  return true;
}

bool check_palette_file(const uint8_t* data, size_t size, std::string& error) {
  if (size != 3 * kEntries) {
    error = std::to_string(size) + " bytes, where a palette file holds 768 (256 entries of red, green, blue)";
    return false;
  }
  for (size_t i = 0; i < size; ++i)
    if (data[i] > kDacMax) {
      error = "byte " + std::to_string(i) + " is " + std::to_string(data[i]) +
              ": a palette file holds 6-bit values 0 to 63";
      return false;
    }
  return true;
}

// Alpha is dropped here; callers that care about transparency look at the pixels.
Palette palette_of(const PngPicture& picture) {
  Palette out{};
  for (size_t i = 0; i < picture.colour_map.size() && i < kEntries; ++i)
    put_entry(out, static_cast<int>(i), picture.colour_map[i].r, picture.colour_map[i].g, picture.colour_map[i].b);
  return out;
}

// Compares 6-bit keys, so a map in either 8-bit form of the DAC values fits. Unused entries may
// differ, and so may entries of alpha 0, whose colour is not seen. An RGB picture has no indices
// to keep and never fits.
bool colour_map_fits(const PngPicture& picture, const Palette& palette) {
  if (!picture.indexed) return false;
  std::array<bool, kEntries> used{};
  for (uint8_t i : picture.indices) used[i] = true;
  for (size_t i = 0; i < picture.colour_map.size(); ++i) {
    const Rgba& c = picture.colour_map[i];
    if (used[i] && c.a != 0 && dac_key(c.r, c.g, c.b) != entry_key(palette, static_cast<int>(i))) return false;
  }
  return true;
}

Reduction choose_palette(const std::vector<Pixels>& pictures, std::optional<uint8_t> reserved) {
  const int available = reserved ? kEntries - 1 : kEntries;
  // The different opaque colours as the DAC holds them, in order of first appearance, with their counts.
  std::unordered_map<uint32_t, size_t> seen;
  // The vector holds key and count in order of first appearance, and the hash map only finds a
  // key's place in it. The entries follow the vector, so the same pictures give the same palette
  // order, which a walk over the hash map would not promise.
  std::vector<std::pair<uint32_t, unsigned>> colours;
  for (const Pixels& picture : pictures)
    for (const Rgba& c : *picture.rgba) {
      if (c.a == 0) continue;
      const uint32_t key = dac_key(c.r, c.g, c.b);
      const auto [at, added] = seen.emplace(key, colours.size());
      if (added) colours.emplace_back(key, 0);
      ++colours[at->second].second;
    }
  Reduction out;
  std::vector<std::array<uint8_t, 3>> chosen;
  // Pictures without an opaque pixel end here too, as exact with no colours and an all-black
  // palette.
  if (static_cast<int>(colours.size()) <= available) {
    out.exact = true;
    for (const auto& [key, count] : colours)
      chosen.push_back({static_cast<uint8_t>(key >> 12), static_cast<uint8_t>(key >> 6 & kDacMax),
                        static_cast<uint8_t>(key & kDacMax)});
  } else {
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, available);
    liq_set_min_posterization(attr, 2);  // the DAC keeps 6 of 8 bits
    liq_histogram* histogram = liq_histogram_create(attr);
    std::vector<liq_histogram_entry> entries;
    entries.reserve(colours.size());
    // The counts go in as weights, so that common colours matter more. The keys are widened to 8
    // bits because the library works on 8-bit components.
    for (const auto& [key, count] : colours)
      entries.push_back(liq_histogram_entry{
          liq_color{from_dac(static_cast<uint8_t>(key >> 12)), from_dac(static_cast<uint8_t>(key >> 6 & kDacMax)),
                    from_dac(static_cast<uint8_t>(key & kDacMax)), 255},
          count});
    liq_result* result = nullptr;
    if (liq_histogram_add_colors(histogram, attr, entries.data(), static_cast<int>(entries.size()), 0) == LIQ_OK &&
        liq_histogram_quantize(histogram, attr, &result) == LIQ_OK) {
      // The palette belongs to the result, so its colours are copied before the result is
      // destroyed.
      const liq_palette* palette = liq_get_palette(result);
      for (unsigned i = 0; i < palette->count; ++i)
        chosen.push_back({to_dac(palette->entries[i].r), to_dac(palette->entries[i].g), to_dac(palette->entries[i].b)});
      liq_result_destroy(result);
    } else {
      out.chosen = false;
    }
    liq_histogram_destroy(histogram);
    liq_attr_destroy(attr);
  }
  int index = 0;
  for (const auto& rgb : chosen) {
    // Steps over the reserved index: with 3 reserved, the colours go to 0, 1, 2, 4, 5 and so on.
    // At most 255 colours were allowed in that case, so the last one lands on 255 at the latest.
    if (reserved && index == *reserved) ++index;
    for (int k = 0; k < 3; ++k) out.palette[3 * index + k] = rgb[k];
    ++index;
  }
  out.colours = out.exact ? static_cast<int>(colours.size()) : static_cast<int>(chosen.size());
  return out;
}

std::vector<uint8_t> remap(const Pixels& picture, const Palette& palette, std::optional<uint8_t> reserved,
                           bool dither) {
  std::array<Rgba, kEntries> shown;
  // emplace keeps the first entry of a key, so among equal colours the lowest index wins.
  std::unordered_map<uint32_t, uint8_t> exact;
  for (int i = 0; i < kEntries; ++i) {
    shown[i] = colour_of(palette, i);
    if (!reserved || i != *reserved) exact.emplace(entry_key(palette, i), static_cast<uint8_t>(i));
  }
  // Smallest squared distance between 8-bit colours. The strict comparison leaves a tie with the
  // lower index, and best is negative until a first entry has been measured.
  auto nearest = [&](int r, int g, int b) {
    long best = -1;
    uint8_t index = 0;
    for (int i = 0; i < kEntries; ++i) {
      if (reserved && i == *reserved) continue;
      const long dr = r - shown[i].r, dg = g - shown[i].g, db = b - shown[i].b;
      const long distance = dr * dr + dg * dg + db * db;
      if (best < 0 || distance < best) {
        best = distance;
        index = static_cast<uint8_t>(i);
      }
    }
    return index;
  };
  const size_t count = picture.rgba->size();
  std::vector<uint8_t> out(count);
  // Keyed by the full 24-bit colour, not by the DAC key: two colours with one key can still lie
  // nearest to different entries.
  std::unordered_map<uint32_t, uint8_t> cache;
  auto plain = [&](const Rgba& c) {
    const uint32_t key = dac_key(c.r, c.g, c.b);
    // The exact match must come before the search. Grey 252 is DAC value 63, shown as 255, yet
    // value 62 is shown as 251 and would be nearer; by distance alone the picture would lose its
    // own colour.
    if (const auto hit = exact.find(key); hit != exact.end()) return hit->second;
    const uint32_t rgb = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    if (const auto hit = cache.find(rgb); hit != cache.end()) return hit->second;
    return cache[rgb] = nearest(c.r, c.g, c.b);
  };
  if (!dither) {
    for (size_t i = 0; i < count; ++i) {
      const Rgba& c = (*picture.rgba)[i];
      out[i] = reserved && c.a == 0 ? *reserved : plain(c);
    }
    return out;
  }
  // Floyd-Steinberg: each pixel's error spread to its right and lower neighbours.
  const int w = picture.width;
  // Two rows of errors, each with a spare cell at both ends, so that x - 1 and x + 1 can be
  // written at the picture's edges without a test.
  std::vector<std::array<float, 3>> error(static_cast<size_t>(w + 2) * 2, {0, 0, 0});
  for (int y = 0; y < picture.height; ++y) {
    std::array<float, 3>* line = &error[static_cast<size_t>(y % 2) * (w + 2) + 1];
    std::array<float, 3>* next = &error[static_cast<size_t>((y + 1) % 2) * (w + 2) + 1];
    // The rows swap roles on each line. The one that becomes next still holds errors already used
    // two lines above, so it is cleared first.
    for (int x = -1; x <= w; ++x) next[x] = {0, 0, 0};
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const Rgba& c = (*picture.rgba)[i];
      // A transparent pixel passes no error on, and the error that reached it is dropped.
      if (reserved && c.a == 0) {
        out[i] = *reserved;
        continue;
      }
      int wanted[3] = {c.r, c.g, c.b};
      // The error is measured from the clamped value, so what no colour can reach does not pile up
      // along a row.
      for (int k = 0; k < 3; ++k)
        wanted[k] = std::clamp(static_cast<int>(std::lround(wanted[k] + line[x][k])), 0, 255);
      const uint8_t index = nearest(wanted[0], wanted[1], wanted[2]);
      out[i] = index;
      const int got[3] = {shown[index].r, shown[index].g, shown[index].b};
      // An error of 16 gives 7 to the right, 3 below left, 5 below and 1 below right, which adds
      // up to the whole.
      for (int k = 0; k < 3; ++k) {
        const float e = static_cast<float>(wanted[k] - got[k]);
        line[x + 1][k] += e * 7 / 16;
        next[x - 1][k] += e * 3 / 16;
        next[x][k] += e * 5 / 16;
        next[x + 1][k] += e * 1 / 16;
      }
    }
  }
  return out;
}

}  // namespace assets
