// The window front end under a real X server (Xvfb, started here on a free
// display): the window opens with the first graphics frame, shows exactly the
// picture the headless front end shows, takes keys typed on the X keyboard,
// keeps the picture at 4:3 when resized, and closing it ends the program with
// status 0; a program drawing a new picture every frame gets one present a
// host refresh, none of a frame already shown, and keeps the PC's pace.
//
// Without Xvfb (or without XTest at build time) the test is skipped, unless
// UNCHAINED_REQUIRE_WINDOW=1 asks for it to fail instead.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <SDL.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <vector>

#include "host/frame_recorder.h"
#include "host/png_image.h"
#include "host/window/window_front_end.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "tests/host/run_program.h"

#ifdef UNCHAINED_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif


namespace pc::host::testing {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

bool window_required() {
  const char* value = std::getenv("UNCHAINED_REQUIRE_WINDOW");
  return value && std::strcmp(value, "1") == 0;
}

#define SKIP_OR_FAIL(why)                                                                   \
  do {                                                                                      \
    if (window_required()) FAIL() << (why) << " (UNCHAINED_REQUIRE_WINDOW=1 needs the test)"; \
    GTEST_SKIP() << (why);                                                                  \
  } while (0)

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::optional<std::string> find_in_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t pos = 0;
  while (pos <= dirs.size()) {
    size_t end = dirs.find(':', pos);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(pos, end - pos) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    pos = end + 1;
  }
  return std::nullopt;
}

// An Xvfb server on a display number of its own choosing (-displayfd).
class XServer {
 public:
  bool start(const std::string& log_path, std::string& why) {
    const auto xvfb = find_in_path("Xvfb");
    if (!xvfb) {
      why = "Xvfb is not installed (Debian package xvfb)";
      return false;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
      why = "pipe failed";
      return false;
    }
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> argv = {*xvfb, "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
      // The server goes with the test, however the test ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::close(fds[0]);
      const int null = ::open("/dev/null", O_RDONLY);
      ::dup2(null, 0);
      ::dup2(log, 1);
      ::dup2(log, 2);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(log);
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      why = "cannot start Xvfb";
      return false;
    }
    std::string number;
    pollfd readable{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      if (::poll(&readable, 1, 100) <= 0) continue;
      char buffer[16];
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      why = "Xvfb did not start: " + read_text(log_path);
      return false;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    return true;
  }

  ~XServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

#ifdef UNCHAINED_HAVE_XTEST

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

// SDL may replace its X window while it sets up its renderer: a request on a
// window that has just gone is an error to retry, not a reason to stop.
int g_x_errors = 0;
int count_x_error(Display*, XErrorEvent*) {
  ++g_x_errors;
  return 0;
}

// An X server of the test's own, in its own directory, and a connection to it
// whose errors are counted; false, and why, where there can be none.
struct XSession {
  TempDir dir;
  XServer server;
  std::unique_ptr<Display, DisplayCloser> display;

  bool open(std::string& why) {
    if (!server.start(dir / "xvfb.log", why)) return false;
    display.reset(XOpenDisplay(server.display().c_str()));
    if (!display) {
      why = "cannot connect to Xvfb on " + server.display();
      return false;
    }
    XSetErrorHandler(count_x_error);
    return true;
  }
};

int mask_shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// The window's pixels, the scale undone: the centre of each PC pixel's area.
bool grab_picture(Display* display, Window window, Frame& frame, PictureRect& where, bool& bars_black) {
  const int errors = g_x_errors;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  XSync(display, False);
  if (!image || g_x_errors != errors) {
    if (image) XDestroyImage(image);
    return false;
  }
  const int rs = mask_shift(image->red_mask), gs = mask_shift(image->green_mask), bs = mask_shift(image->blue_mask);
  auto rgb = [&](int x, int y, uint8_t out[3]) {
    const unsigned long p = XGetPixel(image, x, y);
    out[0] = static_cast<uint8_t>((p & image->red_mask) >> rs);
    out[1] = static_cast<uint8_t>((p & image->green_mask) >> gs);
    out[2] = static_cast<uint8_t>((p & image->blue_mask) >> bs);
  };
  where = picture_layout(attributes.width, attributes.height, ScaleMode::Sharp, Aspect::FourByThree).rect;
  for (int y = 0; y < Frame::kHeight; ++y)
    for (int x = 0; x < Frame::kWidth; ++x) {
      const int wx = where.x + (2 * x + 1) * where.w / (2 * Frame::kWidth);
      const int wy = where.y + (2 * y + 1) * where.h / (2 * Frame::kHeight);
      rgb(wx, wy, &frame.rgb[(y * Frame::kWidth + x) * 3]);
    }
  bars_black = true;
  for (int y = 0; y < attributes.height; y += 3)
    for (int x = 0; x < attributes.width; x += 3) {
      if (x >= where.x && x < where.x + where.w && y >= where.y && y < where.y + where.h) continue;
      uint8_t c[3];
      rgb(x, y, c);
      if (c[0] | c[1] | c[2]) bars_black = false;
    }
  XDestroyImage(image);
  return true;
}

// The viewable top-level window whose title is `title` (or, with prefix, starts with it).
Window find_window(Display* display, const char* title, bool prefix = false) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(display, children[i], &name) && name) {
      const bool named = prefix ? std::strncmp(name, title, std::strlen(title)) == 0 : std::strcmp(name, title) == 0;
      if (named && XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable)
        found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

// What a program started in the test's X server runs with. The host's GL and
// D-Bus libraries leave blocks behind at exit that the leak checker of a
// sanitizer build would report as the program's; leaks of our own are the
// headless tests' to find.
Environment window_environment(const XServer& server) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_options = std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
  return {{"UNCHAINED_FRONTEND", "window"},
          {"DISPLAY", server.display()},
          {"SDL_VIDEODRIVER", "x11"},
          {"ASAN_OPTIONS", asan_options}};
}

size_t differing_pixels(const Frame& a, const Frame& b) {
  size_t count = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3)
    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++count;
  return count;
}

