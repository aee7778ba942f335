#pragma once
// What the front ends take from the environment at start-up.
//
//   UNCHAINED_FRONTEND=window|headless  which front end (default: the window
//                                       where a display is reachable)
//   UNCHAINED_KEYS=FILE                 key script: lines "<ms> down|up <key>"
//   UNCHAINED_SHOTS=ms,ms,...           PNG frames at these PC times ...
//   UNCHAINED_OUT=DIR                   ... written into DIR (default ".")
//   UNCHAINED_HASHES=FILE               one line per displayed frame
//   UNCHAINED_TIME_LIMIT_MS=ms          headless: PC time after which a run ends
//                                       (default 600000, ten minutes)
//   UNCHAINED_RECORD=FILE               every key event the program receives, at
//                                       its PC time, written as a key script
//   UNCHAINED_SCALE=sharp|integer|stretch  window: how the picture fills it
//   UNCHAINED_ASPECT=4:3|square         window: the shape of the picture
//   UNCHAINED_RENDERER=NAME             window: SDL's render driver (software,
//                                       opengl, ...; default: chosen by the window)
//
// The key script, shots and log work in the window too (on the real clock);
// the time limit is the headless front end's alone: a window is closed by
// its user. A bad setting is reported by name and the program does not start
// (status 2); so is a key script that is not a regular file (a directory, a
// device such as /dev/zero, a FIFO) or is larger than kMaxKeyScriptBytes
// (16 MiB), and a frame log whose path is a directory, device or FIFO.
// Messages quote at most the first 80 bytes of a line, control bytes escaped.
//
// Exit status of a run: the program's own, or
//   2  a bad setting: the program was not started
//   3  headless: the PC-time limit was reached
//   4  a shot or the frame log could not be written completely (the file
//      already there, if any, is left as it was); this replaces any other
//      status, the program's own and 3 alike

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/clock.h"
#include "platform/chips/keys.h"

namespace pc::host {

enum class FrontEndChoice { Automatic, Window, Headless };

// How the window scales the 320 x 200 picture.
//   Sharp:   whole multiples, then a smooth step to the size that fills the
//            window at the aspect: every source row equally tall to the eye
//   Integer: whole multiples of each axis only, black bars around
//   Stretch: the whole window, whatever its shape
enum class ScaleMode { Sharp, Integer, Stretch };
// The shape of the picture: the 4:3 of the PC's monitor (pixels 5:6), or
// square pixels (320:200).
enum class Aspect { FourByThree, Square };

struct KeyScriptEvent {
  uint64_t ms = 0;  // PC time of the event
  Key key = Key::Escape;
  bool pressed = false;
};

// The largest key script read: 16 MiB.
constexpr size_t kMaxKeyScriptBytes = size_t{16} << 20;

struct Settings {
  static constexpr uint64_t kDefaultTimeLimitMs = 600000;  // 10 minutes of PC time

  FrontEndChoice front_end = FrontEndChoice::Automatic;
  std::string keys_path;              // empty: no key script
  std::vector<KeyScriptEvent> keys;
  std::vector<uint64_t> shots_ms;     // ascending, each once
  std::string out_dir = ".";
  std::string hashes_path;            // empty: no hash log
  uint64_t time_limit_ms = kDefaultTimeLimitMs;
  std::string record_path;            // empty: no key recording
  ScaleMode scale = ScaleMode::Sharp;
  Aspect aspect = Aspect::FourByThree;
  std::string renderer;               // empty: the window chooses
};

// The largest PC time in milliseconds that a setting may name (its nanoseconds
// still fit the PC's 64-bit clock).
constexpr uint64_t kMaxMilliseconds = UINT64_MAX / kMillisecond;

// A decimal number of milliseconds, digits only, at most kMaxMilliseconds.
bool parse_milliseconds(std::string_view text, uint64_t& ms);

// A key script: one event per line, "<ms> down|up <key>", times never
// decreasing; '#' starts a comment; blank lines are allowed. On a bad line,
// false with "<source>:<line>: <what is wrong>" in error.
bool parse_key_script(std::string_view text, std::string_view source, std::vector<KeyScriptEvent>& events,
                      std::string& error);

// A key script line for an event, as parse_key_script reads it back.
std::string key_script_line(const KeyScriptEvent& event);

// "ms,ms,..." into ascending times, each once.
bool parse_shot_list(std::string_view text, std::vector<uint64_t>& shots_ms, std::string& error);

// Reads every setting through getenv (replaceable for tests); false with a
// message naming the bad setting.
using GetEnv = std::function<const char*(const char* name)>;
bool read_settings(const GetEnv& getenv, Settings& settings, std::string& error);

}  // namespace pc::host
