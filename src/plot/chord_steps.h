// Keeps every chord of the curve tracer finite. A chord walks from one end to
// the other in steps of 4 pixels, its running point stored as Float; it ends
// early when a step no longer moves the running point (the step lies below
// the spacing of Float numbers there), or when it has taken far more steps
// than its length allows.
#pragma once

#include <cstdint>

#include "platform/base/float.h"

class ChordSteps {
 public:
  // steps: the chord's length divided by its step.
  explicit ChordSteps(Extended steps) : budget_(2 * steps + kSlack) {}

  // Whether the chord may take the next step; moved: whether that step
  // changes the running point.
  bool Next(bool moved) {
    ++taken_;
    return moved && taken_ <= budget_;
  }

 private:
  // Rounding each stored step to the Float spacing changes the number of
  // steps by a factor of at most 3/2, and the last step may be short.
  static constexpr int kSlack = 8;
  Extended budget_;
  int64_t taken_ = 0;
};
