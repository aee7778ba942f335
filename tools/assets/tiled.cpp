// Tiled's map and tile set formats: XML through pugixml, JSON through
// nlohmann-json, layer data in CSV or base64 (plain, zlib or gzip).
#include "tools/assets/tiled.h"

#include <zlib.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>

#include "platform/host_files/host_files.h"

namespace assets::tiled {
namespace {

using nlohmann::json;

// Reads Tiled maps and tile sets from XML or JSON into the same Map, Tileset and Layer structures,
// and writes a Map back in either form. The parse functions check the root, then the tile sets,
// then the layers; nested groups are flattened into one list in file order. Layer data in any
// accepted encoding end up as one 32-bit id a cell, counted against the layer's size. Helpers
// report trouble by returning false with a text in error, or by throwing NotANumber, which the
// public parsers turn into the same. The base64 and zlib functions at the end serve the layer data
// too.
constexpr int kDeepestGroup = 32;
constexpr char kTiledVersion[] = "1.8.2";
constexpr char kFormatVersion[] = "1.8";

// Returns false so that a caller can set the error and leave in one statement. The reason is built
// before error is assigned, which lets callers put a prefix before the text already in error.
bool fail(std::string& error, const std::string& why) {
  error = why;
  return false;
}

// A whole unsigned number of at most 32 bits.
bool parse_gid(std::string_view text, uint32_t& gid) {
  // from_chars takes no sign or leading blank for an unsigned type and reports overflow: "12x"
  // fails because the end is not reached, "4294967296" because it needs 33 bits.
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), gid);
  return ec == std::errc() && end == text.data() + text.size();
}

// Takes any run of commas and white space as one separator, so line breaks and a trailing comma do
// no harm. An empty field adds no id: "1,,2" gives two ids, and it is check_count that then finds
// the layer short.
bool parse_csv(std::string_view text, std::vector<uint32_t>& gids, size_t limit, std::string& error) {
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ',' || std::isspace(static_cast<unsigned char>(text[at])))) ++at;
    if (at == text.size()) break;
    size_t end = at;
    while (end < text.size() && text[end] != ',' && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    uint32_t gid = 0;
    if (!parse_gid(text.substr(at, end - at), gid))
      return fail(error, "the layer's CSV data hold \"" + std::string(text.substr(at, std::min<size_t>(end - at, 20))) +
                             "\", which is no tile id");
    // Tested before the push, so that gids does not outgrow the layer however long the text is.
    if (gids.size() == limit) return fail(error, "the layer's CSV data hold more ids than its cells");
    gids.push_back(gid);
    at = end;
  }
  return true;
}

// Decodes base64, unpacks it if a compression is named, and splits the bytes into ids. The number
// of ids is not compared with cells here; callers follow up with check_count, which also catches
// uncompressed data of the wrong length.
bool decode_base64_gids(const std::string& text, const std::string& compression, size_t cells,
                        std::vector<uint32_t>& gids, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!base64_decode(text, bytes)) return fail(error, "the layer's base64 data are damaged");
  if (compression == "zlib" || compression == "gzip") {
    std::vector<uint8_t> packed = std::move(bytes);
    // Four bytes a cell is the most that a layer can need, so a small packed stream cannot unfold
    // into a huge buffer. A 10 x 10 layer allows 400 bytes.
    if (!inflate_bytes(packed, cells * 4, bytes))
      return fail(error, "the layer's " + compression + " data are damaged or larger than its cells");
  } else if (compression == "zstd") {
    return fail(error, "the layer's data are compressed with zstd: save the map with CSV, base64 or zlib data");
  } else if (!compression.empty()) {
    return fail(error, "the layer's data use an unknown compression \"" + compression + "\"");
  }
  if (bytes.size() % 4 != 0) return fail(error, "the layer's data are not whole 32-bit ids");
  gids.resize(bytes.size() / 4);
  for (size_t i = 0; i < gids.size(); ++i)
    gids[i] = util::long_at(bytes.data() + 4 * i);
  return true;
}

// Has to pass before a layer's cells are multiplied out or read. Sides below 1 are refused first,
// as a negative one would turn into a huge size_t, and the limit on each side keeps the product in
// range.
bool check_size(int width, int height, const std::string& what, std::string& error) {
  if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide ||
      size_t(width) * size_t(height) > kLargestCells)
    return fail(error, what + " is " + std::to_string(width) + " x " + std::to_string(height) +
                           " cells, which is no size of a map");
  return true;
}

