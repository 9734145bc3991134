// The program's entry: start-up in a fixed order, then the stage loop until a
// confirmed "Quit".
#pragma once

#include "stages/stage_flags.h"

// The stage chosen on the bar while its action runs; 0 otherwise.
extern int ChosenStage;

// The stage flags of the running program.
const StageFlags& CurrentStageFlags();

// Runs the start-up and the stage loop on the installed console and answers
// the exit status: 0 after a confirmed "Quit", the run-time error code after a
// fault.
int ProgramMain();
