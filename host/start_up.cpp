#include "host/start_up.h"

#include <cstdio>
#include <cstdlib>

namespace pc::host {

void refuse_to_start(const std::string& why) {
  std::fflush(stdout);
  std::fprintf(stderr, "unchained: %s\nunchained: the program was not started\n", why.c_str());
  std::exit(kBadSettingExitStatus);
}

Settings settings_from_environment() {
  Settings settings;
  std::string error;
  if (!read_settings([](const char* name) { return std::getenv(name); }, settings, error)) refuse_to_start(error);
  return settings;
}

FrameRecorder& start_recorder(const Settings& settings) {
  FrameRecorder& recorder = FrameRecorder::instance();
  std::string error;
  if (!recorder.start(settings.shots_ms, settings.out_dir, settings.hashes_path, error))
    refuse_to_start("UNCHAINED_HASHES: " + error);
  if (!settings.record_path.empty() && !recorder.record_keys(settings.record_path, error))
    refuse_to_start("UNCHAINED_RECORD: " + error);
  return recorder;
}

}  // namespace pc::host
