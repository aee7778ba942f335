#include "host/window/picture_scaling.h"

#include <algorithm>

namespace pc::host {
namespace {

constexpr int kSourceW = 320, kSourceH = 200;

// Rows of the 4:3 picture for k pixels across a source pixel: 1.2 k, rounded.
int rows_for(int k, Aspect aspect) { return aspect == Aspect::Square ? k : (12 * k + 5) / 10; }

// The largest rectangle of shape shape_w:shape_h inside width x height.
PictureRect fit_shape(int width, int height, int shape_w, int shape_h) {
  PictureRect rect;
  if (static_cast<long>(width) * shape_h > static_cast<long>(height) * shape_w) {
    rect.h = std::max(height, 1);
    rect.w = std::max(static_cast<int>(static_cast<long>(rect.h) * shape_w / shape_h), 1);
  } else {
    rect.w = std::max(width, 1);
    rect.h = std::max(static_cast<int>(static_cast<long>(rect.w) * shape_h / shape_w), 1);
  }
  return rect;
}

int ceil_div(int a, int b) { return (a + b - 1) / b; }

}  // namespace

PictureLayout picture_layout(int width, int height, ScaleMode mode, Aspect aspect) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const int shape_w = kSourceW, shape_h = aspect == Aspect::Square ? kSourceH : 240;
  PictureLayout layout;
  PictureRect& rect = layout.rect;
  switch (mode) {
    case ScaleMode::Stretch:
      rect = {0, 0, width, height};
      break;
    case ScaleMode::Integer: {
      int k = std::min(width / kSourceW, height / kSourceH);
      while (k >= 1 && rows_for(k, aspect) * kSourceH > height) --k;
      if (k >= 1)
        rect = {0, 0, k * kSourceW, rows_for(k, aspect) * kSourceH};
      else
        rect = fit_shape(width, height, shape_w, shape_h);
      break;
    }
    case ScaleMode::Sharp:
      rect = fit_shape(width, height, shape_w, shape_h);
      break;
  }
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  const bool whole = rect.w % kSourceW == 0 && rect.h % kSourceH == 0;
  if (mode != ScaleMode::Integer && !whole) {
    layout.prescale_x = std::max(ceil_div(rect.w, kSourceW), 1);
    layout.prescale_y = std::max(ceil_div(rect.h, kSourceH), 1);
  }
  return layout;
}

}  // namespace pc::host
