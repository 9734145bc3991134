// The progress tick of long computations, and the key press that asks the
// iteration to stop, as the installed progress display shows and reads them
// (the start-up installs the screen's: a turning digit at the cursor and the
// keyboard). While no display is installed the ticks are only counted and no
// stop is ever asked for. Main thread only.
#pragma once

#include <cstdint>

// The digit 0..9 that ProgressTick shows next; runs on from call to call.
extern int ProgressDigit;
// Set when the display reports a key below code 33 (control keys, Space,
// Enter, Esc, an extended key); cleared by the run.
extern bool StopRequest;
// The ticks shown since start-up (tests compare the ticks of two ways of
// doing the same work).
extern uint64_t ProgressTickCount;

// Where the ticks are shown and the stop key is read.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  // count ticks at once, the last of them showing `digit`: takes up to count
  // waiting keys (an extended key whole) and shows the digit. Answers whether
  // one of the keys asked to stop.
  virtual bool ShowTicks(int count, int digit) = 0;
};

// Makes `display` the one ticks are shown on and answers the previous one
// (nullptr: none, the start).
ProgressDisplay* InstallProgressDisplay(ProgressDisplay* display);

// One tick: the display takes one waiting key, if any (codes below 33 set
// StopRequest, any other key is consumed without effect), and shows
// ProgressDigit; the digit advances.
void ProgressTick();

// count ticks at once (for work that completes in batches): the digit ends
// where count ticks leave it, and up to count waiting keys are taken, as
// count calls of ProgressTick would; only the last digit is shown.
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
