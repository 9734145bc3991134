// Readable names for the cases of parameterised tests: the case's own
// description in CamelCase, letters and digits only ("ratio exactly 8" gives
// "RatioExactly8"), as GoogleTest wants them.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace test_names {

inline std::string CamelCase(std::string_view what) {
  std::string name;
  bool up = true;
  for (const char c : what) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      name += up ? static_cast<char>(std::toupper(u)) : c;
      up = false;
    } else {
      up = true;
    }
  }
  return name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P of a case type with a
// `what` description. (Give the case type a PrintTo that writes `what` too,
// so that the test list shows it instead of the case's bytes.)
struct ByWhat {
  template <class Info>
  std::string operator()(const Info& info) const {
    return CamelCase(info.param.what);
  }
};

}  // namespace test_names