// The last check of a tile layer: once it passes, gids can be indexed by row x width + column for
// each cell.
bool check_count(const Layer& layer, std::string& error) {
  const size_t cells = size_t(layer.width) * layer.height;
  if (layer.gids.size() != cells)
    return fail(error, "layer \"" + layer.name + "\" holds " + std::to_string(layer.gids.size()) + " tile ids for its " +
                           std::to_string(cells) + " cells");
  return true;
}

// ---- XML ----

// A number field that is there but is no whole number: Tiled writes whole
// numbers, and reading "320" or 1e300 as 0 would blame the wrong thing.
constexpr int kLargestNumber = 1000000000;

// Thrown by xml_int and json_int so that they can return the number itself and a run of fields
// needs no test after each one. The four public parsers catch it; a new caller of these helpers
// must do so as well.
struct NotANumber : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Gives absent when the attribute is not there, but throws when it is there and unreadable, the
// empty string included. The bounds are exclusive: 999999999 passes and 1000000000 does not.
// Negative numbers pass, so callers check the ranges they need.
int xml_int(const pugi::xml_node& node, const char* name, int absent = 0) {
  const pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) return absent;
  const std::string_view text = attribute.value();
  int value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || status != std::errc() || end != text.data() + text.size() || value <= -kLargestNumber ||
      value >= kLargestNumber)
    throw NotANumber(std::string("<") + node.name() + "> " + name + "=\"" + util::excerpt(std::string(text), 20) +
                     "\" is not a whole number of at most 9 digits");
  return value;
}

void xml_properties(const pugi::xml_node& node, Properties& properties) {
  for (const pugi::xml_node& p : node.child("properties").children("property")) {
    const pugi::xml_attribute value = p.attribute("value");
    // Tiled puts a string of several lines in the element's text instead of the value attribute.
    // When a name occurs twice, the later value replaces the earlier.
    properties[p.attribute("name").as_string()] = value ? value.as_string() : p.text().as_string();
  }
}

// Serves both a tile set embedded in a map and the root of a .tsx file. It leaves first_gid and
// source alone, since those belong to the map's reference to the tile set.
bool xml_tileset_fields(const pugi::xml_node& node, Tileset& t, std::string& error) {
  t.name = node.attribute("name").as_string();
  t.tile_width = xml_int(node, "tilewidth");
  t.tile_height = xml_int(node, "tileheight");
  t.spacing = xml_int(node, "spacing");
  t.margin = xml_int(node, "margin");
  t.tile_count = xml_int(node, "tilecount");
  t.columns = xml_int(node, "columns");
  const pugi::xml_node image = node.child("image");
  if (image) {
    t.image = image.attribute("source").as_string();
    t.image_width = xml_int(image, "width");
    t.image_height = xml_int(image, "height");
    if (t.image.empty()) return fail(error, "tile set \"" + t.name + "\" has an image without a source");
  } else {
    // Without one image for the whole set, the tiles have pictures of their own, which is recorded
    // for the caller and is no error here.
    t.image_collection = true;
  }
  return true;
}

// Needs the layer's width and height to be set and checked. A layer without a data element arrives
// as a null node, which reads as no encoding and no tiles, and so fails in check_count with 0 ids.
bool xml_layer_data(const pugi::xml_node& data, Layer& layer, std::string& error) {
  const size_t cells = size_t(layer.width) * layer.height;
  if (data.child("chunk")) return fail(error, "layer \"" + layer.name + "\" is made of chunks (an infinite map)");
  const std::string encoding = data.attribute("encoding").as_string();
  // With no encoding each cell is a tile element, and one without a gid is an empty cell, id 0.
  if (encoding.empty()) {
    for (const pugi::xml_node& tile : data.children("tile")) {
      if (layer.gids.size() == cells) return fail(error, "layer \"" + layer.name + "\" holds more tiles than cells");
      uint32_t gid = 0;
      const pugi::xml_attribute a = tile.attribute("gid");
      if (a && !parse_gid(a.as_string(), gid))
        return fail(error, "layer \"" + layer.name + "\" has a tile whose gid is no tile id");
      layer.gids.push_back(gid);
    }
  } else if (encoding == "csv") {
    if (!parse_csv(data.text().as_string(), layer.gids, cells, error)) return fail(error, "layer \"" + layer.name + "\": " + error);
  } else if (encoding == "base64") {
    if (!decode_base64_gids(data.text().as_string(), data.attribute("compression").as_string(), cells, layer.gids,
                            error))
      return fail(error, "layer \"" + layer.name + "\": " + error);
  } else {
    return fail(error, "layer \"" + layer.name + "\" has data in an unknown encoding \"" + encoding + "\"");
  }
  return check_count(layer, error);
}

