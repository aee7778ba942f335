#pragma once
// VGA scenario scripts: one operation a line, numbers in hexadecimal without a
// prefix, addresses as SSSS:OOOO, '#' to the end of a line a comment.
//
//   mode HH                        set video mode (int 10h, AH = 0)
//   outb PPPP VV / outw PPPP VVVV  port writes (a word: low byte, then high to PPPP + 1)
//   outrep PPPP NNNN VV            NNNN byte writes of VV
//   inb PPPP / in PPPP             port read, recorded / not recorded
//   wb SSSS:OOOO VV / ww SSSS:OOOO VVVV / rb SSSS:OOOO
//   fill SSSS:OOOO NNNN VV         rep stosb
//   copy SSSS:OOOO SSSS:OOOO NNNN  rep movsb, source first

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vgascript {

enum class OpKind { Mode, OutB, OutW, OutRep, InB, In, WriteByte, WriteWord, ReadByte, Fill, Copy };

struct Address {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

struct Op {
  OpKind kind;
  int line = 0;          // 1-based line of the script
  uint16_t port = 0;     // outb, outw, outrep, inb, in
  uint16_t value = 0;    // mode, outb, outw, outrep, wb, ww, fill
  uint16_t count = 0;    // outrep, fill, copy
  Address address;       // wb, ww, rb, fill; copy's source
  Address destination;   // copy
};

struct Script {
  std::vector<Op> ops;
};

// The largest script read: 16 MiB.
constexpr size_t kMaxScriptBytes = size_t{16} << 20;

struct ParseError {
  int line = 0;         // 0: the file itself could not be read
  std::string message;  // "line 7: cannot parse 'outb 3C4'", quoting at most 80 bytes of the line
  // The path is no script at all: a device or FIFO (which would never end),
  // or a file larger than kMaxScriptBytes.
  bool refused = false;
};

// Either a script or the first line that does not parse.
struct ParseResult {
  std::optional<Script> script;
  std::optional<ParseError> error;
};

ParseResult parse(std::string_view text);
// Only a regular file of at most kMaxScriptBytes is read.
ParseResult parse_file(const std::string& path);

}  // namespace vgascript
