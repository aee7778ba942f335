// File names as every loader and saver takes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "input/input.h"

namespace {

struct NameCase {
  const char* name;
  size_t capacity;       // of the caller's buffer, terminator included
  const char* opened;    // the name that is opened
  const char* buffer;    // the caller's buffer afterwards
};

TEST(FileName, ExtensionIsAddedInPlaceOnlyWhenTheNameHasNoDotAndTheBufferHasRoom) {
  const NameCase cases[] = {
      {"HERO", 16, "HERO.spr", "HERO.spr"},
      {"HERO", 8, "HERO.spr", "HERO"},          // no room: completed in a copy
      {"HERO", 9, "HERO.spr", "HERO.spr"},      // exactly room for ".spr" and the zero
      {"HERO.DAT", 16, "HERO.DAT", "HERO.DAT"}, // a dot anywhere: used as it is
      {"DIR.X/HERO", 16, "DIR.X/HERO", "DIR.X/HERO"},
  };
  for (const NameCase& c : cases) {
    char buffer[32] = {};
    std::strcpy(buffer, c.name);
    std::string spare;
    EXPECT_STREQ(util::completed_name(buffer, c.capacity, ".spr", spare), c.opened) << c.name << "/" << c.capacity;
    EXPECT_STREQ(buffer, c.buffer) << c.name << "/" << c.capacity;
  }
}

TEST(FileName, UnterminatedBufferIsReadOnlyUpToItsCapacity) {
  char buffer[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
  std::string spare;
  EXPECT_STREQ(util::completed_name(buffer, sizeof buffer, ".pcx", spare), "ABCDEFGH.pcx");
  EXPECT_EQ(std::string(buffer, sizeof buffer), "ABCDEFGH");
}

}  // namespace
