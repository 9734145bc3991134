#include "platform/terminal/colour_pairs.h"

#include <algorithm>

namespace terminal {
namespace {

// The screen's colour numbers to those of curses (COLOR_BLACK 0, COLOR_RED 1,
// COLOR_GREEN 2, COLOR_YELLOW 3, COLOR_BLUE 4, COLOR_MAGENTA 5, COLOR_CYAN 6,
// COLOR_WHITE 7); a 16-colour terminal has the bright forms at 8..15.
constexpr short kBasic[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// The nearest entries of the 256-colour palette to the PC's 16 colours.
constexpr short kXterm256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
// Colour numbers above this do not fit a pair of curses' short numbers.
constexpr int kMostPairs = 32767;

}  // namespace

ColourDepth DepthOf(int colours, int pairs) {
  if (pairs < 2) return ColourDepth::kNone;
  if (colours >= 256) return ColourDepth::k256;
  if (colours >= 16) return ColourDepth::k16;
  if (colours >= 8) return ColourDepth::k8;
  return ColourDepth::kNone;
}

CellLook LookOf(ColourDepth depth, int fg, int bg) {
  fg &= 15, bg &= 7;
  CellLook look;
  switch (depth) {
    case ColourDepth::k256:
      look.coloured = true;
      look.fg = kXterm256[fg], look.bg = kXterm256[bg];
      break;
    case ColourDepth::k16:
      look.coloured = true;
      look.fg = static_cast<short>(kBasic[fg & 7] + (fg & 8)), look.bg = kBasic[bg];
      break;
    case ColourDepth::k8:
      // The bright forms as bold, which most such terminals show bright.
      look.coloured = true;
      look.fg = kBasic[fg & 7], look.bg = kBasic[bg];
      look.bold = (fg & 8) != 0;
      break;
    case ColourDepth::kNone:
      look.reverse = bg > (fg & 7);
      look.bold = (fg & 8) != 0;
      break;
  }
  return look;
}

PairTable::PairTable(int pairs)
    : capacity_(std::clamp(pairs - 1, 0, kMostPairs)), colours_of_(static_cast<size_t>(capacity_) + 1, -1) {}

PairTable::Choice PairTable::For(short fg, short bg, const std::function<void(std::vector<bool>&)>& mark_shown) {
  const int key = fg * 256 + bg;
  const auto known = pair_of_.find(key);
  if (known != pair_of_.end()) return Choice{known->second, false};
  if (free_.empty() && next_new_ > capacity_) {
    // Every pair is defined: take back those that no cell shows.
    std::vector<bool> shown(static_cast<size_t>(capacity_) + 1, false);
    mark_shown(shown);
    for (int pair = capacity_; pair >= 1; --pair) {
      const int old = colours_of_[static_cast<size_t>(pair)];
      if (shown[static_cast<size_t>(pair)] || old < 0) continue;
      pair_of_.erase(old);
      colours_of_[static_cast<size_t>(pair)] = -1;
      free_.push_back(static_cast<short>(pair));
    }
  }
  short pair = 0;
  if (!free_.empty()) {
    pair = free_.back();
    free_.pop_back();
  } else if (next_new_ <= capacity_) {
    pair = static_cast<short>(next_new_++);
  } else {
    return Choice{};
  }
  colours_of_[static_cast<size_t>(pair)] = key;
  pair_of_[key] = pair;
  return Choice{pair, true};
}

}  // namespace terminal