// Appends to map.layers in document order, a group before its contents. Elements that are neither
// layers nor groups, such as properties and tilesets, fall through without being added.
bool xml_layers(const pugi::xml_node& parent, Map& map, int depth, std::string& error) {
  // Bounds the recursion, which the file controls. The map itself is depth 0, so 32 groups inside
  // one another are read and the 33rd is refused.
  if (depth > kDeepestGroup) return fail(error, "groups are nested too deep");
  for (const pugi::xml_node& node : parent.children()) {
    const std::string tag = node.name();
    Layer layer;
    layer.name = node.attribute("name").as_string();
    xml_properties(node, layer.properties);
    if (tag == "layer") {
      layer.kind = "tilelayer";
      layer.width = xml_int(node, "width");
      layer.height = xml_int(node, "height");
      // Comes before xml_layer_data, which multiplies the sides to get its limit on the ids.
      if (!check_size(layer.width, layer.height, "layer \"" + layer.name + "\"", error)) return false;
      if (!xml_layer_data(node.child("data"), layer, error)) return false;
      map.layers.push_back(std::move(layer));
    } else if (tag == "objectgroup" || tag == "imagelayer") {
      // The two names are those that JSON uses in "type", so that kind reads the same whichever
      // format the map came from. Only the name, kind and properties of such a layer are kept.
      layer.kind = tag == "imagelayer" ? "imagelayer" : "objectgroup";
      map.layers.push_back(std::move(layer));
    } else if (tag == "group") {
      layer.kind = "group";
      map.layers.push_back(std::move(layer));
      if (!xml_layers(node, map, depth + 1, error)) return false;
    }
  }
  return true;
}

// ---- JSON ----

std::string json_text(const json& value) {
  // Brings a typed JSON value to the text form that properties have, matching XML, where all
  // values are text. Integers are tested before numbers in general so that they keep all their
  // digits; a fraction goes through a stream with its default six significant digits. Lists,
  // objects and null become their JSON text.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_number()) {
    std::ostringstream out;
    out << value.get<double>();
    return out.str();
  }
  return value.dump();
}

void json_properties(const json& node, Properties& properties) {
  const auto it = node.find("properties");
  if (it == node.end()) return;
  if (it->is_array()) {
    for (const json& p : *it)
      if (p.is_object() && p.contains("name") && p["name"].is_string())
        properties[p["name"].get<std::string>()] = p.contains("value") ? json_text(p["value"]) : "";
  } else if (it->is_object()) {  // the form of old Tiled versions
    for (const auto& [name, value] : it->items()) properties[name] = json_text(value);
  }
}

// An absent key gives 0, while one holding anything but a whole number throws, text such as "32"
// included. A number written as 32.0 is taken as 32.
int json_int(const json& node, const char* key) {
  const auto it = node.find(key);
  if (it == node.end()) return 0;
  if (it->is_number()) {
    const double value = it->get<double>();
    // The range is tested before the cast to int, which would be undefined for a value such as
    // 1e300.
    if (value > -kLargestNumber && value < kLargestNumber && value == static_cast<int>(value))
      return static_cast<int>(value);
  }
  throw NotANumber(std::string("\"") + key + "\": " + util::excerpt(it->dump(), 20) +
                   " is not a whole number of at most 9 digits");
}

