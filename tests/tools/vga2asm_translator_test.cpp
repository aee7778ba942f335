// The scenario-to-DOS-program translator: what it refuses, what it reports,
// and that what it writes assembles. Running the programs is the conformance
// suite's job (tests/conformance).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tools/lib/asm_writer.h"
#include "tools/lib/vgascript.h"

namespace {

namespace fs = std::filesystem;

// VGA scripts are turned into assembler source and checked at two levels. The vga2asm program is
// run through the shell for its exit status, its messages and the files it leaves, while write_asm
// is called directly for what it accepts and refuses. Program tests write a script into a
// directory of their own, translate it and, where nasm is installed, assemble the result. The
// tests expect status 2 for a refused script and 1 for a file that cannot be opened or written.
struct Outcome {
  int status = -1;
  std::string errors;
};

class Vga2asmProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("vga2asm_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The name is fixed, so a second call in one test replaces the first script. The temporary
  // stream closes at the end of its statement, which puts the text on disk before a program reads
  // it.
  fs::path write_script(const std::string& text) {
    fs::path path = dir_ / "scenario.vga";
    std::ofstream(path) << text;
    return path;
  }

  // Only stderr is captured, in the given file, which is overwritten each time. The command must
  // already quote its paths. A shell that does not exit normally gives -1, which no expected
  // status equals.
  static Outcome run(const std::string& command, const fs::path& errors) {
    Outcome result;
    int raw = std::system((command + " 2>'" + errors.string() + "'").c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errors);
    std::ostringstream text;
    text << in.rdbuf();
    result.errors = text.str();
    return result;
  }

  // The messages are kept inside dir_, so vga2asm.err shows up in any listing of that directory.
  Outcome translate(const fs::path& script, const fs::path& out) {
    const std::string tool = std::string(UNCHAINED_BINARY_DIR) + "/bin/vga2asm";
    return run("'" + tool + "' '" + script.string() + "' '" + out.string() + "'", dir_ / "vga2asm.err");
  }

  // The shell looks the name up without starting nasm.
  static bool have_nasm() { return std::system("command -v nasm >/dev/null 2>&1") == 0; }

  // The bin format is a flat image without headers, which is what a DOS .COM file is.
  Outcome assemble(const fs::path& source, const fs::path& program) {
    return run("nasm -f bin -o '" + program.string() + "' '" + source.string() + "'", dir_ / "nasm.err");
  }

  fs::path dir_;
};

TEST_F(Vga2asmProgram, LineThatDoesNotParseIsNamedExitsTwoAndWritesNothing) {
  fs::path script = write_script("mode 13\noutw 3C4 0F02\noutb 3C4\nwb A000:0000 FF\n");
  fs::path out = dir_ / "out.asm";
  Outcome r = translate(script, out);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("line 3"), std::string::npos) << r.errors;
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(Vga2asmProgram, MissingScriptOrADirectoryIsAClearErrorWithoutOutput) {
  fs::path out = dir_ / "out.asm";
  for (const fs::path& script : {dir_ / "absent.vga", dir_}) {
    Outcome r = translate(script, out);
    EXPECT_EQ(r.status, 1) << script;
    EXPECT_NE(r.errors.find("cannot open"), std::string::npos) << r.errors;
    EXPECT_FALSE(fs::exists(out)) << script;
  }
}

TEST_F(Vga2asmProgram, ScriptsWithoutEndAreRefusedWithStatusTwo) {
  // Nobody writes to this FIFO, so a plain open for reading would wait for ever and hang the test.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const fs::path huge = dir_ / "huge.vga";
  std::ofstream(huge) << "mode 13\n";
  // One byte over the limit.
  fs::resize_file(huge, vgascript::kMaxScriptBytes + 1);  // sparse: no disk is used
  const fs::path out = dir_ / "out.asm";
  for (const fs::path& script : {dir_ / "fifo", fs::path("/dev/zero"), huge}) {
    Outcome r = translate(script, out);
    EXPECT_EQ(r.status, 2) << script;
    EXPECT_NE(r.errors.find(script.string()), std::string::npos) << r.errors;
    EXPECT_FALSE(fs::exists(out)) << script;
  }
}

TEST_F(Vga2asmProgram, AFailedWriteKeepsTheOldOutput) {
  const fs::path script = write_script("mode 13\nwb A000:0000 0F\n");
  const fs::path out = dir_ / "out.asm";
  std::ofstream(out) << "; an earlier translation\n";
  // Declared outside the block, so that the result outlives the size limit.
  Outcome r;
  {
    // The program's source is some kilobytes; its message fits.
    pc::testing::FileSizeLimit disk_full(1024);
    r = translate(script, out);
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("cannot write " + out.string()), std::string::npos) << r.errors;
  std::ifstream in(out);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "; an earlier translation\n") << "the old file is neither cut nor removed";
  std::vector<std::string> names;
  // A directory is listed in no particular order, hence the sort. The exact list also shows that
  // the failed write left no temporary file behind.
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"out.asm", "scenario.vga", "vga2asm.err"}));
}

