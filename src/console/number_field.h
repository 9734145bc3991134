// The number editors of the data-entry dialogs and the displays that write a
// number only when it fits on the rest of the screen line. They work at the
// text cursor inside the current output window.
#pragma once

#include <cstdint>

#include "platform/base/float.h"

// Outcome of ReadFloatField.
enum FieldStatus : int {
  kFieldAccepted = 0,  // a value was accepted
  kFieldNoRoom = 1,    // the field could not be completed on this line
  kFieldRepeat = 2,    // the user asked to repeat the stage
  kFieldEmpty = 3,     // Enter alone on an optional field: nothing entered
};

// The two kinds of Float field. A data-entry field (ReadFloatField) refuses an
// empty entry and offers "Retry ? ;Repeat the stage ? " after a wrong one. An
// optional field (the plot's range fields) takes Enter alone as "nothing
// entered", without a message, and offers "Retry ? ;Quit ? " after a wrong
// entry: "Quit ?" asks the quit question, and either way the field is read
// again.
enum class FloatFieldKind { kDataEntry, kOptional };

// Reads one typed line as a 16-bit integer; asks again after a wrong entry
// ("Quit ?" there leads to the quit question). The cursor ends behind the
// typed text on its line.
void ReadIntegerField(int16_t& x);

// The values a Float field or a data file accepts beyond the number's form.
enum class ValueRange {
  kAny,
  kUncertainty,  // s >= 0 (0: an exact coordinate) whose square s^2 fits Float (and is not 0 for s > 0)
  kCorrelation,  // -1 <= r <= 1
};
bool WithinRange(Float x, ValueRange range);

// Reads one Float typed key by key at the cursor (up to Enter, the window's
// right edge or 30 characters). x changes only when a value is accepted; a
// value outside `range` is refused like an entry of the wrong form. Extended
// keys (arrows, function keys) and Esc are not part of a number: they are
// ignored.
void ReadFloatField(Float& x, int& status, ValueRange range = ValueRange::kAny);
// The same editor for either kind of field; answers its FieldStatus.
int ReadFloatFieldOf(FloatFieldKind kind, Float& x, ValueRange range = ValueRange::kAny);

// Write the decimal text of n, or the compact text of x (see CompactText),
// at the cursor when the cursor column c satisfies c < w - len - 1 (w the
// window width, len the text's length); shown tells whether it was written.
void ShowIntegerIfRoom(int32_t n, bool& shown);
void ShowFloatIfRoom(Float x, bool& shown);

// Width of the current output window in columns.
int WindowWidth();
