/*
 * Turns the text of a VGA script into a list of operations, stopping at the first line that does
 * not parse. parse_file reads the file and hands its text to parse, which cuts it into lines,
 * drops comments and passes the words of each line to parse_op. That function picks the operation
 * by name and word count, and reads its operands through hex and address. Failure travels up as an
 * empty optional, and only parse turns it into a message with a line number.
 */
#include "tools/lib/vgascript.h"

#include <cctype>

#include "platform/host_files/host_files.h"

namespace vgascript {
namespace {

// The words are views into the caller's text, not copies, so they must not outlive it. A carriage
// return counts as white space, so lines ending in CR LF parse too.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // White space at the end of a line leaves i == start, which must not become an empty word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A hexadecimal number of 1 to `digits` digits.
std::optional<uint16_t> hex(std::string_view word, size_t digits) {
  // The length limit also prevents overflow: callers ask for at most 4 digits, so v stays within
  // FFFF and the final cast loses nothing.
  if (word.empty() || word.size() > digits) return std::nullopt;
  uint32_t v = 0;
  for (char c : word) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return static_cast<uint16_t>(v);
}

// Both halves need 1 to 4 digits, so "A000:" fails on its empty offset, and "A000:1:2" fails
// because hex rejects the second colon.
std::optional<Address> address(std::string_view word) {
  size_t colon = word.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto seg = hex(word.substr(0, colon), 4);
  auto off = hex(word.substr(colon + 1), 4);
  if (!seg || !off) return std::nullopt;
  return Address{*seg, *off};
}

// Needs at least one word, since w[0] is read unchecked; parse skips blank lines first. Names must
// be in lower case, while hex digits may be in either.
std::optional<Op> parse_op(const std::vector<std::string_view>& w) {
  const std::string_view name = w[0];
  const size_t args = w.size() - 1;
  Op op{};
  auto need = [&](size_t n) { return args == n; };
  if (name == "mode" && need(1)) {
    auto v = hex(w[1], 2);
    if (!v) return std::nullopt;
    op.kind = OpKind::Mode;
    op.value = *v;
  } else if ((name == "outb" || name == "outw") && need(2)) {
    auto p = hex(w[1], 4);
    // The digit count sets the range, leading zeros included: "outb 3C4 002" is refused though its
    // value would fit a byte.
    auto v = hex(w[2], name == "outb" ? 2 : 4);
    if (!p || !v) return std::nullopt;
    op.kind = name == "outb" ? OpKind::OutB : OpKind::OutW;
    op.port = *p;
    op.value = *v;
  } else if (name == "outrep" && need(3)) {
    auto p = hex(w[1], 4);
    auto n = hex(w[2], 4);
    auto v = hex(w[3], 2);
    if (!p || !n || !v) return std::nullopt;
    op.kind = OpKind::OutRep;
    op.port = *p;
    op.count = *n;
    op.value = *v;
  } else if ((name == "inb" || name == "in") && need(1)) {
    auto p = hex(w[1], 4);
    if (!p) return std::nullopt;
    op.kind = name == "inb" ? OpKind::InB : OpKind::In;
    op.port = *p;
  } else if ((name == "wb" || name == "ww") && need(2)) {
    auto a = address(w[1]);
    auto v = hex(w[2], name == "wb" ? 2 : 4);
    if (!a || !v) return std::nullopt;
    op.kind = name == "wb" ? OpKind::WriteByte : OpKind::WriteWord;
    op.address = *a;
    op.value = *v;
  } else if (name == "rb" && need(1)) {
    auto a = address(w[1]);
    if (!a) return std::nullopt;
    op.kind = OpKind::ReadByte;
    op.address = *a;
  } else if (name == "fill" && need(3)) {
    auto a = address(w[1]);
    auto n = hex(w[2], 4);
    auto v = hex(w[3], 2);
    if (!a || !n || !v) return std::nullopt;
    op.kind = OpKind::Fill;
    op.address = *a;
    op.count = *n;
    op.value = *v;
  } else if (name == "copy" && need(3)) {
    auto from = address(w[1]);
    auto to = address(w[2]);
    auto n = hex(w[3], 4);
    if (!from || !to || !n) return std::nullopt;
    op.kind = OpKind::Copy;
    op.address = *from;
    op.destination = *to;
    op.count = *n;
  } else {
    // An unknown name and a known one with the wrong number of operands both end here.
    return std::nullopt;
  }
  return op;
}

}  // namespace

ParseResult parse(std::string_view text) {
  Script script;
  int number = 0;
  size_t pos = 0;
  // With <=, empty text still passes once through the loop and gives an empty script, not an
  // error.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    auto words = split_words(line);
    // Blank and comment lines were already counted, so reported numbers match the file.
    if (words.empty()) {
      if (end == text.size()) break;
      continue;
    }
    auto op = parse_op(words);
    if (!op) {
      while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
      return ParseResult{std::nullopt, ParseError{number, "line " + std::to_string(number) + ": cannot parse '" +
                                                              util::excerpt(line) + "'"}};
    }
    op->line = number;
    script.ops.push_back(*op);
    if (end == text.size()) break;
  }
  return ParseResult{script, std::nullopt};
}

ParseResult parse_file(const std::string& path) {
  std::string text;
  util::ReadError why;
  if (!util::read_regular(path, kMaxScriptBytes, text, &why)) {
    ParseError error{0, "cannot open " + path + ": " + why.reason};
    error.refused = why.fault == util::ReadFault::NotRegular || why.fault == util::ReadFault::TooLarge;
    return ParseResult{std::nullopt, error};
  }
  return parse(text);
}

}  // namespace vgascript
