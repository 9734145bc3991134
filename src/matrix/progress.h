// The progress tick of long computations: a turning digit at the cursor, and
// the key press that asks the iteration to stop.
#pragma once

// The digit 0..9 that ProgressTick shows next; runs on from call to call.
extern int ProgressDigit;
// Set by ProgressTick when a key below code 33 is pressed (control keys, Space,
// Enter, Esc, an extended key); cleared by the run.
extern bool StopRequest;

// Takes one waiting key, if any (an extended key whole; codes below 33 set
// StopRequest, any other key is consumed without effect), writes ProgressDigit
// at the cursor, leaves the cursor where it was and advances the digit.
void ProgressTick();
