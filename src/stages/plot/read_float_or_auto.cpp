/*
 * Turns the outcome of an optional number field into a yes-or-no flag.
 */
#include "stages/plot/read_float_or_auto.h"

#include "console/number_field.h"

void ReadFloatOrAuto(Float& value, bool& entered) {
  entered = ReadFloatFieldOf(FloatFieldKind::kOptional, value) == kFieldAccepted;
}