// Gives an empty string both for an absent key and for a value that is not text; the callers treat
// the two alike.
std::string json_string(const json& node, const char* key) {
  const auto it = node.find(key);
  return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The JSON counterpart of xml_tileset_fields. It shares that function's signature but has no false
// result of its own: a bad number leaves by exception, and an empty image marks a collection.
bool json_tileset_fields(const json& node, Tileset& t, std::string& error) {
  t.name = json_string(node, "name");
  t.tile_width = json_int(node, "tilewidth");
  t.tile_height = json_int(node, "tileheight");
  t.spacing = json_int(node, "spacing");
  t.margin = json_int(node, "margin");
  t.tile_count = json_int(node, "tilecount");
  t.columns = json_int(node, "columns");
  t.image = json_string(node, "image");
  t.image_width = json_int(node, "imagewidth");
  t.image_height = json_int(node, "imageheight");
  t.image_collection = t.image.empty();
  (void)error;
  return true;
}

// Follows xml_layers in depth limit, order and flattening. The kind is taken from the file's own
// "type", so a kind not handled here is still listed, with its name and properties.
bool json_layers(const json& list, Map& map, int depth, std::string& error) {
  if (depth > kDeepestGroup) return fail(error, "groups are nested too deep");
  if (!list.is_array()) return fail(error, "its layers are not a list");
  for (const json& node : list) {
    if (!node.is_object()) return fail(error, "a layer is not an object");
    Layer layer;
    layer.name = json_string(node, "name");
    layer.kind = json_string(node, "type");
    json_properties(node, layer.properties);
    if (layer.kind == "tilelayer") {
      layer.width = json_int(node, "width");
      layer.height = json_int(node, "height");
      if (node.contains("chunks")) return fail(error, "layer \"" + layer.name + "\" is made of chunks (an infinite map)");
      if (!check_size(layer.width, layer.height, "layer \"" + layer.name + "\"", error)) return false;
      const size_t cells = size_t(layer.width) * layer.height;
      const auto data = node.find("data");
      if (data == node.end()) return fail(error, "layer \"" + layer.name + "\" has no data");
      if (data->is_array()) {
        // Refuses an oversized list before copying any of it; a list that is too short is left to
        // check_count.
        if (data->size() > cells) return fail(error, "layer \"" + layer.name + "\" holds more tile ids than cells");
        for (const json& gid : *data) {
          // Accepts a non-negative integer in either of the library's integer forms. -1, 1.5 and
          // "7" are refused here, and the next test stops values such as 4294967296 from being cut
          // down to 32 bits.
          if (!gid.is_number_unsigned() && !(gid.is_number_integer() && gid.get<long long>() >= 0))
            return fail(error, "layer \"" + layer.name + "\" holds " + gid.dump().substr(0, 20) + ", which is no tile id");
          const unsigned long long value = gid.get<unsigned long long>();
          if (value > UINT32_MAX) return fail(error, "layer \"" + layer.name + "\" holds a tile id above 32 bits");
          layer.gids.push_back(static_cast<uint32_t>(value));
        }
      } else if (data->is_string()) {
        const std::string encoding = json_string(node, "encoding");
        if (encoding != "base64")
          return fail(error, "layer \"" + layer.name + "\" has data in an unknown encoding \"" + encoding + "\"");
        if (!decode_base64_gids(data->get<std::string>(), json_string(node, "compression"), cells, layer.gids, error))
          return fail(error, "layer \"" + layer.name + "\": " + error);
      } else {
        return fail(error, "layer \"" + layer.name + "\" has data that are neither a list nor text");
      }
      if (!check_count(layer, error)) return false;
      map.layers.push_back(std::move(layer));
    } else if (layer.kind == "group") {
      // The group is listed before its members, and a group without "layers" counts as empty.
      map.layers.push_back(layer);
      const auto inner = node.find("layers");
      if (inner != node.end() && !json_layers(*inner, map, depth + 1, error)) return false;
    } else {
      map.layers.push_back(std::move(layer));
    }
  }
  return true;
}

void put_properties(pugi::xml_node node, const Properties& properties) {
  // Leaves out the element altogether when there is nothing to list.
  if (properties.empty()) return;
  pugi::xml_node list = node.append_child("properties");
  for (const auto& [name, value] : properties) {
    pugi::xml_node p = list.append_child("property");
    p.append_attribute("name") = name.c_str();
    p.append_attribute("value") = value.c_str();
  }
}

json json_property_list(const Properties& properties) {
  json list = json::array();
  // All properties are written with the type string, which matches how they are held; json_text
  // gives such a value back unchanged.
  for (const auto& [name, value] : properties) list.push_back({{"name", name}, {"type", "string"}, {"value", value}});
  return list;
}

// pugixml hands over its output in pieces, so write appends to what has come before.
struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

}  // namespace

