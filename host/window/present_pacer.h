#pragma once
// When the window puts the newest emulated frame on the screen.
//
// The PC shows 70.086 frames a second; the host's display refreshes at a rate
// of its own (60, 70, 144 Hz ...). The window presents with vsync, so that a
// picture is never replaced in the middle of a scan, and a vsync'd present
// waits for the host's next vertical blank. Presenting every emulated frame
// as it comes would hold the emulation for up to a whole refresh each time,
// and more often than the display can show them. So the pacer lets the window
// present at most once a refresh, and only in a short window before the blank
// it expects next. The blanks are expected on a grid of refresh periods laid
// through the last return of a present that came back in time: with vsync, a
// return is a blank, a little late at most. A present then holds the
// emulation a few milliseconds at most, the PC's clock makes that up by
// stepping, and each refresh shows the newest frame the PC had completed when
// the present began. Frames that come faster than the refreshes are replaced
// before they are shown; none is shown twice while a newer one waits.
//
// The window ends a margin before the blank: a present begun later would
// miss it and hold the emulation a whole refresh (or, where SDL paces the
// presents itself, go out at once, after the blank, and lay the grid late).
// The margin grows when a present comes back a good part of a refresh after
// the blank it was begun for (its drawing took longer than the margin), and
// shrinks back slowly.
//
// The period is the display's, refined from the intervals between returns
// that came at the blanks expected: where the display has no blank to wait
// for (Xvfb), SDL paces vsync'd presents itself, in whole milliseconds (16 ms
// for 60 Hz), and a period a little too long would move the window a little
// later each refresh until one was missed.
//
// Host times are nanoseconds from any fixed origin (the steady clock's).

#include <chrono>
#include <cstdint>
#include <optional>

namespace pc::host {

class PresentPacer {
 public:
  using Duration = std::chrono::nanoseconds;
  // How long the window is in which presents begin: the stretch between two
  // looks of the emulation at its front end (the PC's clock sleeps up to
  // about 2 ms at a time while a program polls), and some.
  static constexpr Duration kWindow = std::chrono::milliseconds(3);
  // The least margin between the window's end and the blank: the drawing
  // (software drawing of the picture at twice its size takes up to about
  // 2 ms), and the blank coming a little before the return it is known by.
  static constexpr Duration kMargin = std::chrono::milliseconds(2);
  // A present that returns more than this part of a refresh after the blank
  // it was begun for missed it; less is the jitter of the returns (SDL's own
  // pacing counts whole milliseconds).
  static constexpr int kLatePart = 4;
  // What a miss widens the margin by: how late the present was, up to
  // kMarginCap, and kMarginStep more; a refresh/2 at most.
  static constexpr Duration kMarginStep = std::chrono::microseconds(500);
  static constexpr Duration kMarginCap = std::chrono::milliseconds(1);
  // The margin shrinks by this part of its excess over kMargin at each
  // present that was in time (a time constant of about a minute at 60 Hz).
  static constexpr int kMarginDecay = 4096;
  // The refresh assumed when the display does not tell its own: 60 Hz, the
  // rate SDL paces its presents at in that case too.
  static constexpr int kAssumedRefreshHz = 60;
  // Reported rates below this are taken as not known.
  static constexpr int kLowestRefreshHz = 20;
  // The measured period stays within this part of the display's, either way:
  // far enough for SDL's whole milliseconds, not so far as to take two
  // refreshes for one.
  static constexpr int kLearnWithin = 8;  // 1/8
  // Each return interval moves the measured period by this part of the difference.
  static constexpr int kLearnRate = 8;    // 1/8

  // The refresh period of a display that reports hz (0 or less: not known).
  static Duration refresh_period(int hz);

  explicit PresentPacer(Duration refresh = refresh_period(0));

  // The display's refresh period (another display, another mode): measuring
  // starts again from it.
  void set_refresh(Duration refresh);
  // The period the blanks are expected at.
  Duration refresh() const { return refresh_; }
  // How long before an expected blank the window ends, and begins.
  Duration margin() const { return margin_; }
  Duration lead() const { return margin_ + kWindow; }

  // A picture waits to be shown: a new frame, or the window needs drawing again.
  void picture_waiting() { waiting_ = true; }
  bool waiting() const { return waiting_; }

  // Whether to present now: a picture waits, and now lies in the window
  // before an expected blank (or no present has been made yet).
  bool due(Duration now) const;

  // A present begun at started returned at returned: the waiting picture is
  // on the screen.
  void presented(Duration started, Duration returned);

 private:
  // The first blank expected more than the margin after t.
  Duration blank_after(Duration t) const;

  Duration display_refresh_{};
  Duration refresh_{};
  Duration margin_ = kMargin;
  std::optional<Duration> grid_;  // a return taken for a blank
  bool last_in_time_ = false;     // the last present came back at its blank
  bool waiting_ = false;
};

}  // namespace pc::host
