#pragma once
// The window front end (SDL2): the real clock, the picture in a resizable
// window at the 4:3 shape of the PC's monitor, the host keyboard as the PC's.
//
// The window opens with the first frame of a graphics mode. The picture is
// scaled by the largest whole factor of 320 x 240 (320 x 200 pixels shown
// 4:3) that fits, black bars around it; Alt+Enter toggles full screen.
// Closing the window ends the program, with exit status 0.
//
// Every frame goes to the recorder; the screen gets the newest one once a
// host refresh, presented with vsync at the moments the PresentPacer picks
// (present_pacer.h), from present() and from service() alike. A frame equal
// to the one before asks for no drawing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/frame_recorder.h"
#include "host/host_settings.h"
#include "host/window/present_pacer.h"
#include "platform/machine/front_end.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_KeyboardEvent;

namespace pc::host {

// Where the picture lands in a drawable area of width x height pixels.
struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
};
PictureRect picture_rect(int width, int height);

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
  void read_refresh();
  void show_if_due(std::chrono::steady_clock::time_point now);
  void draw();
  void pump_events();
  void handle(const SDL_Event& event);
  void handle_key(const SDL_KeyboardEvent& key, bool pressed);
  void release_held_keys();
  void toggle_full_screen();
  void destroy();
  void restore_texture(bool recreate);
  [[noreturn]] void close_and_exit(int status);

  Settings settings_;
  FrameRecorder& recorder_;
  Machine* machine_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<Frame> latest_;     // the newest picture of the PC
  uint64_t latest_number_ = 0;
  bool texture_current_ = false;      // the texture holds latest_
  PresentPacer pacer_;
  std::function<void(const Presented&)> watcher_;
  std::vector<bool> held_;             // PC keys the host holds down
  bool enter_taken_by_toggle_ = false; // the Enter of Alt+Enter goes to neither side
  std::chrono::steady_clock::time_point next_events_{};
};

}  // namespace pc::host
