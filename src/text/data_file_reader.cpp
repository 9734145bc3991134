/*
 * Turns the text of a data file into numbers. SplitWords cuts the text at white space, then
 * ReadFloatValues or ReadInt16Values converts word k into values[k] with the converters of
 * number_parse.h. Both fill the vector with zeros first and go on past a bad word, so its slot
 * stays 0 while the later numbers are still read.
 */
#include "text/data_file_reader.h"

#include <algorithm>

#include "text/number_parse.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

std::vector<std::string> SplitWords(const std::string& bytes) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < bytes.size()) {
    while (i < bytes.size() && IsSpace(bytes[i])) ++i;
    const size_t start = i;
    while (i < bytes.size() && !IsSpace(bytes[i])) ++i;
    if (i > start) words.push_back(bytes.substr(start, i - start));
  }
  return words;
}

ReadOutcome ReadFloatValues(const std::string& bytes, int64_t count, std::vector<Float>& values) {
  if (count < 0) count = 0;
  values.assign(static_cast<size_t>(count), Float(0));
  const std::vector<std::string> words = SplitWords(bytes);
  bool form_error = false;
  const size_t read = std::min(words.size(), static_cast<size_t>(count));
  for (size_t k = 0; k < read; ++k) {
    if (!ConvertFileFloat(words[k], values[k])) form_error = true;
  }
  if (form_error) return ReadOutcome::kFormError;
  // With count 3, "1 2" gives 1, 2, 0 and a count error, while "1 x" has already returned a form
  // error above.
  if (words.size() != static_cast<size_t>(count)) return ReadOutcome::kCountError;
  return ReadOutcome::kOk;
}

ReadOutcome ReadInt16Values(const std::string& bytes, int count, std::vector<int>& values) {
  values.assign(static_cast<size_t>(count < 0 ? 0 : count), 0);
  const std::vector<std::string> words = SplitWords(bytes);
  bool form_error = false;
  for (size_t k = 0; k < values.size() && k < words.size(); ++k) {
    int32_t v = 0;
    if (ConvertInt32(words[k], v, false) && v >= -32768 && v <= 32767) {
      values[k] = v;
    } else {
      form_error = true;
    }
  }
  return form_error ? ReadOutcome::kFormError : ReadOutcome::kOk;
}
