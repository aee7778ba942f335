// Host files: only regular files are read, bounded; a save replaces the old
// file only once the new one is complete; input quoted in messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host_files/host_files.h"
#include "tests/support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a new directory that already holds a fifo and a subdirectory, which is why both
// appear in every expected list of names.
class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "host-files-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs a buffer it may change, and
    // the path is taken from that buffer only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir_ / "directory");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void write(const std::string& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
  // Everything in the directory: a save leaves no temporary file behind.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_)) out.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared with a fixed list.
    std::sort(out.begin(), out.end());
    return out;
  }
  // True means only that the stream took every byte. Bytes still in its buffer can fail later,
  // when they are flushed or the file is closed.
  static bool write_all(std::FILE* file, const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }

  fs::path dir_;
};

TEST_F(HostFiles, OnlyARegularFileIsReadAndNothingBlocks) {
  write(path("small"), "abc");
  struct Case {
    std::string path;
    util::ReadFault fault;
  };
  const Case cases[] = {
      {path("small"), util::ReadFault::None},
      {path("absent"), util::ReadFault::CannotOpen},
      {path("directory"), util::ReadFault::Directory},
      {path("fifo"), util::ReadFault::NotRegular},  // no writer: opening must not wait for one
      {"/dev/zero", util::ReadFault::NotRegular},   // would never end
      {"/dev/null", util::ReadFault::NotRegular},
  };
  for (const Case& c : cases) {
    util::ReadError error;
    std::FILE* file = util::open_regular(c.path, &error);
    EXPECT_EQ(file != nullptr, c.fault == util::ReadFault::None) << c.path;
    EXPECT_EQ(error.fault, c.fault) << c.path;
    if (file) std::fclose(file);
    // The marker shows that a failed read leaves the caller's string as it was, without clearing
    // it or filling it in part.
    std::string text = "unchanged";
    EXPECT_EQ(util::read_regular(c.path, 100, text, &error), c.fault == util::ReadFault::None) << c.path;
    EXPECT_EQ(error.fault, c.fault) << c.path;
    EXPECT_EQ(text, c.fault == util::ReadFault::None ? "abc" : "unchanged") << c.path;
  }
}

TEST_F(HostFiles, AFileOverTheLimitIsRefused) {
  write(path("ten"), "0123456789");
  std::string text;
  util::ReadError error;
  // The limit is inclusive: ten bytes pass a limit of 10 and are refused at 9.
  EXPECT_TRUE(util::read_regular(path("ten"), 10, text, &error));
  EXPECT_EQ(text, "0123456789");
  EXPECT_FALSE(util::read_regular(path("ten"), 9, text, &error));
  EXPECT_EQ(error.fault, util::ReadFault::TooLarge);
  EXPECT_EQ(error.reason, "it is larger than 9 bytes");
  // A file that says it is empty but is not (as /proc files do) is held to
  // the limit as it is read.
  EXPECT_FALSE(util::read_regular("/proc/self/maps", 16, text, &error));
  EXPECT_EQ(error.fault, util::ReadFault::TooLarge);
}

