#pragma once
// What every front end does as the program starts: its settings read from the
// environment and the frame recorder started. A bad setting ends the program
// before it runs, with a message naming the setting.

#include <string>

#include "host/frame_recorder.h"
#include "host/host_settings.h"

namespace pc::host {

constexpr int kBadSettingExitStatus = 2;

[[noreturn]] void refuse_to_start(const std::string& why);

// The settings of this run; a bad one is refused.
Settings settings_from_environment();

// The process's recorder, started with the settings' shots and frame log.
FrameRecorder& start_recorder(const Settings& settings);

}  // namespace pc::host