void type_key(Display* display, KeySym symbol) {
  const KeyCode code = XKeysymToKeycode(display, symbol);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XFlush(display);
  std::this_thread::sleep_for(60ms);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
}

// A key of the window's own: Ctrl+Shift and the key.
void type_chord(Display* display, KeySym symbol) {
  const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L), shift = XKeysymToKeycode(display, XK_Shift_L);
  XTestFakeKeyEvent(display, ctrl, True, CurrentTime);
  XTestFakeKeyEvent(display, shift, True, CurrentTime);
  type_key(display, symbol);
  XTestFakeKeyEvent(display, shift, False, CurrentTime);
  XTestFakeKeyEvent(display, ctrl, False, CurrentTime);
  XFlush(display);
}

std::string window_title(Display* display, Window window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(display, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

// The frame the title names while paused, or -1.
long paused_frame(Display* display, Window window) {
  const std::string title = window_title(display, window);
  long frame = -1;
  return std::sscanf(title.c_str(), "Unchained - paused at frame %ld", &frame) == 1 ? frame : -1;
}

// The whole window's pixels, as RGB.
bool grab_window(Display* display, Window window, std::vector<uint8_t>& rgb, int& width, int& height) {
  const int errors = g_x_errors;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  XSync(display, False);
  if (!image || g_x_errors != errors) {
    if (image) XDestroyImage(image);
    return false;
  }
  width = attributes.width;
  height = attributes.height;
  rgb.resize(static_cast<size_t>(width) * height * 3);
  const int rs = mask_shift(image->red_mask), gs = mask_shift(image->green_mask), bs = mask_shift(image->blue_mask);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      uint8_t* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      out[0] = static_cast<uint8_t>((p & image->red_mask) >> rs);
      out[1] = static_cast<uint8_t>((p & image->green_mask) >> gs);
      out[2] = static_cast<uint8_t>((p & image->blue_mask) >> bs);
    }
  XDestroyImage(image);
  return true;
}

// The probe's window, opened and given the keyboard: the same window seen
// twice, 200 ms apart (SDL may replace its first as it picks its renderer).
Window wait_for_window(Display* display, Child& program) {
  Window window = 0, before = 0;
  wait_until(
      [&] {
        before = window;
        window = find_window(display, "Unchained");
        if (window != before || !window) std::this_thread::sleep_for(200ms);
        return (window && window == before) || !program.running();
      },
      20s);
  if (!window || window != before) return 0;
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  std::this_thread::sleep_for(150ms);
  return window;
}

#endif

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(WindowFrontEnd, OpensShowsTheHeadlessFrameTakesKeysAndCloses) {
#ifndef UNCHAINED_HAVE_XTEST
  SKIP_OR_FAIL("built without XTest (Debian package libxtst-dev)");
#else
  XSession x;
  std::string why;
  if (!x.open(why)) SKIP_OR_FAIL(why);
  TempDir& dir = x.dir;
  XServer& server = x.server;
  std::unique_ptr<Display, DisplayCloser>& display = x.display;

  // The picture as the headless front end shows it.
  const Finished headless = run_program(
      {probe_path(), "still"},
      {{"UNCHAINED_FRONTEND", "headless"}, {"UNCHAINED_SHOTS", "300"}, {"UNCHAINED_TIME_LIMIT_MS", "400"},
       {"UNCHAINED_OUT", dir.path()}},
      dir.path());
  ASSERT_EQ(headless.status, 3) << headless.err;
  Frame expected;
  std::string error;
  ASSERT_TRUE(read_png(dir / "shot-00000300.png", expected, &error)) << error;

  Child program({probe_path(), "still"}, window_environment(server), dir.path());
  Window window = 0;
  ASSERT_TRUE(wait_until([&] { return (window = find_window(display.get(), "Unchained")) != 0 || !program.running(); },
                         20s))
      << "no window appeared";
  ASSERT_NE(window, 0u) << "the program ended without a window:\n" << program.wait(1s).err;

  // The same picture, scale undone, letterboxed in black.
  auto shows_expected = [&](PictureRect& where, size_t& differing, bool& bars_black) {
    Frame shown;
    window = find_window(display.get(), "Unchained");
    if (!window || !grab_picture(display.get(), window, shown, where, bars_black)) return false;
    differing = differing_pixels(shown, expected);
    return differing == 0;
  };
  PictureRect where;
  size_t differing = 0;
  bool bars_black = false;
  EXPECT_TRUE(wait_until([&] { return shows_expected(where, differing, bars_black); }, 10s))
      << differing << " of 64000 pixels differ from the headless frame";
  EXPECT_EQ(where.w * 3, where.h * 4) << "the picture is 4:3";
  EXPECT_TRUE(bars_black);

  // Resized, the picture keeps its shape, as large as fits, every pixel still exact.
  window = find_window(display.get(), "Unchained");
  XMoveResizeWindow(display.get(), window, 0, 0, 1000, 740);  // all of it on the screen, to be read back
  XSync(display.get(), False);
  EXPECT_TRUE(wait_until(
      [&] { return shows_expected(where, differing, bars_black) && where.w == 986 && where.h == 740; }, 10s))
      << differing << " pixels differ; picture at " << where.x << "," << where.y << " " << where.w << "x" << where.h;
  EXPECT_EQ(where.x, 7);
  EXPECT_EQ(where.y, 0);
  EXPECT_TRUE(bars_black);

  // Keys typed on the X keyboard reach the PC's keyboard and its BIOS.
  XSetInputFocus(display.get(), window, RevertToParent, CurrentTime);
  XSync(display.get(), False);
  std::this_thread::sleep_for(100ms);
  type_key(display.get(), XK_a);
  type_key(display.get(), XK_Left);
  EXPECT_TRUE(wait_until(
      [&] {
        const std::string out = program.out();
        return out.find("key 1e61") != std::string::npos && out.find("key 4b") != std::string::npos;
      },
      10s))
      << "keys seen by the program:\n" << program.out();

  // Alt+Enter belongs to the window (full screen): its Enter never reaches the PC.
  const KeyCode alt = XKeysymToKeycode(display.get(), XK_Alt_L);
  XTestFakeKeyEvent(display.get(), alt, True, CurrentTime);
  type_key(display.get(), XK_Return);
  XTestFakeKeyEvent(display.get(), alt, False, CurrentTime);
  type_key(display.get(), XK_b);
  EXPECT_TRUE(wait_until([&] { return program.out().find("key 3062") != std::string::npos; }, 10s))
      << "keys seen by the program:\n" << program.out();
  type_key(display.get(), XK_Return);  // a plain Enter does
  EXPECT_TRUE(wait_until([&] { return program.out().find("key 1c0d") != std::string::npos; }, 10s))
      << "keys seen by the program:\n" << program.out();
  const std::string out = program.out();
  EXPECT_EQ(out.find("key 1c"), out.rfind("key 1c")) << "one Enter only:\n" << out;

  // Closing the window ends the program cleanly.
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(display.get(), window, False, NoEventMask, &close);
  XFlush(display.get());
  const Finished result = program.wait(15s);
  EXPECT_TRUE(result.exited) << result.err;
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("key 1e61"));
#endif
}

