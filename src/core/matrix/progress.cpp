#include "core/matrix/progress.h"

#include <cassert>

#include "core/matrix/parallel.h"
#include "platform/crt.h"

int ProgressDigit = 0;
bool StopRequest = false;
uint64_t ProgressTickCount = 0;

namespace {
int g_skip = 0;
}  // namespace

ProgressTicksShown::ProgressTicksShown(int n) { g_skip = n > 0 ? n : 0; }
ProgressTicksShown::~ProgressTicksShown() { g_skip = 0; }

void ProgressTick() { ProgressTicks(1); }

void ProgressTicks(int count) {
  assert(!parallel::OnWorkerThread());
  const int skipped = count < g_skip ? count : g_skip;
  g_skip -= skipped;
  count -= skipped;
  if (count <= 0) return;
  ProgressTickCount += static_cast<uint64_t>(count);
  for (int k = 0; k < count && crt::KeyPressed(); ++k) {
    const crt::Key key = crt::ReadKey();  // an extended key arrives whole, code 0
    if (key.code < 33) StopRequest = true;
  }
  // The digit of the last tick; the cursor is put back where it was, also
  // when the digit filled the last column of the window.
  const int x = crt::WhereX();
  const int y = crt::WhereY();
  ProgressDigit = (ProgressDigit + count - 1) % 10;
  const char digit = static_cast<char>('0' + ProgressDigit);
  crt::Write(std::string_view(&digit, 1));
  crt::GotoXY(x, y);
  ProgressDigit = ProgressDigit == 9 ? 0 : ProgressDigit + 1;
}