// Builds the result in a local Map and moves it over at the end, so map is unchanged when the
// parse fails.
bool parse_tmx(const uint8_t* data, size_t size, Map& map, std::string& error) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(data, size);
  if (!parsed) return fail(error, std::string("not XML: ") + parsed.description() + " at byte " + std::to_string(parsed.offset));
  const pugi::xml_node root = doc.child("map");
  if (!root) return fail(error, "not a Tiled map (no <map> element)");
  try {
    Map out;
    out.orientation = root.attribute("orientation").as_string("orthogonal");
    out.width = xml_int(root, "width");
    out.height = xml_int(root, "height");
    out.tile_width = xml_int(root, "tilewidth");
    out.tile_height = xml_int(root, "tileheight");
    out.infinite = xml_int(root, "infinite") != 0;
    xml_properties(root, out.properties);
    for (const pugi::xml_node& node : root.children("tileset")) {
      Tileset t;
      const int first = xml_int(node, "firstgid", 1);
      if (first < 1) return fail(error, "a tile set's firstgid is " + std::to_string(first) + "; tile ids start at 1");
      t.first_gid = static_cast<uint32_t>(first);
      t.source = node.attribute("source").as_string();
      // A tile set with a source lives in a file of its own, and the map gives just its first id
      // and that name. The other fields can be filled afterwards with parse_tsx or parse_tsj.
      if (t.source.empty() && !xml_tileset_fields(node, t, error)) return false;
      out.tilesets.push_back(std::move(t));
    }
    // An infinite map keeps its tiles in chunks, so neither its size nor its layers are looked at.
    // The parse still succeeds, with infinite set and no layers, and the caller has to test for
    // that.
    if (!out.infinite && !check_size(out.width, out.height, "the map", error)) return false;
    if (!out.infinite && !xml_layers(root, out, 0, error)) return false;
    map = std::move(out);
    return true;
  } catch (const NotANumber& e) {
    return fail(error, e.what());
  }
}

bool parse_tmj(const uint8_t* data, size_t size, Map& map, std::string& error) {
  // The last argument turns exceptions off for the parse itself: bad text comes back as a
  // discarded value. Reading the fields can still throw, hence the try block below.
  const json root = json::parse(data, data + size, nullptr, false);
  if (root.is_discarded()) return fail(error, "not JSON");
  // A root without a "type" is let through, but one with another type, such as a tile set, is not.
  if (!root.is_object() || (root.contains("type") && json_string(root, "type") != "map"))
    return fail(error, "not a Tiled map (no object of \"type\": \"map\")");
  try {
    Map out;
    out.orientation = root.contains("orientation") ? json_string(root, "orientation") : "orthogonal";
    out.width = json_int(root, "width");
    out.height = json_int(root, "height");
    out.tile_width = json_int(root, "tilewidth");
    out.tile_height = json_int(root, "tileheight");
    out.infinite = root.contains("infinite") && root["infinite"].is_boolean() && root["infinite"].get<bool>();
    json_properties(root, out.properties);
    if (root.contains("tilesets")) {
      if (!root["tilesets"].is_array()) return fail(error, "its tile sets are not a list");
      for (const json& node : root["tilesets"]) {
        if (!node.is_object()) return fail(error, "a tile set is not an object");
        Tileset t;
        const int first = node.contains("firstgid") ? json_int(node, "firstgid") : 1;
        if (first < 1) return fail(error, "a tile set's firstgid is " + std::to_string(first) + "; tile ids start at 1");
        t.first_gid = static_cast<uint32_t>(first);
        t.source = json_string(node, "source");
        if (t.source.empty() && !json_tileset_fields(node, t, error)) return false;
        out.tilesets.push_back(std::move(t));
      }
    }
    if (!out.infinite && !check_size(out.width, out.height, "the map", error)) return false;
    if (!out.infinite && root.contains("layers") && !json_layers(root["layers"], out, 0, error)) return false;
    map = std::move(out);
    return true;
  } catch (const json::exception& e) {
    return fail(error, std::string("a value of the wrong kind: ") + e.what());
  } catch (const NotANumber& e) {
    return fail(error, e.what());
  }
}

// Fills tileset in place and leaves its first_gid and source as they were, so it can complete an
// entry that parse_tmx or parse_tmj left with a source. After a failure some fields may already
// have been changed.
bool parse_tsx(const uint8_t* data, size_t size, Tileset& tileset, std::string& error) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(data, size);
  if (!parsed) return fail(error, std::string("not XML: ") + parsed.description());
  const pugi::xml_node root = doc.child("tileset");
  if (!root) return fail(error, "not a Tiled tile set (no <tileset> element)");
  try {
    return xml_tileset_fields(root, tileset, error);
  } catch (const NotANumber& e) {
    return fail(error, e.what());
  }
}

