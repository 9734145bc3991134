// The screen a result stage finds: a headless session with the text window
// from line 2 and the cursor on line 3, and a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/crt.h"
#include "platform/headless/headless.h"
#include "support/test_files.h"

class ResultsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<headless::Session>();
    crt::Window(1, 2, crt::kScreenCols, crt::kScreenRows);
    crt::GotoXY(1, 3);
  }
  void TearDown() override { session_.reset(); }
  headless::Session& S() { return *session_; }

  // Option `option` of the box whose text holds `text`; *seen (when given)
  // records that the text was on the screen when the box was answered.
  void Answer(const std::string& text, int option, bool* seen = nullptr) {
    headless::Session& s = S();
    auto shown = [&s, text, seen] {
      const bool on_screen = s.ScreenContains(text);
      if (on_screen && seen) *seen = true;
      return on_screen;
    };
    if (option == 1) {
      s.KeyWhen(shown, 13);
      return;
    }
    s.KeyWhen(shown, 24);
    for (int k = 2; k < option; ++k) s.Key(24);
    s.Enter();
  }

  test_files::TempDir temp_;
  std::filesystem::path dir_ = temp_.path();
  std::unique_ptr<headless::Session> session_;
};