TEST_F(Vga2asmProgram, EveryOperationAssembles) {
  if (!have_nasm()) GTEST_SKIP() << "nasm not installed";
  // The edge cases are counts of 0, a fill that wraps past offset FFFF, and a copy whose target
  // overlaps its source one byte further on.
  fs::path script = write_script(
      "mode 13\n"
      "outb 3C4 02\noutw 3C4 0604\noutrep 3C9 0300 00\noutrep 3C9 0000 00\n"
      "inb 3C5\nin 3DA\n"
      "wb A000:0000 5A\nww A000:1000 BEEF\nww A000:FFFF 1234\nrb A000:0000\n"
      "fill A000:FFF0 0020 C3\nfill B800:0000 0000 00\n"
      "wb 5000:0000 11\ncopy 5000:0000 A000:2000 0010\ncopy A000:0000 A000:0001 FFFF\n");
  fs::path source = dir_ / "out.asm";
  Outcome r = translate(script, source);
  // A warning does not fail the translation: the status is 0 although stderr has text.
  ASSERT_EQ(r.status, 0) << r.errors;
  // The word store at FFFF is done differently by different processors.
  EXPECT_NE(r.errors.find("line 10"), std::string::npos) << r.errors;

  fs::path program = dir_ / "SCENARIO.COM";
  Outcome built = assemble(source, program);
  ASSERT_EQ(built.status, 0) << built.errors;
  const auto size = fs::file_size(program);
  EXPECT_GT(size, 0u);
  // A .COM program shares one 64 KiB segment with its stack; E000h leaves at least 8 KiB of it.
  EXPECT_LT(size, 0xE000u);
}

TEST_F(Vga2asmProgram, ScriptTooLongForOneProgramFailsToAssemble) {
  if (!have_nasm()) GTEST_SKIP() << "nasm not installed";
  std::string text = "mode 13\n";
  for (int i = 0; i < 6000; ++i) text += "wb A000:0000 00\n";
  fs::path source = dir_ / "out.asm";
  // The translation itself succeeds; the length is caught when nasm assembles the source.
  ASSERT_EQ(translate(write_script(text), source).status, 0);
  Outcome built = assemble(source, dir_ / "SCENARIO.COM");
  EXPECT_NE(built.status, 0);
  EXPECT_NE(built.errors.find("too long"), std::string::npos) << built.errors;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The reason is a fragment of the expected message.
struct Refusal {
  const char* name;
  const char* line;
  const char* reason;
};

// GoogleTest finds this through the argument's namespace; without it a failing case would be shown
// as the raw bytes of the struct.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.line; }

class WriteAsmRefusal : public ::testing::TestWithParam<Refusal> {};

// What could take the DOS machine down, or reach memory that is neither video
// memory nor conventional memory, is refused before anything is written.
TEST_P(WriteAsmRefusal, NamesTheLine) {
  const std::string text = std::string("mode 13\n") + GetParam().line + "\n";
  auto parsed = vgascript::parse(text);
  // The line has to parse: the refusal under test comes from write_asm, not from the grammar.
  ASSERT_TRUE(parsed.script) << parsed.error->message;
  vgascript::AsmResult result = vgascript::write_asm(*parsed.script);
  EXPECT_FALSE(result.source);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->line, 2);
  EXPECT_NE(result.error->message.find("line 2"), std::string::npos) << result.error->message;
  EXPECT_NE(result.error->message.find(GetParam().reason), std::string::npos) << result.error->message;
}

