// The VGA scenario script, as vgarun and vga2asm take it: parsed from the
// file, run on the PC (a script that stops the machine is reported with its
// line, never thrown out of the runner), and translated to a DOS program.
#include <algorithm>

#include "fuzz/harness.h"
#include "tools/lib/asm_writer.h"
#include "tools/lib/scenario_runner.h"
#include "tools/lib/vgascript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start();
  const std::string path = fuzz::write_input("f.vga", data, size);
  const vgascript::ParseResult parsed = vgascript::parse_file(path);
  if (!parsed.script) {
    FUZZ_CHECK(parsed.error && parsed.error->line > 0, "a script refused without its line");
    return 0;
  }
  scenario::Results results;
  scenario::Stopped stopped;
  if (!scenario::run(*parsed.script, results, stopped)) {
    const int lines = static_cast<int>(std::count(data, data + size, '\n')) + 1;
    FUZZ_CHECK(stopped.line >= 0 && stopped.line <= lines && !stopped.message.empty(),
               "stopped at line " + std::to_string(stopped.line) + ": " + stopped.message);
  }
  else
    FUZZ_CHECK(results.planes.size() == 4 * 65536, "planes");
  const vgascript::AsmResult translated = vgascript::write_asm(*parsed.script);
  FUZZ_CHECK(translated.source.has_value() != translated.error.has_value(), "neither source nor error");
  return 0;
}
