#include "stages/file_work.h"

#include <cstdint>

#include "matrix/progress.h"
#include "platform/crt.h"

void RunFileWork(const std::function<void()>& work) {
  const uint64_t ticks = ProgressTickCount;
  const bool stop = StopRequest;
  int x1 = 1, y1 = 1, x2 = 1, y2 = 1;
  crt::GetWindow(x1, y1, x2, y2);
  const int x = x1 + crt::WhereX() - 1;
  const int y = y1 + crt::WhereY() - 1;
  const crt::Cell under = crt::GetCell(x, y);
  work();
  StopRequest = stop;
  if (ProgressTickCount == ticks) return;  // too short to be seen or typed into
  crt::SetCell(x, y, under);
  crt::FlushKeys();
}

const std::function<void()>& FileWorkTick() {
  static const std::function<void()> tick = [] { ProgressTick(); };
  return tick;
}
