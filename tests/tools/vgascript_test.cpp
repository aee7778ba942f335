/*
 * Feeds small scripts to parse and checks both results it can give: a script of decoded
 * operations, or an error with a line number and a message. The first test runs eleven operations
 * through and spot-checks their kinds, numbers and addresses. The other two pin down which line an
 * error names and how its message quotes that line. The tests share no state and can run in any
 * order.
 */
#include "tools/lib/vgascript.h"

#include <gtest/gtest.h>

namespace vgascript {
namespace {

TEST(VgaScript, ParsesEveryOperationWithHexNumbersAndComments) {
  auto r = parse(
      "# a comment line\n"
      "mode 13\n"
      "outb 3C4 02   # trailing comment\n"
      "outw 3CE FF08\n"
      "outrep 3C9 0300 00\n"
      "inb 3CF\n"
      "in 3DA\n"
      "wb A000:0010 5a\n"
      "ww A000:FFFE BEEF\n"
      "rb a000:0010\n"
      "fill A000:0000 3E80 0F\n"
      "copy A000:0000 A000:4000 0010\n"
      "\n");
  ASSERT_TRUE(r.script) << r.error->message;
  const auto& ops = r.script->ops;
  ASSERT_EQ(ops.size(), 11u);
  EXPECT_EQ(ops[0].kind, OpKind::Mode);
  EXPECT_EQ(ops[0].value, 0x13);
  EXPECT_EQ(ops[0].line, 2);
  EXPECT_EQ(ops[2].kind, OpKind::OutW);
  EXPECT_EQ(ops[2].value, 0xFF08);
  EXPECT_EQ(ops[3].count, 0x300);
  EXPECT_EQ(ops[5].kind, OpKind::In);
  EXPECT_EQ(ops[6].address.offset, 0x10);
  EXPECT_EQ(ops[6].value, 0x5A);
  EXPECT_EQ(ops[8].address.segment, 0xA000);
  EXPECT_EQ(ops[10].kind, OpKind::Copy);
  EXPECT_EQ(ops[10].destination.offset, 0x4000);
  EXPECT_EQ(ops[10].count, 0x10);
}

TEST(VgaScript, FirstBadLineIsNamedAndNothingIsReturned) {
  struct Case {
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"outb 3C4 02\noutb 3C4\n", 2},          // missing value
      {"outb 3C4 102\n", 1},                   // byte too wide
      {"mode 13\n\nwb A000 5A\n", 3},          // address without offset
      {"jump 0000:0000\n", 1},                 // unknown operation
      {"fill A000:0000 10 0G\n", 1},           // not hexadecimal
      {"rb A000:0000 extra\n", 1},             // too many arguments
      {"outw 0x3C4 0F02\n", 1},                // prefixed number
  };
  for (const auto& c : cases) {
    auto r = parse(c.text);
    EXPECT_FALSE(r.script) << c.text;
    ASSERT_TRUE(r.error) << c.text;
    EXPECT_EQ(r.error->line, c.line) << c.text;
    EXPECT_NE(r.error->message.find("line " + std::to_string(c.line)), std::string::npos);
  }
}

TEST(VgaScript, ABadLineIsQuotedByItsFirst80BytesWithControlBytesEscaped) {
  const std::string junk = "wb A000:0000 \x1b]0;" + std::string(500, 'z') + "\n";
  auto r = parse(junk);
  ASSERT_TRUE(r.error);
  // The 80 bytes kept are the 13 up to the escape byte, the escape byte, the 3 of "]0;" and 63 of
  // z. The escape counts as one byte although it is shown as four characters.
  EXPECT_EQ(r.error->message, "line 1: cannot parse 'wb A000:0000 \\x1B]0;" + std::string(63, 'z') + "...'");
}

}  // namespace
}  // namespace vgascript
