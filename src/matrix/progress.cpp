/*
 * Turns finished work into ticks: skips those still covered by g_skip, counts the rest and hands
 * them to the display as one batch, whose stop answer is latched in StopRequest.
 */
#include "matrix/progress.h"

#include <cassert>
#include <utility>

#include "matrix/parallel.h"

int ProgressDigit = 0;
bool StopRequest = false;
uint64_t ProgressTickCount = 0;

namespace {
int g_skip = 0;
ProgressDisplay* g_display = nullptr;
}  // namespace

ProgressDisplay* InstallProgressDisplay(ProgressDisplay* display) { return std::exchange(g_display, display); }

ProgressTicksShown::ProgressTicksShown(int n) { g_skip = n > 0 ? n : 0; }
ProgressTicksShown::~ProgressTicksShown() { g_skip = 0; }

void ProgressTick() { ProgressTicks(1); }

void ProgressTicks(int count) {
  assert(!parallel::OnWorkerThread());
  const int skipped = count < g_skip ? count : g_skip;
  // With g_skip 3 and count 5, two ticks go on.
  g_skip -= skipped;
  count -= skipped;
  if (count <= 0) return;
  ProgressTickCount += static_cast<uint64_t>(count);
  // From ProgressDigit 7, five ticks run 7, 8, 9, 0, 1.
  const int digit = (ProgressDigit + count - 1) % 10;  // the digit of the last tick
  if (g_display != nullptr && g_display->ShowTicks(count, digit)) StopRequest = true;
  ProgressDigit = digit == 9 ? 0 : digit + 1;
}