// Works on the caller's tileset in the same way as parse_tsx. Here "type" is not examined, so any
// JSON object gets as far as its fields.
bool parse_tsj(const uint8_t* data, size_t size, Tileset& tileset, std::string& error) {
  const json root = json::parse(data, data + size, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return fail(error, "not a Tiled tile set in JSON");
  try {
    return json_tileset_fields(root, tileset, error);
  } catch (const json::exception& e) {
    return fail(error, std::string("a value of the wrong kind: ") + e.what());
  } catch (const NotANumber& e) {
    return fail(error, e.what());
  }
}

// Writes every entry of map.layers as a tile layer without looking at its kind. The map must
// therefore hold tile layers only, each with width x height ids, because the ids are indexed
// without a check.
std::string format_tmx(const Map& map) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("map");
  root.append_attribute("version") = kFormatVersion;
  root.append_attribute("tiledversion") = kTiledVersion;
  root.append_attribute("orientation") = "orthogonal";
  root.append_attribute("renderorder") = "right-down";
  root.append_attribute("width") = map.width;
  root.append_attribute("height") = map.height;
  root.append_attribute("tilewidth") = map.tile_width;
  root.append_attribute("tileheight") = map.tile_height;
  root.append_attribute("infinite") = 0;
  // Layers get the ids 1 to n below, so the next free one is n + 1.
  root.append_attribute("nextlayerid") = static_cast<int>(map.layers.size() + 1);
  root.append_attribute("nextobjectid") = 1;
  put_properties(root, map.properties);
  for (const Tileset& t : map.tilesets) {
    pugi::xml_node node = root.append_child("tileset");
    node.append_attribute("firstgid") = t.first_gid;
    node.append_attribute("name") = t.name.c_str();
    node.append_attribute("tilewidth") = t.tile_width;
    node.append_attribute("tileheight") = t.tile_height;
    node.append_attribute("tilecount") = t.tile_count;
    node.append_attribute("columns") = t.columns;
    pugi::xml_node image = node.append_child("image");
    image.append_attribute("source") = t.image.c_str();
    image.append_attribute("width") = t.image_width;
    image.append_attribute("height") = t.image_height;
  }
  int id = 1;
  for (const Layer& layer : map.layers) {
    pugi::xml_node node = root.append_child("layer");
    node.append_attribute("id") = id++;
    node.append_attribute("name") = layer.name.c_str();
    node.append_attribute("width") = layer.width;
    node.append_attribute("height") = layer.height;
    put_properties(node, layer.properties);
    pugi::xml_node data = node.append_child("data");
    data.append_attribute("encoding") = "csv";
    std::string csv = "\n";
    for (int r = 0; r < layer.height; ++r) {
      for (int c = 0; c < layer.width; ++c) {
        csv += std::to_string(layer.gids[size_t(r) * layer.width + c]);
        // Puts a comma after every id but the very last, line ends included: a 2 x 2 layer of 1 to
        // 4 becomes "1,2," and then "3,4".
        if (r + 1 < layer.height || c + 1 < layer.width) csv += ',';
      }
      csv += '\n';
    }
    data.text() = csv.c_str();
  }
  StringWriter writer;
  doc.save(writer, " ", pugi::format_indent | pugi::format_no_declaration);
  // The declaration is put in front by hand, as pugixml's own would not name the encoding;
  // format_no_declaration keeps it from appearing twice.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + writer.text;
}

