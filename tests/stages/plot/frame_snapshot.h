// A copy of the graphics frame buffer, read by colour in rectangles, and the
// ink of a text or line drawn alone; for tests that check what was drawn.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.h"

namespace plot_test {

struct Rect {
  int x1, y1, x2, y2;  // inclusive
};
inline constexpr Rect kScreen{0, 0, graphics::kWidth - 1, graphics::kHeight - 1};

// The bounding box of the pixels of one colour (empty: count 0).
struct Ink {
  int count = 0;
  int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  bool operator==(const Ink&) const = default;
};

class Frame {
 public:
  Frame() : pixels_(graphics::FramePixels()) {}
  explicit Frame(std::vector<uint8_t> pixels) : pixels_(std::move(pixels)) {}
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

  int At(int x, int y) const {
    if (x < 0 || y < 0 || x >= graphics::kWidth || y >= graphics::kHeight) return 0;
    return pixels_[static_cast<size_t>(y * graphics::kWidth + x)];
  }
  int Count(int colour, Rect r = kScreen) const { return InkOf(colour, r).count; }
  Ink InkOf(int colour, Rect r = kScreen) const {
    Ink ink;
    r = Clipped(r);
    for (int y = r.y1; y <= r.y2; ++y)
      for (int x = r.x1; x <= r.x2; ++x)
        if (At(x, y) == colour) {
          ++ink.count;
          ink.x1 = std::min(ink.x1, x), ink.y1 = std::min(ink.y1, y);
          ink.x2 = std::max(ink.x2, x), ink.y2 = std::max(ink.y2, y);
        }
    return ink;
  }
  // The pixels of one colour in the rectangle, as (x, y) pairs row by row.
  std::vector<std::pair<int, int>> PixelsOf(int colour, Rect r = kScreen) const {
    std::vector<std::pair<int, int>> out;
    r = Clipped(r);
    for (int y = r.y1; y <= r.y2; ++y)
      for (int x = r.x1; x <= r.x2; ++x)
        if (At(x, y) == colour) out.emplace_back(x, y);
    return out;
  }

 private:
  static Rect Clipped(Rect r) {
    return {std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, kScreen.x2), std::min(r.y2, kScreen.y2)};
  }
  std::vector<uint8_t> pixels_;
};

// Starts a blank frame buffer, lets `draw` draw into it and returns the copy.
template <class Draw>
Frame DrawnAlone(Draw draw) {
  graphics::Init();
  draw();
  return Frame();
}

// A text drawn alone in blue at (x, y) with the given size and justification.
inline void DrawTextAt(int x, int y, int size, graphics::HJustify h, graphics::VJustify v, const std::string& text) {
  graphics::SetColor(graphics::kBlue);
  graphics::SetTextSize(size);
  graphics::SetTextJustify(h, v);
  graphics::OutTextXY(x, y, text);
}

// A solid blue line.
inline void DrawLineAt(int x1, int y1, int x2, int y2) {
  graphics::SetColor(graphics::kBlue);
  graphics::SetLinePattern(graphics::kSolidLine);
  graphics::Line(x1, y1, x2, y2);
}

inline int TextWidthAt(const std::string& text, int size) {
  graphics::SetTextSize(size);
  return graphics::TextWidth(text);
}

}  // namespace plot_test