TEST(WindowFrontEnd, AProgramPollingTheBiosForAKeyStaysResponsiveAndSeesTheKey) {
#ifndef UNCHAINED_HAVE_XTEST
  SKIP_OR_FAIL("built without XTest (Debian package libxtst-dev)");
#else
  XSession x;
  std::string why;
  if (!x.open(why)) SKIP_OR_FAIL(why);
  TempDir& dir = x.dir;
  XServer& server = x.server;
  std::unique_ptr<Display, DisplayCloser>& display = x.display;
  // The probe asks the BIOS for a key again and again, with no wait of its own.
  Child program({probe_path(), "poll"}, window_environment(server), dir.path());
  Window window = 0;
  ASSERT_TRUE(wait_until([&] { return (window = find_window(display.get(), "Unchained")) != 0 || !program.running(); },
                         20s))
      << "no window appeared";
  ASSERT_NE(window, 0u) << "the program ended without a window:\n" << program.wait(1s).err;
  XSetInputFocus(display.get(), window, RevertToParent, CurrentTime);
  XSync(display.get(), False);
  // A loaded host may take a while to give the new window the keyboard: the
  // key is typed again until the program has seen one.
  for (int attempt = 0; attempt < 15 && program.running(); ++attempt) {
    type_key(display.get(), XK_x);
    wait_until([&] { return !program.running(); }, 1s);
  }
  const Finished result = program.wait(15s);
  EXPECT_TRUE(result.exited) << result.err;
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "key 2d78\n");
#endif
}

