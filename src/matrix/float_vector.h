// 1-based vectors of Float: element 0 is unused, elements 1..n hold the values.
#pragma once

#include <vector>

#include "platform/base/float.h"

using FloatVector = std::vector<Float>;
using ExtVector = std::vector<Extended>;

// A vector for indices 1..n, zero-filled.
inline FloatVector MakeFloatVector(int n) { return FloatVector(static_cast<size_t>(n) + 1); }
