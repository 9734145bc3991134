// Files for tests: whole-file writes and reads, and a fresh temporary
// directory that is the current directory for the test's lifetime.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace test_files {

// Writes the bytes, creating the parent directories.
inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  if (!p.parent_path().empty()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// The whole file ("" when it cannot be read).
inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names of the entries of the directory, sorted (to see that nothing was
// left behind).
inline std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh directory of its own (mkdtemp): never one of a test running beside
// it, even in another process with the same pid (another container).
class TempDir {
 public:
  TempDir() : old_(std::filesystem::current_path()) {
    std::string dir = (std::filesystem::temp_directory_path() / "karvo_test_XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr)
      throw std::filesystem::filesystem_error("cannot make a temporary directory", dir,
                                              std::error_code(errno, std::generic_category()));
    path_ = dir;
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

}  // namespace test_files
