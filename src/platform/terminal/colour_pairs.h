// The text colours on a terminal: how each of the 16 foreground and 8
// background colours of a screen cell is shown at the terminal's colour depth,
// and the colour pairs of curses, defined as they are first needed.
//
// A screen uses a few of the 128 colour combinations, and many terminals have
// fewer pairs than that (64 with 8 colours, pair 0 fixed to the terminal's own
// colours). A pair is defined on first use; when none is left, every pair that
// no cell on the screen shows is taken back for new colours; when all of them
// are on the screen, the cell is shown as on a terminal without colour
// (reverse and bold) and drawn again at the next change of the screen.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

namespace terminal {

enum class ColourDepth { kNone, k8, k16, k256 };

// From the terminal's number of colours and of colour pairs (pair 0 included).
ColourDepth DepthOf(int colours, int pairs);

// How one cell looks: colours (terminal colour numbers, when `coloured`),
// bold and reverse video.
struct CellLook {
  bool coloured = false;
  short fg = 0, bg = 0;
  bool bold = false, reverse = false;
};

// Screen colours: foreground 0..15 (0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 light grey, 8..15 their bright forms), background 0..7.
CellLook LookOf(ColourDepth depth, int fg, int bg);

class PairTable {
 public:
  explicit PairTable(int pairs);  // the terminal's number of pairs, pair 0 included

  struct Choice {
    short pair = 0;       // 0: no pair left, show the cell without colour
    bool define = false;  // the pair is new to these colours: init_pair it
  };
  // The pair for colours (fg, bg). `mark_shown` sets the entries of the pairs
  // that cells on the screen show now (a vector of Capacity() + 1 entries).
  Choice For(short fg, short bg, const std::function<void(std::vector<bool>&)>& mark_shown);

  int Capacity() const { return capacity_; }

 private:
  int capacity_;                           // pairs 1..capacity_ are ours
  int next_new_ = 1;                       // the lowest pair never defined
  std::vector<short> free_;                // pairs taken back, to define anew
  std::vector<int> colours_of_;            // per pair: its key, or -1
  std::unordered_map<int, short> pair_of_; // key fg * 256 + bg -> pair
};

}  // namespace terminal
