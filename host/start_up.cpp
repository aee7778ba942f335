#include "host/start_up.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/cpu/interrupts.h"
#include "platform/machine/machine.h"
#include "platform/memory/far_heap.h"

namespace pc::host {

namespace {

FrameRecorder* g_fault_recorder = nullptr;
std::terminate_handler g_previous_terminate = nullptr;

// What the machine says about the fault that ends the program, or null when
// the exception is not one of the machine's.
const char* machine_fault(std::exception_ptr error) {
  if (!error) return nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const InterruptError& e) {
    return e.what();
  } catch (const MachineError& e) {
    return e.what();
  } catch (const FarHeapError& e) {
    return e.what();
  } catch (...) {
  }
  return nullptr;
}

[[noreturn]] void report_machine_fault() {
  const char* what = machine_fault(std::current_exception());
  if (!what) {
    if (g_previous_terminate) g_previous_terminate();
    std::abort();
  }
  std::fflush(stdout);
  std::fprintf(stderr, "unchained: the program stopped the PC: %s\n", what);
  std::fflush(stderr);
  const bool recorded = !g_fault_recorder || g_fault_recorder->finish();
  std::fflush(nullptr);
  // The program is in the middle of whatever faulted: exit()'s clean-up would
  // run the machine's teardown under its feet.
  std::_Exit(recorded ? kMachineFaultExitStatus : FrameRecorder::kWriteFailedExitStatus);
}

}  // namespace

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
  g_fault_recorder = &recorder;
  if (std::get_terminate() != report_machine_fault) g_previous_terminate = std::set_terminate(report_machine_fault);
  return recorder;
}

}  // namespace pc::host
