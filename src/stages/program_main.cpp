// Start-up and the stage loop.
#include "stages/program_main.h"

#include <string>

#include "console/console.h"
#include "console/message_box.h"
#include "engine/common_state.h"
#include "engine/iteration.h"
#include "expr/eval_state.h"
#include "expr/evaluator.h"
#include "platform/base/exit_handler.h"
#include "platform/base/float_traits.h"
#include "platform/crt.h"
#include "platform/file_io.h"
#include "platform/program_end.h"
#include "plot/plot_settings.h"
#include "stages/screen_reports.h"
#include "stages/stage_actions.h"
#include "stages/stage_bar.h"

int ChosenStage = 0;

namespace {

StageFlags flags;

constexpr int kBlack = 0, kLightGrey = 7;

// Makes sure the folder "LAST" exists in the current directory. A folder that
// cannot be made is not reported here: the stages that write into it make it
// again when it is missing.
void ProbeLastFolder() {
  switch (fileio::Probe("LAST")) {
    case fileio::Kind::kMissing:
      fileio::MakeDirectory("LAST");
      break;
    case fileio::Kind::kDirectory:
      fileio::DirectoryWritable("LAST");  // creates and erases a scratch file
      break;
    default:
      break;  // a file of that name: left alone
  }
}

void StartUp() {
  InitConsole();
  InitEvalUnit();
  AllocResultSlots();
  crt::TextColor(kBlack);
  crt::TextBackground(kLightGrey);
  crt::Window(1, 2, crt::kScreenCols, crt::kScreenRows);  // line 1 is the stage bar's
  crt::ClrScr();
  ShowMouse();
  ProbeLastFolder();
  FillUserFuncTable();
  TypePrecision = kFloat.type_precision;
  ResetCommonState();  // sizes 0, only uncertainties entered so far
  ResetPlotSettings();
  ChosenStage = 0;
  flags = StageFlags{};
  StageCursor = kStageBase;
}

std::string InfoText() {
  return std::string("karvo24;") + "General least-squares approximation;" +
         "with uncertainties in every coordinate;;" + "Values are kept as " + kFloat.name +
         " (" + std::to_string(kFloatSize) + " bytes).";
}

[[noreturn]] void EndProgram() {
  crt::NormVideo();
  crt::Window(1, 1, crt::kScreenCols, crt::kScreenRows);
  crt::GotoXY(1, crt::kScreenRows);
  crt::ClrEol();
  ExchangeExitHandler(ExitHandler{});
  throw ProgramExit{0};
}

void StageLoop() {
  for (;;) {
    ChosenStage = SelectStage(flags);
    const int stage = ChosenStage;
    if (stage == kStageQuit) {
      if (MessageBox("Do you realy want to quit?", "Yes;No", 2) == '1') EndProgram();
    } else if (stage == kStageInfo) {
      MessageBox(InfoText(), "               OK                ", 1);
    } else if (const StageAction action = StageActionFor(stage)) {
      const StageResult result = action(flags);
      flags = NextStageFlags(flags, stage, result);
    }
    ChosenStage = 0;
  }
}

}  // namespace

const StageFlags& CurrentStageFlags() { return flags; }

int ProgramMain() {
  const ScreenReports screen_reports;  // the core's ticks and failures on the screen
  return RunProgram([] {
    StartUp();
    StageLoop();
  });
}