// A render driver SDL does not have is a bad setting, named, as any other.
TEST(WindowFrontEnd, ARendererSdlDoesNotHaveIsRefusedByName) {
#ifndef UNCHAINED_HAVE_XTEST
  SKIP_OR_FAIL("built without XTest (Debian package libxtst-dev)");
#else
  XSession x;
  std::string why;
  if (!x.open(why)) SKIP_OR_FAIL(why);
  Environment env = window_environment(x.server);
  env["UNCHAINED_RENDERER"] = "glide";
  const Finished result = run_program({probe_path(), "still"}, env, x.dir.path());
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_THAT(result.err, HasSubstr("UNCHAINED_RENDERER: SDL has no renderer 'glide' here (")) << result.err;
  EXPECT_THAT(result.err, HasSubstr("software"));
#endif
}

// Keys typed into the window, recorded, replay headless with the same frames:
// the two frame logs are the same line for line.
TEST(WindowFrontEnd, ARecordingOfTheKeysReplaysHeadlessFrameForFrame) {
#ifndef UNCHAINED_HAVE_XTEST
  SKIP_OR_FAIL("built without XTest (Debian package libxtst-dev)");
#else
  XSession x;
  std::string why;
  if (!x.open(why)) SKIP_OR_FAIL(why);
  TempDir& dir = x.dir;
  Display* display = x.display.get();
  Environment env = window_environment(x.server);
  env["UNCHAINED_RECORD"] = dir / "keys";
  env["UNCHAINED_HASHES"] = dir / "window-log";
  // The probe runs 210 frames (3 s of PC time); the arrows move its block.
  Child program({probe_path(), "animate"}, env, dir.path());
  const Window window = wait_for_window(display, program);
  ASSERT_NE(window, 0u) << "no window:\n" << program.wait(1s).err;
  for (KeySym key : {XK_Right, XK_Down, XK_a, XK_Left, XK_Up}) {
    type_key(display, key);
    std::this_thread::sleep_for(90ms);
  }
  const Finished windowed = program.wait(30s);
  ASSERT_TRUE(windowed.exited && windowed.status == 0) << windowed.err;
  const std::string keys = read_text(dir / "keys");
  EXPECT_THAT(keys, HasSubstr(" down right\n"));
  EXPECT_THAT(keys, HasSubstr(" up up\n"));
  EXPECT_THAT(windowed.out, HasSubstr("key 4d00"));

  const Finished replayed = run_program(
      {probe_path(), "animate"},
      {{"UNCHAINED_FRONTEND", "headless"}, {"UNCHAINED_KEYS", dir / "keys"}, {"UNCHAINED_HASHES", dir / "replay-log"}},
      dir.path());
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  const auto window_log = lines_of(read_text(dir / "window-log")), replay_log = lines_of(read_text(dir / "replay-log"));
  EXPECT_GT(window_log.size(), 200u);
  EXPECT_EQ(window_log, replay_log) << "the recording:\n" << keys;
  EXPECT_EQ(windowed.out, replayed.out);
#endif
}

