#pragma once
// Keeps what a run leaves behind: PNG shots of the frames shown at chosen PC
// times, a log with one line per displayed frame, and a key script of every
// key event the program received (which replays the run headless).
//
// A shot at time s is the frame shown at s, the last one presented at or
// before it; it is written once the next frame starts (or at the end of the
// run, if s has been reached by then). The recorder outlives the machine and
// its front end, so whatever way the program ends (return from main, exit,
// the window closed, the time limit) the pending shots and the log are written.
//
// Each file is written beside the one it replaces and renamed over it once
// complete: a shot or log that cannot be written completely leaves the old
// file as it was, and the run then ends with kWriteFailedExitStatus in place
// of the status it would have had.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/chips/keys.h"
#include "platform/host_files/host_files.h"
#include "platform/time/clock.h"
#include "platform/vga/frame.h"

namespace pc::host {

class FrameRecorder {
 public:
  static constexpr int kWriteFailedExitStatus = 4;

  // The recorder of this process, flushed when the process exits.
  static FrameRecorder& instance();

  FrameRecorder() = default;
  ~FrameRecorder();
  FrameRecorder(const FrameRecorder&) = delete;
  FrameRecorder& operator=(const FrameRecorder&) = delete;

  // Starts recording; false (and why) when the hash log cannot be created.
  bool start(std::vector<uint64_t> shots_ms, std::string out_dir, const std::string& hashes_path,
             std::string& error);

  // Records every key event the program receives into a key script at path;
  // false (and why) when it cannot be created. Written, like the log, when
  // the run ends.
  bool record_keys(const std::string& path, std::string& error);
  // The program's keyboard received this key event at PC time `time` (a
  // whole millisecond: the key script counts milliseconds).
  void key_received(PcTime time, Key key, bool pressed);

  // A frame whose display starts at time.
  void frame(const Frame& frame, uint64_t frame_number, PcTime time);
  // Whether frame() looks at the pixels now: a log to hash them into, or a
  // shot still to come.
  bool looks_at_frames() const { return started_ && (log_ || next_shot_ < shots_ms_.size()); }
  // The PC time has reached now (the run lasted at least this long).
  void time_passed(PcTime now);
  // Writes the shots that are due, reports those never reached, closes the
  // log and puts it in place. False when a shot or the log of this recording
  // could not be written completely. Safe to call more than once.
  bool finish();

  std::string shot_path(uint64_t ms) const;

 private:
  void write_shot(uint64_t ms);

  std::vector<uint64_t> shots_ms_;
  size_t next_shot_ = 0;
  std::string out_dir_ = ".";
  std::unique_ptr<util::ReplacingFile> log_;
  std::string log_path_;
  std::unique_ptr<util::ReplacingFile> keys_;
  std::string keys_path_;
  std::unique_ptr<Frame> last_frame_;  // kept only while shots are pending
  PcTime reached_ = 0;
  bool started_ = false;
  bool write_failed_ = false;
};

}  // namespace pc::host
