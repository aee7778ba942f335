#pragma once
// Keeps what a run leaves behind: PNG shots of the frames shown at chosen PC
// times and a log with one line per displayed frame.
//
// A shot at time s is the frame shown at s, the last one presented at or
// before it; it is written once the next frame starts (or at the end of the
// run, if s has been reached by then). The recorder outlives the machine and
// its front end, so whatever way the program ends (return from main, exit,
// the window closed, the time limit) the pending shots and the log are written.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/time/clock.h"
#include "platform/vga/frame.h"

namespace pc::host {

class FrameRecorder {
 public:
  // The recorder of this process, flushed when the process exits.
  static FrameRecorder& instance();

  FrameRecorder() = default;
  ~FrameRecorder();
  FrameRecorder(const FrameRecorder&) = delete;
  FrameRecorder& operator=(const FrameRecorder&) = delete;

  // Starts recording; false (and why) when the hash log cannot be created.
  bool start(std::vector<uint64_t> shots_ms, std::string out_dir, const std::string& hashes_path,
             std::string& error);

  // A frame whose display starts at time.
  void frame(const Frame& frame, uint64_t frame_number, PcTime time);
  // The PC time has reached now (the run lasted at least this long).
  void time_passed(PcTime now);
  // Writes the shots that are due, reports those never reached, closes the
  // log. Safe to call more than once.
  void finish();

  std::string shot_path(uint64_t ms) const;

 private:
  void write_shot(uint64_t ms);

  struct LogCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  std::vector<uint64_t> shots_ms_;
  size_t next_shot_ = 0;
  std::string out_dir_ = ".";
  std::unique_ptr<std::FILE, LogCloser> log_;
  std::string log_path_;
  std::unique_ptr<Frame> last_frame_;  // kept only while shots are pending
  PcTime reached_ = 0;
  bool started_ = false;
};

}  // namespace pc::host
