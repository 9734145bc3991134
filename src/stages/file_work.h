// The reading or writing of a file that may be large (a covariance matrix of
// thousands of coordinates is hundreds of megabytes of text). The work ticks
// the progress digit at the cursor now and then, which takes the keys typed
// meanwhile; once it has ticked, the keys still waiting when it ends are
// discarded too and the cell under the digit is put back, so that nothing
// typed while the file was read or written answers the next question.
#pragma once

#include <functional>

// Runs `work`, which calls FileWorkTick() as it goes (every MiB of text).
void RunFileWork(const std::function<void()>& work);

// One progress tick. A key typed during the work does not ask a later run
// to stop: RunFileWork leaves that request as it found it.
const std::function<void()>& FileWorkTick();
