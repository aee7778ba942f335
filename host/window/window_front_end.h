#pragma once
// The window front end (SDL2): the real clock, the picture in a resizable
// window, the host keyboard as the PC's, and the window's own keys.
//
// The window opens with the first frame of a graphics mode and scales the
// picture as UNCHAINED_SCALE and UNCHAINED_ASPECT say (picture_scaling.h);
// Alt+Enter toggles full screen. Closing the window ends the program, with
// exit status 0.
//
// Host keys reach the PC at the next whole millisecond of PC time after they
// arrive (key_delivery_time), so that a recording of them (UNCHAINED_RECORD)
// names their moments exactly; while recording, the PC's clock never jumps to
// catch up with the host, so a headless replay of the recording shows the
// same frames.
//
// The window's own keys, Ctrl+Shift with a key, never reach the PC (the
// Ctrl and Shift do, as any would):
//   F1  this help, over the picture
//   S   a screenshot of the frame shown, exact pixels, into the current
//       directory as unchained-<ms>.png, ms the PC time it was showing at
//   P   pause (PC time stands still; the window still draws and answers), resume
//   N   while paused: the next frame, then paused again
//   D   the debug view (debug_view.h) in place of the picture, and back
// While paused, the window's title says so, with the frame shown.
//
// Every frame goes to the recorder; the screen gets the newest one once a
// host refresh, presented with vsync at the moments the PresentPacer picks
// (present_pacer.h), from present() and from service() alike. A frame equal
// to the one before asks for no drawing.
//
// Where SDL's renderer draws with a software rasteriser (Mesa's llvmpipe and
// the like), the window takes SDL's own software renderer instead, drawing
// straight into the window's framebuffer: the same pixels at a fraction of
// the host's time. Its presents wait for no blank; the window makes them
// once a refresh itself (unpaced_present_due). UNCHAINED_RENDERER names
// SDL's render driver instead.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/frame_recorder.h"
#include "host/held_keys.h"
#include "host/host_settings.h"
#include "host/window/picture_scaling.h"
#include "host/window/present_pacer.h"
#include "platform/machine/front_end.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_KeyboardEvent;

namespace pc {
class RealClock;
enum class Key : uint8_t;
}  // namespace pc

namespace pc::host {

// Whether an OpenGL renderer string names a software rasteriser.
bool software_rasteriser(std::string_view gl_renderer);

// The help of the window's own keys, as the F1 overlay shows it.
extern const char kWindowKeysHelp[];

class WindowFrontEnd : public FrontEnd {
 public:
  static constexpr int kDisplayWidth = 320;   // one 4:3 unit: 320 x 200 shown as 320 x 240
  static constexpr int kDisplayHeight = 240;
  // Host time between two looks at the host's events while the program runs.
  static constexpr std::chrono::microseconds kEventInterval{2000};

  WindowFrontEnd(Settings settings, FrameRecorder& recorder);
  ~WindowFrontEnd() override;

  std::unique_ptr<Clock> make_clock() override;
  void attach(Machine& machine) override;
  void present(const Frame& frame, uint64_t frame_number, PcTime time) override;
  void service(PcTime now) override;

  // One present: the frame it put on the screen, the host times at which it
  // began and returned. What the pacing is measured by.
  struct Presented {
    uint64_t frame_number = 0;
    std::chrono::steady_clock::time_point started, returned;
  };
  void watch_presents(std::function<void(const Presented&)> watcher) { watcher_ = std::move(watcher); }

 private:
  void open();
  bool create_renderer(const std::string& driver);
  void read_refresh();
  void show_if_due(std::chrono::steady_clock::time_point now);
  void draw();
  void draw_picture(int width, int height);
  std::chrono::steady_clock::time_point blank_after(std::chrono::steady_clock::time_point t) const;
  bool unpaced_present_due(std::chrono::steady_clock::time_point now) const;
  void draw_canvas(SDL_Texture*& texture, int& texture_w, int& texture_h, const struct Canvas& canvas, int width,
                   int height, bool centred_at_scale);
  void pump_events();
  void handle(const SDL_Event& event);
  void handle_key(const SDL_KeyboardEvent& key, bool pressed);
  bool handle_window_key(const SDL_KeyboardEvent& key);
  void send_key(Key key, bool pressed);
  void release_held_keys();
  void toggle_full_screen();
  void fit_window_to_debug_view();
  void hold_while_paused();
  void take_screenshot();
  void update_title();
  void destroy();
  void destroy_textures();
  void restore_texture(bool recreate);
  [[noreturn]] void close_and_exit(int status);

  Settings settings_;
  FrameRecorder& recorder_;
  Machine* machine_ = nullptr;
  RealClock* clock_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;    // the frame, 320 x 200
  SDL_Texture* scaled_ = nullptr;     // sharp scaling: the frame at the target's size
  int scaled_w_ = 0, scaled_h_ = 0;
  bool scaled_current_ = false;
  SharpScaler scaler_;
  SDL_Texture* panel_ = nullptr;      // the debug view
  int panel_w_ = 0, panel_h_ = 0;
  SDL_Texture* help_ = nullptr;
  int help_w_ = 0, help_h_ = 0;
  std::string renderer_name_;
  bool renderer_vsyncs_ = true;       // its presents wait for the host's blank
  PresentPacer::Duration blank_period_{};  // else, its presents are paced on this grid
  std::chrono::steady_clock::time_point blank_origin_{};
  std::chrono::steady_clock::time_point last_blank_{};  // the blank the last present was for
  std::unique_ptr<Frame> latest_;     // the newest picture of the PC
  uint64_t latest_number_ = 0;
  PcTime latest_time_ = 0;
  bool texture_current_ = false;      // the texture holds latest_
  PresentPacer pacer_;
  std::function<void(const Presented&)> watcher_;
  HeldKeys held_;                      // PC keys the host holds down
  bool enter_taken_by_toggle_ = false; // the Enter of Alt+Enter goes to neither side
  bool paused_ = false;
  bool step_ = false;                  // paused again after the next frame
  bool debug_view_ = false;
  bool help_shown_ = false;
  int size_before_debug_view_[2] = {0, 0};  // 0: the debug view did not resize the window
  int place_before_debug_view_[2] = {0, 0};
  std::chrono::steady_clock::time_point next_events_{};
};

}  // namespace pc::host
