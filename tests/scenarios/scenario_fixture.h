// The whole program run headless in a fresh temporary directory, and script
// steps that wait for a text on the screen before they answer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/common_state.h"
#include "expr/eval_state.h"
#include "platform/headless/headless.h"
#include "stages/program_main.h"
#include "support/test_files.h"

namespace scenario {

namespace fs = std::filesystem;

class ProgramScenario : public ::testing::Test {
 public:
  static void Put(const std::string& name, const std::string& bytes) { test_files::WriteFile(name, bytes); }
  static std::string Get(const std::string& name) { return test_files::ReadFile(name); }

 protected:
  void SetUp() override { DiscardCompiledFunctions(); }
  void TearDown() override {
    DiscardCompiledFunctions();
    ResetCommonState();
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

  // Once the bar waits for a stage: note(), then the key. (note may run more
  // than once before the key is read.)
  void AtBar(uint8_t key, const std::function<void()>& note = [] {}) {
    s_.KeyWhen([this, note] {
      if (ChosenStage != 0 || !s_.ScreenContains("Base  Func")) return false;
      note();
      return true;
    }, key);
  }

  // "Base" to "Init" through the stage bar from the standard files of the
  // user directory `dir` (one function, uncertainties only).
  void EnterProblemFromUserDirectory(const std::string& dir) {
    s_.Key('b');
    Choose("basedata.dat file?", 3);
    Type(" Enter user directory name: ", dir);
    Press("Base  Func", 'f');
    Choose("Enter the function from:", 3);
    Press("Base  Func", 'p');
    Choose("points.dat file", 3);
    Press("Base  Func", 'e');
    Choose("measuring uncertainties only", 1);
    Choose("errors.dat file", 3);
    Press("Base  Func", 'i');
    Choose("params.dat file", 3);
  }

  test_files::TempDir temp_;
  headless::Session s_;
};

}  // namespace scenario
