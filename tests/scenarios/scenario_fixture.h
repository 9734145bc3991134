// The whole program run headless in a fresh temporary directory, and script
// steps that wait for a text on the screen before they answer.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/common_state.h"
#include "expr/eval_state.h"
#include "platform/headless/headless.h"

namespace scenario {

namespace fs = std::filesystem;

class ProgramScenario : public ::testing::Test {
 public:
  static void Put(const std::string& name, const std::string& bytes) {
    const fs::path p(name);
    if (!p.parent_path().empty()) fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string Get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 protected:
  void SetUp() override {
    old_ = fs::current_path();
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("karvo-scenario-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
    DiscardCompiledFunctions();
  }
  void TearDown() override {
    DiscardCompiledFunctions();
    ResetCommonState();
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Once the screen shows `text`: option k of the box (Down k-1 times, Enter).
  void Choose(const std::string& text, int k) {
    Press(text, k == 1 ? '\r' : 24);
    for (int j = 2; j < k; ++j) s_.Key(24);
    if (k > 1) s_.Enter();
  }
  // Once the screen shows `text`: the key.
  void Press(const std::string& text, uint8_t key) {
    s_.KeyWhen([this, text] { return s_.ScreenContains(text); }, key);
  }
  // Once the screen shows `text`: the line typed and Enter.
  void Type(const std::string& text, const std::string& line) {
    if (line.empty()) {
      Press(text, '\r');
      return;
    }
    Press(text, static_cast<uint8_t>(line[0]));
    s_.Line(line.substr(1));
  }

  headless::Session s_;
  fs::path old_;
  fs::path dir_;
};

}  // namespace scenario
