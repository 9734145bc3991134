// Reading the numbers of a data file: white-space separated decimal numbers,
// the line structure (CR LF or LF) not used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/float.h"

enum class ReadOutcome {
  kOk,
  kFormError,   // a number that was read does not convert
  kCountError,  // too few values, or more than white space after the last
};

// Reads `count` Float values from the text `bytes` into values[0..count-1].
// A value asked for beyond the end of the text reads as 0. A form error wins
// over a count error. `values` is resized to count whatever the outcome.
ReadOutcome ReadFloatValues(const std::string& bytes, int64_t count, std::vector<Float>& values);

// Reads `count` integers (the base data): each must be a decimal integer that
// fits a 16-bit signed integer, else the outcome is a form error; integers
// beyond the end of the text read as 0; what follows them is ignored.
ReadOutcome ReadInt16Values(const std::string& bytes, int count, std::vector<int>& values);

// The white-space separated words of a text, in order.
std::vector<std::string> SplitWords(const std::string& bytes);
