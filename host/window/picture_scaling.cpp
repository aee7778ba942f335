/*
 * Places the 320 x 200 picture in a drawable area and scales it there in software. picture_layout
 * works out a centred rectangle and, for a fractional size, prescale factors; SharpScaler::prepare
 * turns those into a source pair and weight for each output column and row, and scale applies them
 * to a frame. prepare must run before scale whenever the layout changes, because scale takes its
 * output size from the last prepare.
 */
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
  // Cross-multiplying compares the shapes without rounding. For 1000 x 600 and 4:3, 240000 exceeds
  // 192000, so the height limits and the result is 800 x 600.
  if (static_cast<long>(width) * shape_h > static_cast<long>(height) * shape_w) {
    rect.h = std::max(height, 1);
    rect.w = std::max(static_cast<int>(static_cast<long>(rect.h) * shape_w / shape_h), 1);
  } else {
    rect.w = std::max(width, 1);
    rect.h = std::max(static_cast<int>(static_cast<long>(rect.w) * shape_h / shape_w), 1);
  }
  return rect;
}

// Rounds up, for a not negative and b positive: 800 over 320 gives 3.
int ceil_div(int a, int b) { return (a + b - 1) / b; }

}  // namespace

PictureLayout picture_layout(int width, int height, ScaleMode mode, Aspect aspect) {
  // An area of no size is treated as one pixel, so the rectangle is never empty.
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
      // This k assumes square pixels; the taller 4:3 rows may not fit, so it is lowered until they
      // do. For 1920 x 1080, k = 5 needs 6 x 200 = 1200 lines, while k = 4 needs 1000, giving 1280
      // x 1000.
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
  // An odd pixel left over goes to the right or the bottom.
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  // Both axes must be whole multiples to skip the prescale. 800 x 600 is not, as 800 / 320 is 2.5,
  // so it gets factors 3 and 3.
  const bool whole = rect.w % kSourceW == 0 && rect.h % kSourceH == 0;
  if (mode != ScaleMode::Integer && !whole) {
    layout.prescale_x = std::max(ceil_div(rect.w, kSourceW), 1);
    layout.prescale_y = std::max(ceil_div(rect.h, kSourceH), 1);
  }
  return layout;
}

}  // namespace pc::host

namespace pc::host {
namespace {

// Output pixel o of `size` from `source` pixels prescaled by `factor`: the
// linear step samples the prescaled texels at o's centre.
std::vector<SharpScaler::Tap> taps(int size, int source, int factor) {
  std::vector<SharpScaler::Tap> out(static_cast<size_t>(size));
  // A layout without prescale passes 0, which would break the divisions below.
  factor = std::max(factor, 1);
  const int texels = source * factor;
  for (int o = 0; o < size; ++o) {
    SharpScaler::Tap& t = out[static_cast<size_t>(o)];
    // u = (o + 0.5) * texels / size - 0.5, in 1/256ths.
    const long u = ((2L * o + 1) * texels * 256) / (2L * size) - 128;
    // Near the left edge u is negative and near the right edge the neighbour would lie past the
    // end; both are held to existing texels.
    const long i0 = std::clamp(u >> 8, 0L, static_cast<long>(texels - 1));
    const long i1 = std::min(i0 + 1, static_cast<long>(texels - 1));
    t.a = static_cast<uint16_t>(i0 / factor);
    t.b = static_cast<uint16_t>(i1 / factor);
    // Two texels of the same source pixel need no blend. For 320 to 800 with factor 3, output 2
    // has u = 640: texels 2 and 3 belong to source pixels 0 and 1, so the weight is 128, an even
    // mix.
    t.weight = t.a == t.b || u < 0 ? 0 : static_cast<uint16_t>(u & 0xFF);
    if (t.weight == 0) t.b = t.a;
  }
  return out;
}

inline uint32_t blend(uint32_t p, uint32_t q, uint32_t w) {
  if (w == 0) return p;
  // Red and blue are multiplied together, as each has eight free bits above it. The weights add up
  // to 256, so neither spills into the other.
  const uint32_t rb = ((p & 0xFF00FF) * (256 - w) + (q & 0xFF00FF) * w) >> 8 & 0xFF00FF;
  const uint32_t g = ((p & 0x00FF00) * (256 - w) + (q & 0x00FF00) * w) >> 8 & 0x00FF00;
  return 0xFF000000u | rb | g;
}

}  // namespace

void SharpScaler::prepare(const PictureLayout& layout) {
  if (layout.rect.w == width_ && layout.rect.h == height_ && layout.prescale_x == prescale_x_ &&
      layout.prescale_y == prescale_y_)
    return;
  width_ = layout.rect.w;
  height_ = layout.rect.h;
  prescale_x_ = layout.prescale_x;
  prescale_y_ = layout.prescale_y;
  columns_ = taps(width_, Frame::kWidth, prescale_x_);
  rows_ = taps(height_, Frame::kHeight, prescale_y_);
  scaled_rows_.assign(static_cast<size_t>(width_) * Frame::kHeight, 0);
  // The stored rows have the old width, so all are marked as not scaled; -1 matches no serial, as
  // those count up from 1.
  scaled_for_.assign(Frame::kHeight, -1);
}

void SharpScaler::scale(const Frame& frame, uint32_t* out, int pitch) {
  // A new serial makes every stored row stale at once, without clearing them.
  ++frame_serial_;
  uint32_t source[Frame::kWidth];
  // Scales a source row across at most once a frame, though several output rows use it. Each
  // source row has its own slot, so the pointer for a stays valid while b is fetched.
  auto scaled_row = [&](int y) -> const uint32_t* {
    uint32_t* row = &scaled_rows_[static_cast<size_t>(y) * width_];
    if (scaled_for_[static_cast<size_t>(y)] == frame_serial_) return row;
    scaled_for_[static_cast<size_t>(y)] = frame_serial_;
    const uint8_t* rgb = frame.pixel(0, y);
    for (int x = 0; x < Frame::kWidth; ++x, rgb += 3)
      source[x] = 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
    for (int x = 0; x < width_; ++x) {
      const Tap& t = columns_[static_cast<size_t>(x)];
      row[x] = blend(source[t.a], source[t.b], t.weight);
    }
    return row;
  };
  for (int y = 0; y < height_; ++y) {
    const Tap& t = rows_[static_cast<size_t>(y)];
    // pitch counts bytes and may exceed the row's pixels, hence the step through a byte pointer.
    auto* line = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + static_cast<ptrdiff_t>(y) * pitch);
    const uint32_t* a = scaled_row(t.a);
    // Rows inside one source row are plain copies, and the second row is not fetched.
    if (t.weight == 0) {
      std::copy(a, a + width_, line);
      continue;
    }
    const uint32_t* b = scaled_row(t.b);
    // The same arithmetic as blend, with the row's weight fixed for the whole line.
    const uint32_t w = t.weight, v = 256 - w;
    for (int x = 0; x < width_; ++x) {
      const uint32_t p = a[x], q = b[x];
      line[x] = 0xFF000000u | (((p & 0xFF00FF) * v + (q & 0xFF00FF) * w) >> 8 & 0xFF00FF) |
                (((p & 0x00FF00) * v + (q & 0x00FF00) * w) >> 8 & 0x00FF00);
    }
  }
}

}  // namespace pc::host
