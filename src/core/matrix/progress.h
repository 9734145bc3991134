// The progress tick of long computations: a turning digit at the cursor, and
// the key press that asks the iteration to stop. Main thread only.
#pragma once

#include <cstdint>

// The digit 0..9 that ProgressTick shows next; runs on from call to call.
extern int ProgressDigit;
// Set by ProgressTick when a key below code 33 is pressed (control keys, Space,
// Enter, Esc, an extended key); cleared by the run.
extern bool StopRequest;
// The ticks shown since start-up (tests compare the ticks of two ways of
// doing the same work).
extern uint64_t ProgressTickCount;

// Takes one waiting key, if any (an extended key whole; codes below 33 set
// StopRequest, any other key is consumed without effect), writes ProgressDigit
// at the cursor, leaves the cursor where it was and advances the digit.
void ProgressTick();

// count ticks at once (for work that completes in batches): the digit ends
// where count ticks leave it, and up to count waiting keys are taken, as
// count calls of ProgressTick would; only the last digit is written.
void ProgressTicks(int count);

// While it lives, the first n calls of ProgressTick do nothing: work that is
// done again from its start (after a fault found out of order) ticks only
// beyond the n ticks already shown.
class ProgressTicksShown {
 public:
  explicit ProgressTicksShown(int n);
  ~ProgressTicksShown();
  ProgressTicksShown(const ProgressTicksShown&) = delete;
  ProgressTicksShown& operator=(const ProgressTicksShown&) = delete;
};
