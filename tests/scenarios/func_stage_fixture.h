// A Func stage in a fresh temporary directory with a headless screen, and the
// script steps its dialogs need.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "expr/eval_state.h"
#include "expr/instruction.h"
#include "platform/headless/headless.h"
#include "scenarios/scenario_fixture.h"
#include "stages/setup/func_stage.h"

namespace func_stage_test {

namespace fs = std::filesystem;

class FuncStageTest : public scenario::ProgramScenario {
 protected:
  void SetUp() override {
    ProgramScenario::SetUp();
    fs::create_directories("LAST");
    // FunctionParams is shared by all tests of the process, so parameters found by an earlier test
    // would otherwise still be in the sets.
    for (IndexSet& set : FunctionParams) set.Clear();
  }
  void TearDown() override {
    // Checked here as well because a failed ASSERT leaves the test body before its own check.
    EXPECT_TRUE(s_.ScriptDone()) << "script steps left over";
    ProgramScenario::TearDown();
  }

  void PressWhen(const std::string& text, uint8_t key) { Press(text, key); }
  void Menu(const std::string& title, int option) { Choose(title, option); }
  // Waits for no text of its own, so the step before it has to bring up the prompt.
  void Typed(const std::string& line) { s_.Line(line); }
  void AnyKey() { PressWhen("Press any key...", ' '); }

  // Runs the dialogs for nf functions on the script queued so far, so every step must be queued
  // before the call.
  bool Run(int d, int nf, int r) { return EnterFunctions(d, nf, r, FunctionParams, user_dir_); }

  // Read and changed by the stage: empty means that no directory is named yet, and a name accepted
  // in a dialog is found here after Run.
  std::string user_dir_;
};

inline bool SameOperand(const OperandRef& a, const OperandRef& b) { return a == b; }

// Two compiled functions are the same program: the same instructions and the
// same constants.
inline ::testing::AssertionResult SameCompiled(const CompiledFunction& a, const CompiledFunction& b) {
  // Equal counts let the loops below index both functions by the counts of a.
  if (a.Count != b.Count || a.ConstCount != b.ConstCount)
    return ::testing::AssertionFailure() << "counts " << a.Count << "/" << a.ConstCount << " vs " << b.Count << "/"
                                         << b.ConstCount;
  // Two functions that both failed to compile have equal counts and would otherwise pass as the
  // same.
  if (a.Count < 1) return ::testing::AssertionFailure() << "not compiled";
  // Instructions and constants are numbered from 1; element 0 is not compared.
  for (int j = 1; j <= a.Count; ++j) {
    const Instruction& x = a.Code[static_cast<size_t>(j)];
    const Instruction& y = b.Code[static_cast<size_t>(j)];
    if (x.Opcode != y.Opcode || !SameOperand(x.Arg1, y.Arg1) || !SameOperand(x.Arg2, y.Arg2) ||
        !SameOperand(x.Arg3, y.Arg3) || x.IntArg1 != y.IntArg1 || x.IntArg2 != y.IntArg2)
      return ::testing::AssertionFailure() << "instruction " << j << " differs";
  }
  for (int c = 1; c <= a.ConstCount; ++c) {
    const ConstantSlot& x = a.Constants[static_cast<size_t>(c)];
    const ConstantSlot& y = b.Constants[static_cast<size_t>(c)];
    // Compared exactly, with no tolerance, as the same text must give the same constants in the
    // same order.
    if (x.value != y.value || x.integer != y.integer) return ::testing::AssertionFailure() << "constant " << c;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace func_stage_test
