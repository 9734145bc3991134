#include "platform/terminal/mouse_queue.h"

namespace terminal {

void MouseQueue::Push(const crt::MouseState& state, bool moved) {
  if (waiting_.size() >= kMostWaiting) {
    current_ = waiting_.front().state;
    waiting_.pop_front();
  }
  waiting_.push_back(Entry{state, moved});
}

void MouseQueue::Report(int x, int y, int pressed, int released) {
  const int before = Newest().buttons;
  const int after_press = before | pressed;
  const int after_release = after_press & ~released;
  bool changed = false;
  if (after_press != before) {
    Push(crt::MouseState{x, y, after_press}, false);
    changed = true;
  }
  if (after_release != after_press) {
    Push(crt::MouseState{x, y, after_release}, false);
    changed = true;
  }
  if (changed) return;
  if (waiting_.empty()) {
    current_.x = x, current_.y = y;
  } else if (waiting_.back().moved) {
    waiting_.back().state.x = x, waiting_.back().state.y = y;
  } else {
    Push(crt::MouseState{x, y, before}, true);
  }
}

crt::MouseState MouseQueue::Take() {
  if (!waiting_.empty()) {
    current_ = waiting_.front().state;
    waiting_.pop_front();
  }
  return current_;
}

crt::MouseState MouseQueue::Newest() const { return waiting_.empty() ? current_ : waiting_.back().state; }

void MouseQueue::MoveTo(int x, int y) { current_.x = x, current_.y = y; }

}  // namespace terminal
