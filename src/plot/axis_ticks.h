// The axes of the graph: the graph range rounded outward to round tick values,
// and the plot box shrunk so that the ratio of the two scales stays.
//
// Each axis is worked in "scaled units", the user's units divided by 10^e:
// every number written on the axis is below 10 in magnitude and stands for
// the number times 10^e, shown as "*10" with a raised e.
#pragma once

#include <string>

#include "platform/base/float.h"

// One axis once its bounds are rounded to ticks.
struct AxisTicks {
  int e = 0;       // the numbers stand for number * 10^e (0: no "*10")
  int kd = 0;      // the numbers are written with kd + 1 decimals
  Float step = 0;  // tick step in scaled units; 0 for an axis of zero width
  int count = 0;   // tick intervals from the rounded min to the rounded max
};

// Rounds min..max (user units on entry, min <= max) outward to ticks of 0.5,
// 0.2 or 0.1 times a power of ten; on return the bounds are in scaled units.
// An axis of zero width keeps its bounds and gets step 0 and count 0. Where a
// bound cannot be resolved at the tick step, or the next tick would lie beyond
// the largest Float, the rounding of that bound ends and the bound keeps its
// value.
AxisTicks RoundAxisToTicks(Float& min, Float& max);

// The number written for the scaled value v: fixed with kd + 1 decimals, at
// least 4 characters (blanks in front), "*10" after it when e is not 0. A
// value that rounds to zero is written without a minus sign.
std::string AxisNumberText(Extended v, const AxisTicks& ticks);

// direction -1: x bounds times 10^ex and y bounds times 10^ey; any other
// direction: times 10^-ex and 10^-ey. Each power is applied as single
// multiplications or divisions, each result stored as a Float (a result
// beyond the largest Float is stored as the largest Float).
void ScaleRangesByPow10(int direction, int ex, int ey, Float& xmin, Float& xmax, Float& ymin, Float& ymax);

// Both axes rounded to ticks and the box fitted to them.
struct AxesFrame {
  AxisTicks x, y;
  int left = 0, top = 0, width = 0, height = 0;  // the box, in screen pixels
};

// Rounds the graph range to ticks and shrinks the box (margins left, right,
// bottom, top in pixels from the edges of a screen of max_x x max_y) in one
// direction so that the ratio of the pixels per unit of x and of y stays.
// The range is left in scaled units, the margins are those of the box left.
AxesFrame FitAxesToBox(Float& xmin, Float& xmax, Float& ymin, Float& ymax, int& left, int& right, int& bottom, int& top,
                       int max_x, int max_y);