TEST_F(HostFiles, SaveReplacesTheOldFileKeepingItsPermissions) {
  // The old text is longer than the new, so a save that wrote over it without shortening the file
  // would leave its tail behind.
  write(path("saved"), "old contents that are longer");
  ASSERT_EQ(::chmod(path("saved").c_str(), 0640), 0);
  // The link's target is relative and so is looked up from the link's own directory, not from the
  // current one.
  fs::create_symlink("saved", dir_ / "link");
  std::string error;
  ASSERT_TRUE(util::save_file(path("link"), [](std::FILE* f) { return write_all(f, "new"); }, &error)) << error;
  EXPECT_EQ(contents(path("saved")), "new");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link")) << "the link stays, the file it names is replaced";
  struct stat info{};
  ASSERT_EQ(::stat(path("saved").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(names(), (std::vector<std::string>{"directory", "fifo", "link", "saved"}));
}

TEST_F(HostFiles, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  write(path("saved"), "what was saved before");
  const std::string big(5000, 'x');
  {
    SCOPED_TRACE("the writer reports a failure");
    std::string error;
    // Some bytes are written before the failure is reported, so there is a partly written file to
    // be dropped.
    auto give_up = [](std::FILE* f) {
      write_all(f, "part");
      return false;
    };
    EXPECT_FALSE(util::save_file(path("saved"), give_up, &error));
    EXPECT_FALSE(error.empty());
  }
  {
    SCOPED_TRACE("the disk fills up while the buffered bytes reach it");
    pc::testing::FileSizeLimit limit(100);
    std::string error;
    // 500 bytes normally fit in the stream's buffer, so the writer succeeds and the limit of 100
    // is met only when they are flushed. The 5000 bytes of the second save are more than a common
    // 4096-byte buffer holds, so there the write can fail inside the writer.
    EXPECT_FALSE(util::save_file(path("saved"), [&big](std::FILE* f) { return write_all(f, big.substr(0, 500)); },
                                 &error));
    EXPECT_EQ(error, std::strerror(EFBIG));
    EXPECT_FALSE(util::save_file(path("saved"), [&big](std::FILE* f) { return write_all(f, big); }, &error));
  }
  EXPECT_EQ(contents(path("saved")), "what was saved before");
  EXPECT_EQ(names(), (std::vector<std::string>{"directory", "fifo", "saved"}));
}

TEST_F(HostFiles, WhatIsNotARegularFileIsNotSavedTo) {
  // Counts the writer's calls: the target must be refused before any content is produced, not
  // after.
  int writes = 0;
  auto writer = [&writes](std::FILE* f) {
    ++writes;
    return write_all(f, "x");
  };
  for (const std::string& target : {path("directory"), path("fifo"), std::string("/dev/null"), path("none/file")}) {
    std::string error;
    EXPECT_FALSE(util::save_file(target, writer, &error)) << target;
    EXPECT_FALSE(error.empty()) << target;
  }
  EXPECT_EQ(writes, 0);
  EXPECT_TRUE(fs::is_directory(dir_ / "directory"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  EXPECT_EQ(names(), (std::vector<std::string>{"directory", "fifo"}));
}

TEST_F(HostFiles, AStreamedFileAppearsOnlyWhenCommitted) {
  write(path("log"), "old log\n");
  {
    util::ReplacingFile file;
    ASSERT_TRUE(file.open(path("log")));
    std::fputs("new log\n", file.stream());
    // The flush pushes the new bytes out of the stream's buffer, so the old contents seen next are
    // not merely the result of buffering.
    std::fflush(file.stream());
    EXPECT_EQ(contents(path("log")), "old log\n");
  }  // dropped without commit
  EXPECT_EQ(contents(path("log")), "old log\n");
  util::ReplacingFile file;
  ASSERT_TRUE(file.open(path("log")));
  std::fputs("new log\n", file.stream());
  std::string error;
  // Nothing was flushed by hand this time, so the commit itself has to bring the buffered line
  // into the file.
  ASSERT_TRUE(file.commit(&error)) << error;
  EXPECT_EQ(contents(path("log")), "new log\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"directory", "fifo", "log"}));
}

TEST(Excerpt, QuotesTheFirst80BytesWithControlBytesEscaped) {
  const std::string long_line(200, 'a');
  struct Case {
    std::string text, shown;
  };
  // The length 13 is given because the text contains a zero byte, and the literal is split so that
  // the d and e of "del" are not read as more hex digits of \x07. Exactly 80 bytes get no dots. In
  // the case with 79 c's the two bytes of é are the 80th and 81st, so the cut moves back to 79.
  const Case cases[] = {
      {"outb 3C4", "outb 3C4"},
      {"tab\there\r", "tab\\there\\r"},
      {std::string("nul\0bell\x07" "del\x7F", 13), "nul\\x00bell\\x07del\\x7F"},
      {long_line, std::string(80, 'a') + "..."},
      {std::string(80, 'b'), std::string(80, 'b')},
      {std::string(79, 'c') + "\xC3\xA9" + "tail", std::string(79, 'c') + "..."},  // é is not cut in two
      {std::string(100, '\x01'), [] {
         std::string s;
         // The limit counts bytes of input and not of output: 80 control bytes become 320
         // characters before the dots.
         for (int i = 0; i < 80; ++i) s += "\\x01";
         return s + "...";
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(util::excerpt(c.text), c.shown) << c.text;
}

TEST(HostPath, BackslashesOfADosNameBecomeSlashes) {
  EXPECT_EQ(util::host_path("DATA\\ACAD.MAP"), "DATA/ACAD.MAP");
  // A leading backslash becomes a leading slash, so a name from the DOS root is an absolute host
  // path. Letter case is kept.
  EXPECT_EQ(util::host_path("\\GAME\\PAL\\X.PAL"), "/GAME/PAL/X.PAL");
  EXPECT_EQ(util::host_path("plain/name.pal"), "plain/name.pal");
}

}  // namespace
