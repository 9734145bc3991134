// The whole program run headless in a fresh temporary directory, and script
// steps that wait for a text on the screen before they answer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/common_state.h"
#include "expr/eval_state.h"
#include "platform/headless/headless.h"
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

  // York (1966), Pearson's data with York's weights w = 1/sigma^2 (the
  // uncertainties 1/sqrt(w) to 16 digits), as the standard files of `dir`.
  static void PutPearsonYork(const std::string& dir) {
    Put(dir + "/basedata.dat", "2 10 1 2\n");
    Put(dir + "/function.1", " a1+a2*x1-x2\r\n");
    Put(dir + "/points.dat",
        "0.0 5.9\n0.9 5.4\n1.8 4.4\n2.6 4.6\n3.3 3.5\n4.4 3.7\n5.2 2.8\n6.1 2.8\n6.5 2.4\n7.4 1.5\n");
    Put(dir + "/errors.dat",
        "0.03162277660168379 1\n0.03162277660168379 0.7453559924999299\n"
        "0.04472135954999579 0.5\n0.03535533905932738 0.3535533905932738\n"
        "0.07071067811865475 0.2236067977499790\n0.1118033988749895 0.2236067977499790\n"
        "0.1290994448735806 0.1195228609334394\n0.2236067977499790 0.1195228609334394\n"
        "0.7453559924999299 0.1\n1 0.04472135954999579\n");
    Put(dir + "/params.dat", "5\n-0.5\n");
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