// Pause holds the PC's time (the frame counter stands still, the window still
// answers), a step shows one frame more, the screenshot is the frame the
// headless replay shows at the PC time in its name, and the debug view and the
// help come and go over the picture, which the program never hears of.
TEST(WindowFrontEnd, PauseStepScreenshotDebugViewAndHelp) {
#ifndef UNCHAINED_HAVE_XTEST
  SKIP_OR_FAIL("built without XTest (Debian package libxtst-dev)");
#else
  XSession x;
  std::string why;
  if (!x.open(why)) SKIP_OR_FAIL(why);
  TempDir& dir = x.dir;
  Display* display = x.display.get();
  Environment env = window_environment(x.server);
  env["UNCHAINED_RECORD"] = dir / "keys";
  env["UNCHAINED_HASHES"] = dir / "window-log";
  Child program({probe_path(), "animate"}, env, dir.path());
  ASSERT_NE(wait_for_window(display, program), 0u) << "no window:\n" << program.wait(1s).err;
  // SDL may replace its X window as it picks its renderer: looked up each time.
  auto window = [&] { return find_window(display, "Unchained", /*prefix=*/true); };

  type_chord(display, XK_p);
  long frame = -1;
  ASSERT_TRUE(wait_until([&] { return (frame = paused_frame(display, window())) > 0; }, 10s))
      << "title: " << window_title(display, window());
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(paused_frame(display, window()), frame) << "frames went on while paused";
  std::vector<uint8_t> paused_picture, shown;
  int width = 0, height = 0;
  ASSERT_TRUE(wait_until([&] { return grab_window(display, window(), paused_picture, width, height); }, 5s));

  type_chord(display, XK_n);
  EXPECT_TRUE(wait_until([&] { return paused_frame(display, window()) == frame + 1; }, 10s))
      << "after a step: " << window_title(display, window());
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(paused_frame(display, window()), frame + 1);
  ASSERT_TRUE(wait_until(
      [&] { return grab_window(display, window(), paused_picture, width, height); }, 5s));

  type_chord(display, XK_s);
  std::string shot;
  ASSERT_TRUE(wait_until(
      [&] {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
          if (entry.path().filename().string().rfind("unchained-", 0) == 0) shot = entry.path().filename().string();
        return !shot.empty();
      },
      10s));

  // The debug view and the help replace or cover the picture, and go again.
  for (KeySym key : {XK_d, XK_F1}) {
    type_chord(display, key);
    EXPECT_TRUE(wait_until(
        [&] { return grab_window(display, window(), shown, width, height) && shown != paused_picture; }, 10s))
        << "no change for " << XKeysymToString(key);
    type_chord(display, key);
    EXPECT_TRUE(wait_until(
        [&] { return grab_window(display, window(), shown, width, height) && shown == paused_picture; }, 10s))
        << "still there after " << XKeysymToString(key) << " again";
  }
  EXPECT_EQ(paused_frame(display, window()), frame + 1);

  type_chord(display, XK_p);
  const Finished windowed = program.wait(30s);
  ASSERT_TRUE(windowed.exited && windowed.status == 0) << windowed.err;
  EXPECT_EQ(windowed.out, "") << "the program saw a key of the window's";

  // The PC's time did not jump over the pause: a frame every 14.27 ms.
  const auto window_log = lines_of(read_text(dir / "window-log"));
  ASSERT_GT(window_log.size(), 200u);
  uint64_t last_ms = 0;
  for (const std::string& line : window_log) {
    uint64_t number = 0, ms = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%" SCNu64 " %" SCNu64, &number, &ms), 2);
    if (number > 1) {
      EXPECT_LE(ms - last_ms, 15u) << line;
    }
    last_ms = ms;
  }

  // The screenshot is the frame the replay shows at the PC time it names.
  uint64_t shot_ms = 0;
  ASSERT_EQ(std::sscanf(shot.c_str(), "unchained-%" SCNu64 ".png", &shot_ms), 1) << shot;
  const Finished replayed = run_program({probe_path(), "animate"},
                                        {{"UNCHAINED_FRONTEND", "headless"},
                                         {"UNCHAINED_KEYS", dir / "keys"},
                                         {"UNCHAINED_HASHES", dir / "replay-log"},
                                         {"UNCHAINED_SHOTS", std::to_string(shot_ms)}},
                                        dir.path());
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  Frame taken, expected;
  ASSERT_TRUE(read_png(dir / shot, taken, &why)) << why;
  char replay_shot[40];
  std::snprintf(replay_shot, sizeof replay_shot, "shot-%08" PRIu64 ".png", shot_ms);
  ASSERT_TRUE(read_png(dir / replay_shot, expected, &why)) << why;
  EXPECT_EQ(differing_pixels(taken, expected), 0u);
  EXPECT_EQ(window_log, lines_of(read_text(dir / "replay-log")));
#endif
}

// ---- Presentation under Xvfb ----
//
// Xvfb's display reports no refresh rate, and its presents do not wait for a
// blank of their own: SDL then paces vsync'd presents itself, at most one
// every 16 ms (62.5 a second). The PC's 70.086 frames a second are faster, so
// every one of those refreshes should get a new frame.

constexpr auto kWarmUp = 500ms;      // the window opening and settling
constexpr auto kMeasured = 3s;
constexpr uint16_t kVideoSegment = 0xA000;
constexpr uint8_t kMode13 = 0x13;    // 320 x 200, 256 colours, one byte a pixel

struct PresentationRun {
  int64_t refresh_ns = 0;  // the host's refresh, as vsync'd presents of a window of SDL's own see it
  uint64_t frames_before = 0, frames_after = 0;  // frames of the PC at the start and end of the span
  int64_t span_ns = 0;
  struct Present {
    uint64_t frame;
    int64_t started_ns, returned_ns;  // from the start of the span
  };
  std::vector<Present> presents;  // those that returned inside the span
};

