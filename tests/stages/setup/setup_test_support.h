// Helpers of the set-up tests: choosing message-box options in a headless
// session and a fresh temporary working directory.
#pragma once

#include "support/test_files.h"

#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/crt.h"
#include "platform/headless/headless.h"
#include "support/message_box_keys.h"

namespace setup_test {

using message_box_keys::Choose;

// The screen rows with their trailing blanks removed, joined with '\n'.
inline std::string TrimmedScreen(const headless::Session& s) {
  std::string out;
  for (int row = 1; row <= crt::kScreenRows; ++row) {
    std::string r = s.Row(row);
    while (!r.empty() && r.back() == ' ') r.pop_back();
    out += r + "\n";
  }
  return out;
}

// A new empty directory that is the current directory while the object lives.
using TempDir = test_files::TempDir;

}  // namespace setup_test
