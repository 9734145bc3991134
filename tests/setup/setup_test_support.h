// Helpers of the set-up tests: choosing message-box options in a headless
// session and a fresh temporary working directory.
#pragma once

#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/crt.h"
#include "platform/headless/headless.h"

namespace setup_test {

// Chooses option k of the next message box (Down k-1 times, then Enter).
inline headless::Session& Choose(headless::Session& s, int k) {
  for (int i = 1; i < k; ++i) s.Ext(crt::keys::kDown);
  return s.Enter();
}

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
class TempDir {
 public:
  TempDir() : old_(std::filesystem::current_path()) {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("karvo_setup_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

}  // namespace setup_test