int64_t nanoseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

// The time between the returns of vsync'd presents made back to back: the
// slope of a line fitted through their return times.
int64_t measure_refresh() {
  SDL_Window* window = SDL_CreateWindow("Refresh", 0, 0, 320, 240, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (!renderer) return 0;
  constexpr int kSettle = 10, kCounted = 60;
  const auto start = std::chrono::steady_clock::now();
  double sum_i = 0, sum_t = 0, sum_it = 0, sum_ii = 0;
  for (int i = 0; i < kSettle + kCounted; ++i) {
    SDL_SetRenderDrawColor(renderer, static_cast<uint8_t>(i * 3), 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    if (i < kSettle) continue;
    const double t = static_cast<double>(nanoseconds(std::chrono::steady_clock::now() - start));
    sum_i += i;
    sum_t += t;
    sum_it += i * t;
    sum_ii += static_cast<double>(i) * i;
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  const double n = kCounted;
  return static_cast<int64_t>((n * sum_it - sum_i * sum_t) / (n * sum_ii - sum_i * sum_i));
}

// In the child: the window front end on a machine of its own, a program that
// waits for the retrace and draws a new picture each frame, the presents
// written to out. The child ends with _exit: the host's GL libraries keep
// blocks to the end of the process, which a leak checker would blame on us.
[[noreturn]] void present_in_child(const std::string& display, int out) {
  auto fail = [&](const std::string& why) {
    const std::string line = "error " + why + "\n";
    (void)!::write(out, line.data(), line.size());
    ::_exit(1);
  };
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail(std::string("SDL cannot open the display: ") + SDL_GetError());
  const int64_t refresh = measure_refresh();
  if (refresh <= 0) fail(std::string("no vsync'd renderer: ") + SDL_GetError());
  FrameRecorder recorder;
  Settings settings;
  settings.front_end = FrontEndChoice::Window;
  // The pacing is measured, not the scaling: whole multiples, one step in
  // SDL, keep the software scaling of a sanitizer build on a busy host out of it.
  settings.scale = ScaleMode::Integer;
  auto front_end = std::make_unique<WindowFrontEnd>(settings, recorder);
  std::vector<WindowFrontEnd::Presented> presents;
  presents.reserve(4096);
  front_end->watch_presents([&](const WindowFrontEnd::Presented& p) {
    if (presents.size() < presents.capacity()) presents.push_back(p);
  });
  Machine& machine = reboot(std::move(front_end));

  Regs regs;
  regs.ax = kMode13;
  int86(0x10, regs);
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point from, to;
  uint64_t frames_before = 0;
  for (uint8_t colour = 0;; ++colour) {
    while (in_byte(vga::kInputStatus1) & vga::kVerticalRetrace) {
    }
    while (!(in_byte(vga::kInputStatus1) & vga::kVerticalRetrace)) {
    }
    // A band of this frame's colour, and one more dot on a line.
    for (uint16_t offset = 0; offset < 320 * 8; ++offset) poke_byte(kVideoSegment, offset, colour);
    poke_byte(kVideoSegment, static_cast<uint16_t>(320 * 100 + colour), 15);
    const auto now = std::chrono::steady_clock::now();
    if (frames_before == 0 && now - start >= kWarmUp) {
      from = now;
      frames_before = machine.frames_shown();
    }
    if (frames_before != 0 && now - from >= kMeasured) {
      to = now;
      break;
    }
  }
  std::ostringstream text;
  text << "refresh " << refresh << "\n";
  text << "frames " << frames_before << " " << machine.frames_shown() << " " << nanoseconds(to - from) << "\n";
  for (const auto& p : presents)
    if (p.returned >= from && p.returned <= to)
      text << "present " << p.frame_number << " " << nanoseconds(p.started - from) << " "
           << nanoseconds(p.returned - from) << "\n";
  const std::string all = text.str();
  for (size_t done = 0; done < all.size();) {
    const ssize_t n = ::write(out, all.data() + done, all.size() - done);
    if (n <= 0) ::_exit(1);
    done += static_cast<size_t>(n);
  }
  ::_exit(0);
}

bool run_presentation(const std::string& display, PresentationRun& run, std::string& why) {
  int fds[2];
  if (::pipe(fds) != 0) {
    why = "pipe failed";
    return false;
  }
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    present_in_child(display, fds[1]);
  }
  ::close(fds[1]);
  std::string text;
  pollfd readable{fds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      why = "the child did not finish";
      break;
    }
    if (::poll(&readable, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  std::istringstream lines(text);
  std::string word;
  while (lines >> word) {
    if (word == "refresh") {
      lines >> run.refresh_ns;
    } else if (word == "frames") {
      lines >> run.frames_before >> run.frames_after >> run.span_ns;
    } else if (word == "present") {
      PresentationRun::Present p{};
      lines >> p.frame >> p.started_ns >> p.returned_ns;
      run.presents.push_back(p);
    } else {
      std::getline(lines, why);
      why = word + why;
      return false;
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || run.span_ns == 0) {
    if (why.empty()) why = "the child failed:\n" + text;
    return false;
  }
  return true;
}

// The figures of one presentation run, and what in them falls outside the
// bounds (empty when nothing does).
std::string judge_presentation(const PresentationRun& run) {
  const double seconds = static_cast<double>(run.span_ns) / 1e9;
  const uint64_t frames = run.frames_after - run.frames_before;
  const int64_t refresh = run.refresh_ns;
  // Between two presents, the refreshes that passed: one, or more where some
  // kept the frame before.
  size_t without = 0, not_newer = 0, long_holds = 0;
  int64_t longest_hold = 0;
  for (size_t i = 0; i < run.presents.size(); ++i) {
    const auto& p = run.presents[i];
    const int64_t hold = p.returned_ns - p.started_ns;
    longest_hold = std::max(longest_hold, hold);
    if (hold * 2 > refresh) ++long_holds;
    if (i == 0) continue;
    const int64_t passed = (p.returned_ns - run.presents[i - 1].returned_ns + refresh / 2) / refresh;
    if (passed > 1) without += static_cast<size_t>(passed - 1);
    if (p.frame <= run.presents[i - 1].frame) ++not_newer;
  }
  const size_t presents = run.presents.size();
  const uint64_t never_shown = frames > presents ? frames - presents : 0;
  // The refreshes from the first present's to the last one's.
  const double refreshes =
      1 + static_cast<double>(run.presents.back().returned_ns - run.presents.front().returned_ns) / refresh;
  std::printf("host refresh %.3f ms (%.1f Hz); over %.2f s: %" PRIu64 " PC frames (%.2f/s), %zu presents (%.2f/s) in "
              "%.1f refreshes (%.3f a refresh), %zu refreshes without a new frame, %zu presents of a frame already "
              "shown, %" PRIu64 " PC frames never shown; presents held the emulation %.2f ms at most, %zu of them "
              "more than half a refresh\n",
              static_cast<double>(refresh) / 1e6, 1e9 / static_cast<double>(refresh), seconds, frames,
              static_cast<double>(frames) / seconds, presents, static_cast<double>(presents) / seconds, refreshes,
              static_cast<double>(presents) / refreshes, without, not_newer, never_shown,
              static_cast<double>(longest_hold) / 1e6, long_holds);

  std::string faults;
  if (not_newer != 0) faults += "a frame shown twice, or an older one after a newer; ";
  if (static_cast<double>(presents) > 1.02 * refreshes) faults += "more presents than refreshes; ";
  // The PC (70.086 frames a second) is faster than SDL's pacing here: each
  // refresh should get a new frame. A loaded host (or a sanitizer build)
  // stalls the emulation now and then, and SDL's waits oversleep, so some
  // refreshes are missed (up to a fifth seen under a sanitizer with the other
  // tests running beside); presenting every other refresh would miss half.
  if (static_cast<double>(without) > refreshes / 3) faults += "refreshes that kept the frame before; ";
  // A present waits for its blank only from shortly before it (an
  // oversleeping wait of a loaded host aside); the PC's clock makes that up,
  // so its frames keep coming at the PC's rate. A present that waited for
  // every blank would hold it nearly every time.
  if (long_holds > presents / 2) faults += "presents that held the emulation more than half a refresh; ";
  if (static_cast<double>(frames) < 0.95 * 70.086 * seconds) faults += "the PC fell behind the host's clock; ";
  return faults;
}

// A run on a host busy with other work can stall for longer than any bound
// allows; a fault of the front end shows in every run, so a second run
// decides.
TEST(WindowFrontEnd, PresentsANewFrameEachHostRefreshNeverOneAlreadyShownAndKeepsThePcsPace) {
  TempDir dir;
  XServer server;
  std::string why;
  if (!server.start(dir / "xvfb.log", why)) SKIP_OR_FAIL(why);
  std::string faults;
  for (int attempt = 0; attempt < 2; ++attempt) {
    PresentationRun run;
    ASSERT_TRUE(run_presentation(server.display(), run, why)) << why;
    ASSERT_GE(run.presents.size(), 10u);
    faults = judge_presentation(run);
    if (faults.empty()) break;
    std::printf("run %d: %s\n", attempt + 1, faults.c_str());
  }
  EXPECT_EQ(faults, "");
}

// Sharp scaling at 3.6 rows a source row: every row of the output is one
// source row or a blend of two neighbours at their edge, each source row
// keeps at least two rows of its own, and 960 columns are whole multiples.
TEST(SharpScaler, RowsEvenToTheEyeEdgesBlendedWholeColumnsExact) {
  const PictureLayout layout = picture_layout(960, 720, ScaleMode::Sharp, Aspect::FourByThree);
  SharpScaler scaler;
  scaler.prepare(layout);
  for (const auto& column : scaler.columns()) EXPECT_EQ(column.weight, 0);
  int own[Frame::kHeight] = {};
  for (const auto& row : scaler.rows()) {
    if (row.weight == 0)
      ++own[row.a];
    else
      EXPECT_EQ(row.b, row.a + 1);
  }
  for (int r = 0; r < Frame::kHeight; ++r) EXPECT_GE(own[r], 2) << "row " << r;

  Frame frame;
  for (int y = 0; y < Frame::kHeight; ++y)
    for (int x = 0; x < Frame::kWidth; ++x) {
      uint8_t* p = &frame.rgb[(y * Frame::kWidth + x) * 3];
      p[0] = static_cast<uint8_t>(y);
      p[1] = static_cast<uint8_t>(x);
      p[2] = static_cast<uint8_t>(y & 1 ? 255 : 0);
    }
  std::vector<uint32_t> out(960 * 720);
  scaler.scale(frame, out.data(), 960 * 4);
  for (int y = 0; y < 720; ++y) {
    const auto& row = scaler.rows()[static_cast<size_t>(y)];
    for (int x = 0; x < 960; x += 7) {
      const uint32_t p = out[static_cast<size_t>(y) * 960 + x];
      const uint32_t w = row.weight;
      const uint32_t red = (row.a * (256 - w) + row.b * w) >> 8;
      ASSERT_EQ(p >> 16 & 0xFF, red) << x << "," << y;
      ASSERT_EQ(p >> 8 & 0xFF, static_cast<uint32_t>(x / 3 & 0xFF)) << x << "," << y;
    }
  }
}

TEST(PictureLayout, EachScalingModeAndAspect) {
  struct Case {
    int width, height;
    ScaleMode mode;
    Aspect aspect;
    PictureRect expected;
    int prescale_x, prescale_y;
  };
  const ScaleMode sharp = ScaleMode::Sharp, integer = ScaleMode::Integer, stretch = ScaleMode::Stretch;
  const Aspect tv = Aspect::FourByThree, square = Aspect::Square;
  const Case cases[] = {
      // Sharp: the largest 4:3 (or 8:5) that fits, from whole multiples at least as large.
      {960, 720, sharp, tv, {0, 0, 960, 720}, 3, 4},
      {1000, 740, sharp, tv, {7, 0, 986, 740}, 4, 4},
      {1920, 1080, sharp, tv, {240, 0, 1440, 1080}, 5, 6},
      {640, 400, sharp, square, {0, 0, 640, 400}, 0, 0},  // whole multiples: one step
      {1000, 740, sharp, square, {0, 57, 1000, 625}, 4, 4},
      {200, 150, sharp, tv, {0, 0, 200, 150}, 1, 1},
      // Integer: whole multiples, 1.2 k rows at 4:3; a window too small gets the shape.
      {960, 720, integer, tv, {160, 160, 640, 400}, 0, 0},  // 3 x 4 would be 800 rows; 2.4 rounds to 2
      {1000, 820, integer, tv, {20, 10, 960, 800}, 0, 0},
      {1600, 1200, integer, tv, {0, 0, 1600, 1200}, 0, 0},
      {1000, 740, integer, square, {20, 70, 960, 600}, 0, 0},
      {639, 399, integer, square, {159, 99, 320, 200}, 0, 0},
      {300, 100, integer, tv, {83, 0, 133, 100}, 0, 0},
      // Stretch: all of it.
      {1000, 740, stretch, tv, {0, 0, 1000, 740}, 4, 4},
      {640, 400, stretch, tv, {0, 0, 640, 400}, 0, 0},
  };
  for (const Case& c : cases) {
    const PictureLayout l = picture_layout(c.width, c.height, c.mode, c.aspect);
    const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) + " mode " +
                              std::to_string(static_cast<int>(c.mode)) + " aspect " +
                              std::to_string(static_cast<int>(c.aspect));
    EXPECT_EQ(l.rect.x, c.expected.x) << where;
    EXPECT_EQ(l.rect.y, c.expected.y) << where;
    EXPECT_EQ(l.rect.w, c.expected.w) << where;
    EXPECT_EQ(l.rect.h, c.expected.h) << where;
    EXPECT_EQ(l.prescale_x, c.prescale_x) << where;
    EXPECT_EQ(l.prescale_y, c.prescale_y) << where;
  }
}

}  // namespace
}  // namespace pc::host::testing