// A linear address is segment x 16 + offset. The fill at 9FFF:0000 covers 9FFF0 to A00EF and so
// crosses into video memory, the copy to BFFF:0000 ends at C00EF, beyond it, and FFFF:0010 is
// 100000h, exactly one megabyte.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteAsmRefusal,
    ::testing::Values(Refusal{"KeyboardControllerReset", "outb 0064 FE", "not a VGA port"},       // keyboard controller: CPU reset
                      Refusal{"InterruptController", "outb 0020 20", "not a VGA port"},       // interrupt controller
                      Refusal{"WordStraddlingTheVgaRange", "outw 03DF 0000", "not a VGA port"},     // high byte goes to 03E0
                      Refusal{"DiskController", "outrep 01F0 0010 00", "not a VGA port"},
                      Refusal{"KeyboardData", "inb 0060", "not a VGA port"},
                      Refusal{"BelowTheVgaRange", "in 03AF", "not a VGA port"},
                      Refusal{"VideoRom", "wb C000:0000 00", "outside the video window"},
                      Refusal{"SystemRom", "rb F000:FFF0", "outside the video window"},
                      Refusal{"WordEndingPastVideo", "ww BFFF:000F 0000", "outside the video window"},   // second byte at C0000
                      Refusal{"FillRunningIntoVideo", "fill 9FFF:0000 0100 00", "outside the video window"},  // runs into A0000
                      Refusal{"CopyPastVideo", "copy A000:0000 BFFF:0000 0100", "outside the video window"},
                      Refusal{"AboveOneMegabyte", "copy FFFF:0010 A000:0000 0001", "outside the video window"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(WriteAsm, AcceptsVideoMemoryAndConventionalMemory) {
  // These sit on the edges of what is allowed: AFFFF, 9FFFF, and ports 03B0 and 03DF. Offsets wrap
  // inside their segment, so the fill at B000:F000 covers BF000 to BFFFF and then B0000 to B0FFF;
  // without the wrap it would run past video memory.
  auto parsed = vgascript::parse(
      "wb A000:FFFF 00\nfill B000:F000 2000 00\nrb 9000:FFFF\ncopy 0100:0000 A000:0000 0010\n"
      "outb 03B0 00\ninb 03DF\n");
  ASSERT_TRUE(parsed.script);
  vgascript::AsmResult result = vgascript::write_asm(*parsed.script);
  EXPECT_TRUE(result.source);
  EXPECT_FALSE(result.error);
  EXPECT_TRUE(result.warnings.empty()) << result.warnings;
}

TEST(WriteAsm, MoreRecordedBytesThanOneSegmentHoldsAreRefused) {
  // The script is built directly, without going through the parser.
  vgascript::Script script;
  vgascript::Op read{};
  read.kind = vgascript::OpKind::ReadByte;
  read.address = {0xA000, 0};
  for (int i = 0; i < 0x10000; ++i) {
    read.line = i + 1;
    script.ops.push_back(read);
  }
  vgascript::AsmResult result = vgascript::write_asm(script);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->line, 0x10000);
  EXPECT_NE(result.error->message.find("65535"), std::string::npos) << result.error->message;
}

}  // namespace
