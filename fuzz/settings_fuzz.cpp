// The settings a run takes from its environment. The input is lines
// NAME=value; the names are the UNCHAINED_ settings (UNCHAINED_KEYS and
// UNCHAINED_HASHES name files in the scratch directory). A setting is
// accepted as documented, or refused with a message naming it.
#include <map>

#include "fuzz/harness.h"
#include "host/host_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start();
  std::map<std::string, std::string> env;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t equals = line.find('=');
    if (equals != std::string::npos && line.find('\0') == std::string::npos)
      env[line.substr(0, equals)] = line.substr(equals + 1);
    at = end + 1;
  }
  pc::host::Settings settings;
  std::string error;
  const bool read = pc::host::read_settings(
      [&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
      },
      settings, error);
  if (!read) {
    FUZZ_CHECK(error.rfind("UNCHAINED_", 0) == 0, "a message that does not name the setting: " + error);
    for (const char c : error) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "control byte in: " + error);
    return 0;
  }
  for (size_t i = 1; i < settings.shots_ms.size(); ++i)
    FUZZ_CHECK(settings.shots_ms[i - 1] < settings.shots_ms[i], "shots not ascending");
  for (const uint64_t ms : settings.shots_ms) FUZZ_CHECK(ms <= pc::host::kMaxMilliseconds, "a shot beyond the clock");
  FUZZ_CHECK(settings.time_limit_ms <= pc::host::kMaxMilliseconds, "time limit");
  return 0;
}
