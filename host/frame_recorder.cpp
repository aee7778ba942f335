/*
 * Turns the stream of presented frames and key events into files on disk. Once start has opened a
 * recording, each frame first settles the shots that fell before it, then becomes the picture for
 * later ones, and adds its line to the log. Passing time is noted separately, so that finish can
 * tell the shots the run reached from those it did not. The log and the key script take their
 * final place only in finish, which acts once per start.
 */
#include "host/frame_recorder.h"

#include <cinttypes>
#include <cstdlib>

#include "host/host_settings.h"
#include "host/png_image.h"

namespace pc::host {

FrameRecorder& FrameRecorder::instance() {
  struct ProcessRecorder {
    FrameRecorder recorder;
    // At exit the status is already chosen; only _Exit can still change it.
    ~ProcessRecorder() {
      // This runs before the member's own destructor, whose finish then finds nothing started.
      // _Exit skips the stream clean-up of a normal exit, hence the flush before it.
      if (!recorder.finish()) {
        std::fflush(nullptr);
        std::_Exit(kWriteFailedExitStatus);
      }
    }
  };
  static ProcessRecorder process;
  return process.recorder;
}

FrameRecorder::~FrameRecorder() { finish(); }

bool FrameRecorder::start(std::vector<uint64_t> shots_ms, std::string out_dir, const std::string& hashes_path,
                          std::string& error) {
  finish();
  write_failed_ = false;
  if (!hashes_path.empty()) {
    // Opened through a local pointer, so a failed open leaves log_ empty and the recorder not
    // started.
    auto log = std::make_unique<util::ReplacingFile>();
    std::string why;
    if (!log->open(hashes_path, &why)) {
      error = "cannot create " + hashes_path + ": " + why;
      return false;
    }
    log_ = std::move(log);
    log_path_ = hashes_path;
  }
  shots_ms_ = std::move(shots_ms);
  next_shot_ = 0;
  out_dir_ = out_dir.empty() ? "." : std::move(out_dir);
  started_ = true;
  return true;
}

bool FrameRecorder::record_keys(const std::string& path, std::string& error) {
  auto keys = std::make_unique<util::ReplacingFile>();
  std::string why;
  if (!keys->open(path, &why)) {
    error = "cannot create " + path + ": " + why;
    return false;
  }
  std::fputs("# keys received by the program: <ms of PC time> down|up <key>\n", keys->stream());
  keys_ = std::move(keys);
  keys_path_ = path;
  return true;
}

void FrameRecorder::key_received(PcTime time, Key key, bool pressed) {
  if (!keys_) return;
  std::fputs(key_script_line(KeyScriptEvent{time / kMillisecond, key, pressed}).c_str(), keys_->stream());
}

std::string FrameRecorder::shot_path(uint64_t ms) const {
  char name[40];
  // 1500 gives shot-00001500.png; the padding makes names sort by time up to eight digits. The
  // longest 64-bit value still fits the buffer.
  std::snprintf(name, sizeof name, "shot-%08" PRIu64 ".png", ms);
  return out_dir_.back() == '/' ? out_dir_ + name : out_dir_ + "/" + name;
}

void FrameRecorder::write_shot(uint64_t ms) {
  if (!last_frame_) {
    std::fprintf(stderr, "unchained: no shot at %" PRIu64 " ms: no graphics frame had been shown by then\n", ms);
    return;
  }
  const std::string path = shot_path(ms);
  std::string error;
  if (write_png(path, *last_frame_, &error)) {
    std::fprintf(stderr, "unchained: shot at %" PRIu64 " ms written to %s\n", ms, path.c_str());
  } else {
    std::fprintf(stderr, "unchained: shot at %" PRIu64 " ms not written: %s\n", ms, error.c_str());
    write_failed_ = true;
  }
}

void FrameRecorder::frame(const Frame& frame, uint64_t frame_number, PcTime time) {
  if (!started_) return;
  time_passed(time);
  // Shots before this frame's start show the frame before it.
  while (next_shot_ < shots_ms_.size() && shots_ms_[next_shot_] * kMillisecond < time)
    write_shot(shots_ms_[next_shot_++]);
  if (next_shot_ < shots_ms_.size()) {
    if (!last_frame_) last_frame_ = std::make_unique<Frame>();
    *last_frame_ = frame;
  } else {
    last_frame_.reset();
  }
  if (log_)
    std::fprintf(log_->stream(), "%" PRIu64 " %" PRIu64 " %016" PRIx64 "\n", frame_number, time / kMillisecond,
                 frame.hash());
}

void FrameRecorder::time_passed(PcTime now) {
  if (now > reached_) reached_ = now;
}

bool FrameRecorder::finish() {
  if (!started_) return true;
  // Here a shot at exactly reached_ is due too, since no further frame will be taken that could
  // start at that moment.
  while (next_shot_ < shots_ms_.size() && shots_ms_[next_shot_] * kMillisecond <= reached_)
    write_shot(shots_ms_[next_shot_++]);
  for (; next_shot_ < shots_ms_.size(); ++next_shot_)
    std::fprintf(stderr, "unchained: no shot at %" PRIu64 " ms: the run ended at PC time %" PRIu64 " ms\n",
                 shots_ms_[next_shot_], reached_ / kMillisecond);
  last_frame_.reset();
  if (log_) {
    std::string why;
    if (!log_->commit(&why)) {
      std::fprintf(stderr, "unchained: the frame log %s was not written completely (%s); it was left as it was\n",
                   log_path_.c_str(), why.c_str());
      write_failed_ = true;
    }
    log_.reset();
  }
  if (keys_) {
    std::string why;
    if (!keys_->commit(&why)) {
      std::fprintf(stderr, "unchained: the key recording %s was not written completely (%s); it was left as it was\n",
                   keys_path_.c_str(), why.c_str());
      write_failed_ = true;
    }
    keys_.reset();
  }
  // From here a further call returns true at once, so the result of the first call is the one that
  // decides the exit status.
  started_ = false;
  if (write_failed_)
    std::fprintf(stderr, "unchained: the run ends with status %d: not everything it recorded was written\n",
                 kWriteFailedExitStatus);
  return !write_failed_;
}

}  // namespace pc::host
