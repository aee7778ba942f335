#pragma once
// Where the window puts the PC's 320 x 200 picture, and how it scales it
// (UNCHAINED_SCALE, UNCHAINED_ASPECT).

#include <cstdint>
#include <vector>

#include "host/host_settings.h"
#include "platform/vga/frame.h"

namespace pc::host {

// Where the picture lands in a drawable area.
struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct PictureLayout {
  PictureRect rect;
  // Sharp scaling: the whole multiples the picture is first scaled by, each
  // axis (nearest pixel), before the smooth step to rect; 0 when the picture
  // goes to rect in one nearest-pixel step (rect is a whole multiple).
  int prescale_x = 0, prescale_y = 0;
};

// The picture's layout in a drawable area of width x height pixels, centred:
//   Integer: the largest whole multiples of 320 and 200 that fit, square
//            pixels (k x k) or, at 4:3, k across and the whole number nearest
//            1.2 k down; a window smaller than 320 x 200 gets the shape fitted
//   Sharp:   the largest rectangle of the aspect's shape that fits, reached
//            from the smallest whole multiples at least as large
//   Stretch: the whole area
PictureLayout picture_layout(int width, int height, ScaleMode mode, Aspect aspect);

}  // namespace pc::host

namespace pc::host {

// Sharp scaling in software: the frame to the layout's rectangle as the two
// steps would give it (whole multiples by nearest pixel, then a linear step
// between texel centres), in one pass: each pixel of the rectangle is one
// source pixel, or a blend of two neighbouring ones where it straddles their
// edge (horizontally, vertically, or both).
class SharpScaler {
 public:
  // The weights for a layout; rebuilt only when it changes.
  void prepare(const PictureLayout& layout);
  // Writes the rectangle's pixels as 32-bit 0xAARRGGBB, pitch bytes a row.
  void scale(const Frame& frame, uint32_t* out, int pitch);

  struct Tap {
    uint16_t a = 0, b = 0;  // the source pixels (columns or rows) blended
    uint16_t weight = 0;    // of b, in 256ths
  };
  const std::vector<Tap>& columns() const { return columns_; }
  const std::vector<Tap>& rows() const { return rows_; }

 private:
  int width_ = 0, height_ = 0, prescale_x_ = 0, prescale_y_ = 0;
  std::vector<Tap> columns_, rows_;
  std::vector<uint32_t> scaled_rows_;   // each source row scaled across, as needed
  std::vector<int> scaled_for_;         // which frame's row each holds (-1: none)
  int frame_serial_ = 0;
};

}  // namespace pc::host
