// The key script, read as a run reads it: UNCHAINED_KEYS names the file.
// A script is accepted with its events in time order, or refused with a
// message that names the file and line and quotes no control byte.
#include "fuzz/harness.h"
#include "host/host_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::write_input("keys.txt", data, size);
  pc::host::Settings settings;
  std::string error;
  const bool read = pc::host::read_settings(
      [&](const char* name) -> const char* { return std::string(name) == "UNCHAINED_KEYS" ? path.c_str() : nullptr; },
      settings, error);
  if (!read) {
    FUZZ_CHECK(!error.empty() && error.find("keys.txt") != std::string::npos, "message: " + error);
    for (const char c : error) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "control byte in: " + error);
    return 0;
  }
  for (size_t i = 1; i < settings.keys.size(); ++i)
    FUZZ_CHECK(settings.keys[i - 1].ms <= settings.keys[i].ms, "events out of time order");
  for (const auto& e : settings.keys) FUZZ_CHECK(e.ms <= pc::host::kMaxMilliseconds, "a time beyond the clock");
  return 0;
}
