#pragma once
// What every front end does as the program starts: its settings read from the
// environment and the frame recorder started. A bad setting ends the program
// before it runs, with a message naming the setting.

#include <string>

#include "host/frame_recorder.h"
#include "host/host_settings.h"

namespace pc::host {

constexpr int kBadSettingExitStatus = 2;
// The program did what stops a PC for good, and nothing caught the machine's
// error: an interrupt through a vector that holds no handler, a hlt nothing
// can end, a free of a far block that is none.
constexpr int kMachineFaultExitStatus = 5;

[[noreturn]] void refuse_to_start(const std::string& why);

// The settings of this run; a bad one is refused.
Settings settings_from_environment();

// The process's recorder, started with the settings' shots and frame log.
// From then on a fault of the machine that nothing catches ends the run with
// a message naming it on stderr and kMachineFaultExitStatus (what was
// recorded is written first; a failed write gives its own status), in place
// of std::terminate's abort.
FrameRecorder& start_recorder(const Settings& settings);

}  // namespace pc::host
