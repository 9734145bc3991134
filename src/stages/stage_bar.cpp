// The stage bar: drawing, the highlight and the choice by key or click.
#include "stages/stage_bar.h"

#include "console/console.h"
#include "platform/crt.h"

// Index 0 is a filler, so a stage number indexes its own row. StageForKey takes the first match,
// so the hot letters must all differ: "Points" already has P, hence "Params" uses its second
// letter, a, and "Plot" its second, l; "AdjPnts" uses its third, j.
const std::array<StageBarEntry, kStageCount + 1> kStageBar = {{
    {"", 0, 0},
    {"Base", 2, 1},
    {"Func", 8, 1},
    {"Points", 14, 1},
    {"Errs", 22, 1},
    {"Which", 28, 1},
    {"Init", 35, 1},
    {"Run", 41, 1},
    {"Params", 45, 2},
    {"AdjPnts", 52, 3},
    {"GInf", 60, 1},
    {"Opt", 65, 1},
    {"Plot", 69, 2},
    {"Quit", 74, 1},
    {"!", 79, 1},
}};

int StageCursor = 1;

int StageAtColumn(int column) {
  // The last column of each stage's click range.
  static constexpr int kLastColumn[kStageCount + 1] = {0,  6,  12, 20, 26, 33, 39, 43,
                                                       50, 58, 63, 67, 72, 77, 79};
  // The click ranges cover the gaps between the names as well: column 6, just after "Base", still
  // chooses stage 1, and column 7 chooses stage 2. Column 80 lies past the last range and chooses
  // nothing.
  if (column < 1) return 0;
  for (int k = 1; k <= kStageCount; ++k)
    if (column <= kLastColumn[k]) return k;
  return 0;
}

namespace {

uint8_t UpCase(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

}  // namespace

int StageForKey(uint8_t key) {
  key = UpCase(key);
  if (key == '1') return kStageInfo;
  for (int k = 1; k <= kStageCount; ++k) {
    const StageBarEntry& e = kStageBar[static_cast<size_t>(k)];
    if (UpCase(static_cast<uint8_t>(e.name[e.hot_position - 1])) == key) return k;
  }
  return 0;
}

namespace {

constexpr int kBlack = 0, kRed = 4, kDarkGrey = 8, kLightRed = 12, kCyan = 3;

class StageBarView {
 public:
  // The opening is worked out once, from the flags passed in, and holds for the life of the bar.
  explicit StageBarView(const StageFlags& flags) : opening_(OpenStages(flags)) {}

  bool Enabled(int stage) const { return StageEnabled(opening_, stage); }

  void Draw() {
    HideMouse();
    crt::TextBackground(kCyan);
    crt::ClrScr();
    for (int k = 1; k <= kStageCount; ++k) {
      if (Enabled(k)) {
        DrawName(k, kBlack, kRed);
      } else {
        crt::TextColor(kDarkGrey);
        crt::GotoXY(Entry(k).first_column, 1);
        crt::Write(Entry(k).name);
      }
    }
    ShowMouse();
    // Comes last, since the loop has painted every enabled name in plain colours, the highlighted
    // one included.
    Move(StageCursor);
  }

  // Moves the highlight; 0 stands for 14 and 15 for 1.
  void Move(int stage) {
    HideMouse();
    // A dimmed stage never got the highlight colours, so leaving it needs no repainting; drawing
    // it here would make it look enabled.
    if (StageCursor != stage && Enabled(StageCursor)) DrawName(StageCursor, kBlack, kRed);
    StageCursor = stage == 15 ? 1 : stage == 0 ? kStageCount : stage;
    if (Enabled(StageCursor)) DrawName(StageCursor, kRed, kLightRed);
    const StageBarEntry& e = Entry(StageCursor);
    // The text cursor goes to the hot letter even of a dimmed stage, where it is the only sign of
    // the selection.
    crt::GotoXY(e.first_column + e.hot_position - 1, 1);
    ShowMouse();
  }

  // Waits until a key or a click names a stage (enabled or not).
  int ReadChoice() {
    MouseClickWatch clicks;
    for (;;) {
      int choice = 0;
      if (crt::KeyPressed()) {
        const crt::Key key = crt::ReadKey();
        if (key.extended()) {
          if (key.scan == crt::keys::kLeft) Move(StageCursor - 1);
          if (key.scan == crt::keys::kRight) Move(StageCursor + 1);
        } else if (key.code == 13) {
          choice = StageCursor;
        } else {
          choice = StageForKey(key.code);
        }
      }
      int col, row;
      if (choice == 0 && clicks.Poll(col, row) && row == 1) choice = StageAtColumn(col);
      if (choice != 0) {
        Move(choice);
        return choice;
      }
      crt::Idle();
    }
  }

 private:
  static const StageBarEntry& Entry(int stage) { return kStageBar[static_cast<size_t>(stage)]; }

  static void DrawName(int stage, int name_colour, int hot_colour) {
    const StageBarEntry& e = Entry(stage);
    crt::TextColor(name_colour);
    crt::GotoXY(e.first_column, 1);
    crt::Write(e.name);
    crt::TextColor(hot_colour);
    crt::GotoXY(e.first_column + e.hot_position - 1, 1);
    crt::Write(std::string_view(e.name + e.hot_position - 1, 1));
  }

  StageOpening opening_;
};

}  // namespace

int SelectStage(const StageFlags& flags) {
  int wx1, wy1, wx2, wy2;
  crt::GetWindow(wx1, wy1, wx2, wy2);
  const int cx = crt::WhereX(), cy = crt::WhereY();
  const uint8_t attr = crt::TextAttr();

  crt::Window(1, 1, crt::kScreenCols, 1);
  StageBarView bar(flags);
  bar.Draw();
  int choice = bar.ReadChoice();
  // ReadChoice has already moved StageCursor to the dimmed stage, so Enter pressed next chooses it
  // again and gives another tone.
  while (!bar.Enabled(choice)) {
    crt::Sound(500);
    crt::Delay(20);
    crt::NoSound();
    choice = bar.ReadChoice();
  }
  StageCursor = choice;

  // The saved cursor position was read in the caller's window, so that window must be back before
  // GotoXY uses it.
  crt::Window(wx1, wy1, wx2, wy2);
  crt::GotoXY(cx, cy);
  crt::SetTextAttr(attr);
  return choice;
}
