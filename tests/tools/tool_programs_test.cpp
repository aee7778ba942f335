// The tools as programs: each answers --help on stdout with its usage, and a
// file that cannot be written is named in the message.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The built programs are run through the shell and judged by exit status and by what they print.
// Each test works in a directory of its own, where run() sends both output streams to files and
// reads them back into an Outcome; a status of -1 means the shell did not exit normally.
struct Outcome {
  int status = -1;
  std::string out, errors;
};

std::string read_all(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ToolPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time out of each other's files.
    dir_ = fs::path(::testing::TempDir()) / ("tool_programs_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The arguments reach the shell unquoted, so a caller puts quotes around paths itself. Both
  // files are overwritten by the next run.
  Outcome run(const std::string& tool, const std::string& arguments) {
    const std::string program = std::string(UNCHAINED_BINARY_DIR) + "/bin/" + tool;
    const fs::path out = dir_ / "out.txt", errors = dir_ / "errors.txt";
    const int raw = std::system(("'" + program + "' " + arguments + " >'" + out.string() + "' 2>'" +
                                 errors.string() + "'").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_all(out), read_all(errors)};
  }

  fs::path dir_;
};

TEST_F(ToolPrograms, EachAnswersHelpWithItsUsageOnStdout) {
  for (const char* tool : {"mkassets", "vgarun", "vga2asm"}) {
    const Outcome r = run(tool, "--help");
    EXPECT_EQ(r.status, 0) << tool;
    // Searching backwards from position 0 can match only at the very start, so nothing may be
    // printed before the usage.
    EXPECT_EQ(r.out.rfind(std::string("usage: ") + tool + " ", 0), 0u) << tool << ": " << r.out;
    EXPECT_NE(r.out.find("Status 0"), std::string::npos) << tool << ": " << r.out;
    EXPECT_EQ(r.errors, "") << tool;
  }
}

TEST_F(ToolPrograms, MkassetsNamesTheFileItCannotWrite) {
  // A directory where the map file should go: the map cannot be put there.
  fs::create_directories(dir_ / "acad.map");
  const Outcome r = run("mkassets", "'" + dir_.string() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("cannot write " + (dir_ / "acad.map").string()), std::string::npos) << r.errors;
  // The failed write must not have removed or replaced what stood in its way.
  EXPECT_TRUE(fs::is_directory(dir_ / "acad.map"));
}

}  // namespace
