// The mouse as the program reads it. A terminal reports a press and its
// release in one write when the click is fast (a tap, xdotool), so a state
// read now and then would miss the press. Every change of the buttons is kept
// in order, and each reading takes the next one: a press is always seen
// before its release. Moves without a change of the buttons only update the
// position (of the newest state kept, or of the current one when none is
// waiting), so motion never fills the queue.
#pragma once

#include <cstddef>
#include <deque>

#include "platform/crt.h"

namespace terminal {

class MouseQueue {
 public:
  // Beyond this many waiting states (the program has not read the mouse for a
  // long time) the oldest passes unseen; the buttons end as reported.
  static constexpr size_t kMostWaiting = 64;

  // A report: the pointer at (x, y) pixels; the buttons of `pressed` went
  // down, then those of `released` up (bits as in crt::MouseState).
  void Report(int x, int y, int pressed, int released);
  // The next state in order, or the current one when none waits.
  crt::MouseState Take();
  // Where the terminal's pointer is now and its buttons, as last reported.
  crt::MouseState Newest() const;
  // Moves the current position (the states waiting keep theirs).
  void MoveTo(int x, int y);
  size_t Waiting() const { return waiting_.size(); }

 private:
  struct Entry {
    crt::MouseState state;
    bool moved = false;  // a move only: the buttons as in the state before
  };
  void Push(const crt::MouseState& state, bool moved);

  crt::MouseState current_;
  std::deque<Entry> waiting_;
};

}  // namespace terminal
