#include "text/data_file_reader.h"

#include <algorithm>

#include "text/number_parse.h"

std::vector<std::string> SplitWords(const std::string& bytes) {
  std::vector<std::string> words;
  WordReader reader(bytes);
  std::string_view word;
  while (reader.Next(word)) words.emplace_back(word);
  return words;
}

ReadOutcome ReadFloatValues(const std::string& bytes, int64_t count, std::vector<Float>& values, const WorkTick& tick) {
  if (count < 0) count = 0;
  values.assign(static_cast<size_t>(count), Float(0));
  WordReader reader(bytes, tick);
  std::string_view word;
  bool form_error = false;
  int64_t k = 0;  // words seen
  for (; reader.Next(word); ++k) {
    if (k < count && !ConvertFileFloat(word, values[static_cast<size_t>(k)])) form_error = true;
  }
  if (form_error) return ReadOutcome::kFormError;
  if (k != count) return ReadOutcome::kCountError;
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
