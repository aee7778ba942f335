// The layout of a sprite record's bytes: one entry's header parsed, checked
// and written, for every file that holds entries.
#include "sprite/sprite.h"

namespace spritefile {

bool parse_entry_header(const uint8_t* bytes, size_t length, EntryHeader& header) {
  if (bytes == nullptr || length < kEntryHeaderBytes) return false;
  header.size = util::word_at(bytes + kSizeOffset);
  header.x = static_cast<int16_t>(util::word_at(bytes + kXOffset));
  header.y = static_cast<int16_t>(util::word_at(bytes + kYOffset));
  return true;
}

Refusal check_entry(const EntryHeader& header, size_t bytes_after_header) {
  if (header.size < kEmptySize) return Refusal::SizeBelowEmpty;
  if (bytes_after_header < data_bytes(header.size)) return Refusal::DataCutShort;
  return Refusal::None;
}

EntryHeader header_of(const sprites& record) { return {record.size, record.x, record.y}; }

void put_entry(std::vector<uint8_t>& out, const EntryHeader& header, const uint8_t* data) {
  util::put_word(out, header.size);
  util::put_word(out, static_cast<uint16_t>(header.x));
  util::put_word(out, static_cast<uint16_t>(header.y));
  out.insert(out.end(), data, data + data_bytes(header.size));
}

}  // namespace spritefile
