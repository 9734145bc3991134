// A problem loaded straight into the common state, as the input stages "Base"
// to "Init" leave it, with compiled functions, in a fresh temporary directory
// and on a headless screen; and the script steps of the Run stage's dialogs.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/common_state.h"
#include "engine/fit_checks.h"
#include "engine/iteration.h"
#include "engine/run_problem.h"
#include "expr/code_gen.h"
#include "expr/eval_state.h"
#include "expr/evaluator.h"
#include "matrix/progress.h"
#include "platform/base/exit_handler.h"
#include "platform/base/float_traits.h"
#include "platform/headless/headless.h"
#include "stages/program_main.h"
#include "stages/screen_reports.h"
#include "stages/stage_actions.h"
#include "stages/stage_flags.h"

namespace run_test {

namespace fs = std::filesystem;

// Fills the common state from p; a text that does not compile fails the test.
inline bool LoadProblem(const Problem& p) {
  const std::string refusal = LoadProblemState(p);
  EXPECT_EQ(refusal, "");
  return refusal.empty();
}

// The flags after "Base".."Init" were completed (and, with run, a run made).
inline StageFlags ReadyFlags(bool run = false, bool run_ok = true) {
  StageFlags f;
  for (int k = 1; k <= 6; ++k) f.valid[static_cast<size_t>(k)] = true;
  f.fresh[6] = !run;
  f.valid[7] = run;
  f.fresh[7] = run && run_ok;
  return f;
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("karvo-run-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(dir_ / "LAST");
    fs::current_path(dir_);
    session_ = std::make_unique<headless::Session>();
    crt::Window(1, 2, crt::kScreenCols, crt::kScreenRows);
    flags_ = StageFlags{};
  }
  void TearDown() override {
    session_.reset();
    DiscardCompiledFunctions();
    ResetCommonState();
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  headless::Session& S() { return *session_; }

  // The problem as the input stages leave it, ready for a new run.
  bool Load(const Problem& p) {
    flags_ = ReadyFlags();
    return LoadProblem(p);
  }

  // Option k of the box now on the screen (Ctrl+X moves the bar down).
  void Option(int k) {
    for (int j = 1; j < k; ++j) S().Key(24);
    S().Enter();
  }
  // Answers of the iteration menu.
  void Precision01() { Option(1); }
  void PrecisionFloat() { Option(2); }
  void Iterations(int count) {
    Option(3);
    S().Wait(1).Line(std::to_string(count));  // the field flushes the keys typed ahead
  }

  // Runs the stage with the current flags and moves the flags on as the stage
  // loop does.
  StageResult Run() {
    const StageResult r = RunStageAction(flags_);
    flags_ = NextStageFlags(flags_, kStageRun, r);
    return r;
  }

  static void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }

  StageFlags flags_;
  fs::path old_, dir_;
  ScreenReports screen_reports_;
  std::unique_ptr<headless::Session> session_;
};

}  // namespace run_test
