/*
 * Turns environment variables into one Settings value, and the two text formats they lead to, key
 * scripts and shot lists, into lists of times and events. read_settings looks the names up one
 * after another through the getenv it is given and stops at the first bad one; parse_key_script
 * and parse_shot_list both rely on parse_milliseconds for their numbers. The parsers and
 * read_settings build their result in a local and hand it over only once all of it is accepted, so
 * a failed call leaves the caller's value as it was and sets at most the error text.
 */
#include "host/host_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/host_files/host_files.h"

namespace pc::host {
namespace {

// Input quoted in a message: its first 80 bytes, control bytes escaped.
std::string quoted(std::string_view text) { return "'" + util::excerpt(text) + "'"; }
// A path quoted whole, control bytes escaped.
std::string quoted_path(std::string_view path) { return "'" + util::excerpt(path, path.size()) + "'"; }

// The newline is left out: key scripts are cut at newlines before words are split, and in a shot
// list a newline makes the item a bad time. Counting '\r' as blank lets scripts with CRLF line
// ends parse.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words are views into the caller's text, not copies, so they hold only while that text lives.
// Runs of blanks yield no empty words, and a blank line gives an empty list.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because std::tolower is undefined for a negative char
  // other than EOF, which bytes above 127 would be where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool read_file(const std::string& path, std::string& text, std::string& error) {
  util::ReadError why;
  if (util::read_regular(path, kMaxKeyScriptBytes, text, &why)) return true;
  error = "cannot read " + util::excerpt(path, path.size()) + ": " + why.reason;
  return false;
}

// Creating a file in a directory takes both write and search permission, hence W_OK with X_OK.
// stat follows symbolic links, so a link to a directory passes.
bool writable_directory(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

bool parse_milliseconds(std::string_view text, uint64_t& ms) {
  // Twenty digits are enough for any 64-bit number. Leading zeros count towards the length, so a
  // longer run of them is refused even if the value is small.
  if (text.empty() || text.size() > 20) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so value never passes the limit or wraps. With a limit of 255 and
    // value 25, digit 5 gives (255 - 5) / 10 = 25 and is taken, while digit 6 gives 24 and is
    // refused.
    if (value > (kMaxMilliseconds - digit) / 10) return false;
    value = value * 10 + digit;
  }
  ms = value;
  return true;
}

bool parse_key_script(std::string_view text, std::string_view source, std::vector<KeyScriptEvent>& events,
                      std::string& error) {
  std::vector<KeyScriptEvent> parsed;
  uint64_t line_number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // For a last line without a newline this goes one past the size and ends the loop; a text that
    // ends in a newline gets no extra empty line.
    pos = end + 1;
    // Counted before blank and comment lines are skipped, so the number in a message matches the
    // line in the file.
    ++line_number;

    // A '#' cuts the line wherever it stands, even inside a word. This comes before the split so
    // that the words of a comment don't count towards the three expected.
    const size_t comment = line.find('#');
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    const auto words = split_words(line);
    if (words.empty()) continue;

    const std::string where = util::excerpt(source, source.size()) + ":" + std::to_string(line_number) + ": ";
    if (words.size() != 3) {
      error = where + "expected '<ms> down|up <key>', not " + quoted(std::string(line));
      return false;
    }
    KeyScriptEvent event;
    if (!parse_milliseconds(words[0], event.ms)) {
      error = where + "bad time " + quoted(words[0]) + " (a whole number of milliseconds)";
      return false;
    }
    // Equal times pass, so several keys can change in the same millisecond, in script order. The
    // empty test guards back() at the first event.
    if (!parsed.empty() && event.ms < parsed.back().ms) {
      error = where + "time " + std::to_string(event.ms) + " ms is before the previous event's " +
              std::to_string(parsed.back().ms) + " ms";
      return false;
    }
    const std::string action = lower(words[1]);
    if (action == "down") {
      event.pressed = true;
    } else if (action == "up") {
      event.pressed = false;
    } else {
      error = where + "expected down or up, not " + quoted(words[1]);
      return false;
    }
    // The name is lowered before the lookup, so the case used in the script makes no difference;
    // the message quotes the word as written.
    const auto key = key_by_name(lower(words[2]));
    if (!key) {
      error = where + "unknown key " + quoted(words[2]);
      return false;
    }
    event.key = *key;
    parsed.push_back(event);
  }
  events = std::move(parsed);
  return true;
}

// An event pressed at 1500 ms gives "1500 down " and the key's name. The line reads back only if
// that name is a single word without '#' that key_by_name finds in lower case.
std::string key_script_line(const KeyScriptEvent& event) {
  return std::to_string(event.ms) + (event.pressed ? " down " : " up ") + std::string(key_info(event.key).name) + "\n";
}

