// Helpers of the plot tests on the screen: the message boxes read off a
// headless screen, and script steps that answer them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/crt.h"
#include "platform/headless/headless.h"
#include "plot/plot_points.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"

namespace plot_test {

// A message box as the screen shows it: the text lines (blanks around them
// removed) and the options (trailing blanks removed), each joined with ";".
struct Box {
  std::string text, options;
  bool operator==(const Box&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "{\"" << b.text << "\", \"" << b.options << "\"}";
}

// The box on the screen (empty when there is none): the frame's top-left
// corner, its rows down to the bottom corner, the separator between text and
// options.
inline Box BoxOnScreen(const headless::Session& s) {
  constexpr uint8_t kTopLeft = 201, kTopRight = 187, kBottomLeft = 200, kSeparator = 204;
  Box box;
  for (int y = 1; y <= crt::kScreenRows; ++y) {
    for (int x = 1; x <= crt::kScreenCols; ++x) {
      if (s.CellAt(x, y).ch != kTopLeft) continue;
      int right = x + 1;
      while (right <= crt::kScreenCols && s.CellAt(right, y).ch != kTopRight) ++right;
      bool options = false;
      std::vector<std::string> text, opts;
      for (int row = y + 1; row <= crt::kScreenRows && s.CellAt(x, row).ch != kBottomLeft; ++row) {
        if (s.CellAt(x, row).ch == kSeparator) {
          options = true;
          continue;
        }
        std::string inner = s.Row(row).substr(static_cast<size_t>(x), static_cast<size_t>(right - x - 1));
        while (!inner.empty() && inner.back() == ' ') inner.pop_back();
        if (options) {
          opts.push_back(inner.empty() ? inner : inner.substr(1));  // options start one column in
        } else {
          const size_t first = inner.find_first_not_of(' ');
          text.push_back(first == std::string::npos ? "" : inner.substr(first));
        }
      }
      auto join = [](const std::vector<std::string>& v) {
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) out += (i ? ";" : "") + v[i];
        return out;
      };
      box.text = join(text);
      box.options = join(opts);
      return box;
    }
  }
  return box;
}

// Script steps that answer the dialogs of a plot and note every box answered.
class Script {
 public:
  explicit Script(headless::Session& s) : s_(s) {}

  // Once a box whose text begins with `text_start` is up: notes it, then
  // chooses option k (Down k-1 times, Enter).
  Script& Choose(const std::string& text_start, int k) {
    auto noted = std::make_shared<bool>(false);
    s_.KeyWhen(
        [this, text_start, noted] {
          if (*noted) return true;
          const Box b = BoxOnScreen(s_);
          if (b.text.rfind(text_start, 0) != 0) return false;
          boxes_.push_back(b);
          *noted = true;
          return true;
        },
        k == 1 ? '\r' : 24);
    for (int j = 2; j < k; ++j) s_.Key(24);
    if (k > 1) s_.Enter();
    return *this;
  }
  // A field: the text typed and Enter ("" for Enter alone). The pause lets
  // the field discard the keys waiting when it starts.
  Script& Field(const std::string& text) {
    s_.Wait(1).Line(text);
    return *this;
  }
  // Ends the display of a graph once it has been shown a moment (the wait
  // loop discards the keys waiting when it starts), with a blank.
  Script& EndGraph() {
    auto since = std::make_shared<int64_t>(-1);
    s_.KeyWhen(
        [this, since] {
          if (!GraphicsActive) return false;
          if (*since < 0) *since = static_cast<int64_t>(s_.NowMs());
          return static_cast<int64_t>(s_.NowMs()) >= *since + 100;
        },
        ' ');
    return *this;
  }

  const std::vector<Box>& Boxes() const { return boxes_; }

 private:
  headless::Session& s_;
  std::vector<Box> boxes_;
};

// The settings start as at program start, in every test.
class PlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlotSettings();
    crt::Window(1, 2, crt::kScreenCols, crt::kScreenRows);
  }
  void TearDown() override { ResetPlotSettings(); }

  headless::Session s_;
  Script script_{s_};
};

}  // namespace plot_test
