// The "Plot" stage driven through the stage bar: York's straight line entered
// and fitted, the default plot taken, and script steps that look at the graph
// (a copy of the frame buffer) and at the text screen while the program runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "console/console.h"
#include "platform/crt.h"
#include "platform/graphics.h"
#include "plot/plot_settings.h"
#include "scenarios/scenario_fixture.h"
#include "stages/plot/plot_test_support.h"
#include "stages/program_main.h"
#include "support/pearson_york.h"

namespace scenario {

// The cells of the output window (screen rows 2 to 25), row by row.
using OutputWindow = std::vector<crt::Cell>;

class PlotScenario : public ProgramScenario {
 protected:
  void TearDown() override {
    ResetPlotSettings();
    ProgramScenario::TearDown();
  }

  // Once a graph has been on the graphics screen a moment (the wait loop
  // discards the keys waiting when it starts): note(), then the key, as at
  // the bar.
  void AtGraph(uint8_t key, const std::function<void()>& note = [] {}) {
    auto since = std::make_shared<int64_t>(-1);
    s_.KeyWhen([this, since, note] {
      if (!GraphicsActive) return false;
      if (*since < 0) *since = static_cast<int64_t>(s_.NowMs());
      if (static_cast<int64_t>(s_.NowMs()) < *since + 100) return false;
      note();
      return true;
    }, key);
  }
  // Ends a graph on the graphics screen with a blank; without a graphics
  // screen the blank reaches the bar, which ignores it.
  void EndGraph() {
    auto since = std::make_shared<int64_t>(-1);
    s_.KeyWhen([this, since] {
      if (!GraphicsActive) return ChosenStage == 0;
      if (*since < 0) *since = static_cast<int64_t>(s_.NowMs());
      return static_cast<int64_t>(s_.NowMs()) >= *since + 100;
    }, ' ');
  }

  // York's problem from the files of the user directory "data", and its fit
  // with the Float precision rule.
  void EnterYork() {
    pearson_york::PutFiles("data");
    EnterProblemFromUserDirectory("data");
  }
  void Fit() {
    AtBar('r');
    Choose("Iterate until", 2);
  }
  // "Plot" with the default settings, the output window noted at the bar.
  void DefaultPlot(OutputWindow& before) {
    AtBar('l', [this, &before] { before = Window(); });
    script_.Choose("Graph with :", 1);
  }
  // The graph noted once it is shown, then the first Esc (which saves it)
  // and the box that names the file acknowledged, then the second Esc.
  void SaveAndEnd(std::vector<uint8_t>& graph) {
    AtGraph(27, [&graph] { graph = graphics::FramePixels(); });
    s_.Wait(10).Key('x');
    s_.Wait(50).Esc();
  }
  void Quit() {
    AtBar('q');
    s_.Enter();  // "Yes"
  }

  OutputWindow Window() const {
    OutputWindow cells;
    for (int row = 2; row <= crt::kScreenRows; ++row)
      for (int col = 1; col <= crt::kScreenCols; ++col) cells.push_back(s_.CellAt(col, row));
    return cells;
  }

  plot_test::Script script_{s_};
};

}  // namespace scenario