// "500, 100,500" gives 100 and 500. Empty items are refused, since parse_milliseconds takes no
// empty text: "100," fails on the item after the comma, and an empty list fails too.
bool parse_shot_list(std::string_view text, std::vector<uint64_t>& shots_ms, std::string& error) {
  std::vector<uint64_t> shots;
  size_t pos = 0;
  while (true) {
    size_t end = text.find(',', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = text.substr(pos, end - pos);
    while (!item.empty() && is_blank(item.front())) item.remove_prefix(1);
    while (!item.empty() && is_blank(item.back())) item.remove_suffix(1);
    uint64_t ms = 0;
    if (!parse_milliseconds(item, ms)) {
      error = "bad time " + quoted(item) + " (a whole number of milliseconds)";
      return false;
    }
    shots.push_back(ms);
    if (end == text.size()) break;
    pos = end + 1;
  }
  // The sort must come first, as std::unique drops only equal neighbours.
  std::sort(shots.begin(), shots.end());
  shots.erase(std::unique(shots.begin(), shots.end()), shots.end());
  shots_ms = std::move(shots);
  return true;
}

bool read_settings(const GetEnv& getenv, Settings& settings, std::string& error) {
  Settings s;
  // A variable set to the empty string counts as unset and keeps its default. Each value is used
  // or copied before the next lookup, because a later getenv may overwrite the string it returned.
  auto setting = [&](const char* name) -> const char* {
    const char* value = getenv(name);
    return value && *value ? value : nullptr;
  };
  auto fail = [&](const char* name, const std::string& what) {
    error = std::string(name) + ": " + what;
    return false;
  };

  if (const char* value = setting("UNCHAINED_FRONTEND")) {
    const std::string name = lower(value);
    if (name == "window")
      s.front_end = FrontEndChoice::Window;
    else if (name == "headless")
      s.front_end = FrontEndChoice::Headless;
    else
      return fail("UNCHAINED_FRONTEND", "unknown front end " + quoted(value) + " (window or headless)");
  }
  if (const char* value = setting("UNCHAINED_KEYS")) {
    std::string text, why;
    if (!read_file(value, text, why)) return fail("UNCHAINED_KEYS", why);
    // The events hold no views into text, so the script's contents can go when this block ends.
    if (!parse_key_script(text, value, s.keys, why)) return fail("UNCHAINED_KEYS", why);
    s.keys_path = value;
  }
  if (const char* value = setting("UNCHAINED_SHOTS")) {
    std::string why;
    if (!parse_shot_list(value, s.shots_ms, why)) return fail("UNCHAINED_SHOTS", why);
  }
  if (const char* value = setting("UNCHAINED_OUT")) {
    // Checked at start-up, so an unusable directory is reported before the program runs. The
    // default "." does not pass through this check.
    if (!writable_directory(value)) return fail("UNCHAINED_OUT", quoted_path(value) + " is not a writable directory");
    s.out_dir = value;
  }
  // Taken without a check here; start_recorder hands the path to the recorder and refuses to start
  // if that fails.
  if (const char* value = setting("UNCHAINED_HASHES")) s.hashes_path = value;
  if (const char* value = setting("UNCHAINED_TIME_LIMIT_MS")) {
    // Zero is a valid time for a shot or a key event, so parse_milliseconds accepts it and the
    // limit has to rule it out itself.
    if (!parse_milliseconds(value, s.time_limit_ms) || s.time_limit_ms == 0)
      return fail("UNCHAINED_TIME_LIMIT_MS",
                  "bad number " + quoted(value) + " (a whole number of milliseconds, at least 1)");
  }
  if (const char* value = setting("UNCHAINED_RECORD")) s.record_path = value;
  if (const char* value = setting("UNCHAINED_SCALE")) {
    const std::string name = lower(value);
    if (name == "sharp")
      s.scale = ScaleMode::Sharp;
    else if (name == "integer")
      s.scale = ScaleMode::Integer;
    else if (name == "stretch")
      s.scale = ScaleMode::Stretch;
    else
      return fail("UNCHAINED_SCALE", "unknown scaling " + quoted(value) + " (sharp, integer or stretch)");
  }
  if (const char* value = setting("UNCHAINED_ASPECT")) {
    const std::string name = lower(value);
    if (name == "4:3")
      s.aspect = Aspect::FourByThree;
    else if (name == "square")
      s.aspect = Aspect::Square;
    else
      return fail("UNCHAINED_ASPECT", "unknown aspect " + quoted(value) + " (4:3 or square)");
  }
  if (const char* value = setting("UNCHAINED_RENDERER")) {
    const std::string name = lower(value);
    // Runs on the lowered name, so capitals are accepted. Only the form is checked: a well-formed
    // name that no driver has gets through.
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!plain || name.size() > 32)
      return fail("UNCHAINED_RENDERER", "bad renderer name " + quoted(value) + " (software, opengl, ...)");
    // An empty renderer means that the window chooses, so "auto" is stored as that.
    s.renderer = name == "auto" ? "" : name;
  }
  settings = std::move(s);
  return true;
}

}  // namespace pc::host
