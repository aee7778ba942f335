// Every loader against every cut of every format's file, and against files
// with each header byte spoiled: a status each time, nothing changed unless
// it loaded, and what loads holds its whole picture.
#include <functional>

#include "tests/engine/imagefile/imagefile_fixture.h"

namespace imagefile_test {
namespace {

class Hostile : public ImageFileTest {
 protected:
  // Loads `bytes` with every loader and checks the outcome.
  void load_everywhere(const std::string& bytes, const std::string& what) {
    write_file("h.img", bytes);
    const std::function<int8_t(sprites*)> loaders[] = {
        [](sprites* r) { return Load_Pcx("h.img", r); },
        [](sprites* r) { return Load_Cel("h.img", r); },
        [](sprites* r) { return Load_Sed("h.img", r); },
        [](sprites* r) { return Load_Ovl("h.img", r, Temp_Pal.ptr(), Temp_Pal.ptr()); },
    };
    for (const auto& load : loaders) {
      Untouched u = before();
      const Colours temp = read_colours(Temp_Pal.ptr());
      sprites record = u.record;
      const int8_t status = load(&record);
      ASSERT_TRUE(status == kLoaded || status == kUnusableImage || status == kOutOfMemory) << what;
      if (status == kLoaded) {
        Bytes pixels;
        EXPECT_TRUE(imagefile::record_pixels(record, pixels)) << what;
        Free(&record);
      } else {
        expect_unchanged(u, record, what);
        EXPECT_EQ(read_colours(Temp_Pal.ptr()), temp) << what;
      }
      Free(&u.record);
    }
  }
};

// A small picture saved as a.pcx, a.cel, a.sed and a.ovl.
void save_every_format() {
  sprites record = make_record(3, 2, {1, 1, 1, 0xC7, 2, 2});
  Save_Pcx("a.pcx", &record);
  Save_Cel("a.cel", &record);
  Save_Sed("a.sed", &record);
  Save_Ovl("a.ovl", &record, Main_Pal.ptr(), Main_Pal.ptr());
  Free(&record);
}

TEST_F(Hostile, EveryCutOfEveryFormatGivesAStatus) {
  save_every_format();
  for (const char* name : {"a.pcx", "a.cel", "a.sed", "a.ovl"}) {
    const std::string whole = contents(name);
    for (size_t length = 0; length <= whole.size(); ++length)
      load_everywhere(whole.substr(0, length), std::string(name) + " cut to " + std::to_string(length));
  }
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(Hostile, EverySpoiledHeaderByteGivesAStatus) {
  save_every_format();
  struct Header {
    const char* name;
    size_t from, to;
  };
  for (const Header h : {Header{"a.pcx", 0, 136}, Header{"a.cel", 0, 32}, Header{"a.sed", 0, 12},
                         Header{"a.ovl", 1565, 1577}}) {
    const std::string whole = contents(h.name);
    for (size_t at = h.from; at < h.to && at < whole.size(); ++at)
      for (const uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xC1, 0xFF}) {
        std::string spoiled = whole;
        spoiled[at] = static_cast<char>(value);
        load_everywhere(spoiled, std::string(h.name) + " byte " + std::to_string(at) + " = " + std::to_string(value));
      }
  }
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

}  // namespace
}  // namespace imagefile_test