// Has the same demands on map.layers as format_tmx, except that the ids go out as one flat list.
// Names and property values must be valid UTF-8, because dump throws on other bytes. The library
// sorts an object's keys, so the order of the assignments does not show in the output.
std::string format_tmj(const Map& map) {
  json root = json::object();
  root["compressionlevel"] = -1;
  root["height"] = map.height;
  root["width"] = map.width;
  root["infinite"] = false;
  root["orientation"] = "orthogonal";
  root["renderorder"] = "right-down";
  root["tiledversion"] = kTiledVersion;
  root["version"] = kFormatVersion;
  root["type"] = "map";
  root["tilewidth"] = map.tile_width;
  root["tileheight"] = map.tile_height;
  root["nextlayerid"] = map.layers.size() + 1;
  root["nextobjectid"] = 1;
  if (!map.properties.empty()) root["properties"] = json_property_list(map.properties);
  json tilesets = json::array();
  for (const Tileset& t : map.tilesets)
    tilesets.push_back({{"firstgid", t.first_gid}, {"name", t.name}, {"tilewidth", t.tile_width},
                        {"tileheight", t.tile_height}, {"tilecount", t.tile_count}, {"columns", t.columns},
                        {"margin", 0}, {"spacing", 0}, {"image", t.image}, {"imagewidth", t.image_width},
                        {"imageheight", t.image_height}});
  root["tilesets"] = tilesets;
  json layers = json::array();
  int id = 1;
  for (const Layer& layer : map.layers) {
    json node = {{"id", id++},       {"name", layer.name}, {"type", "tilelayer"}, {"width", layer.width},
                 {"height", layer.height}, {"x", 0},       {"y", 0},              {"opacity", 1},
                 {"visible", true},  {"data", layer.gids}};
    if (!layer.properties.empty()) node["properties"] = json_property_list(layer.properties);
    layers.push_back(node);
  }
  root["layers"] = layers;
  return root.dump(1) + "\n";
}

std::string base64_encode(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Packs up to three bytes into 24 bits, with zeros for those past the end, and cuts them into
    // four 6-bit digits. The two bytes "Ma" give 0x4D6100, hence the digits T, W and E, and '='
    // stands in for the fourth.
    const uint32_t n = uint32_t{bytes[i]} << 16 | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// Skips white space, since Tiled indents the text inside its XML, and refuses any other character
// outside the alphabet. Padding may be left out; the digits left over at the end decide how many
// bytes remain. On failure bytes can hold the part decoded so far.
bool base64_decode(const std::string& text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  uint32_t bits = 0;
  int count = 0;
  bool padded = false;
  for (const char c : text) {
    int value;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '+') value = 62;
    else if (c == '/') value = 63;
    else if (c == '=') { padded = true; continue; }
    else if (std::isspace(static_cast<unsigned char>(c))) continue;
    else return false;
    if (padded) return false;  // digits after the padding
    bits = bits << 6 | static_cast<uint32_t>(value);
    if (++count == 4) {
      bytes.push_back(static_cast<uint8_t>(bits >> 16));
      bytes.push_back(static_cast<uint8_t>(bits >> 8));
      bytes.push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  // One digit left over is 6 bits, too few for a byte, so the text was cut off.
  if (count == 1) return false;
  // Two digits are 12 bits, of which the low 4 are filler. "TQ==" gives 19 and 16, together 1232,
  // and shifting by 4 leaves 77, the letter M.
  if (count == 2) bytes.push_back(static_cast<uint8_t>(bits >> 4));
  // Three digits are 18 bits with 2 of filler, so the two bytes begin at bits 10 and 2.
  if (count == 3) {
    bytes.push_back(static_cast<uint8_t>(bits >> 10));
    bytes.push_back(static_cast<uint8_t>(bits >> 2));
  }
  return true;
}

// compressBound gives the worst case for the buffer, and compress2 replaces length with the size
// really used. An empty result means failure, as even empty input compresses to a few bytes.
std::vector<uint8_t> zlib_compress(const std::vector<uint8_t>& bytes) {
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(length);
  if (compress2(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(length);
  return out;
}

// Unpacks a whole stream in one call and accepts it if it ends within limit bytes. When the stream
// fails, bytes is left at its working size and must not be used.
bool inflate_bytes(const std::vector<uint8_t>& packed, size_t limit, std::vector<uint8_t>& bytes) {
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 32) != Z_OK) return false;  // zlib or gzip, by the header
  bytes.assign(limit + 1, 0);  // one more than allowed: a larger stream is noticed
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = bytes.data();
  stream.avail_out = static_cast<uInt>(bytes.size());
  const int status = inflate(&stream, Z_FINISH);
  const size_t produced = bytes.size() - stream.avail_out;
  inflateEnd(&stream);
  // With a limit of 16 the buffer has 17 bytes. A stream of 17 ends properly but has produced too
  // much, and a longer one runs out of room before its end, as does a truncated one out of input;
  // all are refused.
  if (status != Z_STREAM_END || produced > limit) return false;
  bytes.resize(produced);
  return true;
}

}  // namespace assets::tiled
