// Reading the numbers of a data file: white-space separated decimal numbers,
// the line structure (CR LF or LF) not used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/float.h"

enum class ReadOutcome {
  kOk,
  kFormError,   // a number that was read does not convert
  kCountError,  // too few values, or more than white space after the last
};

// A long read calls its tick once for every kTickBytes of text it has gone
// through, so that the caller can show that the work goes on.
constexpr size_t kTickBytes = size_t{1} << 20;
using WorkTick = std::function<void()>;

// The white-space separated words of a text, one by one, without copies.
class WordReader {
 public:
  explicit WordReader(std::string_view text) : text_(text) {}
  WordReader(std::string_view text, const WorkTick& tick) : text_(text), tick_(tick ? &tick : nullptr) {}
  // The next word; false after the last one.
  bool Next(std::string_view& word) {
    const char* const data = text_.data();
    const size_t size = text_.size();
    size_t i = pos_;
    while (i < size && IsSpace(data[i])) ++i;
    if (i >= size) {
      pos_ = size;
      return false;
    }
    const size_t start = i;
    while (i < size && !IsSpace(data[i])) ++i;
    pos_ = i;
    word = std::string_view(data + start, i - start);
    if (i >= next_tick_) {
      next_tick_ = i + kTickBytes;
      if (tick_ != nullptr) (*tick_)();
    }
    return true;
  }

  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

 private:
  std::string_view text_;
  const WorkTick* tick_ = nullptr;
  size_t pos_ = 0;
  size_t next_tick_ = kTickBytes;
};

// Reads `count` Float values from the text `bytes` into values[0..count-1].
// A value asked for beyond the end of the text reads as 0. A form error wins
// over a count error. `values` is resized to count whatever the outcome.
ReadOutcome ReadFloatValues(const std::string& bytes, int64_t count, std::vector<Float>& values,
                            const WorkTick& tick = {});

// Reads `count` integers (the base data): each must be a decimal integer that
// fits a 16-bit signed integer, else the outcome is a form error; integers
// beyond the end of the text read as 0; what follows them is ignored.
ReadOutcome ReadInt16Values(const std::string& bytes, int count, std::vector<int>& values);

// The white-space separated words of a text, in order.
std::vector<std::string> SplitWords(const std::string& bytes);
