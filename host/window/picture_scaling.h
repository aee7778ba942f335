#pragma once
// Where the window puts the PC's 320 x 200 picture, and how it scales it
// (UNCHAINED_SCALE, UNCHAINED_ASPECT).

#include "host/host_settings.h"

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
