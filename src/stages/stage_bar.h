// The stage bar on screen line 1: fourteen stages chosen with the arrows and
// Enter, a hot letter, or a mouse click; stages whose prerequisites are
// missing are dimmed and answer with a short tone.
#pragma once

#include <array>
#include <cstdint>

#include "stages/stage_flags.h"

struct StageBarEntry {
  const char* name;
  int first_column;  // screen column of its first character on line 1
  int hot_position;  // of its hot letter within the name, 1-based
};
extern const std::array<StageBarEntry, kStageCount + 1> kStageBar;  // [1..14]

// The highlighted stage, 1..14: 1 at start, afterwards the stage chosen last.
extern int StageCursor;

// The stage a click on column 1..80 of line 1 chooses; 0 for none.
int StageAtColumn(int column);
// The stage a key chooses, in either letter case; 0 for none. "!" and "1"
// choose "!".
int StageForKey(uint8_t key);

// Draws the bar and waits until an enabled stage is chosen; answers it. The
// caller's output window, cursor position and text colour come back unchanged.
int SelectStage(const StageFlags& flags);
